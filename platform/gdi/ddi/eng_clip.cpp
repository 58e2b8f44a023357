// Clips of the driver interface: the rectangles of a region, enumerated as a list or as a path
// of closed rectangles.
#include <algorithm>

#include "platform/gdi/ddi/ddi_objects.h"

namespace gdi {

// Holds a region as a list of rectangles, with bounds and complexity codes derived when the list
// is set. A driver reads it in batches: CLIPOBJ_cEnumStart rewinds the cursor enum_at and reports
// the count, and CLIPOBJ_bEnum copies what fits and moves the cursor on. The cursor lives in the
// clip, so two enumerations of one clip would disturb each other. CLIPOBJ_ppoGetPath converts the
// whole list without touching it.
void clip_set(EngineClip& clip, std::vector<RECTL> rects, bool trivial)
{
    clip.rects = std::move(rects);
    clip.enum_at = 0;
    RECTL bounds{0, 0, 0, 0};
    for (std::size_t i = 0; i < clip.rects.size(); ++i) {
        const RECTL& r = clip.rects[i];
        // The first rectangle seeds the bounds; merging {10,10,20,20} into the zero rectangle
        // would give {0,0,20,20}.
        if (i == 0) {
            bounds = r;
            continue;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    clip.obj.rclBounds = bounds;
    clip.obj.iMode = TC_RECTANGLES;
    clip.obj.fjOptions = 0;
    // An empty list that is not trivial becomes DC_RECT with empty bounds.
    if (trivial || clip.rects.size() <= 1) {
        clip.obj.iDComplexity = trivial ? DC_TRIVIAL : DC_RECT;
        clip.obj.iFComplexity = FC_RECT;
    } else {
        clip.obj.iDComplexity = DC_COMPLEX;
        clip.obj.iFComplexity = clip.rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX;
    }
}

EngineClip* engine_clip(CLIPOBJ* pco)
{
    return engine_of<EngineClip>(pco, kClipTag);
}

}  // namespace gdi

using namespace gdi;

extern "C" {

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG, ULONG, ULONG cLimit)
{
    EngineClip* clip = engine_clip(pco);
    if (!clip)
        return 0;
    clip->enum_at = 0;
    const ULONG count = static_cast<ULONG>(clip->rects.size());
    // With a limit of 10, ten rectangles return 10 and eleven return 0xFFFFFFFF; a limit of 0
    // means none.
    return cLimit != 0 && count > cLimit ? 0xFFFFFFFF : count;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv)
{
    EngineClip* clip = engine_clip(pco);
    auto* out = reinterpret_cast<ENUMRECTS*>(pv);
    // Requiring one whole record guarantees room for a rectangle, so each call advances while any
    // remain.
    if (!clip || !out || cj < sizeof(ENUMRECTS))
        return FALSE;
    const std::size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    const std::size_t n = std::min(room, clip->rects.size() - clip->enum_at);
    // The rectangles go on past the one the record declares.
    auto* rects = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(out) + offsetof(ENUMRECTS, arcl));
    for (std::size_t i = 0; i < n; ++i) rects[i] = clip->rects[clip->enum_at + i];
    out->c = static_cast<ULONG>(n);
    clip->enum_at += n;
    // FALSE can accompany a filled last batch, so callers use the count before stopping.
    return clip->enum_at < clip->rects.size() ? TRUE : FALSE;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco)
{
    EngineClip* clip = engine_clip(pco);
    if (!clip)
        return nullptr;
    std::vector<Figure> figures;
    for (const RECTL& r : clip->rects) {
        Figure f;
        f.start = POINTFIX{r.left * 16, r.top * 16};
        // Three points suffice, as closing the figure adds the left edge; coordinates are 28.4, so
        // 3 becomes 48.
        f.runs.push_back(PathRun{false, {{r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}}});
        f.closed = true;
        figures.push_back(std::move(f));
    }
    EnginePath* path = new_driver_path();
    path_set(*path, std::move(figures), 0);
    return &path->obj;
}

}  // extern "C"
