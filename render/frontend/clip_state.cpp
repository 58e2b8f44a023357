// The clip of the page: path copies and their comparison, the stored clip path kept up to date,
// and the engine's clip changed only where a mark needs it.
#include "render/frontend/clip_state.h"

#include <cstring>

#include "platform/win32/global_memory.h"
#include "platform/win32/heap.h"
#include "render/device/graphics_state.h"
#include "render/pdev.h"

namespace {

// Remembers in pdev->clip what the engine's clip is, so that path_SetClip can leave out calls that
// would change nothing. A rectangle is compared with the last one sent; a complex clip goes
// through path_StoreClipPath, which compares it with the stored copy and decides whether path_Send
// and gs_ClipPath are needed. The kind field tells which of the remembered values still holds, so
// it has to follow each change made to the engine.
constexpr DWORD kCopyUnit = 8;  // a point, or half a run header
constexpr LONG kClipDrawMode = 2;

PathCopyHeader* headers_of(BYTE* copy)
{
    return reinterpret_cast<PathCopyHeader*>(copy);
}

const PathCopyHeader* headers_of(const BYTE* copy)
{
    return reinterpret_cast<const PathCopyHeader*>(copy);
}

// Enumerates a path into a block of `size` bytes laid out for `subpaths` runs; false when the
// path does not enumerate as it was measured.
bool fill_copy(PATHOBJ* path, BYTE* block, DWORD size, DWORD subpaths)
{
    // The headers come first and the points follow: runs of 3 and 4 points give (2 * 2 + 7) * 8 =
    // 88 bytes, with the points starting at byte 32.
    PathCopyHeader* headers = headers_of(block);
    auto* points = reinterpret_cast<POINTFIX*>(block + subpaths * sizeof(PathCopyHeader));
    const POINTFIX* end = reinterpret_cast<const POINTFIX*>(block + size);
    DWORD run = 0;
    const bool filled = path_EachRun(path, [&](FLONG flags, const POINTFIX* from, ULONG count) {
        // The path is enumerated again after it was measured, so each run is checked against the
        // room left for headers and points before it is written.
        if (run == subpaths || static_cast<std::size_t>(end - points) < count)
            return false;
        headers[run] = PathCopyHeader{flags, count, points};
        std::memcpy(points, from, count * sizeof(POINTFIX));
        points += count;
        ++run;
        return true;
    });
    if (!filled)
        return false;
    return run == subpaths && points == end;
}

void free_stored(PDEV* pdev)
{
    if (pdev->clip.path)
        HeapFree(pdev->heap, 0, pdev->clip.path);
    pdev->clip.path = nullptr;
    pdev->clip.path_length = 0;
    pdev->clip.subpaths = 0;
}

// A new zeroed block for the stored copy, or null with the stored sizes 0.
BYTE* new_stored(PDEV* pdev, DWORD size, DWORD subpaths)
{
    // The old block goes first, so a copy passed to path_StoreClipPath must not be the stored one
    // itself.
    free_stored(pdev);
    auto* block = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, size));
    if (!block)
        return nullptr;
    pdev->clip.path = block;
    pdev->clip.path_length = size;
    pdev->clip.subpaths = subpaths;
    return block;
}

bool rect_inside(const RECTL& inner, const RECTL& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECTL normalised(RECTL r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// Resets the engine's clip when one is set; with `checked` a failed reset fails.
bool reset_if_set(PDEV* pdev, bool checked)
{
    if (pdev->clip.kind == CLIP_NONE)
        return true;
    if (gs_InitClip(pdev->objects.graphics_state) != 0 && checked)
        return false;
    pdev->clip.kind = CLIP_NONE;
    return true;
}

int set_rectangle(PDEV* pdev, const CLIPOBJ* clip, const RECTL* bounds)
{
    ClipState& state = pdev->clip;
    const RECTL rect = normalised(clip->rclBounds);
    // A mark from 10,10 to 50,50 under a clip from 0,0 to 100,100 needs no clip, so one that is
    // set is removed and no rectangle is sent.
    if (bounds && rect_inside(normalised(*bounds), rect))
        return reset_if_set(pdev, true) ? 1 : 0;  // the clip cannot cut the mark
    // With 0 to 100 in force on both axes, 20 to 80 can be sent straight away, but 50 to 150 needs
    // the reset first, or only 50 to 100 would stay open.
    if (state.kind == CLIP_RECTANGLE) {
        if (std::memcmp(&state.rectangle, &rect, sizeof rect) == 0)
            return 1;
        // A rectangle inside the current one is intersected by the engine; any other needs a reset.
        if (!rect_inside(rect, state.rectangle))
            reset_if_set(pdev, false);
    } else if (state.kind == CLIP_PATH && !reset_if_set(pdev, true)) {
        return 0;
    }
    if (gs_SetRectangleClip(pdev->objects.graphics_state, rect.left, rect.top, rect.right, rect.bottom) != 0)
        return 0;
    state.rectangle = rect;
    state.kind = CLIP_RECTANGLE;
    return 1;
}

int set_complex(PDEV* pdev, PATHOBJ* path, const PathCopy* saved)
{
    ClipState& state = pdev->clip;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    const int stored = saved ? path_StoreClipPath(pdev, nullptr, saved->data, saved->size, saved->subpaths)
                             : path_StoreClipPath(pdev, path, nullptr, 0, 0);
    int sent = 0;
    switch (stored) {
    case CLIP_PATH_UNCHANGED:
        return 1;
    case CLIP_PATH_REPLACED:
        if (!reset_if_set(pdev, true))
            return 0;
        sent = path_Send(cache, nullptr, state.path, state.subpaths);
        break;
    case CLIP_PATH_NO_MEMORY:
        // No copy to compare with next time: the path goes out as it is.
        reset_if_set(pdev, false);
        state.kind = CLIP_NONE;
        sent = saved ? path_Send(cache, nullptr, saved->data, saved->subpaths) : path_Send(cache, path, nullptr, 0);
        break;
    default:
        return 0;
    }
    // After a reset the kind is CLIP_NONE and becomes CLIP_PATH only when all three calls succeed,
    // so a path that failed here is not taken as unchanged next time.
    if (!sent || gs_SetDrawMode(cache, kClipDrawMode) != 0 || gs_ClipPath(cache) != 0)
        return 0;
    state.kind = CLIP_PATH;
    return 1;
}

}  // namespace

// ---- Path copies ------------------------------------------------------------------------------

void path_CopySize(PATHOBJ* path, DWORD* size, DWORD* subpaths)
{
    DWORD runs = 0;
    // Summed in 64 bits so that an oversized path is noticed instead of wrapping. One run of 5
    // points takes (2 + 5) * 8 = 56 bytes; a null path gives size 0 and no runs.
    unsigned long long points = 0;
    if (path)
        path_EachRun(path, [&](FLONG, const POINTFIX*, ULONG count) {
            ++runs;
            points += count;
            return true;
        });
    const unsigned long long bytes = (2ull * runs + points) * kCopyUnit;
    // A path too large for a 32-bit size is no path to copy.
    *size = bytes <= 0xFFFFFFFFull ? static_cast<DWORD>(bytes) : 0;
    *subpaths = *size ? runs : 0;
}

int path_CopyPath(PATHOBJ* path, BYTE** out, DWORD* size, DWORD* subpaths)
{
    *out = nullptr;
    path_CopySize(path, size, subpaths);
    if (*size == 0)
        return PATH_COPY_EMPTY;
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, *size));
    if (!block || !fill_copy(path, block, *size, *subpaths)) {
        if (block)
            GlobalFree(block);
        *size = *subpaths = 0;
        // After the free, block only tells the two failures apart: a path that did not enumerate
        // as measured counts as empty, a refused allocation as no memory.
        return block ? PATH_COPY_EMPTY : PATH_COPY_NO_MEMORY;
    }
    *out = block;
    return PATH_COPY_MADE;
}

// The copied headers still point into the old block, so each pointer keeps its distance from the
// start: one at from + 32 becomes to + 32. This needs from to be the address the pointers were
// made for.
void path_RebaseCopy(BYTE* to, const BYTE* from, DWORD size, DWORD subpaths)
{
    std::memmove(to, from, size);
    PathCopyHeader* headers = headers_of(to);
    for (DWORD i = 0; i < subpaths; ++i)
        headers[i].first = reinterpret_cast<POINTFIX*>(to + (reinterpret_cast<const BYTE*>(headers[i].first) - from));
}

bool path_CopiesEqual(const BYTE* a, DWORD a_size, DWORD a_subpaths, const BYTE* b, DWORD b_size, DWORD b_subpaths)
{
    if (!a || !b || a_size != b_size || a_subpaths != b_subpaths)
        return false;
    const PathCopyHeader* ha = headers_of(a);
    const PathCopyHeader* hb = headers_of(b);
    // The first pointers differ between two separate blocks even for equal paths, so the headers
    // are compared by flags and count, and only the points by memcmp.
    for (DWORD i = 0; i < a_subpaths; ++i)
        if (ha[i].flags != hb[i].flags || ha[i].points != hb[i].points)
            return false;
    const DWORD start = a_subpaths * static_cast<DWORD>(sizeof(PathCopyHeader));
    return std::memcmp(a + start, b + start, a_size - start) == 0;
}

// ---- The clip state ---------------------------------------------------------------------------

void path_ResetClipState(PDEV* pdev)
{
    if (!pdev)
        return;
    free_stored(pdev);
    // Makes the next path_SetClip call reset the engine before it relies on the kind.
    pdev->clip.kind = CLIP_UNKNOWN;
    pdev->clip.rectangle = RECTL{};
}

int path_StoreClipPath(PDEV* pdev, PATHOBJ* path, const BYTE* copy, DWORD size, DWORD subpaths)
{
    ClipState& state = pdev->clip;
    if (copy) {
        // A copy counts as unchanged only while the kind is CLIP_PATH: the stored path outlives a
        // reset or a rectangle clip, when the engine no longer has it.
        if (state.kind == CLIP_PATH && path_CopiesEqual(copy, size, subpaths, state.path, state.path_length, state.subpaths))
            return CLIP_PATH_UNCHANGED;
        BYTE* block = new_stored(pdev, size, subpaths);
        if (!block)
            return CLIP_PATH_NO_MEMORY;
        path_RebaseCopy(block, copy, size, subpaths);
        return CLIP_PATH_REPLACED;
    }
    DWORD new_size = 0, new_subpaths = 0;
    path_CopySize(path, &new_size, &new_subpaths);
    if (new_size == 0)
        return CLIP_PATH_EMPTY;
    // Equal sizes do not prove equal points, so the live path is copied to temporary memory and
    // compared; when it differs, it overwrites the stored block in place. A path of another size
    // is replaced without comparing.
    if (state.kind == CLIP_PATH && state.path && new_size == state.path_length && new_subpaths == state.subpaths) {
        BYTE* temporary = nullptr;
        if (path_CopyPath(path, &temporary, &new_size, &new_subpaths) != PATH_COPY_MADE) {
            free_stored(pdev);
            return CLIP_PATH_NO_MEMORY;
        }
        const bool same = path_CopiesEqual(temporary, new_size, new_subpaths, state.path, state.path_length,
                                           state.subpaths);
        if (!same)
            path_RebaseCopy(state.path, temporary, new_size, new_subpaths);
        GlobalFree(temporary);
        return same ? CLIP_PATH_UNCHANGED : CLIP_PATH_REPLACED;
    }
    BYTE* block = new_stored(pdev, new_size, new_subpaths);
    if (!block)
        return CLIP_PATH_NO_MEMORY;
    if (!fill_copy(path, block, new_size, new_subpaths)) {
        free_stored(pdev);
        return CLIP_PATH_EMPTY;
    }
    return CLIP_PATH_REPLACED;
}

int path_SetClip(PDEV* pdev, CLIPOBJ* clip, PATHOBJ* path, const RECTL* bounds, const PathCopy* saved)
{
    if (!pdev)
        return 0;
    if (pdev->clip.kind == CLIP_UNKNOWN) {
        if (gs_InitClip(pdev->objects.graphics_state) != 0)
            return 0;
        pdev->clip.kind = CLIP_NONE;
    }
    if (!clip)
        return reset_if_set(pdev, true) ? 1 : 0;
    switch (clip->iDComplexity) {
    case DC_TRIVIAL:
        if (pdev->clip.kind != CLIP_NONE) {
            gs_InitClip(pdev->objects.graphics_state);
            pdev->clip.kind = CLIP_NONE;
        }
        return 1;
    case DC_RECT:
        return set_rectangle(pdev, clip, bounds);
    case DC_COMPLEX: {
        // A saved record holds only the public part of the clip object, so its path must come from
        // the copy; a complex clip without one fails.
        if (saved)
            return saved->data ? set_complex(pdev, nullptr, saved) : 0;
        // CLIPOBJ_ppoGetPath makes a path that its caller has to delete with EngDeletePath, so
        // only a path fetched here is deleted, never the one passed in.
        PATHOBJ* fetched = path ? nullptr : CLIPOBJ_ppoGetPath(clip);
        const int result = path || fetched ? set_complex(pdev, path ? path : fetched, nullptr) : 0;
        if (fetched)
            EngDeletePath(fetched);
        return result;
    }
    default:
        return 0;
    }
}

// Despite the name, a complex clip works too: path_SetClip then fetches the path itself.
int path_SetClipRect(PDEV* pdev, CLIPOBJ* clip, const RECTL* bounds)
{
    return path_SetClip(pdev, clip, nullptr, bounds, nullptr);
}
