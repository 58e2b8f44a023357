// Drawing windows into PNG files with cairo.
#include "platform/ui/draw_png.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>

#include "platform/ui/control_state.h"
#include "platform/win32/wide_string.h"

using namespace ui_internal;

namespace ui_internal {
void draw_tree_view(cairo_t* cr, HWND window, double x, double y, double width, double height);  // tree_view.cpp
}

namespace {

constexpr const char* kFontFace = "DejaVu Sans";
constexpr double kFontSize = 11.0;  // 8 points at 96 dpi
constexpr int kBoxSize = 13;        // check boxes and radio buttons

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

// cairo and fontconfig keep their font caches to the end; they are let go when this library
// is, so that a sanitizer build reports only what is ours.
std::atomic<bool> g_drew{false};
struct FontCaches {
    ~FontCaches()
    {
        if (g_drew) {
            cairo_debug_reset_static_data();
            FcFini();
        }
    }
} g_font_caches;

void set(cairo_t* cr, Colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void fill_rect(cairo_t* cr, double x, double y, double w, double h, Colour c)
{
    set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void frame_rect(cairo_t* cr, double x, double y, double w, double h, Colour c, double line = 1)
{
    set(cr, c);
    cairo_set_line_width(cr, line);
    cairo_rectangle(cr, x + line / 2, y + line / 2, w - line, h - line);
    cairo_stroke(cr);
}

// The text as shown: '&' marks the next letter as a mnemonic and "&&" is one '&'.
std::string shown_text(const std::u16string& text, bool prefixes)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (prefixes && text[i] == u'&' && i + 1 < text.size()) {
            out.push_back(text[++i]);
            continue;
        }
        out.push_back(text[i]);
    }
    return win32::wide_to_utf8(out);
}

enum class Align { left, centre, right };

// One line of text, vertically centred in the box, cut at its right edge.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
               Colour colour)
{
    if (text.empty() || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double tx = x;
    if (align == Align::centre)
        tx = x + (w - extents.x_advance) / 2;
    else if (align == Align::right)
        tx = x + w - extents.x_advance;
    const double ty = y + (h - (font.ascent + font.descent)) / 2 + font.ascent;
    set(cr, colour);
    cairo_move_to(cr, std::floor(tx), std::floor(ty));
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

// Texts of static controls may span lines; each line is drawn from the top.
void draw_lines(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
                Colour colour)
{
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double line = std::ceil(font.height);
    std::size_t start = 0;
    double top = y;
    while (start <= text.size() && top < y + h) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        draw_text(cr, piece, x, top, w, std::min(line, y + h - top), align, colour);
        top += line;
        start = end + 1;
    }
}

void draw_button(cairo_t* cr, HWND window, const Window& w, double x, double y, double width, double height)
{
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
        const double by = y + std::floor((height - kBoxSize) / 2);
        fill_rect(cr, x, by, kBoxSize, kBoxSize, enabled ? kWhite : kFace);
        frame_rect(cr, x, by, kBoxSize, kBoxSize, kBorder);
        if (check == BST_CHECKED) {
            set(cr, ink);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, x + 3, by + 6.5);
            cairo_line_to(cr, x + 5.5, by + 9.5);
            cairo_line_to(cr, x + 10, by + 3.5);
            cairo_stroke(cr);
        } else if (check == BST_INDETERMINATE) {
            fill_rect(cr, x + 3, by + 3, kBoxSize - 6, kBoxSize - 6, kGreyText);
        }
        draw_text(cr, text, x + kBoxSize + 5, y, width - kBoxSize - 5, height, Align::left, ink);
        return;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const double cx = x + kBoxSize / 2.0, cy = y + height / 2.0;
        set(cr, enabled ? kWhite : kFace);
        cairo_arc(cr, cx, cy, kBoxSize / 2.0 - 0.5, 0, 2 * M_PI);
        cairo_fill_preserve(cr);
        set(cr, kBorder);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (check == BST_CHECKED) {
            set(cr, ink);
            cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        draw_text(cr, text, x + kBoxSize + 5, y, width - kBoxSize - 5, height, Align::left, ink);
        return;
    }
    case BS_GROUPBOX: {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        frame_rect(cr, x, y + 7, width, height - 7, kEtched);
        if (!text.empty()) {
            fill_rect(cr, x + 6, y, extents.x_advance + 4, 14, kFace);
            draw_text(cr, text, x + 8, y, width - 16, 14, Align::left, ink);
        }
        return;
    }
    default: {
        const bool pushed = state != nullptr && state->pushed;
        fill_rect(cr, x, y, width, height, pushed ? kButtonPushed : kButtonFace);
        if (type == BS_DEFPUSHBUTTON)
            frame_rect(cr, x, y, width, height, kDefaultBorder, 2);
        else
            frame_rect(cr, x, y, width, height, kBorder);
        (void)window;
        draw_text(cr, text, x + 3, y, width - 6, height, Align::centre, ink);
        return;
    }
    }
}

void draw_edit(cairo_t* cr, const Window& w, double x, double y, double width, double height)
{
    const bool enabled = !(w.style & WS_DISABLED);
    const bool read_only = (w.style & ES_READONLY) != 0;
    fill_rect(cr, x, y, width, height, enabled && !read_only ? kWhite : kFace);
    frame_rect(cr, x, y, width, height, kBorder);
    const EditState* state = dynamic_cast<const EditState*>(w.control.get());
    std::u16string text = w.text;
    if (state != nullptr && state->password != 0)
        text.assign(text.size(), state->password);
    const Align align = (w.style & ES_RIGHT) ? Align::right : (w.style & ES_CENTER) ? Align::centre : Align::left;
    draw_text(cr, win32::wide_to_utf8(text), x + 3, y, width - 6, height, align, enabled ? kBlack : kGreyText);
}

void draw_static(cairo_t* cr, const Window& w, double x, double y, double width, double height)
{
    const DWORD type = w.style & SS_TYPEMASK;
    const Colour ink = (w.style & WS_DISABLED) ? kGreyText : kBlack;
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
    case SS_OWNERDRAW: {
        // Pictures come with the issues that draw them; their place is shown.
        cairo_save(cr);
        const double dash[] = {2, 2};
        cairo_set_dash(cr, dash, 2, 0);
        frame_rect(cr, x, y, width, height, kEtched);
        cairo_restore(cr);
        return;
    }
    default: {
        const Align align = type == SS_CENTER ? Align::centre : type == SS_RIGHT ? Align::right : Align::left;
        draw_lines(cr, shown_text(w.text, !(w.style & SS_NOPREFIX)), x, y, width, height, align, ink);
        return;
    }
    }
}

// The panel under the items, the items with their texts, the selected one joined to the panel.
void draw_tabs(cairo_t* cr, HWND window, const Window& w, double x, double y, double width, double height)
{
    const TabState* state = dynamic_cast<const TabState*>(w.control.get());
    fill_rect(cr, x, y + kTabItemHeight - 1, width, height - kTabItemHeight + 1, kFace);
    frame_rect(cr, x, y + kTabItemHeight - 1, width, height - kTabItemHeight + 1, kBorder);
    if (state == nullptr)
        return;
    const Colour ink = (w.style & WS_DISABLED) ? kGreyText : kBlack;
    for (std::size_t i = 0; i < state->items.size(); ++i) {
        const RECT r = tab_item_rect(window, static_cast<int>(i));
        const bool selected = static_cast<int>(i) == state->selected;
        const double top = y + r.top + (selected ? 0 : 2);
        const double h = kTabItemHeight - (selected ? 0 : 2);
        fill_rect(cr, x + r.left, top, r.right - r.left, h, selected ? kFace : kButtonFace);
        set(cr, kBorder);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x + r.left + 0.5, top + h);
        cairo_line_to(cr, x + r.left + 0.5, top + 0.5);
        cairo_line_to(cr, x + r.right - 0.5, top + 0.5);
        cairo_line_to(cr, x + r.right - 0.5, top + h);
        cairo_stroke(cr);
        if (selected)
            fill_rect(cr, x + r.left + 1, y + kTabItemHeight - 1, r.right - r.left - 2, 1, kFace);
        draw_text(cr, shown_text(state->items[i].text, true), x + r.left + 4, top, r.right - r.left - 8, h,
                  Align::centre, ink);
    }
}

void draw_other(cairo_t* cr, const Window& w, double x, double y, double width, double height)
{
    frame_rect(cr, x, y, width, height, kEtched);
    draw_text(cr, win32::wide_to_utf8(w.class_name), x + 2, y, width - 4, std::min(height, 14.0), Align::left,
              kGreyText);
}

// The window at (x, y) of the picture, then its visible children; the caller holds the lock.
void draw_window(cairo_t* cr, HWND window, double x, double y, bool top)
{
    const Window* w = find_window(window);
    if (w == nullptr || (!top && !(w->style & WS_VISIBLE)))
        return;
    const double width = w->rect.right - w->rect.left;
    const double height = w->rect.bottom - w->rect.top;
    if (width <= 0 || height <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    const std::u16string kind = upper_class(window);
    const POINT offset = client_offset(*w);
    if (!(w->style & WS_CHILD) || kind == WC_DIALOG) {
        fill_rect(cr, x, y, width, height, kFace);
        if (offset.x > 0)
            frame_rect(cr, x, y, width, height, kBorder);
        if (offset.y > offset.x) {
            fill_rect(cr, x + offset.x, y + offset.x, width - 2 * offset.x, offset.y - offset.x, kCaption);
            cairo_save(cr);
            cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            draw_text(cr, win32::wide_to_utf8(w->text), x + offset.x + 6, y + offset.x, width - 2 * offset.x - 12,
                      offset.y - offset.x, Align::left, kWhite);
            cairo_restore(cr);
        }
    } else if (kind == u"BUTTON") {
        draw_button(cr, window, *w, x, y, width, height);
    } else if (kind == u"EDIT") {
        draw_edit(cr, *w, x, y, width, height);
    } else if (kind == u"STATIC") {
        draw_static(cr, *w, x, y, width, height);
    } else if (kind == u"SYSTABCONTROL32") {
        draw_tabs(cr, window, *w, x, y, width, height);
    } else if (kind == u"SYSTREEVIEW32") {
        draw_tree_view(cr, window, x, y, width, height);
    } else {
        draw_other(cr, *w, x, y, width, height);
    }
    for (HWND child : w->children)
        if (const Window* c = find_window(child))
            draw_window(cr, child, x + offset.x + c->rect.left, y + offset.y + c->rect.top, false);
    cairo_restore(cr);
}

}  // namespace

namespace ui {

bool draw_png(HWND window, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr)
        return false;
    const int width = w->rect.right - w->rect.left;
    const int height = w->rect.bottom - w->rect.top;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    g_drew = true;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    fill_rect(cr, 0, 0, width, height, kFace);
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_font_options_t* options = cairo_font_options_create();
    // Plain grey-scale text with no hinting, so the same text is the same pixels everywhere.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    draw_window(cr, window, 0, 0, true);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace ui
