// The ImageQueue: while the colour library is in use, the strips of a picture wait here, each
// with its saved clip, its header and its pixels, so that the library sees every strip before
// any is converted; the queue is drawn out, in order, before any other mark.
//
// Two objects the PDEV holds from the document start to its end: the queue record (the
// temporary file of the image coders and the compression method) and the block list
// (BlitBlockCache): a head with the image-series descriptor and a doubly linked list of
// 160-byte entries, whose pixels wait in movable global memory, unlocked while queued.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"
#include "render/base/temp_file.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/image_header.h"

struct PDEV;

// The picture the strips being queued belong to: a key of 0 never matches.
struct SeriesDescriptor {
    WORD tag;
    WORD bits;
    LONG width_key;
    LONG height_key;
    LONG first_width;
    LONG first_height;
};
static_assert(sizeof(SeriesDescriptor) == 20);

struct BlockEntry {
    BlockEntry* next;
    SavedClip clip;
    ImageHeader header;
    HANDLE data;             // movable global memory of the pixels
    BYTE* locked;            // while the data is locked
    BlockEntry* previous;
};
static_assert(sizeof(BlockEntry) == 160);

struct BlitBlockCache {
    SeriesDescriptor series;
    DWORD count;
    BlockEntry* first;
    BlockEntry* last;
};
static_assert(sizeof(BlitBlockCache) == 40);

struct ImageQueue {
    TempFile file;           // the coders' spill file, made when first needed
    BYTE method;             // the compression method, IMG_METHOD_NONE
};

// ---- The block list ---------------------------------------------------------------------------

BlitBlockCache* blk_Create();
// Frees every entry (its data and saved path copy) and the list.
void blk_Destroy(BlitBlockCache* list);
// A new zeroed entry at the end, or null when memory runs out.
BlockEntry* blk_Append(BlitBlockCache* list);
// Removes the first or last entry; with `free_all` its data and saved path copy go with it.
// 0, or -1 for an empty list.
int blk_RemoveFirst(BlitBlockCache* list, int free_all);
int blk_RemoveLast(BlitBlockCache* list, int free_all);
BlockEntry* blk_First(const BlitBlockCache* list);
BlockEntry* blk_Last(const BlitBlockCache* list);
BlockEntry* blk_Next(const BlockEntry* entry);
// The saved clip and header of an entry, read and written whole: 0, or -1 without them.
int blk_ReadClip(const BlockEntry* entry, SavedClip* out);
int blk_WriteClip(BlockEntry* entry, const SavedClip* clip);
int blk_ReadHeader(const BlockEntry* entry, ImageHeader* out);
int blk_WriteHeader(BlockEntry* entry, const ImageHeader* header);
// Stores the (unlocked) data handle; the entry owns it from then on.
int blk_SetData(BlockEntry* entry, HANDLE data);
// Locks the entry's data (once) and answers it, or null; unlocks it again.
BYTE* blk_LockData(BlockEntry* entry);
void blk_UnlockData(BlockEntry* entry);

// ---- The queue --------------------------------------------------------------------------------

// Makes the queue record (its temporary file without a file, method 1) and an empty block list
// into the PDEV: 0, -2 when memory runs out, -1 when the temporary file cannot be initialised;
// on failure nothing is held.
int img_CreateQueue(PDEV* pdev);
// Deletes the temporary file when one was made, frees the record, every entry and the list.
void img_DestroyQueue(PDEV* pdev);

// Results of img_Enqueue.
constexpr int IMG_QUEUED = 0;
constexpr int IMG_QUEUE_FAILED = -1;
constexpr int IMG_QUEUE_NO_ENTRY = -2;  // no list entry could be made: draw the image at once

// Queues an image: its destination, its clip (copied, a complex clip's path too), its header
// and its pixels (`data`, unlocked movable global memory, owned by the queue on success).
int img_Enqueue(PDEV* pdev, const RECTL* destination, CLIPOBJ* clip, const ImageHeader* header, HANDLE data);
// Converts every queued strip (with the colour library unless `keep_library` is 0) and draws
// them in order: 0 with the list empty; -1 with every entry dropped.
int img_FlushQueue(PDEV* pdev, int keep_library);
// Draws every entry in order with its saved clip, removing each: 1 when none failed, else 0.
int img_DrawQueue(PDEV* pdev);
