// Private heaps over malloc, each keeping the sizes of its live blocks.
#include "platform/win32/heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"

namespace {

// Serves blocks from malloc and books the requested size of each in its heap, so that a pointer
// the heap did not hand out is refused when it is resized or freed. The HANDLE is the Heap pointer
// itself, not a number from the handle table. Allocating, resizing and freeing keep in_use equal
// to the sum of the booked sizes, under the heap's lock, and a nonzero maximum is checked against
// that sum.
struct Heap {
    std::mutex lock;
    std::unordered_map<void*, SIZE_T> blocks;
    SIZE_T maximum = 0;  // 0: growable
    SIZE_T in_use = 0;
};

Heap* heap_of(HANDLE handle)
{
    if (handle == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<Heap*>(handle);
}

}  // namespace

extern "C" HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximum_size)
{
    auto* heap = new Heap;
    heap->maximum = maximum_size;
    return heap;
}

extern "C" BOOL HeapDestroy(HANDLE handle)
{
    Heap* heap = heap_of(handle);
    if (heap == nullptr || handle == GetProcessHeap()) return FALSE;
    // Takes no lock, since the mutex goes with the heap; the caller must see that no other thread
    // still uses it.
    for (auto& block : heap->blocks) std::free(block.first);
    delete heap;
    return TRUE;
}

extern "C" LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes)
{
    Heap* heap = heap_of(handle);
    if (heap == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(heap->lock);
    if (heap->maximum != 0 && heap->in_use + bytes > heap->maximum) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An empty request still gets one real byte, because malloc(0) may answer null, which would
    // read as a failure. The size booked below stays 0.
    void* block = (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, bytes == 0 ? 1 : bytes)
                                                  : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->blocks[block] = bytes;
    heap->in_use += bytes;
    return block;
}

extern "C" LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID block, SIZE_T bytes)
{
    Heap* heap = heap_of(handle);
    if (heap == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(heap->lock);
    auto found = heap->blocks.find(block);
    if (found == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const SIZE_T old_size = found->second;
    // The old size comes off first: with a maximum of 100 and 90 in use, growing a block from 30
    // to 35 gives 95 and passes.
    if (heap->maximum != 0 && heap->in_use - old_size + bytes > heap->maximum) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* grown = std::realloc(block, bytes == 0 ? 1 : bytes);
    // A failed realloc leaves the old block alive, so its record stays as it is.
    if (grown == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & HEAP_ZERO_MEMORY) != 0 && bytes > old_size)
        std::memset(static_cast<BYTE*>(grown) + old_size, 0, bytes - old_size);
    // Erase before storing: realloc may return the same address, and erasing afterwards would then
    // drop the new record.
    heap->blocks.erase(found);
    heap->blocks[grown] = bytes;
    heap->in_use = heap->in_use - old_size + bytes;
    return grown;
}

extern "C" BOOL HeapFree(HANDLE handle, DWORD, LPVOID block)
{
    Heap* heap = heap_of(handle);
    if (heap == nullptr) return FALSE;
    if (block == nullptr) return TRUE;
    std::lock_guard<std::mutex> guard(heap->lock);
    auto found = heap->blocks.find(block);
    if (found == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    heap->in_use -= found->second;
    heap->blocks.erase(found);
    std::free(block);
    return TRUE;
}

extern "C" SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID block)
{
    Heap* heap = heap_of(handle);
    if (heap == nullptr) return static_cast<SIZE_T>(-1);
    std::lock_guard<std::mutex> guard(heap->lock);
    auto found = heap->blocks.find(const_cast<LPVOID>(block));
    // An unknown block answers -1 rather than 0, because 0 is a size a live block can have.
    return found == heap->blocks.end() ? static_cast<SIZE_T>(-1) : found->second;
}

extern "C" HANDLE GetProcessHeap(void)
{
    static Heap* process_heap = new Heap;
    return process_heap;
}
