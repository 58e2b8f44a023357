// StretchDIBits and SetDIBitsToDevice: a device-independent bitmap as an engine bitmap over the
// caller's bits, with its colour table as the translation to the device's colours, blitted as
// StretchBlt blits; StretchDIBits onto a memory DC draws into its bitmap.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/draw/picture_sources.h"
#include "platform/gdi/draw/printer_blits.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

int failed(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Coordinates hold 27 bits, in logical and in device space, as a shape's points do: a
// rectangle reaching beyond fails.
constexpr std::int64_t kMostCoordinate = (std::int64_t{1} << 27) - 1;

bool fits(std::int64_t v) { return v >= -kMostCoordinate && v <= kMostCoordinate; }

// True when the destination rectangle at (x, y) of this size lies within the coordinates, in
// the DC's device space too.
bool destination_fits(const Dc& d, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    const DcDrawing& s = *d.drawing;
    const std::int64_t dx = std::int64_t{s.viewport_origin.x} - s.window_origin.x;
    const std::int64_t dy = std::int64_t{s.viewport_origin.y} - s.window_origin.y;
    for (std::int64_t v : {x, y, x + width, y + height, x + dx, y + dy, x + width + dx, y + height + dy})
        if (!fits(v))
            return false;
    return true;
}

// The DC of a call with a DIB and the DIB's layout; NULL (with the error) for a handle that is
// no DC, or bits, a header or colours it cannot take.
Dc* dib_call(HDC dc, const void* bits, const BITMAPINFO* info, UINT usage, DibLayout* dib)
{
    Dc* d = find_dc(dc);
    if (!d)
        SetLastError(ERROR_INVALID_HANDLE);
    else if (!bits || !info || usage != DIB_RGB_COLORS || !dib_read_layout(info, dib))
        SetLastError(ERROR_INVALID_PARAMETER);
    else
        return d;
    return nullptr;
}

}  // namespace

extern "C" int StretchDIBits(HDC dc, int x_dest, int y_dest, int width_dest, int height_dest, int x_src, int y_src,
                             int width_src, int height_src, const void* bits, const BITMAPINFO* info, UINT usage,
                             DWORD rop)
{
    DibLayout dib;
    Dc* d = dib_call(dc, bits, info, usage, &dib);
    if (!d)
        return 0;
    if (width_dest == 0 || height_dest == 0 || width_src == 0 || height_src == 0)
        return failed(ERROR_INVALID_PARAMETER);
    if (!fits(x_src) || !fits(y_src) || !fits(width_src) || !fits(height_src) ||
        !destination_fits(*d, x_dest, y_dest, width_dest, height_dest))
        return failed(ERROR_INVALID_PARAMETER);
    // A source given right to left (or bottom to top) mirrors the destination instead.
    if (width_src < 0)
        x_src += width_src, width_src = -width_src, x_dest += width_dest, width_dest = -width_dest;
    if (height_src < 0)
        y_src += height_src, height_src = -height_src, y_dest += height_dest, height_dest = -height_dest;
    if (x_src < 0 || y_src < 0 || width_src > dib.width - x_src || height_src > dib.height - y_src)
        return failed(ERROR_INVALID_PARAMETER);
    // Rows of a bottom-up bitmap count from its last row.
    const LONG top = dib.top_down ? y_src : dib.height - y_src - height_src;
    const POINT at = device_point(*d->drawing, POINT{x_dest, y_dest});
    if (d->memory) {
        const RECTL target{at.x, at.y, at.x + width_dest, at.y + height_dest};
        const RECTL source{x_src, top, x_src + width_src, top + height_src};
        return memory_blit_dib(*d, target, dib, dib_colour_table(dib, usage, dc), bits, source, rop) ? height_src : 0;
    }
    DrawTarget t;
    if (!d->printer) {
        SetLastError(ERROR_NOT_SUPPORTED);  // only printer and memory DCs are drawn on here
        return 0;
    }
    if (!printer_draw_target(*d, &t))
        return 0;
    SourcePicture picture;
    if (!picture.open_dib(dib, dib_colour_table(dib, usage, dc), bits, *t.colours))
        return 0;
    PrinterBlit blit;
    blit.target = RECTL{at.x, at.y, at.x + width_dest, at.y + height_dest};
    blit.source_rect = RECTL{x_src, top, x_src + width_src, top + height_src};
    blit.source = picture.surface();
    blit.xlate = picture.xlate();
    const BYTE rop3 = static_cast<BYTE>(rop >> 16);
    blit.rop4 = static_cast<ROP4>(rop3 | (rop3 << 8));
    return printer_blit(*d, blit) ? height_src : 0;
}

extern "C" int SetDIBitsToDevice(HDC dc, int x_dest, int y_dest, DWORD width, DWORD height, int x_src, int y_src,
                                 UINT first_scan, UINT scans, const void* bits, const BITMAPINFO* info, UINT usage)
{
    DibLayout dib;
    Dc* d = dib_call(dc, bits, info, usage, &dib);
    if (!d)
        return 0;
    if (scans == 0 || width > static_cast<DWORD>(dib.width) || height > static_cast<DWORD>(dib.height) ||
        first_scan >= static_cast<UINT>(dib.height) || scans > static_cast<UINT>(dib.height) - first_scan)
        return failed(ERROR_INVALID_PARAMETER);
    if (x_src < 0 || y_src < 0 || static_cast<LONG>(width) > dib.width - x_src ||
        static_cast<LONG>(height) > dib.height - y_src || !destination_fits(*d, x_dest, y_dest, width, height))
        return failed(ERROR_INVALID_PARAMETER);
    if (!d->printer) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    DrawTarget t;
    if (!printer_draw_target(*d, &t))
        return 0;
    // The caller's bits hold only the scans from `first_scan` on, counted from the picture's
    // first row in memory: the bottom row of a bottom-up picture. The rectangle's rows are
    // counted the same way, and its last row in memory is the destination's top row for a
    // bottom-up picture.
    const LONG from = std::max<LONG>(y_src, static_cast<LONG>(first_scan));
    const LONG to = std::min<LONG>(y_src + static_cast<LONG>(height), static_cast<LONG>(first_scan + scans));
    if (from >= to || width == 0)
        return static_cast<int>(scans);
    DibLayout band = dib;
    band.height = static_cast<LONG>(scans);
    SourcePicture picture;
    if (!picture.open_dib(band, dib_colour_table(dib, usage, dc), bits, *t.colours))
        return 0;
    const LONG band_top = dib.top_down ? from - static_cast<LONG>(first_scan)
                                       : static_cast<LONG>(first_scan + scans) - to;
    const LONG dest_top = dib.top_down ? from - y_src : y_src + static_cast<LONG>(height) - to;
    const POINT at = device_point(*d->drawing, POINT{x_dest, y_dest + dest_top});
    PrinterBlit blit;
    blit.target = RECTL{at.x, at.y, at.x + static_cast<LONG>(width), at.y + (to - from)};
    blit.source_rect = RECTL{x_src, band_top, x_src + static_cast<LONG>(width), band_top + (to - from)};
    blit.source = picture.surface();
    blit.xlate = picture.xlate();
    return printer_blit(*d, blit) ? static_cast<int>(scans) : 0;
}
