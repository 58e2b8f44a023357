// What a picture shows of controls that draw through a DC: the icons and bitmaps of static
// controls and buttons, and the items their owners draw.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/control_state.h"
#include "platform/ui/paint_state.h"

namespace ui_internal {
namespace {

// A bitmap's pixels at (x, y) of the client area, cut at its edge.
void draw_bitmap(PictureTarget& t, HBITMAP bitmap, int x, int y)
{
    const SIZE size = image_size(bitmap, IMAGE_BITMAP);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    BITMAPINFO info{};
    // The negative height asks for rows from the top down, the order a cairo image has in memory.
    // At 32 bits a pixel fills one DWORD and rows need no padding, which gives the stride of four
    // times the width below.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> rows(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
    HDC screen = GetDC(nullptr);
    const int copied = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.cy), rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (copied <= 0)
        return;
    // Cairo uses the memory of `rows` without copying it, so the vector must outlive the surface,
    // which is destroyed before the function ends.
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(rows.data()),
                                                                 CAIRO_FORMAT_RGB24, size.cx, size.cy, size.cx * 4);
    cairo_save(t.cr);
    // The clip lies between save and restore, so it does not limit what is drawn on this context
    // later.
    cairo_rectangle(t.cr, t.client.x, t.client.y, t.client.width, t.client.height);
    cairo_clip(t.cr);
    cairo_set_source_surface(t.cr, image, t.client.x + x, t.client.y + y);
    cairo_paint(t.cr);
    cairo_restore(t.cr);
    cairo_surface_destroy(image);
}

// The upper left pixel of a bitmap, which fills round a centred one.
COLORREF corner_colour(HBITMAP bitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, 0, 0);
    // The bitmap is taken out of the DC before the DC goes. GetPixel gives CLR_INVALID when it
    // fails, and the caller then skips the fill.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

void draw_icon(HWND window, HICON icon, int x, int y)
{
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = open_picture_dc(window, client);
    if (dc == nullptr)
        return;
    // Zero sizes without DI_DEFAULTSIZE mean the icon's own size, which is the size draw_image
    // centred it by.
    DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
    close_picture_dc(dc);
}

// The picture of a static control or a button: at the upper left, or centred.
void draw_image(PictureTarget& t, HANDLE image, WPARAM type, bool centre)
{
    const SIZE size = image_size(image, type);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const int width = static_cast<int>(t.client.width), height = static_cast<int>(t.client.height);
    // An image larger than the control gets a negative offset and loses about as much on both
    // sides: 32 pixels in 20 start at -6.
    const int x = centre ? (width - size.cx) / 2 : 0, y = centre ? (height - size.cy) / 2 : 0;
    if (type == IMAGE_ICON) {
        draw_icon(t.window, static_cast<HICON>(image), x, y);
        return;
    }
    // The fill is needed only where the centred bitmap leaves part of the client area uncovered.
    if (centre && (size.cx < width || size.cy < height)) {
        const COLORREF c = corner_colour(static_cast<HBITMAP>(image));
        if (c != CLR_INVALID)
            fill_rect(t.cr, t.client.x, t.client.y, t.client.width, t.client.height,
                      Colour{GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0});
    }
    draw_bitmap(t, static_cast<HBITMAP>(image), x, y);
}

// Asks the owner to draw the control's one item into the picture.
void owner_draw(HWND window, UINT type, UINT state)
{
    HWND parent = GetParent(window);
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = open_picture_dc(window, client);
    // The DC may be open although there is no parent to ask, so this way out closes it too.
    if (parent == nullptr || dc == nullptr) {
        close_picture_dc(dc);
        return;
    }
    // Selected before the message goes out, so text the owner draws without choosing a font comes
    // out in the control's font.
    if (HFONT font = control_font(window))
        SelectObject(dc, font);
    DRAWITEMSTRUCT item{type,           static_cast<UINT>(GetDlgCtrlID(window)), 0, ODA_DRAWENTIRE, state, window, dc,
                        client,         0};
    // SendMessageW returns only after the parent has handled the message. That is why `item` can
    // live on the stack and the DC can be closed straight afterwards.
    SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID(window)), reinterpret_cast<LPARAM>(&item));
    close_picture_dc(dc);
}

}  // namespace

// Works in two steps: under the table lock it copies out what the control needs, then it draws
// with its own hold on the lock released, because owner drawing runs the parent's window
// procedure. `w` belongs to the locked block and must not be used after it.
void draw_through_dc(PictureTarget& t)
{
    draw_list_owner_items(t);
    HANDLE image = nullptr;
    WPARAM type = IMAGE_BITMAP;
    bool centre = false;
    UINT owner = 0, state = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(t.window);
        if (w == nullptr)
            return;
        const std::u16string kind = upper_class(t.window);
        if (kind == u"STATIC") {
            const DWORD shape = w->style & SS_TYPEMASK;
            if (shape == SS_OWNERDRAW) {
                owner = ODT_STATIC;
                state = (w->style & WS_DISABLED) ? ODS_DISABLED : 0;
            } else if (const auto* s = dynamic_cast<const StaticState*>(w->control.get());
                       s != nullptr && (shape == SS_ICON || shape == SS_BITMAP)) {
                image = s->image;
                type = s->image_type;
                centre = (w->style & SS_CENTERIMAGE) != 0;
            }
        } else if (kind == u"BUTTON") {
            const auto* b = dynamic_cast<const ButtonState*>(w->control.get());
            // Owner drawing is decided first, so a button of that type that also has an image is
            // left to its owner.
            if ((w->style & BS_TYPEMASK) == BS_OWNERDRAW) {
                owner = ODT_BUTTON;
                state = (b != nullptr && b->pushed ? ODS_SELECTED : 0) | (w->style & WS_DISABLED ? ODS_DISABLED : 0);
            } else if (b != nullptr && (w->style & (BS_ICON | BS_BITMAP))) {
                image = b->image;
                type = b->image_type;
                centre = true;
            }
        }
    }
    // At most one of `owner` and `image` is set above. Neither is set for other classes or for a
    // control without a picture, and then nothing more is drawn.
    if (owner != 0) {
        if (GetFocus() == t.window)
            state |= ODS_FOCUS;
        owner_draw(t.window, owner, state);
    } else if (image != nullptr) {
        draw_image(t, image, type, centre);
    }
}

}  // namespace ui_internal
