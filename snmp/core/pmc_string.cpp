// CPmcString: assignment, appending, search and erasure over a stepped heap buffer.
#include "snmp/core/pmc_string.h"

#include <cstring>
#include <cwchar>
#include <new>

// Implements a byte string whose text pointer is either a heap buffer or this one static zero
// byte, shared by all strings without a buffer. capacity_ tells the two apart: at zero the pointer
// must be neither freed nor written through. Text enters through assign and append, which reuse
// the buffer while the text and its terminator fit and otherwise allocate a stepped size.
char CPmcString::empty_text_[1] = {0};

CPmcString::CPmcString(const char* text)
{
    if (text)
        assign(text, std::strlen(text));
}

CPmcString::CPmcString(const CPmcString& other) { assign(other.text_, other.length_); }

CPmcString::~CPmcString() { clear(); }

CPmcString& CPmcString::operator=(const CPmcString& other)
{
    if (this != &other)
        assign(other.text_, other.length_);
    return *this;
}

CPmcString& CPmcString::operator=(const char* text)
{
    if (text != text_)
        assign(text, text ? std::strlen(text) : 0);
    return *this;
}

std::size_t CPmcString::capacity_for(std::size_t size)
{
    // The strict comparison leaves room for the terminator: 63 bytes get 64, 64 bytes get 128.
    // From 1024 on the buffer fits exactly, so 1024 bytes get 1025 and each further append
    // reallocates.
    static const std::size_t kSteps[] = {64, 128, 256, 512, 1024};
    for (std::size_t step : kSteps) {
        if (size < step)
            return step;
    }
    return size + 1;
}

void CPmcString::clear()
{
    if (capacity_ != 0)
        delete[] text_;
    text_ = empty_text_;
    length_ = 0;
    capacity_ = 0;
}

void CPmcString::wipe()
{
    if (capacity_ != 0) {
        // The whole capacity is overwritten, since a shorter later text leaves the tail of a
        // longer one behind its terminator. The volatile pointer keeps the compiler from dropping
        // these writes as dead stores before the delete.
        volatile char* p = text_;
        for (std::size_t i = 0; i < capacity_; ++i)
            p[i] = 0;
    }
    clear();
}

void CPmcString::assign(const char* text, std::size_t n)
{
    if (text == text_ && capacity_ != 0)
        return;
    if (n == 0 || !text) {
        clear();
        return;
    }
    if (n < capacity_) {
        // memmove, because the text may be a part of this same buffer.
        std::memmove(text_, text, n);
    } else {
        std::size_t capacity = capacity_for(n);
        char* buffer = new (std::nothrow) char[capacity];
        // The old buffer goes first; the text cannot live in it, since n exceeds it.
        clear();
        if (!buffer)
            return;
        std::memcpy(buffer, text, n);
        text_ = buffer;
        capacity_ = capacity;
    }
    length_ = n;
    text_[length_] = 0;
}

void CPmcString::append(const char* text, std::size_t n)
{
    if (!text || n == 0)
        return;
    std::size_t size = length_ + n;
    if (size < capacity_) {
        std::memmove(text_ + length_, text, n);
    } else {
        std::size_t capacity = capacity_for(size);
        char* buffer = new (std::nothrow) char[capacity];
        if (!buffer) {
            clear();
            return;
        }
        std::memcpy(buffer, text_, length_);
        std::memcpy(buffer + length_, text, n);  // text may be our own, still alive here
        // The old buffer may hold the appended text, so it is freed only after both copies.
        if (capacity_ != 0)
            delete[] text_;
        text_ = buffer;
        capacity_ = capacity;
    }
    length_ = size;
    text_[length_] = 0;
}

void CPmcString::append(const char* text)
{
    if (text)
        append(text, std::strlen(text));
}

void CPmcString::append(char c) { append(&c, 1); }

int CPmcString::compare(const char* text) const
{
    if (!text)
        text = "";
    int r = std::strcmp(text_, text);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool CPmcString::operator==(const CPmcString& other) const
{
    // Compares zero bytes inside the text too, whereas compare() stops at the first one.
    return length_ == other.length_ && std::memcmp(text_, other.text_, length_) == 0;
}

std::size_t CPmcString::find(char c, std::size_t start) const
{
    if (start >= length_ || c == 0)
        return npos;
    // Walk whole characters of the process code page so a trail byte never matches.
    std::mbstate_t state{};
    // The walk begins at 0 even for a later start, because start itself could fall on a trail
    // byte.
    std::size_t i = 0;
    while (i < length_) {
        std::size_t n = std::mbrlen(text_ + i, length_ - i, &state);
        // An embedded zero, an invalid sequence or a cut-off character counts as one byte, so the
        // walk still advances.
        if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            n = 1;
            state = std::mbstate_t{};
        }
        if (i >= start && n == 1 && text_[i] == c)
            return i;
        i += n;
    }
    return npos;
}

void CPmcString::erase(std::size_t pos, std::size_t count)
{
    if (length_ == 0 || pos >= length_)
        return;
    if (pos == 0 && (count == npos || count >= length_)) {
        clear();
        return;
    }
    if (count == npos || count >= length_ - pos) {
        length_ = pos;
        text_[length_] = 0;
        return;
    }
    // The extra byte moves the terminator along: erasing 2 at position 1 of "abcdef" moves 4 bytes
    // and leaves "adef".
    std::memmove(text_ + pos, text_ + pos + count, length_ - pos - count + 1);
    length_ -= count;
}
