// Wide string functions over char16_t texts.
#include "platform/win32/wide_string.h"

namespace {

// Measures, copies and compares char16_t texts and converts them to and from UTF-8. The C
// functions take null pointers as empty texts, while those in the win32 namespace mostly work on
// views with known lengths. Both case-blind compares end in wide_compare_nocase, which folds one
// unit at a time to upper case through fold_case. The compares go by numeric unit values, not by a
// language's sorting order.
char16_t fold_case(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    // Latin-1 lower-case letters, except the division sign and y-diaeresis.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    // All other units keep their value, 0xFF among them, because its capital U+0178 lies outside
    // Latin-1.
    return c;
}

}  // namespace

extern "C" int lstrlenW(LPCWSTR s)
{
    if (s == nullptr)
        return 0;
    int n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

// Copies at most max_chars - 1 characters and always terminates, as Windows does.
extern "C" LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max_chars)
{
    // Without room for even the terminator nothing is written, so the target keeps its old
    // contents.
    if (dst == nullptr || max_chars <= 0)
        return dst;
    int i = 0;
    // A null source leaves i at 0, and the target becomes an empty text.
    if (src != nullptr) {
        for (; i < max_chars - 1 && src[i] != 0; ++i)
            dst[i] = src[i];
    }
    dst[i] = 0;
    return dst;
}

extern "C" int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    const std::u16string_view va = a ? a : u"";
    const std::u16string_view vb = b ? b : u"";
    const int c = va.compare(vb);
    // compare promises only a sign, so the result is reduced to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

extern "C" int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return win32::wide_compare_nocase(a ? a : u"", b ? b : u"");
}

namespace win32 {

std::size_t wide_length_bounded(const WCHAR* s, std::size_t max_chars)
{
    std::size_t n = 0;
    if (s == nullptr)
        return 0;
    // The bound is tested before the read, so a field filled to its end without a terminator is
    // not read past max_chars.
    while (n < max_chars && s[n] != 0)
        ++n;
    return n;
}

int wide_compare_nocase(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ca = fold_case(a[i]);
        const char16_t cb = fold_case(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // All shared units are equal here, so the shorter text sorts first: "abc" against "ABCD" gives
    // -1.
    return a.size() < b.size() ? -1 : 1;
}

std::u16string utf8_to_wide(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result: sequences of one to three bytes become one unit, and four bytes
    // become two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // These defaults stand when no branch below matches, as for a stray continuation byte or a
        // sequence cut off by the end: one U+FFFD comes out and one byte is skipped. E2 82 at the
        // end therefore gives two of them.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
            // The lead byte gives the top four bits and each later byte six more: E2 82 AC becomes
            // 0x20AC.
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                 (text[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into two halves: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string wide_to_utf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size, since one unit can grow to three bytes, as U+20AC does.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair, and the extra step of i skips its second half: 0xD83D 0xDE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace win32
