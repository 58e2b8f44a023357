// Regions over pixman's, and the clip region of a DC.
#include <algorithm>
#include <climits>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/gdi/printer/printer_device.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The area a DC without a clip draws on: its surface, or (for the display) a very large one.
constexpr LONG kUnbounded = 1 << 27;

// Accepts corners in either order; without this, RegionShape would take a reversed rectangle as
// empty.
RECTL normalised(LONG left, LONG top, LONG right, LONG bottom)
{
    return RECTL{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The limits that apply before any clip. A printer DC whose surface cannot be found gets the same
// very large area as the display.
RECTL dc_area(const Dc& dc)
{
    if (dc.memory)
        return memory_area(dc);
    if (dc.printer)
        if (SURFOBJ* so = surface_object(dc.printer->device.surface))
            return RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    return RECTL{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
}

// For use between lock() and unlock(): the pointer is not protected once the lock is released.
// CombineRgn relies on null for a handle that is no region.
Region* find_region_locked(HRGN region)
{
    return static_cast<Region*>(find_locked(region, Kind::Region));
}

// The handle table takes ownership of the new Region, which holds its own copy of the shape.
HRGN enter(const RegionShape& shape)
{
    auto region = std::make_unique<Region>();
    region->shape = shape;
    return static_cast<HRGN>(add(std::move(region)));
}

// Runs `change` on a DC's clip, made the DC's whole area first when there is none.
template <typename Change>
int change_clip(HDC dc, Change change)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // No clip means unlimited, which a region operation cannot work on, so the limit is first
    // spelled out as a rectangle. From then on the DC has a clip, even if the change removes
    // nothing.
    if (!d->drawing->clip)
        d->drawing->clip = std::make_unique<RegionShape>(dc_area(*d));
    change(*d->drawing->clip);
    return d->drawing->clip->kind();
}

}  // namespace

RegionShape::RegionShape() { pixman_region32_init(&region_); }

RegionShape::RegionShape(const RECTL& rect)
{
    // The extents are cast to unsigned, so a reversed rectangle must not reach pixman: a width of
    // -5 would become a huge one. Empty and reversed rectangles both give an empty region.
    if (rect.right > rect.left && rect.bottom > rect.top)
        pixman_region32_init_rect(&region_, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                                  static_cast<unsigned>(rect.bottom - rect.top));
    else
        pixman_region32_init(&region_);
}

RegionShape::RegionShape(const RegionShape& other)
{
    // pixman's copy expects an initialised destination, so the region is made empty first.
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, &other.region_);
}

RegionShape& RegionShape::operator=(const RegionShape& other)
{
    if (this != &other)
        pixman_region32_copy(&region_, &other.region_);
    return *this;
}

RegionShape::~RegionShape() { pixman_region32_fini(&region_); }

std::vector<RECTL> RegionShape::rects() const
{
    int count = 0;
    // The const_casts in these readers only satisfy pixman's signatures; the calls do not change
    // the region. Its boxes exclude their right and bottom edges, as RECTL does, so the values
    // carry over unchanged.
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
    std::vector<RECTL> out;
    for (int i = 0; i < count; ++i) out.push_back(RECTL{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

RECTL RegionShape::extents() const
{
    if (!pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_)))
        return RECTL{0, 0, 0, 0};
    const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
    return RECTL{box->x1, box->y1, box->x2, box->y2};
}

int RegionShape::kind() const
{
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_));
    // An empty region is NULLREGION, which differs from ERROR, so callers can tell an empty result
    // from a failure.
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RegionShape::contains(const RECTL& rect) const
{
    // Only a rectangle wholly inside counts; pixman's answer for a partial overlap gives false.
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region_), &box) == PIXMAN_REGION_IN;
}

// Returns false, with the outputs untouched, when a clip leaves nothing of bounds visible.
// Otherwise rects holds the whole visible region, not just its part within bounds, and trivial
// says whether bounds needs no clipping. With an area 100 wide, a clip of 0..50 and bounds of
// 40..60 across, the result is true, the rectangle 0..50, and trivial false.
bool dc_clip_rects(const Dc& dc, const RECTL& bounds, std::vector<RECTL>* rects, bool* trivial)
{
    const RECTL area = dc_area(dc);
    RegionShape visible(area);
    if (!dc.drawing->clip) {
        // Without a clip, bounds is not tested against the area: the answer is true and trivial
        // wherever it lies.
        rects->assign(1, area);
        *trivial = true;
        return true;
    }
    pixman_region32_intersect(visible.get(), visible.get(), dc.drawing->clip->get());
    RegionShape marked(bounds);
    pixman_region32_intersect(marked.get(), marked.get(), visible.get());
    if (marked.kind() == NULLREGION)
        return false;
    *rects = visible.rects();
    *trivial = visible.contains(bounds);
    return true;
}

bool dc_clip_object(const Dc& dc, const RECTL& bounds, EngineClip* clip)
{
    std::vector<RECTL> rects;
    bool trivial = false;
    if (!dc_clip_rects(dc, bounds, &rects, &trivial))
        return false;
    // rects is moved into the clip and must not be used afterwards.
    clip_set(*clip, std::move(rects), trivial);
    return true;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Equal edges still give a valid handle, to an empty region.
    return enter(RegionShape(normalised(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    // Held until the result is stored, because three region pointers are in use at once.
    lock();
    Region* out = find_region_locked(destination);
    Region* a = find_region_locked(source1);
    // RGN_COPY ignores the second source; pointing b at a lets the null test below pass whatever
    // source2 is.
    Region* b = mode == RGN_COPY ? a : find_region_locked(source2);
    int kind = ERROR;
    if (out && a && b && mode >= RGN_AND && mode <= RGN_COPY) {
        // Built apart from the destination, which may be one of the sources as well.
        RegionShape result;
        switch (mode) {
        case RGN_AND: pixman_region32_intersect(result.get(), a->shape.get(), b->shape.get()); break;
        case RGN_OR: pixman_region32_union(result.get(), a->shape.get(), b->shape.get()); break;
        // The union less the intersection: 0..10 and 5..15 unite to 0..15, share 5..10, and leave
        // 0..5 and 10..15.
        case RGN_XOR: {
            RegionShape both;
            pixman_region32_union(result.get(), a->shape.get(), b->shape.get());
            pixman_region32_intersect(both.get(), a->shape.get(), b->shape.get());
            pixman_region32_subtract(result.get(), result.get(), both.get());
            break;
        }
        case RGN_DIFF: pixman_region32_subtract(result.get(), a->shape.get(), b->shape.get()); break;
        default: result = a->shape; break;
        }
        out->shape = result;
        kind = result.kind();
    }
    unlock();
    if (kind == ERROR)
        SetLastError(ERROR_INVALID_PARAMETER);
    return kind;
}

int GetRgnBox(HRGN region, RECT* box)
{
    int kind = ERROR;
    // If the handle is no region the callback does not run and kind stays ERROR, which is the only
    // sign of failure. A null box is allowed and just returns the kind.
    with<Region>(region, Kind::Region, [&](Region& r) {
        if (box)
            *box = r.shape.extents();
        kind = r.shape.kind();
    });
    if (kind == ERROR)
        SetLastError(ERROR_INVALID_HANDLE);
    return kind;
}

int OffsetRgn(HRGN region, int x, int y)
{
    int kind = ERROR;
    with<Region>(region, Kind::Region, [&](Region& r) {
        pixman_region32_translate(r.shape.get(), x, y);
        kind = r.shape.kind();
    });
    if (kind == ERROR)
        SetLastError(ERROR_INVALID_HANDLE);
    return kind;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // A null region removes the clip, so the DC draws on its whole area again.
    if (!region) {
        d->drawing->clip.reset();
        return SIMPLEREGION;
    }
    std::unique_ptr<RegionShape> copy;
    // The DC keeps a copy, so later changes to the region do not reach the clip. With a bad handle
    // copy stays null and the old clip remains.
    with<Region>(region, Kind::Region, [&](Region& r) { copy = std::make_unique<RegionShape>(r.shape); });
    if (!copy) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    d->drawing->clip = std::move(copy);
    return d->drawing->clip->kind();
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    const RegionShape rect(normalised(left, top, right, bottom));
    return change_clip(dc, [&](RegionShape& clip) { pixman_region32_intersect(clip.get(), clip.get(), rect.get()); });
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    const RegionShape rect(normalised(left, top, right, bottom));
    // On a DC 100 by 100 without a clip, excluding 0,0,50,100 first makes the clip 0,0,100,100 and
    // then leaves 50,0,100,100, a SIMPLEREGION.
    return change_clip(dc, [&](RegionShape& clip) { pixman_region32_subtract(clip.get(), clip.get(), rect.get()); });
}

int GetClipBox(HDC dc, RECT* box)
{
    Dc* d = find_dc(dc);
    if (!d || !box) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // Works on a temporary region, so asking for the box does not give the DC a clip, as
    // change_clip would.
    RegionShape visible(dc_area(*d));
    if (d->drawing->clip)
        pixman_region32_intersect(visible.get(), visible.get(), d->drawing->clip->get());
    *box = visible.extents();
    return visible.kind();
}

}  // extern "C"
