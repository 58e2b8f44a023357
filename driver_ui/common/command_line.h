// Command lines of the programs the module starts.
#pragma once

#include <string>
#include <string_view>

// One argument in quotes, read back by the Windows rules as it is: false for a text holding a
// quote, which no quoting keeps whole. Backslashes before the closing quote are doubled, so
// that none of them takes the quote.
bool QuoteArgument(std::u16string_view text, std::u16string* out);
