// The plain look of the controls that set a number by moving: scroll bars, trackbars and
// up-down controls, each with its thumb or arrows where its state puts them.
#include <algorithm>
#include <cmath>

#include "platform/ui/draw_kit.h"
#include "platform/ui/scroll_state.h"

namespace ui_internal {
namespace {

// Paints scroll bars, trackbars and up-down controls straight onto a cairo context, from back to
// front: the face or channel first, then arrows or ticks, then the thumb on top. Style bits choose
// the direction and the disabled colours, while range, page and position are read from the state
// object hanging on the window. Lengths are worked out along one axis and turned into a box at the
// end, so vertical and horizontal controls share the same arithmetic. A list's scroll bar has no
// window or state of its own here and is drawn from the plain numbers its caller passes.
constexpr int kThumbLength = 11;  // a trackbar's thumb along the channel
constexpr int kThumbWidth = 20;   // and across it

// A button face with its arrow.
void arrow_button(cairo_t* cr, Box b, Arrow direction, Colour ink)
{
    fill_rect(cr, b.x, b.y, b.width, b.height, kButtonFace);
    frame_rect(cr, b.x, b.y, b.width, b.height, kBorder);
    draw_arrow(cr, b, direction, ink);
}

}  // namespace

void draw_scroll_bar(cairo_t* cr, const Window& w, Box box)
{
    const bool vertical = (w.style & SBS_VERT) != 0;
    const bool enabled = !(w.style & WS_DISABLED);
    const Colour ink = enabled ? kBlack : kGreyText;
    // The cast gives null when the window holds no scroll bar state; face and arrows are still
    // drawn then, and only the thumb is left out.
    const auto* s = dynamic_cast<const ScrollBarState*>(w.control.get());
    const double length = vertical ? box.height : box.width;
    const double across = vertical ? box.width : box.height;
    // Arrows are square until the bar is too short for two of them. At 17 across and 20 long each
    // gets 10, which leaves no track and so no thumb.
    const double arrow = std::min(across, length / 2);
    fill_rect(cr, box.x, box.y, box.width, box.height, kFace);
    if (vertical) {
        arrow_button(cr, {box.x, box.y, box.width, arrow}, Arrow::up, ink);
        arrow_button(cr, {box.x, box.y + box.height - arrow, box.width, arrow}, Arrow::down, ink);
    } else {
        arrow_button(cr, {box.x, box.y, arrow, box.height}, Arrow::left, ink);
        arrow_button(cr, {box.x + box.width - arrow, box.y, arrow, box.height}, Arrow::right, ink);
    }
    const double track = length - 2 * arrow;
    if (s == nullptr || s->maximum <= s->minimum || track <= arrow)
        return;  // an empty range shows no thumb
    // The thumb is as long as the page's share of the range, at least an arrow's length.
    const double range = static_cast<double>(s->maximum) - s->minimum + 1;
    const double thumb = std::max(arrow, s->page > 0 ? track * s->page / range : arrow);
    // The last position is the one where the page's end meets the maximum. With range 0 to 99,
    // page 20 and a track of 166 between arrows of 17, the thumb is 33.2 long and last is 80;
    // position 40 puts it at 17 + 132.8 * 40 / 80 = 83.4.
    const int last = s->page > 0 ? s->maximum - static_cast<int>(s->page) + 1 : s->maximum;
    // A page as long as the range makes last equal to the minimum; the floor of 1 keeps the
    // division below from dividing by zero.
    const double span = std::max(1, last - s->minimum);
    const double at = arrow + (track - thumb) * (s->position - s->minimum) / span;
    const Box t = vertical ? Box{box.x + 1, box.y + at, box.width - 2, thumb} : Box{box.x + at, box.y + 1, thumb, box.height - 2};
    fill_rect(cr, t.x, t.y, t.width, t.height, enabled ? kButtonFace : kFace);
    frame_rect(cr, t.x, t.y, t.width, t.height, kBorder);
}

void draw_list_scroll_bar(cairo_t* cr, Box bar, double first, double page, double total)
{
    const double arrow = std::min(bar.width, bar.height / 2);
    fill_rect(cr, bar.x, bar.y, bar.width, bar.height, kFace);
    arrow_button(cr, {bar.x, bar.y, bar.width, arrow}, Arrow::up, kBlack);
    arrow_button(cr, {bar.x, bar.y + bar.height - arrow, bar.width, arrow}, Arrow::down, kBlack);
    const double track = bar.height - 2 * arrow;
    // This return also keeps total - page above zero for the division below.
    if (total <= page || track <= arrow)
        return;
    const double thumb = std::max(arrow, track * page / total);
    // The clamp holds the thumb between the arrows even when first lies past the last full page.
    const double at = arrow + (track - thumb) * std::clamp(first / (total - page), 0.0, 1.0);
    fill_rect(cr, bar.x + 1, bar.y + at, bar.width - 2, thumb, kButtonFace);
    frame_rect(cr, bar.x + 1, bar.y + at, bar.width - 2, thumb, kBorder);
}

void draw_trackbar(cairo_t* cr, HWND window, const Window& w, Box box)
{
    const bool vertical = (w.style & TBS_VERT) != 0;
    const bool enabled = !(w.style & WS_DISABLED);
    const auto* s = dynamic_cast<const TrackbarState*>(w.control.get());
    if (s == nullptr)
        return;
    const double length = vertical ? box.height : box.width;
    const double across = vertical ? box.width : box.height;
    // In a deep control the channel stays 12 from the edge instead of in the middle, which leaves
    // the room beyond it to the ticks.
    const double mid = std::min(across / 2, 12.0);
    const double start = 8, end = length - 8;
    // The channel.
    if (vertical)
        fill_rect(cr, box.x + mid - 2, box.y + start, 4, end - start, kEtched);
    else
        fill_rect(cr, box.x + start, box.y + mid - 2, end - start, 4, kEtched);
    // Ticks below (or right of) the channel, at every tick_frequency step and at both ends.
    if (!(w.style & TBS_NOTICKS) && s->maximum > s->minimum) {
        // Without automatic ticks the step is the whole range, so only the two ends get a tick.
        const LONG step = (w.style & TBS_AUTOTICKS) && s->tick_frequency > 0 ? s->tick_frequency : s->maximum - s->minimum;
        for (LONG v = s->minimum;; v += step) {
            // The last step is cut to the maximum. For 0 to 10 with a step of 4 the ticks fall at
            // 0, 4, 8 and 10.
            const LONG at_value = std::min(v, s->maximum);
            const double at = start + (end - start) * (at_value - s->minimum) / (s->maximum - s->minimum);
            if (vertical)
                fill_rect(cr, box.x + mid + kThumbWidth / 2 + 2, box.y + at, 3, 1, kBlack);
            else
                fill_rect(cr, box.x + at, box.y + mid + kThumbWidth / 2 + 2, 1, 3, kBlack);
            // Tested after drawing, so the tick at the maximum is painted before the loop ends; a
            // step that is not positive would otherwise not move on.
            if (at_value == s->maximum || step <= 0)
                break;
        }
    }
    // The centre is an offset along the channel from the box's edge. Half the thumb's length, 5.5,
    // comes off it, hence the division by 2.0 and not by the integer 2.
    const double centre = trackbar_thumb_centre(window);
    const Box t = vertical ? Box{box.x + mid - kThumbWidth / 2, box.y + centre - kThumbLength / 2.0, kThumbWidth, kThumbLength}
                           : Box{box.x + centre - kThumbLength / 2.0, box.y + mid - kThumbWidth / 2, kThumbLength, kThumbWidth};
    fill_rect(cr, t.x, t.y, t.width, t.height, enabled ? kHighlight : kEtched);
    frame_rect(cr, t.x, t.y, t.width, t.height, kBorder);
}

void draw_updown(cairo_t* cr, const Window& w, Box box)
{
    const Colour ink = (w.style & WS_DISABLED) ? kGreyText : kBlack;
    if (w.style & UDS_HORZ) {
        // Rounded down, with the rest going to the second button, so the two fill the box without
        // a gap: a width of 17 splits into 8 and 9.
        const double half = std::floor(box.width / 2);
        arrow_button(cr, {box.x, box.y, half, box.height}, Arrow::left, ink);
        arrow_button(cr, {box.x + half, box.y, box.width - half, box.height}, Arrow::right, ink);
        return;
    }
    const double half = std::floor(box.height / 2);
    arrow_button(cr, {box.x, box.y, box.width, half}, Arrow::up, ink);
    arrow_button(cr, {box.x, box.y + half, box.width, box.height - half}, Arrow::down, ink);
}

}  // namespace ui_internal
