// Quoting one argument of a command line.
#include "driver_ui/common/command_line.h"

bool QuoteArgument(std::u16string_view text, std::u16string* out)
{
    if (text.find(u'"') != std::u16string_view::npos)
        return false;
    std::size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == u'\\')
        ++trailing;
    *out = u"\"" + std::u16string(text) + std::u16string(trailing, u'\\') + u"\"";
    return true;
}
