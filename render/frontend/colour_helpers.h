// Small pixel-run operations of the colour pipeline.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// The pixels (or bytes) of a run of width x height, none when either is not positive.
inline std::size_t clr_RunLength(LONG width, LONG height)
{
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
}

// Of width x height triplets from `in` to `out` (which may be `in`): three 255 stay white,
// every other triplet becomes black (0, 0, 0).
void clr_MaskToWhite(const BYTE* in, BYTE* out, LONG width, LONG height);
// Of width x height triplets from `in` into one ink byte each in `out` (which may be `in`):
// 255 - ((second x 151 + first x 28 + third x 77) >> 8).
void clr_LumaToInk(const BYTE* in, BYTE* out, LONG width, LONG height);
// Of width x height bytes from `in` to `out` (which may be `in`): every byte v becomes 255 - v.
void clr_InvertBytes(const BYTE* in, BYTE* out, LONG width, LONG height);
