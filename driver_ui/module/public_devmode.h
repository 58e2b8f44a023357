// An application's DEVMODE may lie at any address: its members are read from an aligned copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/win32/devmode.h"

// The public part within its dmSize (the rest 0); dmSize and dmDriverExtra as the caller's.
inline DEVMODEW CopyPublicDevmode(const DEVMODEW* in)
{
    DEVMODEW copy{};
    if (in == nullptr)
        return copy;
    const auto* bytes = reinterpret_cast<const BYTE*>(in);
    WORD size = 0, extra = 0;
    std::memcpy(&size, bytes + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    std::memcpy(&copy, bytes, std::max<std::size_t>(std::min<std::size_t>(size, sizeof copy),
                                                    offsetof(DEVMODEW, dmDriverExtra) + sizeof extra));
    return copy;
}
