// A counted block (CD_MALLOC) that lives for the length of one call and is given back
// (CD_FREE) however the call ends.
#pragma once

#include "platform/win32/types.h"
#include "render/device/engine_binding.h"

template <typename T>
class CountedBlock {
public:
    // `count` elements, zeroed; none for a count of 0 or when it cannot be had.
    CountedBlock(DeviceChannel* channel, DWORD count)
        : channel_(channel),
          block_(count <= 0xFFFFFFFFu / sizeof(T) ? static_cast<T*>(CD_MALLOC(channel, static_cast<DWORD>(count * sizeof(T))))
                                                  : nullptr)
    {
    }
    ~CountedBlock() { CD_FREE(channel_, block_); }
    CountedBlock(const CountedBlock&) = delete;
    CountedBlock& operator=(const CountedBlock&) = delete;
    T* get() const { return block_; }

private:
    DeviceChannel* channel_;
    T* block_;
};
