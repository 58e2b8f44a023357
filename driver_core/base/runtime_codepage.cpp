// Code-page conversions over the platform's MultiByteToWideChar and WideCharToMultiByte.
#include "driver_core/base/runtime_codepage.h"

#include <cstring>

#include "driver_core/base/runtime_utils.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"

namespace {

// Converts text between wide, UTF-8 and other code pages, either into a new zero-filled
// global-heap buffer or into one the caller supplies. The allocating functions ask the platform
// twice, first to measure with the terminator included and then to convert, and hand nothing out
// unless both passes agree. The Buf functions count the characters or bytes of the text
// themselves. Code pages given by callers pass through ValidCodePage first, and no state is kept
// between calls.
template <typename T>
T* new_zeroed(std::size_t count)
{
    return static_cast<T*>(GlobalAlloc(GPTR, count * sizeof(T)));
}

// Characters of a multi-byte text: a lead byte with a trail byte counts once.
int count_characters(UINT code_page, const char* text)
{
    int chars = 0;
    // The test of p[1] keeps a lead byte at the very end from stepping over the terminator. In
    // code page 932 the bytes 83 41 42 count as 2: a pair and a single.
    for (const char* p = text; *p != 0; ++p, ++chars)
        if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(*p)) && p[1] != 0)
            ++p;
    return chars;
}

// Bytes one wide character takes in the code page, measured alone.
int character_bytes(UINT code_page, WCHAR c)
{
    // Zeroed first, so a second byte that is still 0 after the call means only one was written.
    char two[2] = {0, 0};
    if (WideCharToMultiByte(code_page, 0, &c, 1, two, 2, nullptr, nullptr) <= 0)
        return 1;
    return two[1] != 0 ? 2 : 1;
}

// Predicts what the UTF-8 conversion writes, terminator left out: U+0041 takes 1 byte, U+00E9
// takes 2, U+20AC takes 3.
int utf8_bytes(LPCWSTR text)
{
    int bytes = 0;
    for (const WCHAR* p = text; *p != 0; ++p) {
        if (*p < 0x80)
            bytes += 1;
        else if (*p < 0x800)
            bytes += 2;
        else if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // A surrogate pair is one character of 4 bytes, so its low half is skipped. Reading
            // p[1] stays inside the text, since a high half at the end sees the terminator.
            bytes += 4;
            ++p;
        } else
            bytes += 3;
    }
    return bytes;
}

}  // namespace

UINT ValidCodePage(UINT code_page)
{
    // Code page 0 is CP_ACP and goes on to GetACP. A result passed in again comes back unchanged,
    // so resolving twice along a call chain does no harm.
    if (code_page == CP_UTF8 || (code_page != 0 && IsValidCodePage(code_page)))
        return code_page;
    return GetACP();
}

int AnsiToCodePage(LPCWSTR text, char** out, int* bytes, UINT code_page)
{
    if (text == nullptr || out == nullptr || bytes == nullptr)
        return 0;
    code_page = ValidCodePage(code_page);
    // Length -1 converts up to and including the terminator, so n counts it: "abc" in a
    // single-byte code page gives n = 4 and a reported length of 3.
    const int n = WideCharToMultiByte(code_page, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return 0;
    char* converted = new_zeroed<char>(static_cast<std::size_t>(n) + 1);
    if (converted == nullptr)
        return 0;
    // On a mismatch the buffer is freed here and the caller's outputs keep their old values.
    if (WideCharToMultiByte(code_page, 0, text, -1, converted, n, nullptr, nullptr) != n) {
        GlobalFree(converted);
        return 0;
    }
    *out = converted;
    *bytes = n - 1;
    return 1;
}

int CodePageToWide(const char* text, WCHAR** out, int* chars, UINT code_page)
{
    if (text == nullptr || out == nullptr || chars == nullptr)
        return 0;
    code_page = ValidCodePage(code_page);
    const int n = MultiByteToWideChar(code_page, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return 0;
    WCHAR* converted = new_zeroed<WCHAR>(static_cast<std::size_t>(n) + 1);
    if (converted == nullptr)
        return 0;
    if (MultiByteToWideChar(code_page, 0, text, -1, converted, n) != n) {
        GlobalFree(converted);
        return 0;
    }
    *out = converted;
    *chars = n;
    return 1;
}

WCHAR* MultiByteToWideAlloc(UINT code_page, const char* text, int* chars)
{
    if (text == nullptr)
        return nullptr;
    code_page = ValidCodePage(code_page);
    const int count = count_characters(code_page, text);
    WCHAR* converted = nullptr;
    int n = 0;
    // The length from CodePageToWide includes the terminator, so it is dropped in favour of count:
    // "abc" reports 3, not 4.
    if (!CodePageToWide(text, &converted, &n, code_page))
        return nullptr;
    if (chars != nullptr)
        *chars = count;
    return converted;
}

int CodePageToWideBuf(UINT code_page, WCHAR* out, const char* text, int capacity)
{
    if (text == nullptr)
        return 0;
    code_page = ValidCodePage(code_page);
    // Measured on the whole source, so the answer does not depend on the capacity.
    const int count = count_characters(code_page, text);
    if (capacity > 0 && out != nullptr) {
        const int n = MultiByteToWideChar(code_page, 0, text, -1, out, capacity);
        if (n <= 0)
            out[capacity - 1] = 0;  // too small: what was converted stays, terminated
    }
    return count;
}

char* WideToUtf8(LPCWSTR text, int* size)
{
    if (text == nullptr)
        return nullptr;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return nullptr;
    char* converted = new_zeroed<char>(static_cast<std::size_t>(n) + 1);
    if (converted == nullptr || WideCharToMultiByte(CP_UTF8, 0, text, -1, converted, n, nullptr, nullptr) != n) {
        FreeIfSet(converted);
        return nullptr;
    }
    if (size != nullptr)
        *size = n;
    return converted;
}

int WideToUtf8Buf(LPCWSTR text, char* out, int size)
{
    if (text == nullptr || size < 0 || (size > 0 && out == nullptr))
        return 0;
    const int needed = utf8_bytes(text) + 1;
    if (size == 0)
        return needed;
    if (needed > size) {
        out[0] = 0;
        return needed;
    }
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr);
    // needed is at most size here, so this index lies inside the buffer.
    out[needed - 1] = 0;
    return needed;
}

char* WideToCodePage(UINT code_page, LPCWSTR text)
{
    char* out = nullptr;
    int bytes = 0;
    return AnsiToCodePage(text, &out, &bytes, code_page) ? out : nullptr;
}

int WideToCodePageBuf(UINT code_page, LPCWSTR text, char* out, int size)
{
    if (text == nullptr || size < 0 || (size > 0 && out == nullptr))
        return 0;
    code_page = ValidCodePage(code_page);
    int needed = 1;
    for (const WCHAR* p = text; *p != 0; ++p)
        needed += character_bytes(code_page, *p);
    if (size == 0)
        return needed;
    if (needed > size) {
        out[0] = 0;
        return needed;
    }
    const int n = WideCharToMultiByte(code_page, 0, text, -1, out, size, nullptr, nullptr);
    if (n <= 0)
        out[0] = 0;
    return needed;
}

char* AnsiToUtf8(const char* text, int* size)
{
    WCHAR* wide = nullptr;
    int chars = 0;
    if (!CodePageToWide(text, &wide, &chars, CP_ACP))
        return nullptr;
    char* utf8 = WideToUtf8(wide, size);
    // The intermediate wide copy is freed whether or not the second conversion succeeded.
    FreeIfSet(wide);
    return utf8;
}
