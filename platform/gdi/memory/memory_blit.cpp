// Blits onto a memory DC: the source bitmap's pixels, stretched by the nearest pixel, combined
// with the brush and the destination through the ROP3; monochrome sources take the destination
// DC's text and background colours, and monochrome destinations take the source DC's
// background colour as white.
#include <algorithm>

#include "platform/gdi/ddi/raster_ops.h"
#include "platform/gdi/memory/coverage.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

BOOL failed(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// A source bitmap's pixels and kind, taken before the destination is written (they may be one).
struct Source {
    LONG width = 0, height = 0;
    bool mono = false;
    std::vector<COLORREF> pixels;
    COLORREF background = 0;  // of the source DC
};

}  // namespace

BOOL memory_blit(Dc& dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, int width_src,
                 int height_src, DWORD rop, bool cut_to_source)
{
    const BYTE rop3 = static_cast<BYTE>(rop >> 16);
    Dc* from = find_dc(source);
    if (!from)
        return failed(ERROR_INVALID_HANDLE);
    if (!from->memory)
        return failed(ERROR_NOT_SUPPORTED);
    if (width == 0 || height == 0 || width_src == 0 || height_src == 0)
        return TRUE;
    const DcDrawing& s = *dc.drawing;
    Source src;
    src.background = from->drawing->background & 0xFFFFFF;
    with<Bitmap>(from->bitmap, Kind::Bitmap, [&](Bitmap& b) {
        src.width = b.width;
        src.height = b.height;
        src.mono = bitmap_depth(b) == 1;
        src.pixels = bitmap_pixels(b);
    });
    const POINT at = device_point(s, POINT{x, y});
    const POINT origin = device_point(*from->drawing, POINT{x_src, y_src});
    Ink pattern = rop3_uses_pattern(rop3) ? brush_ink(s.brush, s) : Ink{};
    lock();
    auto* b = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap));
    if (b != nullptr) {
        const bool mono = bitmap_depth(*b) == 1;
        const bool rtl = (dc.layout & LAYOUT_RTL) != 0;
        const bool keep_orientation = (dc.layout & LAYOUT_BITMAPORIENTATIONPRESERVED) != 0;
        const std::vector<BYTE> clip = memory_clip_mask(dc, RECTL{0, 0, b->width, b->height});
        for (LONG dy = 0; dy < std::abs(height); ++dy)
            for (LONG dx = 0; dx < std::abs(width); ++dx) {
                LONG px = at.x + (width < 0 ? -dx - 1 : dx);
                const LONG py = at.y + (height < 0 ? -dy - 1 : dy);
                // Right to left: x counts from the right edge; a kept orientation turns the
                // picture back.
                if (rtl)
                    px = keep_orientation ? b->width - (at.x + std::abs(width)) + (px - at.x) : b->width - 1 - px;
                if (px < 0 || py < 0 || px >= b->width || py >= b->height ||
                    (!clip.empty() && !clip[static_cast<std::size_t>(py) * static_cast<std::size_t>(b->width) +
                                            static_cast<std::size_t>(px)]))
                    continue;
                // The nearest source pixel; a source given right to left mirrors.
                const LONG sx = origin.x + static_cast<LONG>(static_cast<long long>(dx) * width_src / std::abs(width));
                const LONG sy = origin.y + static_cast<LONG>(static_cast<long long>(dy) * height_src / std::abs(height));
                if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) {
                    if (cut_to_source)
                        continue;
                }
                COLORREF sc = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height
                                  ? src.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(src.width) +
                                               static_cast<std::size_t>(sx)] & 0xFFFFFF
                                  : 0;
                if (src.mono && !mono)
                    sc = sc ? (s.background & 0xFFFFFF) : (s.text_colour & 0xFFFFFF);
                else if (!src.mono && mono)
                    sc = sc == src.background ? RGB(255, 255, 255) : 0;
                COLORREF pc = 0;
                if (pattern.draws && !pattern.at(px, py, &pc))
                    pc = 0;
                const COLORREF d = bitmap_pixel(*b, px, py) & 0xFFFFFF;
                set_bitmap_pixel(*b, px, py, static_cast<COLORREF>(rop3_apply(rop3, pc, sc, d)) & 0xFFFFFF);
            }
    }
    unlock();
    return TRUE;
}

}  // namespace gdi
