// Splitting a connection's bytes into PJL and language data, and PCL XL streams into the
// reader.
#include "outside/printer_sim/job_stream.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include "outside/printer_sim/pclxl_format.h"

namespace printer_sim {
namespace {

using pclxl::kUniversalExit;
using pclxl::kUniversalExitBytes;

// The binding character and the name decide whether language data is a PCL XL stream.
constexpr std::size_t kHeadBytes = 1 + sizeof pclxl::kHeaderName - 1;
// Bytes past this length are dropped until the newline, so an ENTER LANGUAGE command counts only
// within the first 256 bytes of its line.
constexpr std::size_t kLongestPjlLine = 256;

// Moves finished pages and errors out of the reader, after each feed and once more before it is
// closed.
void gather(JobStream& stream)
{
    for (DecodedPage& page : pclxl_take_pages(stream.reader)) stream.pages.push_back(std::move(page));
    for (const PclxlErrorRecord& error : pclxl_take_errors(stream.reader)) stream.errors.push_back(error);
}

void end_reader(JobStream& stream)
{
    // Has to come before the close, as the results are taken from the reader.
    gather(stream);
    pclxl_close(stream.reader);
    // A null reader tells job_stream_close that no stream is open.
    stream.reader = nullptr;
    ++stream.streams;
    stream.mode = JobMode::line_start;
}

// Notes "@PJL ENTER LANGUAGE=PCLXL"; any other ENTER names another language.
void pjl_line_done(JobStream& stream)
{
    std::string upper;
    for (char c : stream.line) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t enter = upper.find("ENTER LANGUAGE");
    if (enter == std::string::npos) return;
    // The language is looked for only behind the equals sign. A line without ENTER LANGUAGE has
    // already returned, leaving the earlier choice in force.
    const std::size_t equals = upper.find('=', enter);
    stream.enter_pclxl = equals != std::string::npos && upper.find("PCLXL", equals) != std::string::npos;
}

// Language data starts with the head gathered so far.
void start_language(JobStream& stream)
{
    // Byte 0 is the binding character, so the name is compared from byte 1. A head cut short by a
    // newline or escape is never a match.
    const bool named = stream.line.size() >= kHeadBytes && stream.line.compare(1, kHeadBytes - 1, pclxl::kHeaderName) == 0;
    const std::string head = stream.line;
    stream.line.clear();
    stream.exit_matched = 0;
    if (!named && !stream.enter_pclxl) {
        stream.mode = JobMode::other_language;
        // The head is fed again in the new mode, so an escape that ended it still counts towards a
        // universal exit.
        job_stream_feed(stream, head);
        return;
    }
    // The PJL choice serves one stream; the next needs its own ENTER or the header name.
    stream.enter_pclxl = false;
    stream.mode = JobMode::pclxl;
    stream.reader = pclxl_open(stream.limits);
    job_stream_feed(stream, head);
}

// One byte of PJL or of a language head.
void take_byte(JobStream& stream, char byte)
{
    switch (stream.mode) {
    case JobMode::line_start:
        if (byte == '\r' || byte == '\n' || byte == ' ' || byte == '\t' || byte == '\f') return;
        stream.line.assign(1, byte);
        stream.mode = byte == '@' ? JobMode::pjl_line : byte == kUniversalExit[0] ? JobMode::exit : JobMode::language_head;
        return;
    case JobMode::exit:
        stream.line += byte;
        // The byte just added is checked against the same position of the exit sequence. On a
        // mismatch the bytes so far stay as the head.
        if (byte != kUniversalExit[stream.line.size() - 1]) {
            stream.mode = JobMode::language_head;  // another escape sequence starts the data
        } else if (stream.line.size() == kUniversalExitBytes) {
            stream.line.clear();
            stream.mode = JobMode::line_start;
        }
        return;
    case JobMode::pjl_line:
        if (byte == '\n') {
            pjl_line_done(stream);
            stream.line.clear();
            stream.mode = JobMode::line_start;
        } else if (stream.line.size() < kLongestPjlLine) {
            stream.line += byte;
        }
        return;
    case JobMode::language_head:
        stream.line += byte;
        if (stream.line.size() == kHeadBytes || byte == '\n' || byte == kUniversalExit[0]) start_language(stream);
        return;
    default: return;
    }
}

}  // namespace

// Accepts chunks cut anywhere, since mode, partial line and exit progress live in the stream.
void job_stream_feed(JobStream& stream, const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (stream.mode == JobMode::pclxl) {
            if (stream.spare_pixels.capacity() > 0) pclxl_give_pixels(stream.reader, std::move(stream.spare_pixels));
            const std::size_t used = pclxl_feed(stream.reader, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                                                bytes.size() - at);
            // The reader may stop short at its stream's end; the loop then reads the rest as a new
            // line start.
            at += used;
            if (pclxl_ended(stream.reader))
                end_reader(stream);
            else
                gather(stream);
        } else if (stream.mode == JobMode::other_language) {
            if (pclxl::universal_exit_step(stream.exit_matched, bytes[at++])) stream.mode = JobMode::line_start;
        } else {
            take_byte(stream, bytes[at++]);
        }
    }
}

void job_stream_close(JobStream& stream)
{
    if (stream.reader != nullptr) {
        // Finishing comes first so that end_reader gathers whatever it yields.
        pclxl_finish(stream.reader);
        end_reader(stream);
    }
    stream.mode = JobMode::line_start;
    stream.line.clear();
}

}  // namespace printer_sim
