// Numbers and wide texts stored little-endian in byte records, read and written byte by byte
// so that any alignment works.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

inline WORD load16(const BYTE* at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}

inline DWORD load32(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
           static_cast<DWORD>(at[3]) << 24;
}

inline void store16(BYTE* at, WORD value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

inline void store32(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

// The wide text of a field of `bytes` bytes: up to its first zero character, and never past the
// field's end even without one.
inline std::u16string load_wide_text(const BYTE* at, std::size_t bytes)
{
    std::u16string text;
    for (std::size_t i = 0; at != nullptr && i + 1 < bytes; i += 2) {
        const char16_t c = static_cast<char16_t>(load16(at + i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}
