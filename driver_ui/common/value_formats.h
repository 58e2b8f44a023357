// Number texts of the pages: fixed-point values as text, lists of setting values, decimal and
// hexadecimal numbers read from text, and byte tables from the resource module's texts.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Flags of FormatFixedPoint.
constexpr DWORD FIXED_POINT = 0x40;            // required: the value is a fixed-point number
constexpr DWORD FIXED_POINT_WHOLE_BARE = 0x100;  // a zero fraction is left out

// A new text (GlobalFree) of `value` stored in units of 10^-decimals (decimals 1 to 9): with
// `is_signed` a negative value gets "-" before its magnitude, otherwise the value is taken as
// unsigned; the fraction has `decimals` digits, after the decimal separator of the resource
// module. 1, or 0 (no text) without FIXED_POINT or on a bad argument.
int FormatFixedPoint(WCHAR** out, int decimals, BOOL is_signed, DWORD flags, LONG value);

// A new text (GlobalFree) of the value cell of `type`: a fixed-point text of `decimals` (1 to 9)
// with the sign when `is_signed`, or for decimals 0 or less the value's plain text. 1, or 0.
int FormatNumberText(WCHAR** out, int decimals, BOOL is_signed, WORD type, const void* value);
// "<first> x <second> <unit>" by string 730 (signed numbers, `decimals` as FormatNumberText),
// the unit string 461 for UNIT_INCH and 460 for the others. 1 with a new text (GlobalFree), or 0.
int FormatRangeText(HINSTANCE resources, LONG first, LONG second, int decimals, int unit_kind, WCHAR** out);

// The values of the listed settings as decimal numbers joined by ",", into `out` of `capacity`
// characters: zeros before the first other value are skipped and a zero after a written value
// ends the list, so that all zeros give an empty text. 1, or 0 when a value cannot be read or
// the text does not fit.
int FormatSettingList(WCHAR* out, int capacity, const void* devmode, const void* settings, const WORD* func_ids,
                      int count);

// A 32-bit number of an ANSI text: an optional sign and 1 to 10 digits, nothing else; ten
// digits only up to 4294967295 (unsigned, or after "+") or 2147483648 (after "-"). 1 with
// the value (negated after "-"), or 0.
int ParseInt32(const char* text, LONG* out);

// The value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(WCHAR c);

// Hexadecimal numbers separated by one character (spaces and tabs may come before it), each
// stored as one byte when `out` is given; the count of numbers.
int ParseHexByteList(const WCHAR* text, BYTE* out);

// The texts of the zero-terminated list of string ids joined by commas, with four zero
// values after them, as a new byte array (GlobalFree); `count` gets its length. Null when a
// text is missing or memory runs out.
BYTE* BuildByteTable(const UINT* string_ids, int* count);
