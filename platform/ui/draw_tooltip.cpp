// The tip of a tooltip: its lines, broken at its line ends and at the maximum width, and its
// look, dark text on the tip colour in a thin frame.
#include <cmath>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

constexpr int kTipMargin = 4;
constexpr int kTipLine = 15;

// The text as shown: '&' drops unless the tooltip shows prefixes.
std::u16string without_prefixes(const std::u16string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out.push_back(text[i]);
    }
    return out;
}

double width_of(const std::u16string& text)
{
    return text_width(win32::wide_to_utf8(text));
}

}  // namespace

std::vector<std::u16string> tip_lines(const std::u16string& given, int max_width, bool prefixes)
{
    const std::u16string text = prefixes ? without_prefixes(given) : given;
    // Without a maximum width the tip is one line, whatever the text holds.
    if (max_width < 0)
        return {text};
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        // Words wrap at the width; a word longer than it stands alone.
        for (std::u16string& piece : break_between_words(line, max_width - 2 * kTipMargin, width_of))
            lines.push_back(std::move(piece));
        start = end + 1;
    }
    return lines;
}

SIZE tip_size(const std::vector<std::u16string>& lines)
{
    double widest = 0;
    for (const std::u16string& line : lines) widest = std::max(widest, width_of(line));
    return SIZE{static_cast<LONG>(std::ceil(widest)) + 2 * kTipMargin,
                static_cast<LONG>(lines.size()) * kTipLine + 2 * kTipMargin - 4};
}

void draw_tooltip(cairo_t* cr, HWND window, const Window& w, Box b)
{
    const auto* s = dynamic_cast<const TooltipState*>(w.control.get());
    if (s == nullptr || s->shown < 0 || static_cast<std::size_t>(s->shown) >= s->tools.size())
        return;
    (void)window;
    fill_rect(cr, b.x, b.y, b.width, b.height, kTipBack);
    frame_rect(cr, b.x, b.y, b.width, b.height, kBorder);
    const std::vector<std::u16string> lines =
        tip_lines(s->tools[static_cast<std::size_t>(s->shown)].text, s->max_width, !(w.style & TTS_NOPREFIX));
    double y = b.y + kTipMargin - 2;
    for (const std::u16string& line : lines) {
        draw_text(cr, win32::wide_to_utf8(line), b.x + kTipMargin, y, b.width - 2 * kTipMargin, kTipLine, Align::left,
                  kBlack);
        y += kTipLine;
    }
}

}  // namespace ui_internal
