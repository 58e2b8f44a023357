// The plain look of the standard controls: buttons of each kind, edits, static texts and frames,
// tab controls.
#include <cmath>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// Draws buttons, edits, static texts and tab controls with cairo inside the box the caller gives.
// Style and text come from the Window, and what only one kind of control has comes from a
// dynamic_cast of its control state. That state may be missing, and then defaults stand in:
// unchecked, not pushed, no margins, no tabs. Backgrounds go down before frames and texts, because
// later drawing covers earlier drawing.
constexpr int kBoxSize = 13;  // check boxes and radio buttons

}  // namespace

void draw_button(cairo_t* cr, const Window& w, Box box)
{
    const double x = box.x, y = box.y, width = box.width, height = box.height;
    // The button kinds are numbers within this mask, not separate bits, so they have to be
    // compared whole.
    const DWORD type = w.style & BS_TYPEMASK;
    const bool enabled = !(w.style & WS_DISABLED);
    const Colour ink = enabled ? kBlack : kGreyText;
    const std::string text = shown_text(w.text, true);
    const ButtonState* state = dynamic_cast<const ButtonState*>(w.control.get());
    const UINT check = state != nullptr ? state->check : BST_UNCHECKED;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        // Rounding down keeps the box on whole pixels when y is whole: a height of 20 gives 3, not
        // 3.5.
        const double by = y + std::floor((height - kBoxSize) / 2);
        fill_rect(cr, x, by, kBoxSize, kBoxSize, enabled ? kWhite : kFace);
        frame_rect(cr, x, by, kBoxSize, kBoxSize, kBorder);
        if (check == BST_CHECKED) {
            set_colour(cr, ink);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, x + 3, by + 6.5);
            cairo_line_to(cr, x + 5.5, by + 9.5);
            cairo_line_to(cr, x + 10, by + 3.5);
            cairo_stroke(cr);
        } else if (check == BST_INDETERMINATE) {
            // The undecided state is a 7 by 7 square, 3 pixels in from each side of the box.
            fill_rect(cr, x + 3, by + 3, kBoxSize - 6, kBoxSize - 6, kGreyText);
        }
        // The label starts 18 pixels in, the box and a gap of 5. Its width shrinks by as much, so
        // draw_text clips it at the control's right edge.
        draw_text(cr, text, x + kBoxSize + 5, y, width - kBoxSize - 5, height, Align::left, ink);
        return;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const double cx = x + kBoxSize / 2.0, cy = y + height / 2.0;
        set_colour(cr, enabled ? kWhite : kFace);
        // The radius is 6, so the outline of width 1 reaches 6.5 and stays within the 13 pixels.
        cairo_arc(cr, cx, cy, kBoxSize / 2.0 - 0.5, 0, 2 * M_PI);
        // Keeps the circle as the current path for the outline; a plain fill would clear it and
        // leave nothing to stroke.
        cairo_fill_preserve(cr);
        set_colour(cr, kBorder);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (check == BST_CHECKED) {
            set_colour(cr, ink);
            cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        draw_text(cr, text, x + kBoxSize + 5, y, width - kBoxSize - 5, height, Align::left, ink);
        return;
    }
    case BS_GROUPBOX: {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // The frame starts 7 pixels down, half the 14 pixel title strip, so its top line runs
        // level with the middle of the title.
        frame_rect(cr, x, y + 7, width, height - 7, kEtched);
        if (!text.empty()) {
            // Wipes the frame's line behind the title, from 2 pixels before the text to 2 past its
            // advance. It must come after the frame and before the text.
            fill_rect(cr, x + 6, y, extents.x_advance + 4, 14, kFace);
            draw_text(cr, text, x + 8, y, width - 16, 14, Align::left, ink);
        }
        return;
    }
    // Takes push buttons and also any type without a case above, so an owner-drawn button gets
    // this plain face here.
    default: {
        const bool pushed = state != nullptr && state->pushed;
        fill_rect(cr, x, y, width, height, pushed ? kButtonPushed : kButtonFace);
        if (type == BS_DEFPUSHBUTTON)
            frame_rect(cr, x, y, width, height, kDefaultBorder, 2);
        else
            frame_rect(cr, x, y, width, height, kBorder);
        draw_text(cr, text, x + 3, y, width - 6, height, Align::centre, ink);
        return;
    }
    }
}

void draw_edit(cairo_t* cr, const Window& w, Box box)
{
    const double x = box.x, y = box.y, width = box.width, height = box.height;
    const bool enabled = !(w.style & WS_DISABLED);
    const bool read_only = (w.style & ES_READONLY) != 0;
    fill_rect(cr, x, y, width, height, enabled && !read_only ? kWhite : kFace);
    frame_rect(cr, x, y, width, height, kBorder);
    const EditState* state = dynamic_cast<const EditState*>(w.control.get());
    // The control's own margins are added to the fixed inset, and both sides come off the width
    // available to the text.
    const double left = kEditTextInset + (state != nullptr ? state->left_margin : 0);
    const double right = kEditTextInset + (state != nullptr ? state->right_margin : 0);
    const Colour ink = enabled ? kBlack : kGreyText;
    // Right alignment wins when both style bits are set.
    const Align align = (w.style & ES_RIGHT) ? Align::right : (w.style & ES_CENTER) ? Align::centre : Align::left;
    if (!(w.style & ES_MULTILINE)) {
        std::u16string text = w.text;
        // Works on a copy, so the window keeps its real text. The password character replaces each
        // UTF-16 unit, which makes a surrogate pair show as two.
        if (state != nullptr && state->password != 0)
            text.assign(text.size(), state->password);
        draw_text(cr, win32::wide_to_utf8(text), x + left, y, width - left - right, height, align, ink);
        return;
    }
    // A multi-line edit: its lines from the top, beside its scroll bar when it shows one.
    const bool bar = (w.style & WS_VSCROLL) != 0;
    const double text_width = width - left - right - (bar ? kScrollBarWidth : 0);
    const double line = line_height();
    double top = y + 1;
    for (const std::string& piece : edit_lines(w.handle)) {
        // A line that would not fit whole is left out. With a line height of 15 and a box of 40,
        // tops at 1 and 16 are drawn, but 31 + 15 passes 40.
        if (top + line > y + height)
            break;
        draw_text(cr, piece, x + left, top, text_width, line, align, ink);
        top += line;
    }
    if (bar) {
        // The bar stays one pixel inside the right, top and bottom edges, so the edit's frame
        // remains visible.
        const double bx = x + width - kScrollBarWidth;
        fill_rect(cr, bx, y + 1, kScrollBarWidth - 1, height - 2, kButtonFace);
        draw_arrow(cr, Box{bx, y + 1, kScrollBarWidth - 1, kScrollBarWidth - 1}, Arrow::up, ink);
        draw_arrow(cr, Box{bx, y + height - kScrollBarWidth, kScrollBarWidth - 1, kScrollBarWidth - 1}, Arrow::down,
                   ink);
    }
}

void draw_static(cairo_t* cr, const Window& w, Box box, const StaticLook* look)
{
    const double x = box.x, y = box.y, width = box.width, height = box.height;
    const DWORD type = w.style & SS_TYPEMASK;
    // The disabled grey goes before a colour given in `look`.
    const Colour ink = (w.style & WS_DISABLED) ? kGreyText : look != nullptr ? look->ink : kBlack;
    switch (type) {
    case SS_BLACKRECT: fill_rect(cr, x, y, width, height, kBlack); return;
    case SS_GRAYRECT: fill_rect(cr, x, y, width, height, kBorder); return;
    case SS_WHITERECT: fill_rect(cr, x, y, width, height, kWhite); return;
    case SS_BLACKFRAME: frame_rect(cr, x, y, width, height, kBlack); return;
    case SS_GRAYFRAME:
    case SS_ETCHEDFRAME: frame_rect(cr, x, y, width, height, kEtched); return;
    case SS_WHITEFRAME: frame_rect(cr, x, y, width, height, kWhite); return;
    case SS_ETCHEDHORZ: fill_rect(cr, x, y, width, 1, kEtched); return;
    case SS_ETCHEDVERT: fill_rect(cr, x, y, 1, height, kEtched); return;
    case SS_ICON:
    case SS_BITMAP:
    case SS_OWNERDRAW:
        return;  // pictures and owner drawing go through a DC (draw_images.cpp)
    default: {
        // Types that are neither centred nor right-aligned, including those that keep their lines,
        // start at the left.
        const Align align = type == SS_CENTER ? Align::centre : type == SS_RIGHT ? Align::right : Align::left;
        if (look != nullptr && look->fill)
            fill_rect(cr, x, y, width, height, look->back);
        const std::string text = shown_text(w.text, !(w.style & SS_NOPREFIX));
        if (w.style & SS_ENDELLIPSIS) {
            // One line, its end given up for the dots when it is too wide.
            draw_text(cr, with_end_ellipsis(cr, text.substr(0, text.find_first_of("\r\n")), width), x, y, width,
                      std::min(height, line_height()), align, ink);
            return;
        }
        // Left, centred and right texts break between words; the others keep their lines.
        const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
        draw_lines(cr, text, x, y, width, height, align, ink, wrap);
        return;
    }
    }
}

void draw_tabs(cairo_t* cr, HWND window, const Window& w, Box box)
{
    const double x = box.x, y = box.y, width = box.width, height = box.height;
    const TabState* state = dynamic_cast<const TabState*>(w.control.get());
    // The page starts one pixel above the bottom of the tab row, so its top border shares a pixel
    // row with the tabs. It is drawn even when there is no tab state.
    fill_rect(cr, x, y + kTabItemHeight - 1, width, height - kTabItemHeight + 1, kFace);
    frame_rect(cr, x, y + kTabItemHeight - 1, width, height - kTabItemHeight + 1, kBorder);
    if (state == nullptr)
        return;
    const Colour ink = (w.style & WS_DISABLED) ? kGreyText : kBlack;
    for (std::size_t i = 0; i < state->items.size(); ++i) {
        const RECT r = tab_item_rect(window, static_cast<int>(i));
        const bool selected = static_cast<int>(i) == state->selected;
        // Unselected tabs start 2 pixels lower and are 2 shorter, so their bottoms still line up
        // with the selected one.
        const double top = y + r.top + (selected ? 0 : 2);
        const double h = kTabItemHeight - (selected ? 0 : 2);
        fill_rect(cr, x + r.left, top, r.right - r.left, h, selected ? kFace : kButtonFace);
        set_colour(cr, kBorder);
        cairo_set_line_width(cr, 1);
        // Left side, top and right side only; the bottom stays open towards the page. The half
        // pixels centre the line on a pixel column or row, which keeps it sharp.
        cairo_move_to(cr, x + r.left + 0.5, top + h);
        cairo_line_to(cr, x + r.left + 0.5, top + 0.5);
        cairo_line_to(cr, x + r.right - 0.5, top + 0.5);
        cairo_line_to(cr, x + r.right - 0.5, top + h);
        cairo_stroke(cr);
        // Paints over the page's border between the selected tab's two side lines, so tab and page
        // look joined. This needs the page frame to be drawn already.
        if (selected)
            fill_rect(cr, x + r.left + 1, y + kTabItemHeight - 1, r.right - r.left - 2, 1, kFace);
        draw_text(cr, shown_text(state->items[i].text, true), x + r.left + 4, top, r.right - r.left - 8, h,
                  Align::centre, ink);
    }
}

}  // namespace ui_internal
