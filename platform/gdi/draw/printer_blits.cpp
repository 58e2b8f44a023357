// Blits to a printer DC: BitBlt, StretchBlt and MaskBlt from a memory DC's bitmap, and the
// choice of the driver call each blit reaches by its size and raster operation; blits onto a
// memory DC go to memory_blit.
#include <algorithm>

#include "platform/gdi/ddi/raster_ops.h"
#include "platform/gdi/draw/paint.h"
#include "platform/gdi/draw/picture_sources.h"
#include "platform/gdi/draw/printer_blits.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Takes BitBlt, StretchBlt and MaskBlt from their arguments to one driver or engine call. The
// entry points pack a BlitRequest; blit_from_memory_dc opens the source and mask pictures, maps
// and trims the rectangles and fills a PrinterBlit. printer_blit then adds the DC's clip and
// brush, and route picks the call. The pictures are locals of blit_from_memory_dc, so their
// surfaces last until that call has returned. Operations travel as a ROP4, with the foreground
// operation in the low byte and the background one in the high byte; equal bytes, as here, mean
// the mask makes no difference.
constexpr ROP4 kSourceCopy = 0xCCCC;

BOOL failed(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The ROP4 of MAKEROP4's pair: the foreground operation in the low byte.
ROP4 rop4_of(DWORD rop) { return static_cast<ROP4>(((rop >> 16) & 0xFF) | ((rop >> 16) & 0xFF00)); }
// The ROP4 of one operation everywhere.
ROP4 rop4_single(DWORD rop) { return static_cast<ROP4>(((rop >> 16) & 0xFF) * 0x0101); }

// The call a blit reaches, with its arguments; GDI's own blits for a call not hooked.
BOOL route(const DrawTarget& t, PrinterBlit& b, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL origin, ULONG mode)
{
    // The calls take pointers, so they get these copies and the blit itself stays as it was.
    RECTL target = b.target;
    RECTL source = b.source_rect;
    POINTL from{source.left, source.top};
    POINTL mask_at = b.mask_at;
    POINTL* mask_point = b.mask ? &mask_at : nullptr;
    // A mirrored target has its left beyond its right, or its top beyond its bottom, and must take
    // the stretching calls even when the sizes agree. Without a source there is no size to
    // compare, so an upright target is enough: 100..200 from 20..120 is the same size, 200..100 is
    // not upright.
    const bool upright = target.left <= target.right && target.top <= target.bottom;
    const bool same = upright && (!b.source || (target.right - target.left == source.right - source.left &&
                                                target.bottom - target.top == source.bottom - source.top));
    // Cleared so that an error found after the call comes from the call and not from earlier work.
    SetLastError(ERROR_SUCCESS);
    if (same) {
        POINTL* source_point = b.source ? &from : nullptr;
        // DrvCopyBits has no parameter for a mask, a brush or an operation, so only an unmasked
        // 0xCCCC can go to it.
        if (b.rop4 == kSourceCopy && b.source && !b.mask && (t.hooks & HOOK_COPYBITS) && t.copy_bits)
            return driver_answer(t.copy_bits(t.surface, b.source, clip, b.xlate, &target, &from));
        if ((t.hooks & HOOK_BITBLT) && t.bit_blt)
            return driver_answer(t.bit_blt(t.surface, b.source, b.mask, clip, b.xlate, &target, source_point,
                                           mask_point, brush, &origin, b.rop4));
        return EngBitBlt(t.surface, b.source, b.mask, clip, b.xlate, &target, source_point, mask_point, brush,
                         &origin, b.rop4);
    }
    // DrvStretchBlt takes no operation and no brush, so anything but a plain copy goes on to
    // DrvStretchBltROP. The second null is the colour adjustment.
    if (b.rop4 == kSourceCopy && !b.mask && (t.hooks & HOOK_STRETCHBLT) && t.stretch_blt)
        return driver_answer(t.stretch_blt(t.surface, b.source, nullptr, clip, b.xlate, nullptr, &origin, &target,
                                           &source, nullptr, mode));
    if ((t.hooks & HOOK_STRETCHBLTROP) && t.stretch_blt_rop)
        return driver_answer(t.stretch_blt_rop(t.surface, b.source, b.mask, clip, b.xlate, nullptr, &origin, &target,
                                               &source, mask_point, mode, brush, b.rop4));
    return EngStretchBltROP(t.surface, b.source, b.mask, clip, b.xlate, nullptr, &origin, &target, &source, mask_point,
                            mode, brush, b.rop4);
}

// What a blit from a memory DC's bitmap draws: the source and destination in device pixels
// (the source as the memory DC's own origins place it), with its mask.
struct BlitRequest {
    // In the destination DC's logical units; device_point adds that DC's origins later.
    POINT at;
    // Either extent may be negative when it comes from StretchBlt, which asks for mirroring.
    LONG width, height;
    HDC source;
    // In the source DC's own logical units, mapped with that DC's drawing state.
    POINT from;
    LONG source_width, source_height;
    HBITMAP mask;
    // In the mask's own pixels; no origin is added to it.
    POINT mask_at;
    ROP4 rop4;
    bool cut_to_source;  // BitBlt's: a source reaching past its bitmap is cut, and the destination with it
};

// Checks come before any drawing, so a failure leaves the page untouched. The target is looked up
// here for its colour format, which the translations need, and again by printer_blit for the
// drawing.
BOOL blit_from_memory_dc(Dc& d, const BlitRequest& r)
{
    DrawTarget t;
    if (!printer_draw_target(d, &t))
        return FALSE;
    // A masked operation of brush and destination alone reads no source.
    const bool with_source = rop3_uses_source(static_cast<BYTE>(r.rop4)) || rop3_uses_source(static_cast<BYTE>(r.rop4 >> 8));
    Dc* source_dc = with_source ? find_dc(r.source) : nullptr;
    if (with_source && !source_dc)
        return failed(ERROR_INVALID_HANDLE);
    // Pixels can be read only from a bitmap selected into a memory DC.
    if (with_source && !source_dc->memory)
        return failed(ERROR_NOT_SUPPORTED);
    DcDrawing& s = *d.drawing;
    SourcePicture picture, mask;
    // The text and background colours are the destination's; they colour the 0 and 1 bits of a
    // monochrome source.
    if (with_source && !picture.open_bitmap(source_dc->bitmap, *t.colours, s.text_colour, s.background))
        return FALSE;
    // The mask's translation is never passed on, so its colours can be zero. Every mask failure, a
    // bad handle included, is reported as an invalid parameter.
    if (r.mask && (!mask.open_bitmap(r.mask, *t.colours, 0, 0) || mask.bits() != 1))
        return failed(ERROR_INVALID_PARAMETER);
    const POINT at = device_point(s, r.at);
    const POINT from = with_source ? device_point(*source_dc->drawing, r.from) : POINT{0, 0};
    PrinterBlit blit;
    blit.target = RECTL{at.x, at.y, at.x + r.width, at.y + r.height};
    RECTL source{from.x, from.y, from.x + r.source_width, from.y + r.source_height};
    // A source given right to left (or bottom to top) mirrors the destination instead.
    if (source.right < source.left) {
        // A source of 50..30 onto 0..20 becomes 30..50 onto 20..0. If both were given backwards
        // the two swaps cancel, and the target ends up upright.
        std::swap(source.left, source.right);
        std::swap(blit.target.left, blit.target.right);
    }
    if (source.bottom < source.top) {
        std::swap(source.top, source.bottom);
        std::swap(blit.target.top, blit.target.bottom);
    }
    POINT mask_at = r.mask_at;
    if (with_source && r.cut_to_source) {
        // How far the source overhangs its bitmap on each side. For a source of -5..15 on a bitmap
        // 10 wide, left and right are both 5: the source becomes 0..10 and a target of 100..120
        // becomes 105..115. Source and target can share the same amounts because BitBlt and
        // MaskBlt, which ask for the cut, give both the same non-negative size.
        const LONG left = std::max<LONG>(0, -source.left), top = std::max<LONG>(0, -source.top);
        const LONG right = std::max<LONG>(0, source.right - picture.width());
        const LONG bottom = std::max<LONG>(0, source.bottom - picture.height());
        source = RECTL{source.left + left, source.top + top, source.right - right, source.bottom - bottom};
        blit.target = RECTL{blit.target.left + left, blit.target.top + top, blit.target.right - right,
                            blit.target.bottom - bottom};
        // The mask's start moves by the same amount, so each mask bit still falls on its own
        // pixel.
        mask_at = POINT{mask_at.x + left, mask_at.y + top};
        // The source lay wholly outside its bitmap or was empty: nothing to draw, which counts as
        // success.
        if (source.right <= source.left || source.bottom <= source.top)
            return TRUE;
    } else if (with_source && (source.left < 0 || source.top < 0 || source.right > picture.width() ||
                               source.bottom > picture.height())) {
        // A stretched source is not cut, so one that overhangs its bitmap fails.
        return failed(ERROR_INVALID_PARAMETER);
    }
    // Tested after the cut, on the size that is left. Without a source the rectangle starts at 0,0
    // but still has the blit's size, so the test holds there too.
    if (r.mask && (mask_at.x < 0 || mask_at.y < 0 || mask_at.x + (source.right - source.left) > mask.width() ||
                   mask_at.y + (source.bottom - source.top) > mask.height()))
        return failed(ERROR_INVALID_PARAMETER);
    blit.source = with_source ? picture.surface() : nullptr;
    blit.xlate = with_source ? picture.xlate() : nullptr;
    blit.source_rect = source;
    blit.mask = r.mask ? mask.surface() : nullptr;
    blit.mask_at = POINTL{mask_at.x, mask_at.y};
    blit.rop4 = r.rop4;
    return printer_blit(d, blit);
}

// The destination DC of a blit: only printer DCs are drawn on here.
Dc* printer_destination(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d)
        SetLastError(ERROR_INVALID_HANDLE);
    else if (!d->printer)
        SetLastError(ERROR_NOT_SUPPORTED);
    return d && d->printer ? d : nullptr;
}

}  // namespace

BOOL printer_blit(Dc& dc, PrinterBlit blit)
{
    DrawTarget t;
    if (!printer_draw_target(dc, &t))
        return FALSE;
    DcDrawing& s = *dc.drawing;
    // Ordered for the clip only; blit.target keeps its direction, by which route recognises
    // mirroring.
    const RECTL bounds = rect_ordered(blit.target);
    if (bounds.right == bounds.left || bounds.bottom == bounds.top)
        return TRUE;
    EngineClip clip;
    if (!dc_clip_object(dc, bounds, &clip))
        return TRUE;  // wholly clipped away
    const BYTE fore = static_cast<BYTE>(blit.rop4), back = static_cast<BYTE>(blit.rop4 >> 8);
    BRUSHOBJ* brush = nullptr;
    if (rop3_uses_pattern(fore) || rop3_uses_pattern(back)) {
        // Cleared so that a null brush can be read two ways below: with no error set it means
        // there is nothing to paint and the blit succeeds, otherwise it failed.
        SetLastError(ERROR_SUCCESS);
        brush = fill_brush_object(dc, t, s.brush);
        if (!brush)
            return GetLastError() == ERROR_SUCCESS;  // a pattern of no brush paints nothing
    }
    // The brush origin also serves as the halftone origin of the stretching calls.
    return route(t, blit, &clip.obj, brush, s.brush_origin, static_cast<ULONG>(s.stretch_mode));
}

}  // namespace gdi

using namespace gdi;

extern "C" {

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, DWORD rop)
{
    // Tested before any DC is looked up, so an operation without a source needs no valid source
    // DC.
    if (!rop3_uses_source(static_cast<BYTE>(rop >> 16)))
        return PatBlt(dc, x, y, width, height, rop);
    if (Dc* m = find_dc(dc); m && m->memory) {
        // x = 100 with width = -30 becomes x = 70 with width = 30, and the source point moves by
        // the same -30.
        if (width < 0)
            x += width, x_src += width, width = -width;
        if (height < 0)
            y += height, y_src += height, height = -height;
        return memory_blit(*m, x, y, width, height, source, x_src, y_src, width, height, rop, true);
    }
    Dc* d = printer_destination(dc);
    if (!d)
        return FALSE;
    // Negative extents reach left or up from both points; BitBlt does not mirror.
    if (width < 0)
        x += width, x_src += width, width = -width;
    if (height < 0)
        y += height, y_src += height, height = -height;
    // For SRCCOPY, 0x00CC0020, the operation byte 0xCC is doubled to 0xCCCC.
    return blit_from_memory_dc(*d, BlitRequest{{x, y}, width, height, source, {x_src, y_src}, width, height, nullptr,
                                               {0, 0}, rop4_single(rop), true});
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, int width_src,
                int height_src, DWORD rop)
{
    if (Dc* m = find_dc(dc); m && m->memory && rop3_uses_source(static_cast<BYTE>(rop >> 16)))
        return memory_blit(*m, x, y, width, height, source, x_src, y_src, width_src, height_src, rop, false);
    Dc* d = printer_destination(dc);
    if (!d)
        return FALSE;
    if (!rop3_uses_source(static_cast<BYTE>(rop >> 16)))
        return PatBlt(dc, x, y, width, height, rop);
    // Only zero extents are refused; negative ones go through with their signs, which
    // blit_from_memory_dc turns into mirroring.
    if (width == 0 || height == 0 || width_src == 0 || height_src == 0)
        return failed(ERROR_INVALID_PARAMETER);
    return blit_from_memory_dc(*d, BlitRequest{{x, y}, width, height, source, {x_src, y_src}, width_src, height_src,
                                               nullptr, {0, 0}, rop4_single(rop), false});
}

BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, HBITMAP mask,
             int x_mask, int y_mask, DWORD rop)
{
    // Without a mask the foreground operation applies everywhere, so the background operation in
    // the top byte is stripped.
    if (!mask)
        return BitBlt(dc, x, y, width, height, source, x_src, y_src, rop & 0x00FFFFFF);
    Dc* d = printer_destination(dc);
    if (!d)
        return FALSE;
    if (width <= 0 || height <= 0)
        return failed(ERROR_INVALID_PARAMETER);
    // 0xAACC0020 gives the ROP4 0xAACC: copy the source where the mask is 1, keep the destination
    // where it is 0.
    return blit_from_memory_dc(*d, BlitRequest{{x, y}, width, height, source, {x_src, y_src}, width, height, mask,
                                               {x_mask, y_mask}, rop4_of(rop), true});
}

}  // extern "C"
