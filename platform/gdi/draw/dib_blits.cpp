// StretchDIBits: a device-independent bitmap as an engine bitmap over the caller's bits, with
// its colour table as the translation to the device's colours, handed to the driver's blit.
#include <climits>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/draw/paint.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

int failed(DWORD error)
{
    SetLastError(error);
    return 0;
}

ULONG format_of(WORD bits)
{
    switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

bool uses_pattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

// What StretchDIBits reads of a bitmap's header, whichever header it has.
struct DibShape {
    LONG width = 0;
    LONG height = 0;  // rows, always positive
    bool top_down = false;
    WORD bits = 0;
    DWORD compression = BI_RGB;
    const BYTE* colours = nullptr;  // the colour table
    DWORD colour_count = 0;
    bool triples = false;  // a core header's table of RGBTRIPLE
};

bool read_shape(const BITMAPINFO* info, DibShape* out)
{
    const DWORD size = info->bmiHeader.biSize;
    const BYTE* base = reinterpret_cast<const BYTE*>(info);
    if (size == sizeof(BITMAPCOREHEADER)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(info);
        out->width = core->bcWidth;
        out->height = core->bcHeight;
        out->bits = core->bcBitCount;
        out->triples = true;
        out->colours = base + size;
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        out->width = h.biWidth;
        out->top_down = h.biHeight < 0;
        if (h.biHeight == INT_MIN)
            return false;
        out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        out->bits = h.biBitCount;
        out->compression = h.biCompression;
        out->colour_count = h.biClrUsed;
        // Masks of a 40-byte header follow it; larger headers hold them inside.
        out->colours = base + size + (h.biCompression == BI_BITFIELDS && size == sizeof(BITMAPINFOHEADER) ? 12 : 0);
    } else {
        return false;
    }
    if (out->bits <= 8 && (out->colour_count == 0 || out->colour_count > (1u << out->bits)))
        out->colour_count = 1u << out->bits;
    return out->width > 0 && out->height > 0 && format_of(out->bits) != 0 &&
           (out->compression == BI_RGB || (out->compression == BI_BITFIELDS && (out->bits == 16 || out->bits == 32)));
}

// The device colours of an indexed bitmap's table; empty for a bitmap of direct colours.
std::vector<ULONG> device_table(const DibShape& dib, const ColourFormat& colours)
{
    std::vector<ULONG> table;
    if (dib.bits > 8)
        return table;
    const std::size_t step = dib.triples ? 3 : 4;
    for (DWORD i = 0; i < dib.colour_count; ++i) {
        const BYTE* entry = dib.colours + i * step;
        table.push_back(device_colour(colours, RGB(entry[2], entry[1], entry[0])));
    }
    return table;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" int StretchDIBits(HDC dc, int x_dest, int y_dest, int width_dest, int height_dest, int x_src, int y_src,
                             int width_src, int height_src, const void* bits, const BITMAPINFO* info, UINT usage,
                             DWORD rop)
{
    Dc* d = find_dc(dc);
    if (!d)
        return failed(ERROR_INVALID_HANDLE);
    DibShape dib;
    if (!bits || !info || usage != DIB_RGB_COLORS || !read_shape(info, &dib))
        return failed(ERROR_INVALID_PARAMETER);
    if (width_dest <= 0 || height_dest <= 0 || width_src <= 0 || height_src <= 0)
        return failed(ERROR_NOT_SUPPORTED);
    if (x_src < 0 || y_src < 0 || width_src > dib.width - x_src || height_src > dib.height - y_src)
        return failed(ERROR_INVALID_PARAMETER);
    const BYTE rop3 = static_cast<BYTE>(rop >> 16);
    if (uses_pattern(rop3))
        return failed(ERROR_NOT_SUPPORTED);
    DrawTarget t;
    if (!printer_draw_target(*d, &t))
        return 0;

    const POINT at = device_point(*d->drawing, POINT{x_dest, y_dest});
    RECTL target{at.x, at.y, at.x + width_dest, at.y + height_dest};
    // Rows of a bottom-up bitmap count from its last row.
    const LONG top = dib.top_down ? y_src : dib.height - y_src - height_src;
    RECTL source{x_src, top, x_src + width_src, top + height_src};
    EngineClip clip;
    std::vector<RECTL> rects;
    bool trivial = false;
    if (!dc_clip_rects(*d, target, &rects, &trivial))
        return height_src;  // wholly clipped away
    clip_set(clip, std::move(rects), trivial);

    const LONG stride = static_cast<LONG>((static_cast<std::size_t>(dib.width) * dib.bits + 31) / 32 * 4);
    HBITMAP made = EngCreateBitmap(SIZEL{dib.width, dib.height}, stride, format_of(dib.bits),
                                   dib.top_down ? BMF_TOPDOWN : 0, const_cast<void*>(bits));
    SURFOBJ* picture = made ? surface_object(reinterpret_cast<HSURF>(made)) : nullptr;
    if (!picture)
        return 0;
    EngineXlate xlate;
    xlate_set(xlate, device_table(dib, *t.colours), static_cast<USHORT>(t.colours->mode));
    if (dib.bits > 8)
        xlate.obj.iSrcType = static_cast<USHORT>(dib.compression == BI_BITFIELDS || dib.bits == 16 ? PAL_BITFIELDS : PAL_BGR);
    POINTL from{source.left, source.top};
    POINTL origin = d->drawing->brush_origin;
    SetLastError(ERROR_SUCCESS);
    BOOL drawn = FALSE;
    bool hooked = true;
    const bool same_size = width_dest == width_src && height_dest == height_src;
    if (same_size && (t.hooks & HOOK_BITBLT) && t.bit_blt)
        drawn = t.bit_blt(t.surface, picture, nullptr, &clip.obj, &xlate.obj, &target, &from, nullptr, nullptr, &origin,
                          static_cast<ROP4>(rop3 | (rop3 << 8)));
    else if (rop == SRCCOPY && (t.hooks & HOOK_STRETCHBLT) && t.stretch_blt)
        drawn = t.stretch_blt(t.surface, picture, nullptr, &clip.obj, &xlate.obj, nullptr, &origin, &target, &source,
                              nullptr, COLORONCOLOR);
    else if ((t.hooks & HOOK_STRETCHBLTROP) && t.stretch_blt_rop)
        drawn = t.stretch_blt_rop(t.surface, picture, nullptr, &clip.obj, &xlate.obj, nullptr, &origin, &target,
                                  &source, nullptr, COLORONCOLOR, nullptr, static_cast<ROP4>(rop3 | (rop3 << 8)));
    else
        hooked = false;
    const DWORD error = GetLastError();
    EngDeleteSurface(reinterpret_cast<HSURF>(made));
    SetLastError(error);
    if (!hooked)
        return not_hooked();
    return driver_answer(drawn) ? height_src : 0;
}
