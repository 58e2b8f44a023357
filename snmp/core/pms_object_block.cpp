// CPmsObjectBlock: a bump allocator over one heap block, counted by the objects that live in it.
#include "snmp/core/pms_object_block.h"

#include <cstdint>
#include <new>

static_assert(sizeof(CPmsObjectBlock) % alignof(std::max_align_t) == 0, "objects follow the header aligned");

CPmsObjectBlock* CPmsObjectBlock::create(std::size_t bytes)
{
    void* memory = ::operator new(sizeof(CPmsObjectBlock) + bytes, std::nothrow);
    return memory ? new (memory) CPmsObjectBlock(bytes) : nullptr;
}

void CPmsObjectBlock::close()
{
    drop(OPEN - placed_);
}

void CPmsObjectBlock::drop(std::size_t count)
{
    if (users_.fetch_sub(count, std::memory_order_acq_rel) == count) {
        this->~CPmsObjectBlock();
        ::operator delete(this);
    }
}
