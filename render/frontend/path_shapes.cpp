// What a path is and how its pen strokes: the classification into ellipse, axis rectangle or
// general path, and the line attributes and dash lists of geometric and cosmetic pens.
#include <algorithm>
#include <vector>

#include "render/device/graphics_state.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/path_core.h"
#include "render/frontend/path_figure.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

constexpr BYTE kLineSolid = 1;
constexpr BYTE kLineDashed = 6;
constexpr LONG kCosmeticUnitDivisor = 25;  // a cosmetic style unit is the resolution / 25

// Engine codes of GDI's joins and caps.
struct Code {
    ULONG gdi;
    LONG engine;
};
constexpr Code kJoins[] = {{JOIN_MITER, 1}, {JOIN_ROUND, 2}, {JOIN_BEVEL, 3}};
constexpr Code kCaps[] = {{ENDCAP_BUTT, 1}, {ENDCAP_ROUND, 2}, {ENDCAP_SQUARE, 3}};

template <std::size_t N>
LONG engine_code(const Code (&table)[N], ULONG gdi)
{
    for (const Code& c : table)
        if (c.gdi == gdi)
            return c.engine;
    return table[0].engine;
}

// A styled pen has both a count and an array.
bool styled(const LINEATTRS* attributes)
{
    return attributes->cstyle != 0 && attributes->pstyle != nullptr;
}

// A pen the engine's shapes stroke as GDI would: mode 1 for an ellipse, 2 for a rectangle.
bool pen_is_plain(const LINEATTRS* attributes, XFORMOBJ* transform, int mode)
{
    if (!attributes || styled(attributes))
        return false;
    if (!(attributes->fl & LA_GEOMETRIC))
        return true;
    if (mode == 1)
        return false;
    XFORML matrix{};
    return transform && XFORMOBJ_iGetXform(transform, &matrix) == GX_IDENTITY;
}

// The dash list of a styled pen; with LA_STARTGAP it starts with its last value, by which the
// offset grows.
template <typename Value>
int send_dashes(GraphicsStateCache* cache, FLONG flags, Value offset, std::vector<Value> dashes)
{
    if (dashes.empty())
        return gs_SetLineType(cache, kLineSolid, 0, 0, nullptr);
    if (dashes.size() > 255)
        return -1;
    if (flags & LA_STARTGAP) {
        std::rotate(dashes.rbegin(), dashes.rbegin() + 1, dashes.rend());
        offset += dashes.front();
    }
    const BYTE count = static_cast<BYTE>(dashes.size());
    if constexpr (std::is_same_v<Value, float>)
        return gs_SetLineType(cache, kLineDashed, offset, count, dashes.data());
    else
        return gs_SetLineTypeInt(cache, kLineDashed, offset, count, dashes.data());
}

}  // namespace

bool path_PenIsPlain(const LINEATTRS* attributes, XFORMOBJ* transform, int mode)
{
    return pen_is_plain(attributes, transform, mode);
}

int path_Classify(PATHOBJ* path, LINEATTRS* attributes, XFORMOBJ* transform, int kind)
{
    if (path->fl & PO_ELLIPSE) {
        if (kind == PATH_FILL || pen_is_plain(attributes, transform, 1))
            return PATH_CLASS_ELLIPSE;
        return PATH_CLASS_GENERAL;
    }
    const PathFigure first = path_FirstFigure(path);
    if (!first.axis_rectangle || first.more)
        return PATH_CLASS_GENERAL;
    if (kind == PATH_FILL || pen_is_plain(attributes, transform, 2))
        return PATH_CLASS_RECTANGLE;
    return PATH_CLASS_GENERAL;
}

int path_SetLineAttrs(PDEV* pdev, const LINEATTRS* attributes)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    const FLONG flags = attributes->fl;
    if (flags & LA_GEOMETRIC) {
        if (gs_SetLineJoin(cache, engine_code(kJoins, attributes->iJoin)) != 0 ||
            gs_SetLineCap(cache, engine_code(kCaps, attributes->iEndCap)) != 0 ||
            gs_SetMiterLimit(cache, std::max(attributes->eMiterLimit, 1.0f)) != 0 ||
            gs_SetLineWidth(cache, attributes->elWidth.e) != 0)
            return 0;
        std::vector<float> dashes;
        if (styled(attributes))
            for (ULONG i = 0; i < attributes->cstyle; ++i)
                dashes.push_back(attributes->pstyle[i].e);
        return send_dashes(cache, flags, attributes->elStyleState.e, std::move(dashes)) == 0;
    }
    if (gs_SetLineWidth(cache, static_cast<float>(attributes->elWidth.l)) != 0)
        return 0;
    std::vector<LONG> dashes;
    if (flags & LA_ALTERNATE) {
        dashes = {1, 1};
    } else if (styled(attributes)) {
        // Our own list: the caller's styles stay as GDI gave them.
        const LONG unit = pdev_Number(pdev, FUNC_DM_Y_RESOLUTION) / kCosmeticUnitDivisor;
        for (ULONG i = 0; i < attributes->cstyle; ++i)
            dashes.push_back(attributes->pstyle[i].l * unit);
    }
    return send_dashes(cache, flags, attributes->elStyleState.l, std::move(dashes)) == 0;
}
