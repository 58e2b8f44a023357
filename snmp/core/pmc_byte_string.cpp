// CPmcByteString: fresh NUL-terminated copies for every change.
#include "snmp/core/pmc_byte_string.h"

#include <cstring>
#include <new>

#include "snmp/core/pmc_result.h"

// Stores a run of bytes with its length and an extra NUL behind it, so the content serves both as
// binary data and as C text. The set and append forms for text and objects all end in the
// pointer-and-length forms, which build a complete new block before freeing the old one. Empty
// content is held as a null pointer with length 0.
CPmcByteString::~CPmcByteString() { delete[] data_; }

void CPmcByteString::release() { delete this; }

std::size_t CPmcByteString::get_length() const { return length_; }

const char* CPmcByteString::c_str() const { return length_ ? data_ : nullptr; }

long CPmcByteString::set(const void* data, std::size_t length)
{
    if (!data || length == 0) {
        delete[] data_;
        data_ = nullptr;
        length_ = 0;
        return PMC_OK;
    }
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy)
        return PMC_E_NO_MEMORY;
    std::memcpy(copy, data, length);
    copy[length] = 0;
    // Freed only after the copy, so a failed allocation keeps the old content and data may point
    // into this string's own block.
    delete[] data_;
    data_ = copy;
    length_ = length;
    return PMC_OK;
}

long CPmcByteString::set(const char* text) { return set(text, text ? std::strlen(text) : 0); }

long CPmcByteString::append(const void* data, std::size_t length)
{
    if (!data || length == 0)
        return PMC_OK;
    // The spare byte is for the NUL, which the length does not count: 3 bytes plus 4 allocate 8.
    char* copy = new (std::nothrow) char[length_ + length + 1];
    if (!copy)
        return PMC_E_NO_MEMORY;
    if (length_)
        std::memcpy(copy, data_, length_);
    std::memcpy(copy + length_, data, length);
    copy[length_ + length] = 0;
    delete[] data_;
    data_ = copy;
    length_ += length;
    return PMC_OK;
}

long CPmcByteString::append(const char* text)
{
    return text ? append(text, std::strlen(text)) : static_cast<long>(PMC_OK);
}

long CPmcByteString::append(const CPmcByteString* other)
{
    // Appending a string to itself works, because both halves are copied before the old block
    // goes.
    return other ? append(other->data_, other->length_) : static_cast<long>(PMC_OK);
}

long CPmcByteString::clone(CPmcByteString** out) const
{
    if (!out)
        return PMC_E_INVALID_ARG;
    *out = nullptr;
    CPmcByteString* copy = new (std::nothrow) CPmcByteString;
    if (!copy)
        return PMC_E_NO_MEMORY;
    // An empty source passes null and 0, which set accepts, so the clone is a valid empty object.
    long rc = copy->set(data_, length_);
    if (rc != PMC_OK) {
        copy->release();
        return rc;
    }
    *out = copy;
    return PMC_OK;
}

bool CPmcByteString::equals(const void* data, std::size_t length) const
{
    // Settled before memcmp, since either pointer may be null when the length is 0.
    if (length == 0)
        return length_ == 0;
    return data && length == length_ && std::memcmp(data_, data, length) == 0;
}

bool CPmcByteString::equals(const char* text) const
{
    // Null text equals nothing, not even an empty string; "" does equal an empty one.
    return text && equals(text, std::strlen(text));
}

bool CPmcByteString::equals(const CPmcByteString* other) const
{
    return other && equals(other->data_, other->length_);
}

void CPmcByteString::wipe()
{
    if (data_) {
        // Volatile keeps the compiler from dropping these writes as dead stores ahead of the free.
        volatile char* p = data_;
        for (std::size_t i = 0; i < length_; ++i)
            p[i] = 0;
    }
    set(nullptr, 0);
}

CPmcByteString* pmc_create_byte_string(long* error)
{
    CPmcByteString* text = new (std::nothrow) CPmcByteString;
    if (error)
        *error = text ? PMC_OK : PMC_E_NO_MEMORY;
    return text;
}
