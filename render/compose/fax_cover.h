// The bytes of a fax cover sheet that the driver writes itself into the device channel, between
// the engine's page start and its show page: the record of a form registered in the device, and
// the cover texts laid out in lines and encoded with their font, size and advances. Multi-byte
// values are big-endian. The texts are ANSI bytes of the system code page.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

// The fixed start of the encoded cover texts.
constexpr BYTE kFaxTextPreamble[19] = {'A', 'R', 'A', 'K', 2, 'A', 'L', 1, 0, 0, 0, 13, 'A', 'M', 2, 4, 0, 0, 0};
constexpr DWORD kFaxLineBytes = 127;
constexpr DWORD kFaxNameBytes = 255;
// A fax number this long or longer is set smaller, so that it fits 107 mm.
constexpr DWORD kFaxLongNumberBytes = 52;

// One text of the cover: its place in tenths of a millimetre, its size in tenths of a point.
struct FaxTextItem {
    LONG x, y;
    WORD size;
    WORD font_id;
    std::string text;
};

// The form record of form `name` (at most 255 bytes): "Eg", the name's length, the name, the
// identity transform as six floats and a zero byte, name + 29 bytes appended to `out`. -1 for an
// empty or longer name.
int fax_FormRecord(const std::string& name, std::vector<BYTE>* out);
// The lines of `text`: broken at CR LF and before a character that would pass `line_bytes`
// bytes (0: no limit), a double-byte character never split, at most `max_lines` (0: one) of
// at most 127 bytes.
std::vector<std::string> fax_SplitLines(const std::string& text, DWORD line_bytes, DWORD max_lines);
// The size of a fax number of `bytes` bytes: `size` below 52 bytes, else the size that fits
// 107 mm, in tenths of a point.
WORD fax_NumberSize(DWORD bytes, WORD size);
// The x of a right-aligned text ending at `x`, by its estimated width (half an em a byte).
LONG fax_RightAligned(LONG x, WORD size, DWORD bytes);

// The width of a character code in the cover font (thousandths of an em), or -1 when the font
// has none.
using FaxCharWidth = int (*)(const void* font, WORD code);
// Encodes the items after the preamble: the font code when it changes ("DA"), the size when it
// changes ("Db"), and each text with its place and advances ("Dd"), at the resolutions in dpi.
// The buffer is sized beforehand. -1 for a character the font lacks.
int fax_EncodeCoverTexts(const std::vector<FaxTextItem>& items, WORD font_code, FaxCharWidth width_of,
                         const void* font, WORD x_resolution, WORD y_resolution, std::vector<BYTE>* out);
