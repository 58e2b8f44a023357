// Icons drawn into a memory DC's bitmap: the mask ANDed with the pixels and the image XORed
// over them, each stretched to the asked size by taking the nearest pixel.
#include "platform/gdi/memory/coverage.h"
#include "platform/win32/last_error.h"

namespace gdi {

// Draws from a private copy of the icon, so an invalid handle fails before any pixel changes. The
// background goes down first through memory_paint_rect, then the lock is held while each
// destination pixel is clipped, matched to an icon pixel and combined. Clipped-away pixels or a
// missing bitmap still return TRUE.
BOOL memory_draw_icon(Dc& dc, int x, int y, HICON icon, int width, int height, HBRUSH background, UINT flags)
{
    Icon copy;
    if (!copy_icon(icon, &copy)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? kIconSize : copy.width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? kIconSize : copy.height;
    // Only the position is mapped to device units; width and height count device pixels as they
    // are.
    const POINT at = device_point(*dc.drawing, POINT{x, y});
    if (background) {
        RECTL box{at.x, at.y, at.x + width, at.y + height};
        memory_paint_rect(dc, box, background, static_cast<BYTE>(PATCOPY >> 16));
    }
    // Tested after the background, which is painted even when no icon part follows; it also keeps
    // zero divisors out of the scaling below.
    if (width <= 0 || height <= 0 || copy.width <= 0 || copy.height <= 0 || !(flags & DI_NORMAL))
        return TRUE;
    lock();
    if (auto* b = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap))) {
        const std::vector<BYTE> clip = memory_clip_mask(dc, RECTL{0, 0, b->width, b->height});
        for (int dy = 0; dy < height; ++dy) {
            const LONG py = at.y + dy;
            if (py < 0 || py >= b->height)
                continue;
            // Rounds down, so 2 icon rows over 4 give 0, 0, 1, 1, and sy stays below copy.height.
            const LONG sy = static_cast<LONG>(static_cast<long long>(dy) * copy.height / height);
            for (int dx = 0; dx < width; ++dx) {
                const LONG px = at.x + dx;
                if (px < 0 || px >= b->width)
                    continue;
                const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(b->width) +
                                      static_cast<std::size_t>(px);
                if (!clip.empty() && !clip[i])
                    continue;
                const LONG sx = static_cast<LONG>(static_cast<long long>(dx) * copy.width / width);
                const std::size_t s = static_cast<std::size_t>(sy) * static_cast<std::size_t>(copy.width) +
                                      static_cast<std::size_t>(sx);
                COLORREF pixel = bitmap_pixel(*b, px, py);
                // A nonzero mask byte keeps the destination; zero blackens it, so the XOR below
                // yields the plain image colour. White kept under image 0x008000 becomes 0xFF7FFF.
                if (flags & DI_MASK)
                    pixel &= copy.mask[s] ? 0xFFFFFF : 0;
                if (flags & DI_IMAGE)
                    pixel = (flags & DI_MASK) ? (pixel ^ (copy.pixels[s] & 0xFFFFFF)) : (copy.pixels[s] & 0xFFFFFF);
                set_bitmap_pixel(*b, px, py, pixel);
            }
        }
    }
    unlock();
    return TRUE;
}

}  // namespace gdi
