// The two-call size protocol: fixed records at the front of the caller's buffer, their
// strings and blobs packed from its end; a first pass with no buffer measures.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace spooler {

class RecordPacker {
public:
    // `buffer` may be NULL; then (or when it is too small) nothing is written and only
    // the needed size is counted.
    RecordPacker(LPBYTE buffer, DWORD size, DWORD fixed_size)
        : buffer_(buffer), size_(size), fixed_end_(fixed_size), tail_(size), needed_(fixed_size)
    {
        writing_ = (buffer != nullptr || fixed_size == 0) && size >= fixed_size;
    }

    // Packs the text with its terminator and returns where it went (NULL while measuring).
    LPWSTR text(const std::u16string& value)
    {
        const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
        return static_cast<LPWSTR>(blob(value.c_str(), bytes, alignof(WCHAR)));
    }

    void* blob(const void* data, DWORD bytes, DWORD alignment = 8)
    {
        needed_ += bytes + alignment;
        if (buffer_ == nullptr) writing_ = false;
        if (!writing_) return nullptr;
        DWORD start = tail_ >= bytes ? tail_ - bytes : 0;
        start -= start % alignment;
        if (start < fixed_end_ || tail_ < bytes) {
            writing_ = false;
            return nullptr;
        }
        std::memcpy(buffer_ + start, data, bytes);
        tail_ = start;
        return buffer_ + start;
    }

    // True when everything fitted; the needed size is exact only for a NULL buffer pass
    // plus alignment slack, which callers accept as the size to allocate.
    bool fitted() const { return writing_; }
    DWORD needed() const { return needed_; }
    LPBYTE fixed(DWORD offset) const { return writing_ ? buffer_ + offset : nullptr; }

private:
    LPBYTE buffer_;
    DWORD size_;
    DWORD fixed_end_;
    DWORD tail_;
    DWORD needed_;
    bool writing_;
};

}  // namespace spooler
