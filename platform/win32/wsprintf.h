// wsprintfW and wvsprintfW: the Windows formatter of texts, numbers and characters.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/types.h"

extern "C" {
// Conversions %[-][0][#][width][.precision][h|l|I64](c|C|d|i|u|x|X|s|S|p) and "%%"; %s takes
// a wide text and %S a narrow one. At most 1024 characters are written; the answer is the
// length written.
int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
int wsprintfW(LPWSTR out, LPCWSTR format, ...);
}

namespace win32 {

// The same formatting without the 1024-character limit.
std::u16string format_wide(LPCWSTR format, va_list args);

}  // namespace win32
