// The line coder over a whole image (compression byte 8): coded into a work buffer as large as
// the image, or when that cannot be had, line by line through the image queue's temporary file.
#pragma once

#include "platform/win32/types.h"

struct ImageSpill;

// Codes `height` rows of `width` triplets (colour kind 4) or bytes (any other kind) in place.
// Answers 0 with the data, its size and the compression byte (8) replaced; 2 no coder for the
// width; 3 not smaller; 5 the temporary file cannot be opened or written; 16 bad
// arguments; 0x1005 the coded bytes cannot be read back (the data is then damaged). The data
// changes only on 0 and 0x1005.
int img_LineCode(ImageSpill* spill, LONG colour_kind, DWORD width, DWORD height, BYTE* compression, DWORD* size,
                 BYTE* data);

// The same through the temporary file, as img_LineCode does when no work buffer can be had.
int img_LineCodeThroughFile(ImageSpill* spill, LONG colour_kind, DWORD width, DWORD height, BYTE* compression,
                            DWORD* size, BYTE* data);
