// The growable entry tables.
#include "render/device/entry_array.h"

#include <cstdlib>
#include <cstring>

// Keeps fixed-size entries in one heap block, each found at its index times the entry size.
// arr_Init comes first, as arr_Alloc and arr_Grow depend on the entry size and step it sets.
// Growth goes through mem_Realloc, which keeps the old bytes and may move the block, so pointers
// into it do not outlast a growth.
void* mem_Realloc(void* block, DWORD old_size, DWORD new_size)
{
    if (new_size == 0)
        return nullptr;
    void* grown = std::realloc(block, new_size);
    if (grown && new_size > old_size)
        std::memset(static_cast<BYTE*>(grown) + old_size, 0, new_size - old_size);
    return grown;
}

// Any block the table already holds is forgotten, not freed; call arr_Free before using this on a
// filled table.
int arr_Init(EntryArray* array, WORD entry_size, WORD step)
{
    if (!array || entry_size == 0 || step == 0)
        return -1;
    *array = EntryArray{0, entry_size, step, nullptr};
    return 0;
}

int arr_Alloc(EntryArray* array, WORD capacity)
{
    if (!array || array->entry_size == 0)
        return -1;
    // Old entries are dropped, not carried over.
    arr_Free(array);
    const DWORD count = capacity ? capacity : array->step;
    if (count > 0xFFFF)
        return -1;
    array->entries = static_cast<BYTE*>(std::calloc(count, array->entry_size));
    if (!array->entries)
        return -1;
    array->capacity = static_cast<WORD>(count);
    return 0;
}

int arr_Grow(EntryArray* array)
{
    if (!array || array->entry_size == 0)
        return -1;
    const DWORD count = DWORD{array->capacity} + array->step;
    // The capacity is a WORD: 65530 entries and a step of 10 would make 65540, so the growth is
    // refused and the table kept.
    if (count > 0xFFFF)
        return -1;
    void* grown = mem_Realloc(array->entries, DWORD{array->capacity} * array->entry_size, count * array->entry_size);
    if (!grown)
        return -1;
    array->entries = static_cast<BYTE*>(grown);
    array->capacity = static_cast<WORD>(count);
    return 0;
}

WORD arr_Capacity(const EntryArray* array)
{
    return array ? array->capacity : 0;
}

WORD arr_EntrySize(const EntryArray* array)
{
    return array ? array->entry_size : 0;
}

void arr_Put(EntryArray* array, WORD index, const void* entry)
{
    // Widening the index keeps the product unsigned; two WORDs would multiply as int, which 65535
    // × 65535 overflows.
    std::memcpy(array->entries + DWORD{index} * array->entry_size, entry, array->entry_size);
}

void arr_Get(const EntryArray* array, WORD index, void* entry)
{
    std::memcpy(entry, array->entries + DWORD{index} * array->entry_size, array->entry_size);
}

int arr_Clear(EntryArray* array, WORD index, BYTE byte)
{
    if (!array || index >= array->capacity)
        return -1;
    std::memset(array->entries + DWORD{index} * array->entry_size, byte, array->entry_size);
    return 0;
}

void arr_Free(EntryArray* array)
{
    if (!array)
        return;
    std::free(array->entries);
    // With a null block and capacity 0, a second arr_Free is harmless and arr_Grow can start
    // afresh.
    array->entries = nullptr;
    array->capacity = 0;
}
