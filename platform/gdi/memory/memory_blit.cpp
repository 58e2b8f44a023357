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

// Every destination pixel of the rectangle at `at` (device units) takes the ROP3 of the brush,
// the nearest pixel of the source rectangle from `origin` and itself.
void blit_pixels(Dc& dc, POINT at, int width, int height, const Source& src, POINT origin, int width_src,
                 int height_src, BYTE rop3, bool cut_to_source)
{
    const DcDrawing& s = *dc.drawing;
    Ink pattern = rop3_uses_pattern(rop3) ? brush_ink(s.brush, dc) : Ink{};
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
                    sc = sc ? memory_colour(dc, s.background) : memory_colour(dc, s.text_colour);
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
}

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
    Source src;
    src.background = memory_colour(*from, from->drawing->background);
    DWORD resource = 0;
    with<Bitmap>(from->bitmap, Kind::Bitmap, [&](Bitmap& b) {
        resource = b.resource;
        src.width = b.width;
        src.height = b.height;
        src.mono = bitmap_depth(b) == 1;
        src.pixels = bitmap_pixels(b);
    });
    if (resource != 0) {
        bool into_monochrome = false;
        with<Bitmap>(dc.bitmap, Kind::Bitmap, [&](Bitmap& b) { into_monochrome = bitmap_depth(b) == 1; });
        note_resource_blit(resource, x, y, width, height, rop, into_monochrome);
    }
    const POINT at = device_point(*dc.drawing, POINT{x, y});
    const POINT origin = device_point(*from->drawing, POINT{x_src, y_src});
    blit_pixels(dc, at, width, height, src, origin, width_src, height_src, rop3, cut_to_source);
    return TRUE;
}

BOOL memory_blit_dib(Dc& dc, const RECTL& target, const DibLayout& dib, const std::vector<COLORREF>& colours,
                     const void* bits, const RECTL& source, DWORD rop)
{
    // Only the source rectangle's pixels are decoded, its rows top-down.
    Source src;
    src.width = source.right - source.left;
    src.height = source.bottom - source.top;
    if (src.width <= 0 || src.height <= 0)
        return TRUE;
    src.pixels.resize(static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height));
    const auto* base = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < src.height; ++y) {
        const LONG row = source.top + y;
        const LONG stored = dib.top_down ? row : dib.height - 1 - row;
        const BYTE* line = base + dib.stride * static_cast<std::size_t>(stored);
        for (LONG x = 0; x < src.width; ++x)
            src.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(src.width) + static_cast<std::size_t>(x)] =
                dib_pixel(dib, colours, line, source.left + x);
    }
    blit_pixels(dc, POINT{target.left, target.top}, target.right - target.left, target.bottom - target.top, src,
                POINT{0, 0}, src.width, src.height, static_cast<BYTE>(rop >> 16), true);
    return TRUE;
}

}  // namespace gdi
