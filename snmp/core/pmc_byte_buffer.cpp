// CPmcByteBuffer: attach, detach and reserve memory of the three owner kinds.
#include "snmp/core/pmc_byte_buffer.h"

#include <cstdlib>
#include <new>

#include "snmp/core/pmc_result.h"

// Holds one block of memory together with a movable data pointer and a record of how the block
// must be freed. Memory comes in through attach or reserve and leaves through detach or
// free_memory, both of which null the base pointer, so the destructor frees only what is still
// held. The other methods read the block or move the data pointer within it.
CPmcByteBuffer::~CPmcByteBuffer() { free_memory(); }

void CPmcByteBuffer::release() { delete this; }

void CPmcByteBuffer::attach(unsigned char* data, std::size_t capacity, int owner)
{
    free_memory();
    base_ = data;
    data_ = data;
    capacity_ = capacity;
    owner_ = owner;
}

unsigned char* CPmcByteBuffer::detach(std::size_t* capacity)
{
    // The caller takes over the block and must free it by the means that fits its owner kind.
    unsigned char* data = base_;
    if (capacity)
        *capacity = capacity_;
    base_ = data_ = nullptr;
    capacity_ = 0;
    return data;
}

void CPmcByteBuffer::free_memory()
{
    // Memory attached as OWNER_NONE is only forgotten here, since it belongs to someone else.
    if (base_) {
        if (owner_ == OWNER_FRAMEWORK)
            delete[] base_;
        else if (owner_ == OWNER_HEAP)
            std::free(base_);
    }
    base_ = data_ = nullptr;
    capacity_ = 0;
}

unsigned char* CPmcByteBuffer::get_base() { return base_; }
const unsigned char* CPmcByteBuffer::get_base() const { return base_; }
std::size_t CPmcByteBuffer::get_capacity() const { return capacity_; }

bool CPmcByteBuffer::reserve(std::size_t n)
{
    // Zero still allocates one byte, so the base is non-null while the capacity stays 0. The old
    // block is freed only after this succeeds, and its content is not carried over.
    unsigned char* memory = new (std::nothrow) unsigned char[n ? n : 1];
    if (!memory)
        return false;
    attach(memory, n, OWNER_FRAMEWORK);
    return true;
}

unsigned char* CPmcByteBuffer::get_data_pointer() const { return data_; }

void CPmcByteBuffer::set_data_offset(std::size_t n)
{
    if (!base_)
        return;
    if (n > capacity_)
        n = capacity_;  // never past the end, so get_size stays sound
    data_ = base_ + n;
}

std::size_t CPmcByteBuffer::get_size() const
{
    // With capacity 100 and offset 30, 70 bytes remain.
    return base_ ? capacity_ - static_cast<std::size_t>(data_ - base_) : 0;
}

CPmcByteBuffer* pms_create_byte_buffer(int* error)
{
    CPmcByteBuffer* buffer = new (std::nothrow) CPmcByteBuffer;
    if (error)
        *error = buffer ? PMC_OK : PMC_E_NO_MEMORY;
    return buffer;
}
