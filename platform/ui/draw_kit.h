// Inside the window substitute: what the pictures of windows draw with (cairo), and the plain
// look of each control kind. Not for callers of platform/ui.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/ui/window_table.h"

namespace ui_internal {

struct Colour {
    double r, g, b;
};
constexpr Colour kFace{0.941, 0.941, 0.941};
constexpr Colour kWhite{1, 1, 1};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kBorder{0.478, 0.478, 0.478};
constexpr Colour kButtonFace{0.882, 0.882, 0.882};
constexpr Colour kButtonPushed{0.8, 0.894, 0.969};
constexpr Colour kDefaultBorder{0, 0.47, 0.843};
constexpr Colour kCaption{0.169, 0.341, 0.604};
constexpr Colour kGreyText{0.427, 0.427, 0.427};
constexpr Colour kEtched{0.627, 0.627, 0.627};
constexpr Colour kHighlight{0, 120 / 255.0, 215 / 255.0};
constexpr Colour kTipBack{1, 1, 225 / 255.0};

constexpr const char* kFontFace = "DejaVu Sans";
constexpr double kFontSize = 11.0;  // 8 points at 96 dpi

enum class Align { left, centre, right };

// A rectangle of the picture, in its pixels.
struct Box {
    double x, y, width, height;
};

void set_colour(cairo_t* cr, Colour c);
void fill_rect(cairo_t* cr, double x, double y, double w, double h, Colour c);
void frame_rect(cairo_t* cr, double x, double y, double w, double h, Colour c, double line = 1);
// The text as shown: with prefixes, '&' marks the next letter as a mnemonic and "&&" is one '&'.
std::string shown_text(const std::u16string& text, bool prefixes);
// One line of text, vertically centred in the box, cut at its right edge.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
               Colour colour);
// Lines of text from the top of the box, each as draw_text draws it; with `wrap`, a line that
// is wider than the box is broken between words, as a static text breaks it.
void draw_lines(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
                Colour colour, bool wrap = false);
// Whatever draws text with cairo says so, so that the font caches are let go at the end.
void fonts_used();
// Makes the font (a GDI font, its LOGFONT) the one cairo draws text with: DejaVu Sans, Serif
// or Sans Mono by the face's kind, at its height, weight and slant. A null font leaves it.
void select_font(cairo_t* cr, HFONT font);
// Whether draw_text underlines what it draws (the font's lfUnderline); select_font sets it and
// the caller that selected a font puts it back.
void set_text_underline(bool underline);
// The line cut so that it and a trailing "..." fit `width` pixels as draw_text draws it; the
// line itself when it fits.
std::string with_end_ellipsis(cairo_t* cr, const std::string& line, double width);

// The width of a line of text as draw_text draws it, in pixels.
double text_width(const std::string& text);
// The height of one line of draw_lines, in pixels.
double line_height();
// A multi-line text as a multi-line edit shows it: a line per line break ("\r\n" or "\n"),
// each broken at its spaces (or, for a word longer than the width, inside it) into pieces
// that fit `width` pixels; `wrap` false keeps the lines whole.
std::vector<std::string> wrap_lines(const std::string& text, double width, bool wrap);

// A line broken between words, before each word that would make it wider than `width` as
// `width_of` measures it; a word wider than the width keeps a line of its own.
template <class Text, class Measure>
std::vector<Text> break_between_words(const Text& line, double width, Measure width_of)
{
    std::vector<Text> out;
    Text current;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t space = line.find(typename Text::value_type(' '), at);
        if (space == Text::npos)
            space = line.size();
        const Text word = line.substr(at, space - at);
        Text joined = current;
        if (!joined.empty())
            joined.push_back(typename Text::value_type(' '));
        joined += word;
        if (!current.empty() && width_of(joined) > width) {
            out.push_back(current);
            current = word;
        } else {
            current = joined;
        }
        at = space + 1;
    }
    out.push_back(current);
    return out;
}

// A small filled triangle pointing up, down, left or right, centred in the box.
enum class Arrow { up, down, left, right };
void draw_arrow(cairo_t* cr, Box box, Arrow direction, Colour colour);

// The plain look of a control of each kind in its box; the caller holds the table's lock.
void draw_button(cairo_t* cr, const Window& w, Box box);
void draw_edit(cairo_t* cr, const Window& w, Box box);
// What the parent's WM_CTLCOLORSTATIC answer asks of a static text: its ink, and the brush's
// colour to fill the control with unless the brush is hollow.
struct StaticLook {
    Colour ink;
    bool fill;
    Colour back;
};
void draw_static(cairo_t* cr, const Window& w, Box box, const StaticLook* look = nullptr);
void draw_tabs(cairo_t* cr, HWND window, const Window& w, Box box);
void draw_scroll_bar(cairo_t* cr, const Window& w, Box box);
// The vertical bar a list or tree shows in `bar` when its rows do not all fit: `first` rows
// above the shown ones, `page` rows shown, `total` rows in all.
void draw_list_scroll_bar(cairo_t* cr, Box bar, double first, double page, double total);
void draw_trackbar(cairo_t* cr, HWND window, const Window& w, Box box);
void draw_updown(cairo_t* cr, const Window& w, Box box);
void draw_listbox(cairo_t* cr, const Window& w, Box box);
void draw_combo(cairo_t* cr, HWND window, const Window& w, Box box);
void draw_tooltip(cairo_t* cr, HWND window, const Window& w, Box box);
// The tree view's shown rows, children of expanded items indented (tree_view.cpp).
void draw_tree_view(cairo_t* cr, HWND window, double x, double y, double width, double height);

}  // namespace ui_internal
