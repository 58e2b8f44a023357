// Wide (UTF-16) string functions of the Windows interfaces, and test conveniences.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

extern "C" {
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max_chars);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
}

namespace win32 {

// Length of a wide text bounded by max_chars (the terminator is not counted).
std::size_t wide_length_bounded(const WCHAR* s, std::size_t max_chars);

// UTF-8 <-> UTF-16 for tests and for texts that cross into POSIX (file names, logs).
std::u16string utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::u16string_view text);

// Case-blind compare as Windows does for names (ASCII and Latin-1 letters).
int wide_compare_nocase(std::u16string_view a, std::u16string_view b);

}  // namespace win32
