// Turning images by 90 degrees clockwise, for sheets whose images must be turned, into a buffer
// the document keeps and that only grows.
#pragma once

#include "platform/win32/types.h"

struct RotationBuffer {
    DWORD size;   // bytes held
    BYTE* data;   // null while nothing was rotated
};

// A new empty buffer (called at the document start when the plan asks for image rotation), or
// null; freed with what it holds at the document end.
RotationBuffer* img_CreateRotationBuffer();
void img_FreeRotationBuffer(RotationBuffer* buffer);

// Rotates an image of `width` x `height` pixels (8, 16, 24 or 32 bits, rows `stride` bytes apart)
// 90 degrees clockwise: output pixel (height - 1 - y, x) is input pixel (x, y). The output has
// `height` pixels a row and `width` rows, each row rounded up to a multiple of `alignment`
// bytes; it lies in the buffer (grown and zero-filled when too small), `*out` pointing at it.
// 0, or 1 for another depth, a bad argument or a buffer that cannot grow (`*out` untouched).
int img_Rotate(RotationBuffer* buffer, LONG width, LONG height, LONG stride, LONG bits, const BYTE* data,
               LONG alignment, BYTE** out);
