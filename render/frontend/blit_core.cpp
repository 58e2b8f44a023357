// The blit core: the checks every blit starts with, the route its ROP4 takes, and the
// rectangle fills of the black and white fills and of the pattern-and-destination operations.
#include "render/frontend/blit_core.h"

#include <algorithm>

#include "platform/win32/last_error.h"
#include "render/compose/job_sequence.h"
#include "render/device/graphics_state.h"
#include "render/frontend/brush_select.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_route.h"
#include "render/frontend/image_source.h"
#include "render/frontend/pdev_access.h"
#include "render/frontend/rop_tables.h"
#include "render/pdev.h"

namespace {

constexpr LONG kFillAlternate = 1;
constexpr LONG kDrawFill = 2;

// The ROP4s of brush and destination alone (each drawn as a filled rectangle), in ROP3 order.
constexpr ROP4 kPatternRops[] = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F,
                                 0xA0A0, 0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA};
constexpr ROP4 kBlack = 0x0000;
constexpr ROP4 kWhite = 0xFFFF;
constexpr ROP4 kLeave = 0xAAAA;
constexpr ROP4 kInvert = 0x5555;
constexpr ROP4 kPatternWhereMask = 0xAAF0;
constexpr ROP4 kSourceWhereMask = 0xCCAA;

RECTL normalised(const RECTL& r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

bool inside(const RECTL& r, const RECTL& clip)
{
    return r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom;
}

// The hand-off of a masked operation to GDI's own blits.
BOOL hand_off(PDEV* pdev, const BlitCall& c)
{
    if (img_FlushQueue(pdev, 1) != 0)
        return FALSE;
    if (c.mode == BLIT_STRETCH_ROP)
        return EngStretchBltROP(c.destination, c.source, c.mask, c.clip, c.xlate, c.colour_adjustment, c.brush_origin,
                                c.destination_rect, c.source_rect, c.mask_point, c.stretch_mode, c.brush, c.rop4);
    return EngBitBlt(c.destination, c.source, c.mask, c.clip, c.xlate, c.destination_rect, c.source_point,
                     c.mask_point, c.brush, c.brush_origin, c.rop4);
}

// A filled rectangle: the clip (dropped when the rectangle can be cut to it here instead), the
// paint `set_paint` sets, fill rule 1 (and the binary code `then_rop` when given), and the
// rectangle.
template <typename SetPaint>
BOOL fill_rectangle(PDEV* pdev, const BlitCall& c, const RECTL& destination, SIZEL source_size, SetPaint set_paint,
                    const DWORD* then_rop = nullptr)
{
    const bool cut_here = source_size.cx == destination.right - destination.left &&
                          source_size.cy == destination.bottom - destination.top && c.clip &&
                          c.clip->iDComplexity == DC_RECT && !inside(destination, c.clip->rclBounds);
    if (!path_SetClipRect(pdev, cut_here ? nullptr : c.clip, &destination))
        return FALSE;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (!set_paint() || gs_SetFillMode(cache, kFillAlternate) != 0 ||
        (then_rop && gs_SetRopMode(cache, ROP_KIND_BINARY, *then_rop) != 0))
        return FALSE;
    RECTL r = destination;
    if (cut_here) {
        const RECTL& b = c.clip->rclBounds;
        r = RECTL{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right),
                  std::min(r.bottom, b.bottom)};
        // Nothing of it lies inside the clip.
        if (r.left >= r.right || r.top >= r.bottom)
            return TRUE;
    }
    r = normalised(r);
    return gs_SetDrawMode(cache, kDrawFill) == 0 && gs_DrawRectangleInt(cache, r.left, r.top, r.right, r.bottom) == 0;
}

// Black or white, converted as a graphics colour, drawn with copy pen.
BOOL fill_solid(PDEV* pdev, const BlitCall& c, const RECTL& destination, SIZEL source_size, ULONG colour)
{
    const DWORD copy_pen = kBinaryCopyPen;
    return fill_rectangle(
        pdev, c, destination, source_size,
        [&] {
            BYTE in[3], converted[3], kind = 0;
            brush_ColourBytes(colour, in);
            return brush_ConvertColour(pdev, in, converted, &kind) == 0 &&
                   gs_SetSolidColor(pdev->objects.graphics_state, BRUSH_FILL, kind, converted) == 0;
        },
        &copy_pen);
}

// An operation of brush and destination: the brush with the ROP's binary code, or an inversion
// without a brush.
BOOL fill_pattern(PDEV* pdev, const BlitCall& c, const RECTL& destination, SIZEL source_size)
{
    return fill_rectangle(pdev, c, destination, source_size, [&] {
        if (c.rop4 == kInvert)
            return gs_SetRopMode(pdev->objects.graphics_state, ROP_KIND_BINARY, kBinaryInvert) == 0;
        const POINTL zero{0, 0};
        return brush_Select(pdev, BRUSH_FILL, c.brush_origin ? c.brush_origin : &zero, c.brush, &c.rop4) == 1;
    });
}

// The image route: a mask only while the ROP4's halves differ.
BOOL image_route(PDEV* pdev, const BlitCall& c, SIZEL source_size)
{
    const BYTE low = static_cast<BYTE>(c.rop4), high = static_cast<BYTE>(c.rop4 >> 8);
    SURFOBJ* mask = low == high ? nullptr : c.mask;
    const POINTL* mask_point = low == high ? nullptr : c.mask_point;
    LONG rop_kind = ROP_KIND_ROP3;
    DWORD rop_value = low;
    if (mask && mask_point) {
        rop_kind = ROP_KIND_ROP4;
        rop_value = c.rop4;
    } else {
        mask = nullptr;
    }
    const LONG bits = c.source ? img_FormatBits(c.source->iBitmapFormat) : 0;
    if (pdev->objects.colour &&
        clr_BeginImage(pdev->objects.colour, pdev->objects.block_cache, pdev, source_size.cx, source_size.cy, bits,
                       rop_kind, static_cast<LONG>(rop_value), kBlitSeriesTag) != 0)
        return FALSE;
    const POINTL source_point = c.source_point ? *c.source_point : POINTL{0, 0};
    return img_DrawBlit(pdev, c.clip, c.source, mask, source_size, source_point,
                        mask_point ? *mask_point : POINTL{0, 0}, *c.destination_rect, c.xlate, c.brush,
                        c.brush_origin, rop_kind, rop_value);
}

}  // namespace

BOOL ddi_BlitCore(const BlitCall& call)
{
    BlitCall c = call;
    c.rop4 &= 0xFFFF;
    const RECTL destination = normalised(*c.destination_rect);
    const RECTL& s = *c.source_rect;
    const SIZEL source_size{s.right - s.left, s.bottom - s.top};
    PDEV* pdev = pdev_OfSurface(c.destination);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((pdev->flags & FE_JOB_FAILED) || job_BeginMark(pdev) == -1)
        return FALSE;
    // A fax that sends its cover sheet alone draws nothing of the document.
    if (job_SendsCoverAlone(pdev))
        return TRUE;
    const bool masked = (c.rop4 & 0xFF) != (c.rop4 >> 8);
    if ((masked && c.rop4 != kPatternWhereMask && c.rop4 != kSourceWhereMask) ||
        (c.rop4 == kPatternWhereMask && c.mask))
        return hand_off(pdev, c);
    if (c.rop4 == kBlack || c.rop4 == kWhite) {
        if (img_FlushQueue(pdev, 1) != 0)
            return FALSE;
        return fill_solid(pdev, c, destination, source_size, c.rop4 == kBlack ? 0x000000 : 0xFFFFFF);
    }
    if (c.rop4 == kLeave)
        return img_FlushQueue(pdev, 1) == 0 ? TRUE : FALSE;
    if (c.rop4 == kPatternWhereMask || std::find(std::begin(kPatternRops), std::end(kPatternRops), c.rop4) !=
                                           std::end(kPatternRops)) {
        if (img_FlushQueue(pdev, 1) != 0)
            return FALSE;
        return fill_pattern(pdev, c, destination, source_size);
    }
    if (c.rop4 == kSourceWhereMask && !c.mask && c.brush)
        return TRUE;
    return image_route(pdev, c, source_size);
}
