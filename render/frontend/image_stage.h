// The last steps of every image before it is sent, queued or drawn at once: turned for a sheet
// whose images must be turned, and compressed with the queue's method.
#pragma once

#include "platform/win32/types.h"
#include "render/frontend/image_header.h"

struct PDEV;

// Images with both sides above this many pixels are turned.
constexpr WORD kRotateAbove = 64;

// Turns 8-bit and triplet pixels by 90 degrees clockwise into the rotation buffer while the
// PDEV's rotation flag is set, the header moved to match (the destination point to the bottom
// of the destination, the matrix turned). 0 when turned (`*pixels` then the buffer), 1 when the
// image stays as it is, -1 when it could not be turned.
int img_RotateImage(PDEV* pdev, ImageHeader* header, const BYTE** pixels);
// The compression stage over the pixels with the queue's method and the current ROP, the header
// updated when they were compressed; -1 when the data was lost or the ROP could not be read.
int img_CompressImage(PDEV* pdev, ImageHeader* header, BYTE* pixels);
