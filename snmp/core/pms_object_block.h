// CPmsObjectBlock: one allocation that holds the objects made together for one decoded answer
// (its varbinds, their OIDs and values, their octets), freed when the last of them is released.
#pragma once

#include <atomic>
#include <cstddef>

class alignas(std::max_align_t) CPmsObjectBlock {
public:
    // An open block with room for `bytes`; null when memory runs out.
    static CPmsObjectBlock* create(std::size_t bytes);

    // While the block is open, its maker takes room for objects from it (null when it is full)
    // and counts each object it placed; only the maker's thread touches an open block.
    void* take(std::size_t size, std::size_t align = alignof(std::max_align_t))
    {
        const std::size_t start = (used_ + align - 1) & ~(align - 1);
        if (start > capacity_ || size > capacity_ - start)
            return nullptr;
        used_ = start + size;
        return bytes() + start;
    }
    void hold() { ++placed_; }
    // The maker is done: from now on the block lives as long as any object placed in it.
    void close();
    // An object placed in the block has ended (count objects at once).
    void drop(std::size_t count = 1);

    CPmsObjectBlock(const CPmsObjectBlock&) = delete;
    CPmsObjectBlock& operator=(const CPmsObjectBlock&) = delete;

private:
    // Objects may end while the block is open: the count starts this high so that it cannot
    // reach zero before close() knows how many were placed.
    static constexpr std::size_t OPEN = std::size_t(1) << 62;

    explicit CPmsObjectBlock(std::size_t capacity) : capacity_(capacity) {}
    ~CPmsObjectBlock() = default;
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this + 1); }

    // Objects of one block may be released on different threads, each by the thread that has it.
    std::atomic<std::size_t> users_{OPEN};
    std::size_t placed_ = 0;
    std::size_t used_ = 0;
    std::size_t capacity_;
};
