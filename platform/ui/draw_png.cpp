// Drawing windows into PNG files with cairo.
#include "platform/ui/draw_png.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/ui/list_state.h"
#include "platform/ui/paint_state.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/wide_string.h"

using namespace ui_internal;

namespace {


void draw_other(cairo_t* cr, const Window& w, Box b)
{
    frame_rect(cr, b.x, b.y, b.width, b.height, kEtched);
    draw_text(cr, win32::wide_to_utf8(w.class_name), b.x + 2, b.y, b.width - 4, std::min(b.height, 14.0), Align::left,
              kGreyText);
}

// One window of the picture: where it lies and the part of the picture it may paint.
struct Piece {
    HWND window;
    Box frame;   // the whole window
    Box client;  // its client area
    RECT clip;   // the visible part: inside every ancestor's client area
    bool framed; // a top-level window or a dialog: its frame and caption are drawn first
};

RECT intersect(RECT a, RECT b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// The window at (x, y) of the picture, then its visible children, parents first; the caller
// holds the lock.
void collect(HWND window, double x, double y, RECT clip, bool top, std::vector<Piece>& out)
{
    const Window* w = find_window(window);
    if (w == nullptr || (!top && !(w->style & WS_VISIBLE)))
        return;
    const double width = w->rect.right - w->rect.left;
    const double height = w->rect.bottom - w->rect.top;
    if (width <= 0 || height <= 0)
        return;
    const POINT offset = client_offset(*w);
    RECT client_rect{};
    GetClientRect(window, &client_rect);
    const Box client{x + offset.x, y + offset.y, static_cast<double>(client_rect.right),
                     static_cast<double>(client_rect.bottom)};
    const RECT whole = intersect(clip, RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width),
                                            static_cast<LONG>(y + height)});
    const bool framed = !(w->style & WS_CHILD) || upper_class(window) == WC_DIALOG;
    out.push_back(Piece{window, Box{x, y, width, height}, client, whole, framed});
    const RECT inside = intersect(whole, RECT{static_cast<LONG>(client.x), static_cast<LONG>(client.y),
                                              static_cast<LONG>(client.x + client.width),
                                              static_cast<LONG>(client.y + client.height)});
    for (HWND child : w->children)
        if (const Window* c = find_window(child))
            collect(child, client.x + c->rect.left, client.y + c->rect.top, inside, false, out);
}

// A top-level window's frame and caption, and the face of a dialog.
void draw_frame(cairo_t* cr, const Window& w, Box b)
{
    const POINT offset = client_offset(w);
    fill_rect(cr, b.x, b.y, b.width, b.height, kFace);
    if (offset.x > 0)
        frame_rect(cr, b.x, b.y, b.width, b.height, kBorder);
    if (offset.y > offset.x) {
        fill_rect(cr, b.x + offset.x, b.y + offset.x, b.width - 2 * offset.x, offset.y - offset.x, kCaption);
        cairo_save(cr);
        cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        draw_text(cr, win32::wide_to_utf8(w.text), b.x + offset.x + 6, b.y + offset.x, b.width - 2 * offset.x - 12,
                  offset.y - offset.x, Align::left, kWhite);
        cairo_restore(cr);
    }
}

void clip_to(cairo_t* cr, RECT r)
{
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
}

Colour colour_of(COLORREF c)
{
    return Colour{GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0};
}

// A static text's look as its parent answers WM_CTLCOLORSTATIC: false when the parent leaves it
// to the default (answers 0). The caller must not hold the window table's lock.
bool ask_static_look(HWND window, StaticLook* look)
{
    HWND parent = GetParent(window);
    HDC dc = CreateCompatibleDC(nullptr);
    if (parent == nullptr || dc == nullptr) {
        if (dc != nullptr)
            DeleteDC(dc);
        return false;
    }
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    const LRESULT brush = SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(window));
    const COLORREF ink = GetTextColor(dc);
    DeleteDC(dc);
    if (brush == 0)
        return false;
    LOGBRUSH info{};
    look->ink = colour_of(ink);
    look->fill = GetObjectW(reinterpret_cast<HGDIOBJ>(brush), sizeof(info), &info) == sizeof(info) &&
                 info.lbStyle != BS_NULL;
    look->back = colour_of(info.lbColor);
    return true;
}

// The face a dialog's own procedure gives it through WM_CTLCOLORDLG (its background brush on
// Windows): false when it leaves the default. The caller must not hold the window table's lock.
bool ask_dialog_face(HWND dialog, Colour* face)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return false;
    const LRESULT brush =
        SendMessageW(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog));
    DeleteDC(dc);
    LOGBRUSH info{};
    if (brush == 0 || GetObjectW(reinterpret_cast<HGDIOBJ>(brush), sizeof(info), &info) != sizeof(info) ||
        info.lbStyle == BS_NULL)
        return false;
    *face = colour_of(info.lbColor);
    return true;
}

}  // namespace

namespace ui_internal {

void draw_plain_look(PictureTarget& t)
{
    std::unique_lock<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(t.window);
    if (w == nullptr)
        return;
    const std::u16string kind = upper_class(t.window);
    const Box box = t.client;
    cairo_t* cr = t.cr;
    // A control's text is drawn in the font WM_SETFONT gave it.
    cairo_save(cr);
    struct Restore {
        cairo_t* cr;
        ~Restore()
        {
            cairo_restore(cr);
            set_text_underline(false);
        }
    } restore{cr};
    select_font(cr, w->font);
    if (kind == u"TOOLTIPS_CLASS32") {
        draw_tooltip(cr, t.window, *w, box);
    } else if (!(w->style & WS_CHILD) || kind == WC_DIALOG) {
        return;  // the frame and the face are drawn already
    } else if (kind == u"BUTTON") {
        draw_button(cr, *w, box);
    } else if (kind == u"EDIT") {
        draw_edit(cr, *w, box);
    } else if (kind == u"STATIC") {
        // The parent may colour a static text (the texts over a picture, say).
        const DWORD shape = w->style & SS_TYPEMASK;
        const bool text = shape <= SS_RIGHT || shape == SS_SIMPLE || shape == SS_LEFTNOWORDWRAP;
        StaticLook look{};
        bool given = false;
        if (text) {
            guard.unlock();
            given = ask_static_look(t.window, &look);
            guard.lock();
            w = find_window(t.window);
            if (w == nullptr)
                return;
        }
        draw_static(cr, *w, box, given ? &look : nullptr);
    } else if (kind == u"SYSTABCONTROL32") {
        draw_tabs(cr, t.window, *w, box);
    } else if (kind == u"SCROLLBAR") {
        draw_scroll_bar(cr, *w, box);
    } else if (kind == u"MSCTLS_TRACKBAR32") {
        draw_trackbar(cr, t.window, *w, box);
    } else if (kind == u"MSCTLS_UPDOWN32") {
        draw_updown(cr, *w, box);
    } else if (kind == u"LISTBOX") {
        draw_listbox(cr, *w, box);
    } else if (kind == u"COMBOBOX") {
        draw_combo(cr, t.window, *w, box);
    } else if (kind == u"SYSTREEVIEW32") {
        draw_tree_view(cr, t.window, box.x, box.y, box.width, box.height);
    } else {
        // A window of another class shows its class brush; without one, where it is.
        const WindowClass* c = find_class(w->class_name.c_str(), w->instance);
        if (c == nullptr || c->background == nullptr)
            draw_other(cr, *w, box);
    }
}

}  // namespace ui_internal

namespace ui {

bool draw_png(HWND window, const std::string& path)
{
    std::vector<Piece> pieces;
    int width = 0, height = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        if (w == nullptr)
            return false;
        width = w->rect.right - w->rect.left;
        height = w->rect.bottom - w->rect.top;
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
            return false;
        collect(window, 0, 0, RECT{0, 0, width, height}, true, pieces);
    }
    fonts_used();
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
    // Each window in turn, parents first: its frame, then what it paints of its client area.
    for (const Piece& piece : pieces) {
        {
            // A window whose drawing is switched off paints nothing: what lies beneath shows.
            std::lock_guard<std::recursive_mutex> guard(table_lock());
            const Window* w = find_window(piece.window);
            if (w == nullptr || w->redraw_off)
                continue;
        }
        cairo_save(cr);
        clip_to(cr, piece.clip);
        if (piece.framed) {
            {
                std::lock_guard<std::recursive_mutex> guard(table_lock());
                if (const Window* w = find_window(piece.window))
                    draw_frame(cr, *w, piece.frame);
            }
            Colour face{};
            if (upper_class(piece.window) == WC_DIALOG && ask_dialog_face(piece.window, &face))
                fill_rect(cr, piece.client.x, piece.client.y, piece.client.width, piece.client.height, face);
        }
        PictureTarget target{piece.window, surface, cr, piece.client, piece.clip};
        push_picture_target(&target);
        InvalidateRect(piece.window, nullptr, TRUE);
        SendMessageW(piece.window, WM_PAINT, 0, 0);
        ValidateRect(piece.window, nullptr);
        pop_picture_target();
        cairo_restore(cr);
    }
    // Tips shown over the window lie above it, where they are on the screen.
    RECT picture_at{};
    GetWindowRect(window, &picture_at);
    for (HWND tip : shown_tooltips()) {
        RECT r{};
        GetWindowRect(tip, &r);
        if (tip == window || GetAncestor(GetWindow(tip, GW_OWNER), GA_ROOT) != GetAncestor(window, GA_ROOT))
            continue;
        PictureTarget target{tip, surface, cr,
                             Box{static_cast<double>(r.left - picture_at.left), static_cast<double>(r.top - picture_at.top),
                                 static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)},
                             RECT{0, 0, width, height}};
        cairo_save(cr);
        clip_to(cr, target.clip);
        push_picture_target(&target);
        draw_plain_look(target);
        pop_picture_target();
        cairo_restore(cr);
    }
    // Dropped lists lie above everything, under their fields, inside the picture.
    for (const Piece& piece : pieces) {
        if (upper_class(piece.window) != u"COMBOBOX" || !SendMessageW(piece.window, CB_GETDROPPEDSTATE, 0, 0))
            continue;
        const double list_height = combo_list_height(piece.window);
        PictureTarget target{piece.window, surface, cr,
                             Box{piece.frame.x, piece.frame.y + piece.frame.height, piece.frame.width, list_height},
                             RECT{0, 0, width, height}};
        cairo_save(cr);
        clip_to(cr, target.clip);
        push_picture_target(&target);
        draw_dropped_list(target);
        pop_picture_target();
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace ui
