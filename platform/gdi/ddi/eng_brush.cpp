// Brushes of the driver interface: solid colours handed over as they are, and hatches and
// patterns the driver realises once through DrvRealizeBrush into memory GDI keeps with the brush.
#include <cstring>
#include <new>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Setting a hatch or pattern only records what a realization needs and drops the earlier one; the
// driver is called later, from BRUSHOBJ_pvGetRbrush. During that callback BRUSHOBJ_pvAllocRbrush
// stores the driver's memory in the brush, and the getter publishes it in pvRbrush once the
// callback succeeds. Later calls return that pointer until the brush is set again. The
// owns_pattern flag decides whether the pattern surface is deleted with the brush.
constexpr ULONG kHatchCount = 6;

// The rows of GDI's hatches, top-down; the first pixel of a row is its high bit.
const BYTE kHatchRows[kHatchCount][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL (down to the right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL (up to the right)
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

}  // namespace

EngineBrush::~EngineBrush()
{
    if (owns_pattern && pattern)
        EngDeleteSurface(pattern);
}

void hatch_pattern_rows(ULONG hatch, BYTE rows[32])
{
    // Rows lie 4 bytes apart and only the first byte of each holds pixels, so row 3 goes to
    // rows[12]. An unknown hatch stays blank.
    std::memset(rows, 0, 32);
    if (hatch >= kHatchCount)
        return;
    for (int y = 0; y < 8; ++y) rows[4 * y] = kHatchRows[hatch][y];
}

void brush_set_hatch(EngineBrush& brush, ULONG hatch, ULONG background, ULONG foreground, USHORT colour_type,
                     HSURF driver_pattern, SURFOBJ* target, PFN_DrvRealizeBrush realize)
{
    brush.obj.iSolidColor = 0xFFFFFFFF;
    // pvRbrush points into realization, so both are cleared together; otherwise the getter would
    // return freed memory.
    brush.obj.pvRbrush = nullptr;
    brush.realization.reset();
    brush.hatch = hatch;
    // Clear pattern bits index the background at 0, set bits the foreground at 1.
    xlate_set(brush.translation, {background, foreground}, colour_type);
    brush.target = target;
    brush.realize = realize;
    // This must run before the flag and handle are overwritten, as it tests the ownership of the
    // old surface.
    if (brush.owns_pattern && brush.pattern)
        EngDeleteSurface(brush.pattern);
    brush.owns_pattern = driver_pattern == nullptr;
    brush.pattern = driver_pattern;
    if (brush.owns_pattern) {
        HBITMAP made = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
        brush.pattern = reinterpret_cast<HSURF>(made);
        if (SURFOBJ* so = surface_object(brush.pattern))
            hatch_pattern_rows(hatch, static_cast<BYTE*>(so->pvBits));
    }
}

void brush_set_pattern(EngineBrush& brush, HSURF pattern, SURFOBJ* target, PFN_DrvRealizeBrush realize)
{
    brush.obj.iSolidColor = 0xFFFFFFFF;
    brush.obj.pvRbrush = nullptr;
    brush.realization.reset();
    brush.hatch = kPatternHatch;
    if (brush.owns_pattern && brush.pattern)
        EngDeleteSurface(brush.pattern);
    brush.pattern = pattern;
    // The brush takes the surface over: the next set or the destructor deletes it.
    brush.owns_pattern = true;
    brush.target = target;
    brush.realize = realize;
}

EngineBrush* engine_brush(BRUSHOBJ* pbo)
{
    return engine_of<EngineBrush>(pbo, kBrushTag);
}

}  // namespace gdi

using namespace gdi;

extern "C" {

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj)
{
    EngineBrush* brush = engine_brush(pbo);
    if (!brush || cj == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    brush->realization.reset(new (std::nothrow) BYTE[cj]());
    if (!brush->realization)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return brush->realization.get();
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo)
{
    EngineBrush* brush = engine_brush(pbo);
    if (!brush)
        return nullptr;
    if (pbo->pvRbrush || !brush->realize || !brush->pattern)
        return pbo->pvRbrush;
    SURFOBJ* pattern = surface_object(brush->pattern);
    // Emptied first, so that a block found after the callback was allocated during it.
    brush->realization.reset();
    const BOOL made = brush->realize(pbo, brush->target, pattern, nullptr, &brush->translation.obj, brush->hatch);
    // A driver that reports success without allocating counts as failed; pvRbrush stays null and
    // the next call tries again.
    if (made && brush->realization)
        pbo->pvRbrush = brush->realization.get();
    else
        brush->realization.reset();
    return pbo->pvRbrush;
}

ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo)
{
    return pbo ? pbo->iSolidColor : 0xFFFFFFFF;
}

}  // extern "C"
