// The JPEG coder of the compression stage (compression byte 4): baseline JPEG over libjpeg with
// the fast integer transform at quality 83, written into the image queue's temporary file and
// read back over the image when it is smaller.
#pragma once

#include "platform/win32/types.h"

struct ImageSpill;

constexpr int kJpegQuality = 83;
constexpr DWORD kJpegBlockBytes = 4096;  // the destination's buffer, written out whole

// Codes `height` rows of `width` triplets (colour kind 4, passed as they are, so in blue,
// green, red order) or gray bytes (any other kind, luminance). Answers 0 with the data, its
// size, the colour kind (5) and the compression byte (4) replaced; 3 when the library fails
// (its error ends this image, not the process; a failed write is one) or the result is not
// smaller; 5 when the temporary file cannot be opened; 16 for bad arguments; 0x1005 when the
// coded bytes cannot be read back (the data is then damaged). The data changes only on 0 and
// 0x1005.
int img_JpegCode(ImageSpill* spill, LONG* colour_kind, DWORD width, DWORD height, BYTE* compression, DWORD* size,
                 BYTE* data);
