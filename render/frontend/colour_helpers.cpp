// Pixel-run operations of the colour pipeline: the mask to white, luma to ink and the byte
// complement.
#include "render/frontend/colour_helpers.h"

void clr_MaskToWhite(const BYTE* in, BYTE* out, LONG width, LONG height)
{
    if (!in || !out)
        return;
    const size_t pixels = clr_RunLength(width, height);
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE* p = in + 3 * i;
        // All three bytes are compared before the first is written, so the run can be converted in
        // place.
        const BYTE v = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF ? 0xFF : 0x00;
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = v;
    }
}

void clr_LumaToInk(const BYTE* in, BYTE* out, LONG width, LONG height)
{
    if (!in || !out)
        return;
    const size_t pixels = clr_RunLength(width, height);
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE* p = in + 3 * i;
        // The weights add up to 256, so white gives 255 - (255 x 256 >> 8) = 0 and black gives
        // 255. Byte i is written after triplet i is read, so no triplet still to come is
        // overwritten.
        out[i] = static_cast<BYTE>(255 - ((p[1] * 151 + p[0] * 28 + p[2] * 77) >> 8));
    }
}

void clr_InvertBytes(const BYTE* in, BYTE* out, LONG width, LONG height)
{
    if (!in || !out)
        return;
    const size_t bytes = clr_RunLength(width, height);
    // Applying this twice restores the bytes.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<BYTE>(255 - in[i]);
}
