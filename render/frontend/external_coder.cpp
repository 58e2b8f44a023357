// The compression stage's side of an external 1-bit coder: begin, encode, and the coded bytes
// fetched only when they are smaller than the image, then end for every image begun.
#include "render/frontend/external_coder.h"

#include <cstdlib>
#include <cstring>

#include "render/frontend/compression_stage.h"

namespace {

constexpr int kMethodSix = 6;
constexpr int kMethodSeven = 7;

}  // namespace

int img_ExternalCode(int method, const ImageCoder* coder, DWORD width, DWORD height, BYTE* compression,
                     DWORD* size, BYTE* data)
{
    if (!coder || !coder->begin || !coder->encode || !coder->fetch || !coder->end ||
        (method != kMethodSix && method != kMethodSeven))
        return IMG_NO_CODER;
    if (!compression || !size || !data)
        return IMG_BAD_ARGUMENTS;
    const LONG mode = method == kMethodSeven ? EXT_MODE_METHOD_7 : EXT_MODE_METHOD_6;
    if (coder->begin(coder->user, mode, width, height, (width + 7) / 8) != 0)
        return IMG_NO_CODER;
    DWORD coded = 0;
    if (coder->encode(coder->user, data, height, &coded) != 0) {
        coder->end(coder->user);
        return IMG_NO_CODER;
    }
    if (coded >= *size) {
        coder->end(coder->user);
        return IMG_NOT_SMALLER;
    }
    // Fetched aside, so that a coder failing half-way leaves the image as it was.
    BYTE* result = static_cast<BYTE*>(std::malloc(coded ? coded : 1));
    if (!result) {
        coder->end(coder->user);
        return IMG_NO_MEMORY;
    }
    const bool fetched = coder->fetch(coder->user, result) == 0;
    const bool ended = coder->end(coder->user) == 0;
    if (fetched && ended) {
        std::memcpy(data, result, coded);
        *size = coded;
        *compression = static_cast<BYTE>(method);
    }
    std::free(result);
    return fetched && ended ? IMG_COMPRESSED : IMG_NO_CODER;
}
