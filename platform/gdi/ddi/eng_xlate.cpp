// Colour translations and transforms of the driver interface.
#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {

// Prepares colour translations in three forms and applies them, and classifies transform matrices.
// A translation is trivial, a table, or a pair of colour formats converted on each call, and the
// flags set here decide which way XLATEOBJ_iXlate goes. The public pulXlate points into the
// translation's own table, so the table may only change together with it.
void xlate_set(EngineXlate& xlate, std::vector<ULONG> table, USHORT destination_type)
{
    xlate.table = std::move(table);
    xlate.source = ColourFormat{};
    xlate.source.mode = destination_type;
    xlate.destination = xlate.source;
    xlate.obj.iUniq = 1;
    xlate.obj.flXlate = xlate.table.empty() ? XO_TRIVIAL : XO_TABLE;
    xlate.obj.iSrcType = xlate.table.empty() ? destination_type : static_cast<USHORT>(PAL_INDEXED);
    xlate.obj.iDstType = destination_type;
    xlate.obj.cEntries = static_cast<ULONG>(xlate.table.size());
    xlate.obj.pulXlate = xlate.table.empty() ? nullptr : xlate.table.data();
}

// Masks matter only between two bitfield formats. Two indexed formats never count as the same, and
// a pair that differs gets no flag at all, which sends each colour through the conversion.
void xlate_set_direct(EngineXlate& xlate, const ColourFormat& source, const ColourFormat& destination)
{
    xlate.table.clear();
    xlate.source = source;
    xlate.destination = destination;
    bool same = source.mode == destination.mode && source.mode != PAL_INDEXED;
    for (int i = 0; same && source.mode == PAL_BITFIELDS && i < 3; ++i) same = source.masks[i] == destination.masks[i];
    xlate.obj.iUniq = 1;
    xlate.obj.flXlate = same ? XO_TRIVIAL : 0;
    xlate.obj.iSrcType = static_cast<USHORT>(source.mode);
    xlate.obj.iDstType = static_cast<USHORT>(destination.mode);
    xlate.obj.cEntries = 0;
    xlate.obj.pulXlate = nullptr;
}

EngineXlate* engine_xlate(XLATEOBJ* pxlo)
{
    return engine_of<EngineXlate>(pxlo, kXlateTag);
}

EngineXform* engine_xform(XFORMOBJ* pxo)
{
    return engine_of<EngineXform>(pxo, kXformTag);
}

// The most general property wins, so a scale of 2 with an offset of 5 is GX_SCALE. Comparisons are
// exact: 1.0001 is already a scale.
ULONG xform_complexity(const XFORML& m)
{
    if (m.eM12 != 0.0f || m.eM21 != 0.0f)
        return GX_GENERAL;
    if (m.eM11 != 1.0f || m.eM22 != 1.0f)
        return GX_SCALE;
    return m.eDx != 0.0f || m.eDy != 0.0f ? GX_OFFSET : GX_IDENTITY;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

// A non-null object that is not the engine's gives 0xFFFFFFFF, while an index past the end of the
// table gives 0.
ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor)
{
    EngineXlate* xlate = engine_xlate(pxlo);
    // No translation object at all is the identity, as for a trivial one.
    if (!pxlo || (xlate && (xlate->obj.flXlate & XO_TRIVIAL)))
        return iColor;
    if (!xlate)
        return 0xFFFFFFFF;
    if (xlate->obj.flXlate & XO_TABLE)
        return iColor < xlate->table.size() ? xlate->table[iColor] : 0;
    return device_colour(xlate->destination, colour_of_pixel(xlate->source, iColor));
}

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform)
{
    EngineXform* xform = engine_xform(pxo);
    if (!xform) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return DDI_ERROR;
    }
    if (pxform)
        *pxform = xform->matrix;
    return xform_complexity(xform->matrix);
}

ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo)
{
    XFORML m;
    // On failure m is never filled in, so it may be copied only after the result has been checked.
    const ULONG complexity = XFORMOBJ_iGetXform(pxo, &m);
    if (complexity != DDI_ERROR && pfxo)
        *pfxo = FLOATOBJ_XFORM{m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
    return complexity;
}

}  // extern "C"
