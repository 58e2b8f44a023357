// The per-thread state arena and the registry of global descriptors.
#include "snmp/session/thread_state_arena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The block comes from calloc, so it has to go back through free; the default deleter of
// unique_ptr would use delete.
struct BlockFree {
    void operator()(unsigned char* block) const { std::free(block); }
};

// One offset names a different address in each thread. The smart pointer also frees the block when
// its thread ends.
thread_local std::unique_ptr<unsigned char, BlockFree> thread_block;

}  // namespace

CPmsThreadStateArena& CPmsThreadStateArena::instance()
{
    static CPmsThreadStateArena arena;
    return arena;
}

std::size_t CPmsThreadStateArena::reserve(std::size_t size)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Testing size alone first keeps next_ + size from wrapping round for a huge size. With next_
    // at 0x100, a size of 0x20 returns 0x100 and leaves next_ at 0x120.
    if (size > CAPACITY || next_ + size >= CAPACITY) return NO_OFFSET;
    const std::size_t offset = next_;
    next_ += size;
    return offset;
}

void* CPmsThreadStateArena::get_address(std::size_t offset)
{
    // NO_OFFSET is the largest size_t, so it is turned away here as well.
    if (offset >= CAPACITY) return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    if (!thread_block) thread_block.reset(static_cast<unsigned char*>(std::calloc(1, CAPACITY)));
    return thread_block ? thread_block.get() + offset : nullptr;
}

// Pointers that get_address() gave this thread dangle from here on.
void CPmsThreadStateArena::release_block() { thread_block.reset(); }

void CPmsGlobalDescriptor::reset()
{
    if (!initial_) return;
    // The initial value is read through the stored pointer at every reset, so that data must live
    // as long as the descriptor.
    if (void* place = CPmsThreadStateArena::instance().get_address(offset_)) std::memcpy(place, initial_, size_);
}

CPmsGlobalRegistry& CPmsGlobalRegistry::instance()
{
    static CPmsGlobalRegistry registry;
    return registry;
}

void CPmsGlobalRegistry::register_global(CPmsGlobalDescriptor* descriptor)
{
    std::lock_guard<std::mutex> hold(lock_);
    descriptors_.push_back(descriptor);
}

void CPmsGlobalRegistry::reset_thread_state()
{
    // reset() takes the arena's lock while this one is held, so the order is registry, then arena.
    // A descriptor that called back into the registry would deadlock.
    std::lock_guard<std::mutex> hold(lock_);
    for (CPmsGlobalDescriptor* d : descriptors_) d->reset();
}

void CPmsGlobalRegistry::release_thread_state()
{
    {
        // The block goes last, so that a release() override can still reach its global.
        std::lock_guard<std::mutex> hold(lock_);
        for (CPmsGlobalDescriptor* d : descriptors_) d->release();
    }
    CPmsThreadStateArena::instance().release_block();
}

std::size_t CPmsGlobalRegistry::get_count()
{
    std::lock_guard<std::mutex> hold(lock_);
    return descriptors_.size();
}

std::size_t pms_define_global(const void* initial, std::size_t size)
{
    const std::size_t offset = CPmsThreadStateArena::instance().reserve(size);
    if (offset == CPmsThreadStateArena::NO_OFFSET) {
        std::fprintf(stderr, "library global of %zu bytes does not fit the thread state block\n", size);
        std::abort();
    }
    // Descriptors live as long as the process, as the globals they stand for.
    static std::vector<std::unique_ptr<CPmsGlobalDescriptor>> owned;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // The registry keeps raw pointers. They survive growth of this vector because it moves the
    // unique_ptrs, not the descriptors.
    owned.push_back(std::make_unique<CPmsGlobalDescriptor>(offset, initial, size));
    CPmsGlobalRegistry::instance().register_global(owned.back().get());
    // This sets the value for the defining thread alone; another thread starts from zeros until it
    // calls reset_thread_state().
    owned.back()->reset();
    return offset;
}
