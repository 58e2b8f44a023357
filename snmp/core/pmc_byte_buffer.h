// CPmcByteBuffer: the buffer in which encoded requests and received datagrams travel.
#pragma once

#include <cstddef>

class CPmcByteBuffer {
public:
    enum : int { OWNER_FRAMEWORK = 1, OWNER_HEAP = 2, OWNER_NONE = 0 };

    virtual void release();
    // Frees the current memory first; the buffer then holds data with the owner kind given.
    virtual void attach(unsigned char* data, std::size_t capacity, int owner);
    virtual unsigned char* detach(std::size_t* capacity);
    virtual void free_memory();
    virtual unsigned char* get_base();
    virtual const unsigned char* get_base() const;
    virtual std::size_t get_capacity() const;
    virtual bool reserve(std::size_t n);
    virtual unsigned char* get_data_pointer() const;
    virtual void set_data_offset(std::size_t n);
    // Bytes from the data pointer to the end of the capacity.
    virtual std::size_t get_size() const;
    virtual ~CPmcByteBuffer();

    CPmcByteBuffer() = default;
    CPmcByteBuffer(const CPmcByteBuffer&) = delete;
    CPmcByteBuffer& operator=(const CPmcByteBuffer&) = delete;

private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t capacity_ = 0;
    int owner_ = OWNER_FRAMEWORK;
};

// A new empty buffer, or null with -3.
CPmcByteBuffer* pms_create_byte_buffer(int* error);
