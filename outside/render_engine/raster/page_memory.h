// The memory of a sheet or a coverage: mapped zero pages of their own, so that a page costs
// only the memory it draws on, and giving it back between pages clears it at no cost.
#pragma once

#include <cstddef>

namespace hbre {

struct PageMemory {
    unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Maps `size` bytes of zeros; false when they cannot be had.
bool page_memory_map(PageMemory* memory, std::size_t size);
// Unmaps it (nothing for none).
void page_memory_unmap(PageMemory* memory);
// Gives its pages back to the system: they read as zeros again and take no memory until written.
void page_memory_give_back(const PageMemory& memory);
// The same for the whole pages inside `size` bytes from `offset`, which must hold zeros only.
void page_memory_give_back(const PageMemory& memory, std::size_t offset, std::size_t size);

}  // namespace hbre
