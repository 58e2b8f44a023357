// EntryArray: a table of fixed-size entries in one zeroed block that grows by a fixed step,
// never shrinks and is freed whole (the page tables of the device channel's page store).
#pragma once

#include "platform/win32/types.h"

struct EntryArray {
    WORD capacity;           // in entries
    WORD entry_size;         // in bytes
    WORD step;               // entries added by each growth
    BYTE* entries;
};

// A table without entries of `entry_size` bytes growing by `step`; -1 for a size or step of 0.
int arr_Init(EntryArray* array, WORD entry_size, WORD step);
// Gives the table room for `capacity` entries (one step when 0), all zero; -1 when the block
// cannot be had (the table is then empty) or the capacity does not fit its count.
int arr_Alloc(EntryArray* array, WORD capacity);
// Adds one step of zeroed entries; -1 when the block cannot be had (the table is kept).
int arr_Grow(EntryArray* array);
WORD arr_Capacity(const EntryArray* array);
WORD arr_EntrySize(const EntryArray* array);
// Copy one entry in or out; the caller checks the index against the capacity.
void arr_Put(EntryArray* array, WORD index, const void* entry);
void arr_Get(const EntryArray* array, WORD index, void* entry);
// Fills one entry below the capacity with `byte`; -1 for an index past it.
int arr_Clear(EntryArray* array, WORD index, BYTE byte);
// Frees the block; the table keeps its entry size and step and has no entries.
void arr_Free(EntryArray* array);

// Resizes a block, the added bytes zeroed; null (the block kept) when it cannot be had.
void* mem_Realloc(void* block, DWORD old_size, DWORD new_size);
