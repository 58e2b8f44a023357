// CDualString's conversions through the code page.
#include "setting_utility/shell/dual_string.h"

#include "platform/win32/code_page.h"

// Keeps one text in two encodings and converts only when the other form is first asked for. A
// setter drops both copies, so no conversion of an earlier text remains; a null leaves neither. A
// getter returns the copy it has, or converts through the code page and keeps the result, so its
// pointer lasts until the next setter call.
void CDualString::SetNarrow(LPCSTR text)
{
    wide_.reset();
    narrow_.reset();
    if (text != nullptr)
        narrow_ = text;
}

void CDualString::SetWide(LPCWSTR text)
{
    wide_.reset();
    narrow_.reset();
    if (text != nullptr)
        wide_ = text;
}

LPCSTR CDualString::GetNarrow()
{
    if (!narrow_ && wide_) {
        // The length -1 makes the size include the terminator, which the resize below takes off
        // again: "abc" gives 4, then 3.
        const int size = WideCharToMultiByte(code_page_, 0, wide_->c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (size <= 0)
            return nullptr;
        std::string out(static_cast<std::size_t>(size), '\0');
        if (WideCharToMultiByte(code_page_, 0, wide_->c_str(), -1, out.data(), size, nullptr, nullptr) <= 0)
            return nullptr;
        out.resize(static_cast<std::size_t>(size - 1));
        narrow_ = std::move(out);
    }
    return narrow_ ? narrow_->c_str() : nullptr;
}

LPCWSTR CDualString::GetWide()
{
    if (!wide_ && narrow_) {
        const int size = MultiByteToWideChar(code_page_, 0, narrow_->c_str(), -1, nullptr, 0);
        if (size <= 0)
            return nullptr;
        std::u16string out(static_cast<std::size_t>(size), u'\0');
        if (MultiByteToWideChar(code_page_, 0, narrow_->c_str(), -1, out.data(), size) <= 0)
            return nullptr;
        out.resize(static_cast<std::size_t>(size - 1));
        wide_ = std::move(out);
    }
    return wide_ ? wide_->c_str() : nullptr;
}
