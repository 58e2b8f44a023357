// Inside the window substitute: the picture a window is painted into while draw_png paints it,
// and what the queue and the control procedures ask of painting. Not for callers of platform/ui.
#pragma once

#include <cairo.h>

#include <thread>

#include "platform/ui/draw_kit.h"
#include "platform/ui/paint.h"

namespace ui_internal {

// A window being painted into a picture: its client area there and the part of the picture
// it may change (its ancestors' client areas cut it).
struct PictureTarget {
    HWND window = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Box client{};
    RECT clip{};  // picture pixels
};

// Makes the target the window's while it is painted (the innermost one counts), and forgets it.
void push_picture_target(PictureTarget* target);
void pop_picture_target();
// The target of a window painted now, else null.
PictureTarget* picture_target(HWND window);

// Draws the plain look of the target's window kind into its client area; the frame and face of
// top-level windows and dialogs are drawn before they are painted (draw_png.cpp).
void draw_plain_look(PictureTarget& target);
// Then what the kind draws through a DC: pictures of statics and buttons, owner drawing
// (draw_images.cpp); the caller holds no lock.
void draw_through_dc(PictureTarget& target);
// The entries of an owner-drawn list box, or the field of an owner-drawn combo box, drawn by
// the owner (draw_lists.cpp); the caller holds no lock.
void draw_list_owner_items(PictureTarget& target);
// A combo box's dropped list, the target's client box being where the list lies.
void draw_dropped_list(PictureTarget& target);

// A window's WM_PAINT in the standard procedures: the window becomes valid and, when it was
// invalid and is being painted into a picture, its plain look is drawn there (owner-drawn
// controls then send their WM_DRAWITEM through picture_dc).
void paint_control(HWND window);
// A DC over a part of the window's client area in the picture (or over nothing when no
// picture is painted), which close_picture_dc copies back and deletes.
HDC open_picture_dc(HWND window, RECT part);
void close_picture_dc(HDC dc);
// The font a control draws its text with: the one WM_SETFONT gave it, else its dialog's;
// null when neither has one (the DC's own stays).
HFONT control_font(HWND window);

// The queue's WM_PAINT: an invalid visible window of the thread (of `filter` when given);
// the window is taken as painted when `remove` is set. False when there is none.
bool take_paint(std::thread::id thread, HWND filter, bool remove, MSG* msg);
// Wakes a thread waiting in GetMessageW (message_queue.cpp).
void wake_thread(std::thread::id thread);

}  // namespace ui_internal
