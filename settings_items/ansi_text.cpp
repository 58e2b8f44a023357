// ANSI <-> wide conversions over the code-page layer, and unaligned wide field access.
#include "settings_items/ansi_text.h"

#include <climits>
#include <cstring>

#include "platform/win32/code_page.h"

namespace {

// Converts text between a code page and UTF-16, and reads and writes fixed-size wide fields at any
// alignment. Both conversions settle the code page here, call the system once for the size and
// once for the text, and leave the output empty on failure. The field functions copy bytes instead
// of dereferencing wide pointers.
UINT effective_code_page(UINT code_page) {
    if (code_page == 0 || !IsValidCodePage(code_page)) return CP_ACP;
    return code_page;
}

}  // namespace

bool dma_WideToAnsiAlloc(const WCHAR* text, std::size_t chars, std::string* out, UINT code_page) {
    out->clear();
    // Tested before the null check, so a null text of length 0 succeeds; the system call itself
    // rejects a zero length.
    if (chars == 0) return true;
    // Keeps the length within an int, with room for four bytes per character in the result.
    if (text == nullptr || chars > INT_MAX / 4) return false;
    UINT cp = effective_code_page(code_page);
    int n = static_cast<int>(chars);
    int need = WideCharToMultiByte(cp, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return false;
    out->resize(static_cast<std::size_t>(need));
    int done = WideCharToMultiByte(cp, 0, text, n, out->data(), need, nullptr, nullptr);
    // A differing count means the buffer does not hold the measured text, so no partial result is
    // handed out.
    if (done != need) {
        out->clear();
        return false;
    }
    return true;
}

bool dma_AnsiToWideAlloc(const char* text, std::size_t bytes, std::u16string* out, UINT code_page) {
    out->clear();
    if (bytes == 0) return true;
    if (text == nullptr || bytes > INT_MAX / 2) return false;
    UINT cp = effective_code_page(code_page);
    int n = static_cast<int>(bytes);
    int need = MultiByteToWideChar(cp, 0, text, n, nullptr, 0);
    if (need <= 0) return false;
    out->resize(static_cast<std::size_t>(need));
    int done = MultiByteToWideChar(cp, 0, text, n, out->data(), need);
    if (done != need) {
        out->clear();
        return false;
    }
    return true;
}

// A field filled to its end without a NUL yields max_chars; nothing beyond that is read.
std::size_t dma_WideFieldLength(const BYTE* field, std::size_t max_chars) {
    std::size_t n = 0;
    for (; n < max_chars; ++n) {
        char16_t c;
        std::memcpy(&c, field + 2 * n, 2);
        if (c == 0) break;
    }
    return n;
}

std::u16string dma_ReadWideField(const BYTE* field, std::size_t max_chars) {
    std::u16string text(dma_WideFieldLength(field, max_chars), u'\0');
    if (!text.empty()) std::memcpy(text.data(), field, 2 * text.size());
    return text;
}

bool dma_WriteWideField(BYTE* field, std::size_t field_bytes, const std::u16string& text) {
    // Counts the NUL too: a 10-byte field takes 4 characters (2 * 5 = 10) but not 5 (12).
    if (2 * (text.size() + 1) > field_bytes) return false;
    // The clearing also supplies the NUL, as the copy below leaves it out.
    std::memset(field, 0, field_bytes);
    if (!text.empty()) std::memcpy(field, text.data(), 2 * text.size());
    return true;
}
