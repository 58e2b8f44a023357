// Handling setting values by their value type: width, widening, storing, comparing, text, colour samples.
#include <cstdio>
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "platform/win32/wide_string.h"

namespace {

// Copies the bytes out instead of dereferencing a cast pointer, so a value may sit at any address,
// aligned or not.
template <typename T>
T load(const void* value)
{
    T v{};
    std::memcpy(&v, value, sizeof v);
    return v;
}

// The caller's choice of T decides the result: the bytes FF FF are -1 as SHORT but 65535 as WORD,
// so they sort on opposite sides of 0.
template <typename T>
int order(T a, T b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

// Colour samples of the colour codes 1 to 7.
static const DWORD kColorSamples[7] = {0x0033FF, 0x3399FF, 0x00CCFF, 0x658963, 0xCC6633, 0x93518D, 0x000000};

}  // namespace

// The value and the length matter for type 6 alone; an unknown type gives 0.
LONG ValueTypeSize(const void* value, WORD type, LONG length)
{
    switch (type) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    case 9: return 92;
    case 6:
        if (length != -1)
            return length;
        // Counts bytes with the terminator, so "A4" gives 2 * 2 + 2 = 6.
        return value ? 2 * lstrlenW(static_cast<const WCHAR*>(value)) + 2 : 0;
    default: return 0;
    }
}

// Type 2 is sign-extended, types 3 and 8 are zero-extended. Null, text and unknown types also give
// 0, which a caller can't tell from a stored 0.
LONG ValueAsLong(const void* value, WORD type)
{
    if (!value)
        return 0;
    switch (type) {
    case 1: case 4: case 5: case 10: return load<LONG>(value);
    case 2: return load<SHORT>(value);
    case 3: return load<WORD>(value);
    case 8: return load<BYTE>(value);
    default: return 0;
    }
}

DWORD ValueAsDword(const void* value, WORD type)
{
    return static_cast<DWORD>(ValueAsLong(value, type));
}

// Keeps the low 16 bits: a type 3 value of 40000 comes back as -25536.
SHORT ValueAsShort(const void* value, WORD type)
{
    return static_cast<SHORT>(ValueAsLong(value, type));
}

bool StoreValue(WORD type, void* cell, DWORD number)
{
    if (!cell)
        return false;
    switch (type) {
    case 1: case 4: case 5: case 10: case 2: case 3: case 8: case 6: break;
    default: return false;
    }
    // Clears a pointer's width whatever the type, so even a one-byte setting needs a cell of that
    // size.
    std::memset(cell, 0, sizeof(ULONG_PTR));
    if (type == 6) {
        ULONG_PTR pointer = number;
        std::memcpy(cell, &pointer, sizeof pointer);
        return true;
    }
    // Text has returned above, so the null value passed here is never measured. The low bytes are
    // kept: 0x1234 stored as type 8 leaves 0x34.
    LONG width = ValueTypeSize(nullptr, type, -1);
    std::memcpy(cell, &number, static_cast<size_t>(width));
    return true;
}

// Gives -1, 0 or 1, and 2 when the values can't be compared; test for 2 before reading a positive
// result as "greater".
int CompareValues(WORD type, const void* a, const void* b)
{
    if (!a || !b)
        return 2;
    switch (type) {
    case 8: return order(load<BYTE>(a), load<BYTE>(b));
    case 2: return order(load<SHORT>(a), load<SHORT>(b));
    case 3: return order(load<WORD>(a), load<WORD>(b));
    case 1: case 4: case 10: return order(load<LONG>(a), load<LONG>(b));
    case 5: return order(load<DWORD>(a), load<DWORD>(b));
    case 6: {
        // Texts inside an image may lie at odd offsets: read them a character at a time.
        const BYTE* x = static_cast<const BYTE*>(a);
        const BYTE* y = static_cast<const BYTE*>(b);
        for (;; x += 2, y += 2) {
            WCHAR cx = load<WCHAR>(x), cy = load<WCHAR>(y);
            // Stops at the first difference or common end, so neither text is read past its
            // terminator. "A4" against "A4R" ends on 0 against 'R' and gives -1.
            if (cx == 0 || cx != cy)
                return order(cx, cy);
        }
    }
    default: return 2;
    }
}

bool FormatValueText(WORD type, const void* value, WCHAR* text, int capacity)
{
    if (!value || !text || capacity <= 0)
        return false;
    char narrow[16];
    switch (type) {
    case 1: case 10: case 2: case 3: case 8:
        std::snprintf(narrow, sizeof narrow, "%d", static_cast<int>(ValueAsLong(value, type)));
        break;
    case 4: std::snprintf(narrow, sizeof narrow, "%ld", static_cast<long>(load<LONG>(value))); break;
    // Unsigned, so that values of 2^31 and above do not show as negative.
    case 5: std::snprintf(narrow, sizeof narrow, "%lu", static_cast<unsigned long>(load<DWORD>(value))); break;
    case 6: lstrcpynW(text, static_cast<const WCHAR*>(value), capacity); return true;
    default: return false;
    }
    int i = 0;
    // Leaves room for the terminator: 12345 with a capacity of 4 becomes "123", and the result is
    // still true.
    for (; narrow[i] && i < capacity - 1; ++i)
        text[i] = static_cast<WCHAR>(narrow[i]);
    text[i] = 0;
    return true;
}

bool GetColorSampleRGB(int code, DWORD* out, int index)
{
    if (!out)
        return false;
    // Only the pick by code is known; code 8 has no sample.
    if (index != -1 || code < 1 || code > 7)
        return false;
    int entry = code - 1;
    *out = kColorSamples[entry];
    return true;
}
