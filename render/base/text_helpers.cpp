// Text helpers of the rendering module.
#include "render/base/text_helpers.h"

#include <cstring>
#include <vector>

#include "platform/win32/code_page.h"

// Copies and converts text between wide and ANSI buffers without passing the end of the
// destination. The functions are independent and keep no state. They differ in what happens to
// text that is too long: the bounded copy and txt_AnsiToWide cut it, while txt_AnsiToWideCP and
// txt_WideToAnsiField report failure.
WCHAR* txt_CopyWideBounded(WCHAR* destination, const WCHAR* source, DWORD n)
{
    if (!destination || n == 0)
        return destination;
    DWORD i = 0;
    // With n = 4, "ABCDE" gives A, B, C and a zero; a null source gives zeros throughout.
    for (; source && i + 1 < n && source[i] != 0; ++i)
        destination[i] = source[i];
    for (; i < n; ++i)
        destination[i] = 0;
    return destination;
}

DWORD txt_AnsiToWideCP(WCHAR* destination, DWORD capacity_bytes, DWORD* out_bytes, const char* source,
                       int source_length)
{
    int chars = 0;
    if (destination && source && capacity_bytes >= sizeof(WCHAR))
        chars = MultiByteToWideChar(GetACP(), 0, source, source_length, destination,
                                    static_cast<int>(capacity_bytes / sizeof(WCHAR)));
    // With length -1 the terminator counts: "AB" answers 6. An explicit length adds no terminator.
    const DWORD bytes = chars > 0 ? static_cast<DWORD>(chars) * sizeof(WCHAR) : 0;
    if (out_bytes)
        *out_bytes = bytes;
    return bytes;
}

WCHAR* txt_AnsiToWide(WCHAR* destination, const char* source, int n)
{
    if (!destination || !source)
        return destination;
    const int source_chars = static_cast<int>(std::strlen(source));
    if (n < 1)
        n = source_chars + 1;
    // The whole source converts into a buffer of its own; the destination takes what fits.
    std::vector<WCHAR> wide(static_cast<std::size_t>(source_chars) + 1, 0);
    // An empty source skips the call, which treats length 0 as an error. One wide character for
    // each source byte is always room enough.
    int converted = source_chars == 0
                        ? 0
                        : MultiByteToWideChar(GetACP(), 0, source, source_chars, wide.data(), source_chars);
    if (converted < 0)
        converted = 0;
    const int kept = converted < n - 1 ? converted : n - 1;
    std::memcpy(destination, wide.data(), static_cast<std::size_t>(kept) * sizeof(WCHAR));
    destination[kept] = 0;
    return destination;
}

bool txt_WideToAnsiField(char* field, DWORD capacity, const WCHAR* text)
{
    if (!field || capacity == 0)
        return false;
    field[0] = 0;
    if (!text || capacity > 0x7FFFFFFF)
        return false;
    const UINT code_page = GetACP();
    BOOL defaulted = FALSE;
    const bool utf8 = code_page == CP_UTF8;
    // For UTF-8 Windows demands a null default-character pointer, so there the flag makes
    // unconvertible text fail instead.
    const int written = WideCharToMultiByte(code_page, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, text, -1,
                                            field, static_cast<int>(capacity), nullptr, utf8 ? nullptr : &defaulted);
    if (written <= 0 || defaulted) {
        // A failed call can leave part of the text in the field.
        field[0] = 0;
        return false;
    }
    return true;
}
