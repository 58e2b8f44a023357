// Anonymous mappings for the page's surfaces.
#include "outside/render_engine/raster/page_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>

namespace hbre {

// Overwrites *memory without unmapping, so a mapping it still holds would be lost.
bool page_memory_map(PageMemory* memory, std::size_t size)
{
    *memory = PageMemory{};
    if (size == 0)
        return false;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return false;
    memory->data = static_cast<unsigned char*>(data);
    memory->size = size;
    return true;
}

// The reset makes a second call harmless.
void page_memory_unmap(PageMemory* memory)
{
    if (memory->data)
        munmap(memory->data, memory->size);
    *memory = PageMemory{};
}

// The mapping itself stays, so pointers into it remain valid.
void page_memory_give_back(const PageMemory& memory)
{
    if (memory.data)
        madvise(memory.data, memory.size, MADV_DONTNEED);
}

void page_memory_give_back(const PageMemory& memory, std::size_t offset, std::size_t size)
{
    if (!memory.data || offset >= memory.size)
        return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory.data) + offset;
    const std::uintptr_t end = start + std::min(size, memory.size - offset);
    // Rounds inwards so that bytes sharing a page with the range's ends survive. With 4096-byte
    // pages and data on a page boundary, offset 100 and size 10000 release just the page from 4096
    // to 8192.
    const std::uintptr_t first = (start + page - 1) / page * page, last = end / page * page;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace hbre
