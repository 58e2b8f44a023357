// The form record and the cover texts of a fax cover sheet.
#include "render/compose/fax_cover.h"

#include <cstring>

#include "platform/win32/code_page.h"

namespace {

constexpr float kNumberWidthMm = 107;
constexpr double kPointMm = 0.35277777777777775;
// Tag 2, length 2, six floats 24, closing zero 1: 29 bytes around the name.
constexpr DWORD kFormRecordExtra = 29;
// A text's 15 bytes are tag 2, place 8, one fixed byte, character count 2 and byte count 2. The 5
// per text byte are a 4-byte advance and the byte itself; a double-byte character takes 6 of the
// 10 reckoned for it.
constexpr DWORD kFontChangeBytes = 4, kSizeChangeBytes = 26, kTextBytes = 15, kBytesPerCharacter = 5;

void put16(std::vector<BYTE>* out, WORD v)
{
    out->push_back(static_cast<BYTE>(v >> 8));
    out->push_back(static_cast<BYTE>(v));
}

void put_float(std::vector<BYTE>* out, float f)
{
    DWORD v;
    // Copies the bit pattern, so 1.0f goes out as 3F 80 00 00.
    std::memcpy(&v, &f, sizeof v);
    put16(out, static_cast<WORD>(v >> 16));
    put16(out, static_cast<WORD>(v));
}

void put_text(std::vector<BYTE>* out, const char* letters)
{
    out->insert(out->end(), letters, letters + 2);
}

// The characters of `text`: a lead byte with its trail byte counts once.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<BYTE>(text[i]);
        // A lead byte that ends the text has no trail byte and stands as a character of its own.
        if (IsDBCSLeadByte(b) && i + 1 < text.size()) {
            out.push_back(text.substr(i, 2));
            ++i;
        } else {
            out.push_back(text.substr(i, 1));
        }
    }
    return out;
}

}  // namespace

int fax_FormRecord(const std::string& name, std::vector<BYTE>* out)
{
    if (!out || name.empty() || name.size() > kFaxNameBytes)
        return -1;
    put_text(out, "Eg");
    put16(out, static_cast<WORD>(name.size()));
    out->insert(out->end(), name.begin(), name.end());
    for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        put_float(out, v);
    out->push_back(0);
    return static_cast<int>(name.size() + kFormRecordExtra);
}

std::vector<std::string> fax_SplitLines(const std::string& text, DWORD line_bytes, DWORD max_lines)
{
    std::vector<std::string> lines;
    const DWORD most = max_lines ? max_lines : 1;
    std::string line;
    bool open = false;
    // Lines past the limit are dropped, but the pending text is cleared either way.
    const auto end_line = [&] {
        if (lines.size() < most)
            lines.push_back(line);
        line.clear();
        open = false;
    };
    const std::vector<std::string> chars = characters(text);
    for (std::size_t i = 0; i < chars.size() && lines.size() < most; ++i) {
        const std::string& c = chars[i];
        // Only the pair breaks a line; a lone CR or LF stays in the text. Two pairs in a row give
        // an empty line, which keeps its place in the caller's line spacing.
        if (c == "\r" && i + 1 < chars.size() && chars[i + 1] == "\n") {
            end_line();
            ++i;
            continue;
        }
        const DWORD limit = line_bytes && line_bytes < kFaxLineBytes ? line_bytes : kFaxLineBytes;
        // A full line closes only when another character comes, so a CR LF right after it adds no
        // blank line. With a limit of 40, a double-byte character after 39 bytes starts the next
        // line.
        if (line.size() + c.size() > limit)
            end_line();
        line += c;
        open = true;
    }
    // A closing CR LF leaves nothing open and so adds no empty last line.
    if (open && lines.size() < most)
        lines.push_back(line);
    return lines;
}

WORD fax_NumberSize(DWORD bytes, WORD size)
{
    if (bytes < kFaxLongNumberBytes)
        return size;
    // Each byte is taken as half an em wide, so the em is twice 107 mm / bytes; 52 bytes give 116,
    // cut down from 116.67.
    return static_cast<WORD>(kNumberWidthMm / bytes * 2 / kPointMm * 10);
}

LONG fax_RightAligned(LONG x, WORD size, DWORD bytes)
{
    // Tenths of a point to tenths of a millimetre: 10 bytes at size 100 are 176 wide, so x 1750
    // becomes 1574.
    const double width = size / 10.0 * 25.4 / 72 * (bytes * 0.5) * 10;
    return x - static_cast<LONG>(width);
}

int fax_EncodeCoverTexts(const std::vector<FaxTextItem>& items, WORD font_code, FaxCharWidth width_of,
                         const void* font, WORD x_resolution, WORD y_resolution, std::vector<BYTE>* out)
{
    if (!out || !width_of)
        return -1;
    // The size of the whole, reckoned before a byte is written.
    std::size_t size = sizeof kFaxTextPreamble;
    // No 16-bit id or size equals -1, so the first item writes both its font and its size.
    int font_id = -1, text_size = -1;
    for (const FaxTextItem& item : items) {
        size += (item.font_id != font_id ? kFontChangeBytes : 0) + (item.size != text_size ? kSizeChangeBytes : 0) +
                kTextBytes + kBytesPerCharacter * item.text.size();
        font_id = item.font_id;
        text_size = item.size;
    }
    std::vector<BYTE> bytes;
    bytes.reserve(size);
    bytes.insert(bytes.end(), kFaxTextPreamble, kFaxTextPreamble + sizeof kFaxTextPreamble);
    // The writing pass must start from the same state as the reckoning, or the two would disagree
    // on the changes.
    font_id = text_size = -1;
    for (const FaxTextItem& item : items) {
        if (item.font_id != font_id) {
            put_text(&bytes, "DA");
            put16(&bytes, font_code);
        }
        if (item.size != text_size) {
            put_text(&bytes, "Db");
            // 720 tenths of a point make an inch: size 100 at 600 dpi is 83.3 dots.
            const float h = x_resolution * item.size / 720.0f, v = y_resolution * item.size / 720.0f;
            for (float f : {h, 0.0f, 0.0f, -v, 0.0f, 0.0f})
                put_float(&bytes, f);
        }
        font_id = item.font_id;
        text_size = item.size;
        const std::vector<std::string> chars = characters(item.text);
        put_text(&bytes, "Dd");
        put_float(&bytes, item.x * x_resolution / 254.0f);
        put_float(&bytes, item.y * y_resolution / 254.0f);
        bytes.push_back(2);
        // This count is in characters, one for each advance that follows; the one before the text
        // is in bytes.
        put16(&bytes, static_cast<WORD>(chars.size()));
        for (const std::string& c : chars) {
            // The BYTE casts keep a signed char of 0x80 or more from spoiling the code with its
            // sign.
            const WORD code = c.size() == 2 ? static_cast<WORD>(static_cast<BYTE>(c[0]) << 8 | static_cast<BYTE>(c[1]))
                                            : static_cast<BYTE>(c[0]);
            const int w = width_of(font, code);
            if (w < 0)
                return -1;
            // Thousandths of an em to dots: width 500 at size 100 and 600 dpi advances 41.7.
            put_float(&bytes, w * item.size / 1000.0f * x_resolution / 72 / 10);
        }
        put16(&bytes, static_cast<WORD>(item.text.size()));
        bytes.insert(bytes.end(), item.text.begin(), item.text.end());
    }
    if (bytes.size() > size)
        return -1;
    // `out` is touched only here, so a failure leaves it as it was; without items the preamble
    // alone is appended.
    out->insert(out->end(), bytes.begin(), bytes.end());
    return static_cast<int>(bytes.size());
}
