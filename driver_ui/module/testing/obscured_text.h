// Secret setting texts in tests: the stored (obscured) form of a clear text, and back.
#pragma once

#include <string>

#include "driver_core/base/runtime_base64.h"
#include "platform/win32/global_memory.h"

namespace obscured_text {

// Direction 1 to the stored form, 2 back to the clear text; "?" when the text cannot be turned.
inline std::u16string transcoded(int direction, const std::u16string& text)
{
    WCHAR* out = nullptr;
    if (TranscodeObscuredString(direction, text.c_str(), &out) != 1 || out == nullptr)
        return u"?";
    std::u16string turned = out;
    GlobalFree(out);
    return turned;
}

inline std::u16string stored_form(const std::u16string& plain) { return transcoded(1, plain); }
inline std::u16string plain_of(const std::u16string& stored) { return transcoded(2, stored); }

}  // namespace obscured_text
