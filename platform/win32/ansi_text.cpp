// ANSI arguments and answers of the "A" functions over the code-page conversions.
#include "platform/win32/ansi_text.h"

#include <cstring>
#include <vector>

#include "platform/win32/code_page.h"

namespace win32 {

namespace {

// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::size_t whole_characters(std::string_view text, std::size_t limit)
{
    // The scan starts at the front because a byte's role depends on those before it: a trail byte
    // can have the same value as a lead byte.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t width =
            IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
        // With one single-byte character, one double-byte character and a limit of 2, the scan
        // stops at 1, as 1 + 2 passes the limit.
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

}  // namespace

bool ansi_to_wide(const char* text, std::size_t length, std::u16string& out)
{
    out.clear();
    if (length == 0)
        return true;
    // The first call only measures and the second fills. The explicit length keeps inner zeros and
    // leaves out a terminator. Zero length is answered earlier because the conversion rejects it.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out.data(), n);
    return true;
}

std::string wide_to_ansi(std::u16string_view text)
{
    std::string out;
    if (text.empty())
        return out;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

WideArgument::WideArgument(LPCSTR text)
{
    if (text == nullptr)
        return;
    present_ = true;
    // The converted text lives in this object, so the pointer from get() must not outlive it.
    ok_ = ansi_to_wide(text, std::strlen(text), text_);
}

DWORD copy_ansi_cut(std::string_view text, LPSTR out, DWORD size)
{
    if (out == nullptr || size == 0)
        return 0;
    const std::size_t n = whole_characters(text, size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

DWORD copy_ansi_list_cut(std::string_view items, LPSTR out, DWORD size)
{
    if (out == nullptr || size == 0)
        return 0;
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    // The items carry their own zeros, so a list that fits needs just one more byte.
    if (items.size() + 1 <= size) {
        std::memcpy(out, items.data(), items.size());
        out[items.size()] = 0;
        return static_cast<DWORD>(items.size());
    }
    const std::size_t n = whole_characters(items, size - 2);
    std::memcpy(out, items.data(), n);
    // n is at most size - 2, so this fill writes at least the two closing zeros.
    std::memset(out + n, 0, size - n);
    // The answer stays size - 2 even when a double-byte character at the cut made n one smaller.
    return size - 2;
}

}  // namespace win32
