// The layout of a model font record's font data, and bounded little-endian reads of it. A read
// past the end answers false and leaves the value alone.
#pragma once

#include <cstring>

#include "platform/win32/byte_order.h"
#include "platform/win32/types.h"

// Offsets of the fixed part, from the start of the font data.
constexpr DWORD FD_ASPECT_Y = 10;
constexpr DWORD FD_ASPECT_X = 12;
constexpr DWORD FD_ASCENDER = 14;
constexpr DWORD FD_DESCENDER_REF = 16;
constexpr DWORD FD_LINE_REF = 18;
constexpr DWORD FD_UNDERLINED = 21;
constexpr DWORD FD_STRUCK_OUT = 22;
constexpr DWORD FD_WEIGHT = 23;
constexpr DWORD FD_CHARSET = 25;
constexpr DWORD FD_PITCH_FAMILY = 30;
constexpr DWORD FD_AVERAGE_WIDTH = 31;
constexpr DWORD FD_MAX_INCREMENT = 33;
constexpr DWORD FD_FIRST = 35;
constexpr DWORD FD_LAST = 36;
constexpr DWORD FD_DEFAULT = 37;
constexpr DWORD FD_BREAK = 38;
// Offsets counted from FD_OFFSET_BASE.
constexpr DWORD FD_NAMES = 45;
constexpr DWORD FD_METRICS = 59;
constexpr DWORD FD_WIDTHS = 63;
constexpr DWORD FD_KERNING = 71;
constexpr DWORD FD_FONT_ID = 79;
constexpr DWORD FD_CODE_TABLES = 83;
constexpr DWORD FD_FIXED_PART = 87;
constexpr DWORD FD_OFFSET_BASE = 6;

// The extended code tables' head: the 16-bit offsets of the single-width ranges, the indexed
// ranges and the pairs; the indexed block's count and first entry.
constexpr DWORD FD_CODE_RANGES = 6;
constexpr DWORD FD_CODE_INDEXED = 10;
constexpr DWORD FD_CODE_PAIRS = 14;
constexpr DWORD FD_INDEXED_COUNT = 4;
constexpr DWORD FD_INDEXED_ENTRIES = 6;

// Metrics block (i16 at these offsets).
constexpr DWORD FM_LOWEST_SIZE = 8;
constexpr DWORD FM_CAP_HEIGHT = 14;
constexpr DWORD FM_X_HEIGHT = 16;
constexpr DWORD FM_STRIKEOUT_REF = 18;
constexpr DWORD FM_ITALIC_ANGLE = 22;
constexpr DWORD FM_SUPERSCRIPT_Y_OFFSET = 24;
constexpr DWORD FM_SUBSCRIPT_Y_OFFSET = 26;
constexpr DWORD FM_SUPERSCRIPT_Y_SIZE = 28;
constexpr DWORD FM_SUBSCRIPT_Y_SIZE = 30;
constexpr DWORD FM_UNDERSCORE_SIZE = 34;
constexpr DWORD FM_STRIKEOUT_SIZE = 46;

// Character sets of double-byte fonts.
constexpr BYTE kShiftJisCharset = 128;
constexpr BYTE kHangeulCharset = 129;
constexpr BYTE kGb2312Charset = 134;
constexpr BYTE kBig5Charset = 136;

inline bool fd_DoubleByte(BYTE charset)
{
    return charset == kShiftJisCharset || charset == kHangeulCharset || charset == kGb2312Charset ||
           charset == kBig5Charset;
}

inline bool fd_Fits(DWORD length, DWORD at, DWORD size)
{
    return at <= length && size <= length - at;
}

inline bool fd_Read8(const BYTE* data, DWORD length, DWORD at, BYTE* out)
{
    if (!fd_Fits(length, at, 1))
        return false;
    *out = data[at];
    return true;
}

inline bool fd_Read16(const BYTE* data, DWORD length, DWORD at, WORD* out)
{
    if (!fd_Fits(length, at, 2))
        return false;
    *out = load16(data + at);
    return true;
}

inline bool fd_Read32(const BYTE* data, DWORD length, DWORD at, DWORD* out)
{
    if (!fd_Fits(length, at, 4))
        return false;
    *out = load32(data + at);
    return true;
}

// Fixed-part fields, read from data known to hold the fixed part.
inline BYTE fd_Byte(const BYTE* data, DWORD at) { return data[at]; }
inline WORD fd_Word(const BYTE* data, DWORD at) { return load16(data + at); }
inline SHORT fd_Short(const BYTE* data, DWORD at) { return static_cast<SHORT>(fd_Word(data, at)); }
inline DWORD fd_Dword(const BYTE* data, DWORD at)
{
    return load32(data + at);
}
