// CPmcByteString: the text-or-bytes object in which values and addresses hand out content.
#pragma once

#include <cstddef>

class CPmcByteString {
public:
    virtual void release();
    virtual std::size_t get_length() const;
    virtual const char* c_str() const;  // null while empty
    virtual long set(const void* data, std::size_t length);
    virtual long set(const char* text);
    virtual long append(const void* data, std::size_t length);
    virtual long append(const char* text);
    virtual long append(const CPmcByteString* other);
    virtual long clone(CPmcByteString** out) const;
    virtual bool equals(const void* data, std::size_t length) const;
    virtual bool equals(const char* text) const;
    virtual bool equals(const CPmcByteString* other) const;

    CPmcByteString() = default;
    virtual ~CPmcByteString();
    CPmcByteString(const CPmcByteString&) = delete;
    CPmcByteString& operator=(const CPmcByteString&) = delete;

    // Clears the content with zeros before freeing it (pass phrases, communities).
    void wipe();

private:
    std::size_t length_ = 0;
    char* data_ = nullptr;
};

// A new empty byte string, or null with -3.
CPmcByteString* pmc_create_byte_string(long* error);
