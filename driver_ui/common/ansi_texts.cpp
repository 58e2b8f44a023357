// WideToAnsiExact, AnsiByteCount, TruncateToAnsiBytes, RemoveCharacters, GetDlgTextLimited.
#include "driver_ui/common/ansi_texts.h"

#include <cstring>
#include <string>

#include "driver_core/base/runtime_codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"

namespace {

// Every conversion and lead-byte test here uses this one code page, so the bytes that are counted,
// walked and converted back agree with each other.
UINT ansi_code_page() { return ValidCodePage(GetACP()); }

std::size_t wide_length(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

// The exact ANSI form of `count` characters; false when one has none.
bool exact_bytes(const WCHAR* text, std::size_t count, std::string& bytes)
{
    bytes.clear();
    // An empty text counts as exact. WideCharToMultiByte returns 0 for a length of 0, which the
    // check below would take for a character without an ANSI form.
    if (count == 0)
        return true;
    const UINT code_page = ansi_code_page();
    BOOL used = FALSE;
    // The first call only measures. With WC_NO_BEST_FIT_CHARS a character that has no exact form
    // sets `used` instead of turning into a lookalike.
    const int n = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(count), nullptr, 0,
                                      nullptr, &used);
    if (n <= 0 || used)
        return false;
    bytes.resize(static_cast<std::size_t>(n));
    used = FALSE;
    return WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(count), bytes.data(), n,
                               nullptr, &used) == n &&
           !used;
}

// The wide form of ANSI bytes, written into `text` (which held at least as many characters).
void write_back(WCHAR* text, const std::string& bytes)
{
    int n = 0;
    // The byte count serves as the capacity in characters, since a double-byte pair becomes one
    // character. The terminator is not converted, so it is set separately below.
    if (!bytes.empty())
        n = MultiByteToWideChar(ansi_code_page(), 0, bytes.data(), static_cast<int>(bytes.size()), text,
                                static_cast<int>(bytes.size()));
    // With no bytes or a failed conversion n is 0, and the text becomes empty.
    text[n > 0 ? n : 0] = 0;
}

bool lead_byte(char byte) { return IsDBCSLeadByteEx(ansi_code_page(), static_cast<BYTE>(byte)) != FALSE; }

WCHAR* copy_text(const std::u16string& text)
{
    auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
    // A failed allocation gives null, which GetDlgTextLimited hands on in *out together with
    // DLG_TEXT_FITS.
    if (out != nullptr)
        std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return out;
}

}  // namespace

void WipeBytes(void* buffer, SIZE_T size)
{
    if (buffer == nullptr)
        return;
    // The volatile access keeps the compiler from dropping writes to a buffer that is not read
    // again.
    volatile BYTE* p = static_cast<volatile BYTE*>(buffer);
    for (SIZE_T i = 0; i < size; ++i)
        p[i] = 0;
}

int WideToAnsiExact(const WCHAR* text, char** out, int* length)
{
    if (text == nullptr || out == nullptr)
        return 0;
    *out = nullptr;
    std::string bytes;
    if (!exact_bytes(text, wide_length(text), bytes))
        return 0;
    // GPTR zeroes the block, so the extra byte is already the terminator.
    auto* copy = static_cast<char*>(GlobalAlloc(GPTR, bytes.size() + 1));
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, bytes.data(), bytes.size());
    // Wiping zeroes the bytes but keeps the string's size, which the length below still needs.
    WipeBytes(bytes.data(), bytes.size());
    *out = copy;
    if (length != nullptr)
        *length = static_cast<int>(bytes.size());
    return 1;
}

int AnsiByteCount(const WCHAR* text)
{
    std::string bytes;
    // An empty text also gives 0, so the result alone does not tell it from a text that has no
    // exact form.
    if (text == nullptr || !exact_bytes(text, wide_length(text), bytes))
        return 0;
    return static_cast<int>(bytes.size());
}

int TruncateToAnsiBytes(int max, WCHAR* text, int* cut)
{
    if (cut != nullptr)
        *cut = 0;
    std::string bytes;
    if (text == nullptr || max < 0 || !exact_bytes(text, wide_length(text), bytes))
        return 0;
    if (bytes.size() <= static_cast<std::size_t>(max))
        return 1;
    // Walk whole characters so that a lead byte never loses its trail byte.
    std::size_t keep = 0;
    while (keep < bytes.size()) {
        // For bytes of widths 1, 2, 2 and max 4, keep goes 1, 3 and stops, because 3 + 2 exceeds
        // 4; three bytes remain. A lead byte at the very end counts as one.
        const std::size_t step = lead_byte(bytes[keep]) && keep + 1 < bytes.size() ? 2 : 1;
        if (keep + step > static_cast<std::size_t>(max))
            break;
        keep += step;
    }
    bytes.resize(keep);
    write_back(text, bytes);
    if (cut != nullptr)
        *cut = 1;
    return 1;
}

int RemoveCharacters(WCHAR* text, const WCHAR* characters)
{
    std::string bytes;
    if (text == nullptr || characters == nullptr || !exact_bytes(text, wide_length(text), bytes))
        return 0;
    std::string kept;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A trail byte can have the value of an ASCII character, so pairs are copied whole before
        // any comparison.
        if (lead_byte(bytes[i]) && i + 1 < bytes.size()) {
            kept += bytes[i];
            kept += bytes[++i];
            continue;
        }
        bool removed = false;
        for (const WCHAR* c = characters; *c != 0 && !removed; ++c)
            removed = *c < 0x80 && static_cast<unsigned char>(bytes[i]) == *c;
        if (!removed)
            kept += bytes[i];
    }
    write_back(text, kept);
    return 1;
}

int GetDlgTextLimited(HWND page, int ctrl_id, int max, const WCHAR* fallback, WCHAR** out, int kind)
{
    if (out != nullptr)
        *out = nullptr;
    if ((kind != DLG_TEXT_EDIT && kind != DLG_TEXT_COMBO) || page == nullptr || max < 0)
        return -1;
    HWND control = GetDlgItem(page, ctrl_id);
    if (control == nullptr)
        return -1;
    // The count given to GetWindowTextW includes the terminator, so at most max characters are
    // read.
    std::u16string text(static_cast<std::size_t>(max) + 1, u'\0');
    const int read = GetWindowTextW(control, text.data(), max + 1);
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    std::string bytes;
    if (!exact_bytes(text.c_str(), text.size(), bytes)) {
        WipeBytes(text.data(), text.size() * sizeof(WCHAR));
        // The fallback is converted only to learn whether it has an exact form; the control
        // receives the wide text.
        if (fallback != nullptr && exact_bytes(fallback, wide_length(fallback), bytes)) {
            SetWindowTextW(control, fallback);
        } else if (kind == DLG_TEXT_EDIT && SendMessageW(control, EM_CANUNDO, 0, 0) != 0) {
            SendMessageW(control, EM_UNDO, 0, 0);
            // An undo can itself be undone, so the buffer is emptied to keep the refused text from
            // coming back.
            SendMessageW(control, EM_EMPTYUNDOBUFFER, 0, 0);
        }
        WipeBytes(bytes.data(), bytes.size());
        return DLG_TEXT_RESTORED;
    }
    // Characters and bytes differ here: with max 4, three double-byte characters are read but take
    // 6 bytes, so they are cut to two.
    const bool fits = bytes.size() <= static_cast<std::size_t>(max);
    WipeBytes(bytes.data(), bytes.size());
    if (!fits) {
        int cut = 0;
        TruncateToAnsiBytes(max, text.data(), &cut);
        // The cut only moved the terminator, so the string's size is brought in line with it.
        text.resize(wide_length(text.c_str()));
        SetWindowTextW(control, text.c_str());
        if (kind == DLG_TEXT_EDIT)
            SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(max), max);
        else
            SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(max, max));
        WipeBytes(text.data(), text.size() * sizeof(WCHAR));
        return DLG_TEXT_CUT;
    }
    // Once a text is accepted, a later undo cannot go back behind it.
    if (kind == DLG_TEXT_EDIT)
        SendMessageW(control, EM_EMPTYUNDOBUFFER, 0, 0);
    if (out != nullptr)
        *out = copy_text(text);
    WipeBytes(text.data(), text.size() * sizeof(WCHAR));
    return DLG_TEXT_FITS;
}
