// Reading back the pictures the tests had drawn.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/ui/window.h"

namespace ui_test {

// The pixel of a PNG as 0xRRGGBB, or -1 when the file or the point is not there.
inline long png_pixel(const std::string& png, int x, int y)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    long out = -1;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        cairo_surface_flush(s);
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        std::uint32_t p = 0;
        __builtin_memcpy(&p, row + x * 4, 4);
        out = static_cast<long>(p & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return out;
}

// The corner of a window's client area in a picture of the window (draw_png draws its frame too).
inline POINT client_in_picture(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    return POINT{corner.x - frame.left, corner.y - frame.top};
}

}  // namespace ui_test
