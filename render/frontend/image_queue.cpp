// The image queue's records: the block list of queued images and its entries, the queue's
// life in the PDEV, and images queued with their saved clips.
#include "render/frontend/image_queue.h"

#include <cstdlib>

#include "driver_core/base/runtime_module.h"
#include "platform/win32/global_memory.h"
#include "render/frontend/compression_stage.h"
#include "render/pdev.h"

namespace {

// Keeps images waiting in a doubly linked list and frees the memory behind them. img_CreateQueue
// puts a queue record and an empty list into the PDEV, img_Enqueue appends an entry with clip,
// header and pixel handle, and the removal calls unlink entries from either end. Each removal ends
// in free_entry, where free_all decides whether the pixel block and the path copy go with the
// entry or stay with whoever still holds their handles. A locked block is unlocked before it is
// freed.
void free_entry(BlockEntry* entry, int free_all)
{
    if (free_all) {
        blk_UnlockData(entry);
        if (entry->data)
            GlobalFree(entry->data);
        if (entry->clip.path.data)
            GlobalFree(entry->clip.path.data);
    }
    std::free(entry);
}

}  // namespace

// ---- The block list ---------------------------------------------------------------------------

BlitBlockCache* blk_Create()
{
    return static_cast<BlitBlockCache*>(std::calloc(1, sizeof(BlitBlockCache)));
}

void blk_Destroy(BlitBlockCache* list)
{
    if (!list)
        return;
    // The empty body is deliberate: each call frees one entry, and the -1 for an empty list ends
    // the loop.
    while (blk_RemoveFirst(list, 1) == 0) {
    }
    std::free(list);
}

BlockEntry* blk_Append(BlitBlockCache* list)
{
    if (!list)
        return nullptr;
    // The zeroing matters: next, data, locked and the path handle start null, so the entry can be
    // removed with free_all even before anything was stored in it.
    auto* entry = static_cast<BlockEntry*>(std::calloc(1, sizeof(BlockEntry)));
    if (!entry)
        return nullptr;
    entry->previous = list->last;
    // In an empty list the new entry becomes first as well as last. With A and B queued, appending
    // C sets B's next and the list's last to C and leaves first at A.
    if (list->last)
        list->last->next = entry;
    else
        list->first = entry;
    list->last = entry;
    ++list->count;
    return entry;
}

int blk_RemoveFirst(BlitBlockCache* list, int free_all)
{
    if (!list || !list->first)
        return -1;
    BlockEntry* entry = list->first;
    list->first = entry->next;
    // Taking the only entry must clear last too, otherwise blk_Append would link the next entry to
    // freed memory.
    if (list->first)
        list->first->previous = nullptr;
    else
        list->last = nullptr;
    --list->count;
    free_entry(entry, free_all);
    return 0;
}

int blk_RemoveLast(BlitBlockCache* list, int free_all)
{
    if (!list || !list->last)
        return -1;
    BlockEntry* entry = list->last;
    list->last = entry->previous;
    if (list->last)
        list->last->next = nullptr;
    else
        list->first = nullptr;
    --list->count;
    free_entry(entry, free_all);
    return 0;
}

BlockEntry* blk_First(const BlitBlockCache* list)
{
    return list ? list->first : nullptr;
}

BlockEntry* blk_Last(const BlitBlockCache* list)
{
    return list ? list->last : nullptr;
}

BlockEntry* blk_Next(const BlockEntry* entry)
{
    return entry ? entry->next : nullptr;
}

// The copy shares the path handle with the entry, which still owns it, so the caller must not free
// it or use it after the entry is removed with free_all.
int blk_ReadClip(const BlockEntry* entry, SavedClip* out)
{
    if (!entry || !out)
        return -1;
    *out = entry->clip;
    return 0;
}

int blk_WriteClip(BlockEntry* entry, const SavedClip* clip)
{
    if (!entry || !clip)
        return -1;
    entry->clip = *clip;
    return 0;
}

int blk_ReadHeader(const BlockEntry* entry, ImageHeader* out)
{
    if (!entry || !out)
        return -1;
    *out = entry->header;
    return 0;
}

int blk_WriteHeader(BlockEntry* entry, const ImageHeader* header)
{
    if (!entry || !header)
        return -1;
    entry->header = *header;
    return 0;
}

// Expects an entry without data: a handle stored earlier would be overwritten, not freed. The lock
// pointer is reset because it belongs to the handle before.
int blk_SetData(BlockEntry* entry, HANDLE data)
{
    if (!entry)
        return -1;
    entry->data = data;
    entry->locked = nullptr;
    return 0;
}

BYTE* blk_LockData(BlockEntry* entry)
{
    if (!entry || !entry->data)
        return nullptr;
    // GlobalLock counts its calls, so the pointer is kept and repeated calls lock once; one
    // blk_UnlockData then balances them. A failed lock leaves the pointer null and the next call
    // tries again.
    if (!entry->locked)
        entry->locked = static_cast<BYTE*>(GlobalLock(entry->data));
    return entry->locked;
}

void blk_UnlockData(BlockEntry* entry)
{
    if (!entry || !entry->locked)
        return;
    GlobalUnlock(entry->data);
    entry->locked = nullptr;
}

// ---- The queue --------------------------------------------------------------------------------

int img_CreateQueue(PDEV* pdev)
{
    if (!pdev)
        return -1;
    auto* queue = static_cast<ImageQueue*>(std::calloc(1, sizeof(ImageQueue)));
    BlitBlockCache* list = blk_Create();
    if (!queue || !list) {
        // Either allocation may be the one that failed; both calls accept null, so one path cleans
        // up for both.
        std::free(queue);
        blk_Destroy(list);
        return -2;
    }
    if (tmpf_Init(&queue->file, 0, GetResourceModule()) != 0) {
        std::free(queue);
        blk_Destroy(list);
        return -1;
    }
    queue->method = static_cast<BYTE>(IMG_METHOD_NONE);
    // The PDEV is written only after every step has succeeded, so a failure leaves its pointers as
    // they were.
    pdev->objects.image_queue = queue;
    pdev->objects.block_cache = list;
    return 0;
}

void img_DestroyQueue(PDEV* pdev)
{
    if (!pdev)
        return;
    if (ImageQueue* queue = pdev->objects.image_queue) {
        tmpf_Delete(&queue->file);
        std::free(queue);
    }
    blk_Destroy(pdev->objects.block_cache);
    // With both pointers cleared, a second call finds nothing to free and img_Enqueue refuses the
    // PDEV.
    pdev->objects.image_queue = nullptr;
    pdev->objects.block_cache = nullptr;
}

int img_Enqueue(PDEV* pdev, const RECTL* destination, CLIPOBJ* clip, const ImageHeader* header, HANDLE data)
{
    if (!pdev || !destination || !clip || !header || !data || !pdev->objects.block_cache)
        return IMG_QUEUE_FAILED;
    SavedClip saved{};
    saved.destination = *destination;
    saved.clip = *clip;
    if (clip->iDComplexity == DC_COMPLEX) {
        // The path that CLIPOBJ_ppoGetPath answers has to be given back with EngDeletePath, so its
        // content is copied for the entry to keep. This comes before blk_Append, so that a failed
        // copy leaves the list unchanged.
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        const int copied = path ? path_CopyPath(path, &saved.path.data, &saved.path.size, &saved.path.subpaths) : 0;
        if (path)
            EngDeletePath(path);
        if (copied != PATH_COPY_MADE)
            return IMG_QUEUE_FAILED;
    }
    BlitBlockCache* list = pdev->objects.block_cache;
    BlockEntry* entry = blk_Append(list);
    if (!entry) {
        // No entry took over the path copy, so it is freed here; the pixels stay with the caller.
        if (saved.path.data)
            GlobalFree(saved.path.data);
        return IMG_QUEUE_NO_ENTRY;
    }
    if (blk_WriteClip(entry, &saved) != 0 || blk_WriteHeader(entry, header) != 0 || blk_SetData(entry, data) != 0) {
        // The caller keeps its data: only the entry and the path copy go.
        entry->data = nullptr;
        // The entry was appended just above, so it is the last one. With free_all at 0 the path
        // copy is left alone and is freed once, through the local record below.
        blk_RemoveLast(list, 0);
        if (saved.path.data)
            GlobalFree(saved.path.data);
        return IMG_QUEUE_FAILED;
    }
    return IMG_QUEUED;
}
