// Colours inside the engine: 0x00RRGGBB words, white 0xFFFFFF; what the module hands over
// (blue, green, red triplets and gray bytes that count ink) is turned into them here.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace hbre {

using Rgb = std::uint32_t;

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kBlack = 0x000000;

constexpr WORD kColourGray = 3;     // one byte, ink
constexpr WORD kColourTriplet = 4;  // blue, green, red

inline Rgb rgb_from_bgr(const BYTE* bgr)
{
    return static_cast<Rgb>(bgr[2]) << 16 | static_cast<Rgb>(bgr[1]) << 8 | bgr[0];
}

inline Rgb rgb_from_ink(BYTE ink)
{
    return static_cast<Rgb>(255 - ink) * 0x010101u;
}

inline BYTE luminance(Rgb c)
{
    const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return static_cast<BYTE>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// The colour of `kind` at `bytes`; false for another kind or no bytes.
inline bool colour_from_bytes(WORD kind, const BYTE* bytes, Rgb* out)
{
    if (!bytes)
        return false;
    if (kind == kColourTriplet)
        *out = rgb_from_bgr(bytes);
    else if (kind == kColourGray)
        *out = rgb_from_ink(bytes[0]);
    else
        return false;
    return true;
}

}  // namespace hbre
