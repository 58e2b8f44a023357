// The clip of the page: the engine's clip kept minimal (a kind, the rectangle last set, a copy of
// the clip path last set, compared point by point), the saved clip record a queued image keeps
// so that its clip is set again when it is drawn, path copies, and paths sent to the engine
// with their Bézier and line runs cut to what the recorded stream's 16-bit counts hold.
//
// Path copy: one block, a 16-byte header per enumerated run (its PD_* flags, point count and a
// pointer to its first point) and then every point as POINTFIX pairs; size in bytes
// (2 x runs + points) x 8. The pointers point into the block itself.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

struct PDEV;
struct GraphicsStateCache;

// Clip kinds.
constexpr LONG CLIP_NONE = 0;
constexpr LONG CLIP_RECTANGLE = 1;
constexpr LONG CLIP_PATH = 2;
constexpr LONG CLIP_UNKNOWN = 3;  // the engine's clip must be reset before the next use

struct PathCopyHeader {
    DWORD flags;             // PD_*
    DWORD points;
    POINTFIX* first;
};
static_assert(sizeof(PathCopyHeader) == 16);

// A path copy as a saved clip record or the clip state holds it.
struct PathCopy {
    BYTE* data;
    DWORD size;              // bytes
    DWORD subpaths;          // headers
};
static_assert(sizeof(PathCopy) == 16);

// The clip of a queued image: its destination, the public part of the clip object as GDI gave
// it, and for a complex clip a copy of its path (zero otherwise).
struct SavedClip {
    RECTL destination;
    CLIPOBJ clip;
    PathCopy path;
};
static_assert(sizeof(SavedClip) == 56);

// Results of path_CopyPath.
constexpr int PATH_COPY_EMPTY = 0;
constexpr int PATH_COPY_NO_MEMORY = 3;
constexpr int PATH_COPY_MADE = 4;
// Results of path_StoreClipPath.
constexpr int CLIP_PATH_EMPTY = 0;
constexpr int CLIP_PATH_UNCHANGED = 1;
constexpr int CLIP_PATH_REPLACED = 2;
constexpr int CLIP_PATH_NO_MEMORY = 3;

// The most points one line call and the most curves one Bézier call of a long run carry.
constexpr DWORD kLineRunPoints = 65535;
constexpr DWORD kBezierRunCurves = 21845;

// Calls `run(flags, points, count)` for every run GDI hands out of `path`, from its start;
// false as soon as `run` answers false.
template <typename Run>
bool path_EachRun(PATHOBJ* path, Run run)
{
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count == 0)
            break;
        if (!run(data.flags, data.pptfx, data.count))
            return false;
    }
    return true;
}

// The size in bytes and the runs of a path's copy.
void path_CopySize(PATHOBJ* path, DWORD* size, DWORD* subpaths);
// A copy of the path in zero-filled global memory (GlobalFree frees it): PATH_COPY_MADE,
// PATH_COPY_EMPTY (no copy, sizes 0) or PATH_COPY_NO_MEMORY.
int path_CopyPath(PATHOBJ* path, BYTE** out, DWORD* size, DWORD* subpaths);
// Copies a path copy of `size` bytes into `to`, its pointers moved to the new block.
void path_RebaseCopy(BYTE* to, const BYTE* from, DWORD size, DWORD subpaths);
// True when two copies have the same size, runs, flags and point counts and equal points.
bool path_CopiesEqual(const BYTE* a, DWORD a_size, DWORD a_subpaths, const BYTE* b, DWORD b_size,
                      DWORD b_subpaths);

// The clip state at a page start: kind unknown, no rectangle, no path copy.
void path_ResetClipState(PDEV* pdev);
// Keeps the stored clip path up to date from a saved copy or a GDI path: CLIP_PATH_*.
int path_StoreClipPath(PDEV* pdev, PATHOBJ* path, const BYTE* copy, DWORD size, DWORD subpaths);
// Makes the engine's clip match `clip` (a live clip object or a saved record's copy, for which
// `saved` stands in for its path) for a mark with `bounds` (device pixels, may be null).
// 1 on success, 0 on failure.
int path_SetClip(PDEV* pdev, CLIPOBJ* clip, PATHOBJ* path, const RECTL* bounds, const PathCopy* saved);
int path_SetClipRect(PDEV* pdev, CLIPOBJ* clip, const RECTL* bounds);

// Sends a path to the engine from the GDI path when one is given, else from the copy: 1, or 0
// on failure (ERROR_INVALID_PARAMETER for a Bézier run that is not whole curves).
int path_Send(GraphicsStateCache* cache, PATHOBJ* path, const BYTE* copy, DWORD subpaths);
