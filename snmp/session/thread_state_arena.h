// Per-thread state blocks for a library's globals: each global has an offset in a fixed-size
// block that every thread gets for itself, and a descriptor that resets it to its initial value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CPmsThreadStateArena {
public:
    static constexpr std::size_t CAPACITY = 0x40000;
    static constexpr std::size_t NO_OFFSET = static_cast<std::size_t>(-1);

    // The next free offset, advanced by size; NO_OFFSET (and nothing reserved) when it does not fit.
    std::size_t reserve(std::size_t size);
    // The calling thread's block (zero-filled on first use) plus the offset.
    void* get_address(std::size_t offset);
    // Frees the calling thread's block; its next access starts from zeros again.
    void release_block();

    static CPmsThreadStateArena& instance();

private:
    std::mutex lock_;
    std::size_t next_ = 0;
};

// One library global: where it lives in the block and what it starts as.
class CPmsGlobalDescriptor {
public:
    CPmsGlobalDescriptor(std::size_t offset, const void* initial, std::size_t size)
        : offset_(offset), initial_(initial), size_(size) {}
    virtual ~CPmsGlobalDescriptor() = default;
    // Copies the initial value into the calling thread's block (nothing without one).
    virtual void reset();
    virtual void release() {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
    const void* initial_;
    std::size_t size_;
};

class CPmsGlobalRegistry {
public:
    void register_global(CPmsGlobalDescriptor* descriptor);
    // Every global of the calling thread back to its initial value, in registration order.
    void reset_thread_state();
    // Releases every descriptor and frees the calling thread's block.
    void release_thread_state();
    std::size_t get_count();

    static CPmsGlobalRegistry& instance();

private:
    std::mutex lock_;
    std::vector<CPmsGlobalDescriptor*> descriptors_;
};

// Defines a global of `size` bytes with an initial value (may be null): reserves it, registers
// its descriptor and returns the offset. A global that does not fit is a fault of the build,
// not of the request: it stops the process at start-up instead of addressing outside the block.
std::size_t pms_define_global(const void* initial, std::size_t size);
