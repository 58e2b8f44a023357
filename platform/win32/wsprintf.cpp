// The Windows formatter over a small conversion loop of our own.
#include "platform/win32/wsprintf.h"

#include <cstdio>
#include <cstring>

namespace win32 {

// Turns a format text and its arguments into UTF-16 text. wsprintfW gathers its arguments and
// hands them to wvsprintfW, which has format_wide build the whole text and then copies a bounded
// part of it to the caller's buffer. format_wide walks the format once: plain characters are
// copied, and a conversion is read as flags, width, precision, size and letter, made into a piece,
// padded and appended. Arguments are taken in format order with the type the letter and size ask
// for, so the caller's list must match the format exactly.
std::u16string format_wide(LPCWSTR format, va_list args)
{
    std::u16string out;
    if (format == nullptr)
        return out;
    // After a conversion p rests on its letter, so the loop's own ++p steps past it.
    for (const WCHAR* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.push_back(u'%');
            continue;
        }
        bool left = false, zero = false, alternate = false;
        // Flags may come in any order and repeat. A leading 0 is consumed here, so "%08x" gives
        // zero fill and width 8.
        for (;; ++p) {
            if (*p == u'-')
                left = true;
            else if (*p == u'0')
                zero = true;
            else if (*p == u'#')
                alternate = true;
            else
                break;
        }
        int width = 0;
        while (*p >= u'0' && *p <= u'9')
            width = width * 10 + (*p++ - u'0');
        // -1 means no precision was given; a bare "." means 0, which makes a text conversion
        // empty.
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            while (*p >= u'0' && *p <= u'9')
                precision = precision * 10 + (*p++ - u'0');
        }
        // A single l leaves both flags off: the argument is then read as an int, the same 32 bits
        // as a Windows long.
        bool wide64 = false, is_short = false;
        if (*p == u'l') {
            ++p;
            if (*p == u'l') {
                wide64 = true;
                ++p;
            }
        } else if (*p == u'h') {
            is_short = true;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            wide64 = true;
            p += 3;
        }
        std::u16string piece;
        const WCHAR kind = *p;
        switch (kind) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'p': {
            unsigned long long magnitude;
            bool negative = false;
            if (kind == u'p') {
                magnitude = reinterpret_cast<ULONG_PTR>(va_arg(args, void*));
            } else if (wide64) {
                const long long v = va_arg(args, long long);
                negative = (kind == u'd' || kind == u'i') && v < 0;
                // Negating in unsigned arithmetic keeps the lowest 64-bit value defined: its
                // magnitude comes out as 2^63, which a signed negation could not hold.
                magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            } else {
                // A short reaches a variadic function as an int, so it is read as one and cut
                // afterwards. For 65535, "%hd" gives -1 and "%hu" gives 65535.
                const int v = va_arg(args, int);
                const int shortened = is_short ? static_cast<short>(v) : v;
                negative = (kind == u'd' || kind == u'i') && shortened < 0;
                const unsigned bits = is_short ? static_cast<unsigned short>(v) : static_cast<unsigned>(v);
                magnitude = negative ? 0ULL - static_cast<long long>(shortened) : bits;
            }
            char digits[32];
            const bool hex = kind == u'x' || kind == u'X' || kind == u'p';
            std::snprintf(digits, sizeof digits, hex ? (kind == u'x' ? "%llx" : "%llX") : "%llu", magnitude);
            std::u16string number;
            for (const char* d = digits; *d != 0; ++d)
                number.push_back(static_cast<char16_t>(*d));
            // Pointers are filled to the full digit count of the platform, 16 for 8-byte pointers.
            if (kind == u'p')
                while (number.size() < sizeof(void*) * 2)
                    number.insert(number.begin(), u'0');
            // Precision is a minimum digit count that leaves out the sign: -5 under "%.3d" becomes
            // "-005".
            while (precision >= 0 && number.size() < static_cast<std::size_t>(precision))
                number.insert(number.begin(), u'0');
            std::u16string sign = negative ? u"-" : u"";
            if (alternate && hex && magnitude != 0)
                sign += kind == u'X' ? u"0X" : u"0x";
            // Zeros go between sign or prefix and digits, with both counted in the width: 255
            // under "%#06x" becomes "0x00ff".
            if (zero && !left)
                while (sign.size() + number.size() < static_cast<std::size_t>(width))
                    number.insert(number.begin(), u'0');
            piece = sign + number;
            break;
        }
        case u'c':
            piece.push_back(static_cast<char16_t>(va_arg(args, int)));
            break;
        case u'C':
            // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
            // becomes U+00E9.
            piece.push_back(static_cast<unsigned char>(va_arg(args, int)));
            break;
        case u's': {
            const WCHAR* s = va_arg(args, const WCHAR*);
            if (s == nullptr)
                s = u"(null)";
            for (int i = 0; s[i] != 0 && (precision < 0 || i < precision); ++i)
                piece.push_back(s[i]);
            break;
        }
        case u'S': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr)
                s = "(null)";
            for (int i = 0; s[i] != 0 && (precision < 0 || i < precision); ++i)
                piece.push_back(static_cast<unsigned char>(s[i]));
            break;
        }
        // The format ended inside a conversion. Returning here keeps the loop from stepping past
        // the terminator.
        case 0:
            return out;
        default:
            piece.push_back(kind);  // an unknown conversion letter stands for itself
            break;
        }
        // Width is only a minimum, so a longer piece stays whole; a zero-filled number has already
        // reached it.
        while (piece.size() < static_cast<std::size_t>(width)) {
            if (left)
                piece.push_back(u' ');
            else
                piece.insert(piece.begin(), u' ');
        }
        out += piece;
    }
    return out;
}

}  // namespace win32

// Formats without a limit first and cuts afterwards, so the buffer needs room for at most 1025
// characters, the terminator included.
extern "C" int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args)
{
    if (out == nullptr)
        return 0;
    std::u16string text = win32::format_wide(format, args);
    if (text.size() > 1024)
        text.resize(1024);
    // The extra character is the terminator c_str() supplies; the returned length leaves it out.
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<int>(text.size());
}

extern "C" int wsprintfW(LPWSTR out, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = wvsprintfW(out, format, args);
    va_end(args);
    return n;
}
