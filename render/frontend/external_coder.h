// The contract of an external coder for 1-bit images (compression bytes 6 and 7): a record of
// user data and four callbacks the compression stage calls in order. No coder comes with the
// module; whoever installs one owns it.
#pragma once

#include "platform/win32/types.h"

// Modes passed to `begin`.
constexpr LONG EXT_MODE_METHOD_7 = 1;
constexpr LONG EXT_MODE_METHOD_6 = 2;

struct ImageCoder {
    void* user;
    // Called first for each image, with its size and (width + 7) / 8 bytes a row; 0 when the coder
    // takes the image.
    LONG (*begin)(void* user, LONG mode, DWORD width, DWORD height, DWORD row_bytes);
    // Called once with all rows; leaves the coded size in `out_size`; 0 on success.
    LONG (*encode)(void* user, const BYTE* data, DWORD height, DWORD* out_size);
    // Called only when the coded size is below the image's: copies the coded bytes into `out`,
    // which holds that size; 0 on success.
    LONG (*fetch)(void* user, BYTE* out);
    // Called last for every image `begin` took, whatever happened after it; 0 on success.
    LONG (*end)(void* user);
};

// Codes a 1-bit image with the coder for method 6 or 7. 0 compressed (the data and its size
// replaced, the compression byte the method); 2 no coder, a callback failed or a bad method;
// 3 the coded image is not smaller; 4 no memory. The data changes only on 0.
int img_ExternalCode(int method, const ImageCoder* coder, DWORD width, DWORD height, BYTE* compression,
                     DWORD* size, BYTE* data);
