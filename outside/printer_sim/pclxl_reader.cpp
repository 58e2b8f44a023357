// The PCL XL reader's input side: the stream header, then tokens gathered into attribute
// lists and operators, embedded data handed to the image or passed over, and the universal
// exit that ends the stream. Bytes may arrive cut anywhere.
#include "outside/printer_sim/pclxl_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "outside/printer_sim/pclxl_format.h"
#include "outside/printer_sim/pclxl_reader_state.h"

namespace printer_sim {
namespace {

using namespace pclxl;

// ---- Constants

constexpr std::size_t kLongestHeader = 1024;

struct ErrorName {
    PclxlError code;
    const char* name;
};

static const ErrorName kErrorNames[] = {
    {PclxlError::unsupported_binding, "UnsupportedBinding"},
    {PclxlError::bad_stream_header, "IllegalStreamHeader"},
    {PclxlError::illegal_tag, "IllegalTag"},
    {PclxlError::unsupported_operator, "UnsupportedOperator"},
    {PclxlError::illegal_attribute, "IllegalAttribute"},
    {PclxlError::illegal_attribute_type, "IllegalAttributeDataType"},
    {PclxlError::missing_attribute, "MissingAttribute"},
    {PclxlError::illegal_attribute_value, "IllegalAttributeValue"},
    {PclxlError::illegal_operator_sequence, "IllegalOperatorSequence"},
    {PclxlError::missing_data, "MissingData"},
    {PclxlError::data_past_end, "DataPastEnd"},
    {PclxlError::image_outside_page, "ImageOutsidePage"},
    {PclxlError::page_too_large, "PageTooLarge"},
    {PclxlError::insufficient_memory, "InsufficientMemory"},
    {PclxlError::damaged_image_data, "DamagedImageData"},
    {PclxlError::stream_unfinished, "StreamUnfinished"},
};

// ---- Header

bool all_digits(const std::string& text, std::size_t from, std::size_t to)
{
    // An empty field is refused too, so a header needs at least one digit for both class and
    // revision.
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Checks the header line (without its LF): ") HP-PCL XL;class;revision[;comment]".
bool header_accepted(PclxlReader& reader, std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t name = std::strlen(kHeaderName);
    // The first character is the binding, so the name is compared from index 1. The size test also
    // makes line[0] readable below, even for an empty line.
    const bool named = line.size() > name && line.compare(1, name, kHeaderName) == 0;
    // Another binding under the right name gets its own error, before class and revision are
    // looked at.
    if (named && (line[0] == kBindingBigEndian || line[0] == kBindingAscii)) {
        reader_fail(reader, PclxlError::unsupported_binding);
        return false;
    }
    // The class starts right after the name. In a header going on with "3;0;note" the class is "3"
    // and the revision "0"; without a comment the revision runs to the end of the line.
    const std::size_t class_end = named ? line.find(';', 1 + name) : std::string::npos;
    const std::size_t revision_end = class_end == std::string::npos ? class_end : line.find(';', class_end + 1);
    const std::size_t revision_stop = revision_end == std::string::npos ? line.size() : revision_end;
    if (!named || line[0] != kBindingLittleEndian || class_end == std::string::npos ||
        !all_digits(line, 1 + name, class_end) || !all_digits(line, class_end + 1, revision_stop)) {
        reader_fail(reader, PclxlError::bad_stream_header);
        return false;
    }
    return true;
}

// A bad header loses the stream: the exit is then looked for from the header's start,
// so an exit inside the bad line still ends it.
void read_header(PclxlReader& reader)
{
    const auto begin = reader.pending.begin() + static_cast<std::ptrdiff_t>(reader.at);
    const auto end = std::find(begin, reader.pending.end(), '\n');
    // Only the bytes before the LF are searched, or all pending ones when no LF has come yet.
    const auto exit = std::search(begin, end, kUniversalExit, kUniversalExit + kUniversalExitBytes);
    if (exit != end || (end == reader.pending.end() && reader.pending.size() - reader.at > kLongestHeader)) {
        reader_fail(reader, PclxlError::bad_stream_header);
        // `at` stays at the header's start, which is what lets find_exit see an exit within the
        // line.
        reader.phase = Phase::lost;
        return;
    }
    // The line is not complete. Its bytes stay pending and are scanned again from the start on the
    // next feed.
    if (end == reader.pending.end()) return;
    const std::string line(begin, end);
    if (line.size() > kLongestHeader || !header_accepted(reader, line)) {
        reader.phase = Phase::lost;
        return;
    }
    reader.at += line.size() + 1;
    reader.phase = Phase::tokens;
}

// ---- Tokens

// A token other than whitespace or data came while the last ReadImage's data was due.
void data_not_given(PclxlReader& reader)
{
    // Only image data that was due is an error when absent; any other expected data is forgotten
    // silently.
    if (reader.data_for == DataFor::image_block) reader_fail(reader, PclxlError::missing_data);
    reader.data_for = DataFor::nothing;
}

void take_data_header(PclxlReader& reader, std::uint32_t length)
{
    reader.data_left = length;
    reader.data.clear();
    // Skipping is the default, so refused data is still passed over by its length and the tokens
    // after it are read in step.
    reader.phase = Phase::skip_data;
    if (reader.data_for == DataFor::nothing) {
        reader_fail(reader, PclxlError::missing_data);
    } else if (reader.data_for == DataFor::image_block) {
        const ImageState& image = reader.image;
        // The length is checked before any byte is gathered, which bounds how far `data` can grow.
        // A length given for the block must match exactly.
        if (length > block_data_limit(image.block) || (image.block_length_given && image.block_length != length))
            reader_fail(reader, PclxlError::damaged_image_data);
        else
            reader.phase = Phase::data;
    }
    reader.data_for = DataFor::nothing;
    // An empty block is complete at once. The phase is set before the call, so that a change of
    // phase made by the call would stand.
    if (reader.phase == Phase::data && length == 0) {
        reader.phase = Phase::tokens;
        reader_run_image_data(reader);
    }
}

void read_tokens(PclxlReader& reader)
{
    while (reader.phase == Phase::tokens && reader.at < reader.pending.size()) {
        // A negative result leaves the loop with the phase unchanged, a positive one starts again
        // at the new position, and zero means an ordinary token follows.
        const int device = reader_device_record(reader);
        if (device < 0) return;
        if (device > 0) continue;
        Token token;
        std::size_t used = 0;
        // A token cut by the end of the input leaves `at` where it was, so it is read again whole
        // when more bytes arrive.
        if (!next_token(reader.pending.data() + reader.at, reader.pending.size() - reader.at, token, used)) return;
        // This is the token's start counted from the beginning of the stream, so it must be taken
        // before `at` moves on. Errors report it.
        reader.token_offset = reader.pending_offset + reader.at;
        reader.at += used;
        switch (token.kind) {
        case TokenKind::whitespace: break;
        case TokenKind::universal_exit: reader_end_stream(reader); break;
        case TokenKind::illegal:
            reader_fail(reader, PclxlError::illegal_tag);
            reader.phase = Phase::lost;
            break;
        case TokenKind::value:
            data_not_given(reader);
            // A value waits for the attribute id that follows it. Of two values in a row the later
            // one is kept.
            if (reader.have_value) reader_fail(reader, PclxlError::illegal_operator_sequence);
            reader.have_value = true;
            reader.value = token.value;
            break;
        case TokenKind::attribute_id:
            data_not_given(reader);
            if (!reader.have_value)
                reader_fail(reader, PclxlError::illegal_operator_sequence);
            else if (reader.attributes.size() == kMostAttributes)
                reader_fail(reader, PclxlError::illegal_attribute);
            else
                reader.attributes.push_back({token.attribute, reader.value});
            reader.have_value = false;
            break;
        case TokenKind::op:
            // This must come before the operator runs, since it clears `data_for`, and a request
            // for data made by the operator itself would be lost.
            data_not_given(reader);
            if (reader.have_value) reader_fail(reader, PclxlError::illegal_operator_sequence);
            reader.have_value = false;
            reader_run_operator(reader, token.tag);
            // The list belongs to one operator, so the next starts with none.
            reader.attributes.clear();
            break;
        case TokenKind::embedded_data: take_data_header(reader, token.data_length); break;
        }
    }
}

// ---- Embedded data and the lost stream

void read_data(PclxlReader& reader)
{
    const std::size_t have = reader.pending.size() - reader.at;
    // Data may arrive in pieces: with 10 bytes left and 4 pending, 4 are taken, 6 remain due and
    // the phase stays for the next feed.
    const std::size_t take = reader.data_left < have ? static_cast<std::size_t>(reader.data_left) : have;
    if (reader.phase == Phase::data) {
        const auto from = reader.pending.begin() + static_cast<std::ptrdiff_t>(reader.at);
        reader.data.insert(reader.data.end(), from, from + static_cast<std::ptrdiff_t>(take));
    }
    reader.at += take;
    reader.data_left -= take;
    if (reader.data_left > 0) return;
    // Noted now because the next line overwrites the phase. Skipped data ends here without a
    // decode.
    const bool decode = reader.phase == Phase::data;
    reader.phase = Phase::tokens;
    if (decode) reader_run_image_data(reader);
    reader.data.clear();
    reader.data.shrink_to_fit();
}

// After a byte that is no tag nothing can be read until the universal exit.
void find_exit(PclxlReader& reader)
{
    while (reader.at < reader.pending.size()) {
        // The match so far is kept in the reader, so an exit cut between two feeds is still found
        // although its first bytes are already consumed.
        if (universal_exit_step(reader.exit_matched, static_cast<char>(reader.pending[reader.at++]))) {
            reader_end_stream(reader);
            return;
        }
    }
}

void run(PclxlReader& reader)
{
    // A position `at` cannot have, so the loop runs at least once even when the phase does not
    // change.
    std::size_t before = ~std::size_t{0};
    Phase phase_before = reader.phase;
    // Each phase uses what it can; stop when no phase moves on.
    while (reader.phase != Phase::ended && (reader.at != before || reader.phase != phase_before)) {
        before = reader.at;
        phase_before = reader.phase;
        switch (reader.phase) {
        case Phase::header: read_header(reader); break;
        case Phase::tokens: read_tokens(reader); break;
        case Phase::data:
        case Phase::skip_data: read_data(reader); break;
        case Phase::lost: find_exit(reader); break;
        case Phase::ended: break;
        }
    }
}

}  // namespace

namespace pclxl {

void reader_fail(PclxlReader& reader, PclxlError code)
{
    if (reader.page.open) {
        // An open page records its first error only. That error drops the page, and later ones on
        // it are ignored.
        if (reader.page.dropped) return;
        reader.page.dropped = true;
        // The dropped page's memory becomes the spare for a later page.
        pclxl_give_pixels(&reader, std::move(reader.page.page.pixels));
        reader.page.page.pixels = {};
    }
    // Past the limit errors are no longer recorded, but the page above has been dropped all the
    // same.
    if (reader.errors.size() >= kMostErrors) return;
    // Page number 0 marks an error outside any open page.
    reader.errors.push_back({code, reader.page.open ? reader.page.page.number : 0, reader.token_offset, reader.op});
}

}  // namespace pclxl

const char* pclxl_error_name(PclxlError code)
{
    for (const ErrorName& row : kErrorNames)
        if (row.code == code) return row.name;
    // Reached only by a code that has no row in the table.
    return "Unknown";
}

PclxlReader* pclxl_open(const PclxlLimits& limits)
{
    // The caller owns the reader and must hand it to pclxl_close.
    auto* reader = new PclxlReader;
    reader->limits = limits;
    return reader;
}

void pclxl_close(PclxlReader* reader) { delete reader; }

std::size_t pclxl_feed(PclxlReader* reader, const std::uint8_t* data, std::size_t size)
{
    if (reader->phase == Phase::ended || size == 0) return 0;
    // Bytes left over from earlier feeds come first in `pending`, so this chunk begins after them.
    const std::size_t chunk_start = reader->pending.size();
    reader->pending.insert(reader->pending.end(), data, data + size);
    run(*reader);
    if (reader->phase == Phase::ended) {
        // Counts only this chunk's bytes up to the end of the stream: with 3 left over and the end
        // at 12, 9 were used. The caller can tell where other data begins.
        const std::size_t used = reader->at - chunk_start;
        reader->pending.clear();
        reader->pending.shrink_to_fit();
        reader->at = 0;
        return used;
    }
    // What was read is removed and the unread tail moves to the front. Adding `at` to
    // `pending_offset` keeps stream offsets right.
    reader->pending.erase(reader->pending.begin(), reader->pending.begin() + static_cast<std::ptrdiff_t>(reader->at));
    reader->pending_offset += reader->at;
    reader->at = 0;
    return size;
}

bool pclxl_ended(const PclxlReader* reader) { return reader->phase == Phase::ended; }

void pclxl_finish(PclxlReader* reader)
{
    if (reader->phase == Phase::ended) return;
    // No token is being read, so errors found here point at the first unread byte.
    reader->token_offset = reader->pending_offset + reader->at;
    if (reader->phase == Phase::header)
        reader_fail(*reader, PclxlError::bad_stream_header);
    else if (reader->phase == Phase::data || reader->phase == Phase::skip_data || reader->at < reader->pending.size())
        reader_fail(*reader, PclxlError::data_past_end);
    reader_end_stream(*reader);
    reader->pending.clear();
}

std::vector<DecodedPage> pclxl_take_pages(PclxlReader* reader)
{
    std::vector<DecodedPage> pages;
    // The swap hands the pages over without copying pixels and leaves the reader's list empty, so
    // each page is given out once.
    pages.swap(reader->pages);
    return pages;
}

void pclxl_give_pixels(PclxlReader* reader, std::vector<std::uint8_t>&& pixels)
{
    // Only the larger buffer is kept, so the reader holds one spare at most. The caller's vector
    // ends up empty either way.
    if (pixels.capacity() > reader->spare_pixels.capacity()) reader->spare_pixels.swap(pixels);
    pixels = {};
}

std::vector<PclxlErrorRecord> pclxl_take_errors(PclxlReader* reader)
{
    std::vector<PclxlErrorRecord> errors;
    errors.swap(reader->errors);
    return errors;
}

PclxlResult pclxl_decode(const std::string& stream, const PclxlLimits& limits)
{
    PclxlReader* reader = pclxl_open(limits);
    pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    // Finishing comes before the results are taken, because it may still add errors for a stream
    // without an exit. Closing comes last, as it deletes the reader they are taken from.
    pclxl_finish(reader);
    PclxlResult result{pclxl_take_pages(reader), pclxl_take_errors(reader)};
    pclxl_close(reader);
    return result;
}

}  // namespace printer_sim
