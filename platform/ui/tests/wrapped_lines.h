// Counting the lines a label takes when its text breaks between words, for tests that check a
// label's room: the text's own line breaks, then a break before each word that would make the
// line wider than the room, measured by the caller (in the label's font).
#pragma once

#include <string>

namespace ui_test {

template <class Measure>
int wrapped_lines(const std::u16string& text, long room, Measure width_of)
{
    int lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        ++lines;
        std::u16string line;
        for (std::size_t at = start; at < end;) {
            std::size_t space = text.find(u' ', at);
            if (space == std::u16string::npos || space > end)
                space = end;
            const std::u16string word = text.substr(at, space - at);
            const std::u16string longer = line.empty() ? word : line + u" " + word;
            if (!line.empty() && width_of(longer) > room) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace ui_test
