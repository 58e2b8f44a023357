// Fuzzes the setting utility's command line: any line (the bytes as UTF-16) gives each switch a
// value cut from the line as typed with no trailing blank, and "/P:" names the rest of the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setting_utility/shell/utility_app.h"

namespace {

bool is_blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

void check_switch(const CString& line, const CString& switch_text)
{
    const CString value = CUtilityApp::GetSwitchValue(line, switch_text);
    if (value.IsEmpty())
        return;
    if (is_blank(value.GetAt(value.GetLength() - 1)) || line.Find(value) < 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    const CString line(text);
    for (const char16_t* s : {u"/P:", u"/G:", u"/T:", u"/D:"})
        check_switch(line, s);
    // A switch of the line's own first characters.
    check_switch(line, line.Left(3));
    CString printer;
    if (CUtilityApp::PrinterNameOf(line, &printer) && printer != line.Mid(3))
        __builtin_trap();
    return 0;
}
