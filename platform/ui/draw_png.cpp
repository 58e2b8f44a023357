// Drawing windows into PNG files with cairo.
#include "platform/ui/draw_png.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/win32/wide_string.h"

using namespace ui_internal;

namespace {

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
    const Box box{x, y, width, height};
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
        draw_button(cr, *w, box);
    } else if (kind == u"EDIT") {
        draw_edit(cr, *w, box);
    } else if (kind == u"STATIC") {
        draw_static(cr, *w, box);
    } else if (kind == u"SYSTABCONTROL32") {
        draw_tabs(cr, window, *w, box);
    } else if (kind == u"SCROLLBAR") {
        draw_scroll_bar(cr, *w, box);
    } else if (kind == u"MSCTLS_TRACKBAR32") {
        draw_trackbar(cr, window, *w, box);
    } else if (kind == u"MSCTLS_UPDOWN32") {
        draw_updown(cr, *w, box);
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
