// ANSI texts of the "A" functions in wide form and back, through the ANSI code page (CP_ACP).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// A text of `length` bytes (zeros inside kept) in wide form; false when it cannot be converted.
bool ansi_to_wide(const char* text, std::size_t length, std::u16string& out);
// Wide text, zeros inside kept, in the ANSI code page.
std::string wide_to_ansi(std::u16string_view text);

// One argument of an A function: null stays null; `ok` false when the text cannot be converted.
class WideArgument {
public:
    explicit WideArgument(LPCSTR text);
    LPCWSTR get() const { return present_ ? text_.c_str() : nullptr; }
    bool ok() const { return ok_; }

private:
    std::u16string text_;
    bool present_ = false;
    bool ok_ = true;
};

// Copies an ANSI text into a caller's buffer of `size` bytes, cut to size - 1 bytes without
// splitting a double-byte character; answers the bytes copied (the terminator not counted).
DWORD copy_ansi_cut(std::string_view text, LPSTR out, DWORD size);
// The same for a list of zero-ended items with one more zero: cut to size - 2 bytes, then two
// zeros, as the list answers of the profile functions are.
DWORD copy_ansi_list_cut(std::string_view items, LPSTR out, DWORD size);

}  // namespace win32
