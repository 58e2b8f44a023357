// The global heap over malloc, with a table of live blocks so that sizes and bad frees are known.
#include "platform/win32/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"

namespace {

// Maps the address of each live block to the size the caller asked for. Every call that takes a
// block looks it up here under the mutex, so a foreign or already freed pointer gets
// ERROR_INVALID_HANDLE instead of reaching realloc or free.
struct Heap {
    std::mutex mutex;
    std::unordered_map<void*, SIZE_T> blocks;
};

Heap& heap()
{
    static Heap* h = new Heap;  // never destroyed: blocks may be freed by late destructors
    return *h;
}

}  // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // A request for 0 bytes still allocates 1, so it gets an address of its own, while the table
    // records 0 as its size.
    void* block = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Heap& h = heap();
    std::lock_guard<std::mutex> guard(h.mutex);
    h.blocks[block] = bytes;
    return block;
}

extern "C" HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    Heap& h = heap();
    std::lock_guard<std::mutex> guard(h.mutex);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const SIZE_T old_size = it->second;
    void* grown = std::realloc(block, bytes == 0 ? 1 : bytes);
    // A failed realloc leaves the old block valid, and its table entry has not been touched yet.
    if (grown == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Erased before the new entry goes in: realloc may return the same address, and erasing later
    // would then remove the new entry.
    h.blocks.erase(it);
    // Only the added tail is cleared. Growing from 10 to 16 bytes zeroes bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) != 0 && bytes > old_size)
        std::memset(static_cast<char*>(grown) + old_size, 0, bytes - old_size);
    h.blocks[grown] = bytes;
    return grown;
}

extern "C" HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block == nullptr)
        return nullptr;
    Heap& h = heap();
    {
        std::lock_guard<std::mutex> guard(h.mutex);
        // The entry goes before the memory does. Once freed, the address can be handed to another
        // thread's GlobalAlloc, and a later erase would drop that thread's entry.
        if (h.blocks.erase(block) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    std::free(block);
    return nullptr;
}

extern "C" SIZE_T GlobalSize(HGLOBAL block)
{
    Heap& h = heap();
    std::lock_guard<std::mutex> guard(h.mutex);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second;
}

extern "C" LPVOID GlobalLock(HGLOBAL block)
{
    Heap& h = heap();
    std::lock_guard<std::mutex> guard(h.mutex);
    if (h.blocks.count(block) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

extern "C" BOOL GlobalUnlock(HGLOBAL block)
{
    // Fixed blocks have no lock count: FALSE with no error, as Windows answers for them.
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

extern "C" HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    // LMEM_ZEROINIT and GMEM_ZEROINIT have the same value, so the flags pass through unchanged.
    return GlobalAlloc(flags, bytes);
}

extern "C" HLOCAL LocalFree(HLOCAL block)
{
    return GlobalFree(block);
}
