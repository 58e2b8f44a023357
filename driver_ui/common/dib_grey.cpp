// Grey values of colours and of DIB pixels.
#include "driver_ui/common/dib_grey.h"

#include <cstring>

namespace {

constexpr DWORD kMasks16[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD kMasks32[3] = {0xFF0000, 0xFF00, 0xFF};

// One channel of a masked pixel: its mask, the shift to its lowest bit and its maximum.
struct Channel {
    DWORD mask;
    int shift;
    DWORD maximum;
};

Channel channel_of(DWORD mask)
{
    Channel c{mask, 0, 0};
    if (mask == 0)
        return c;  // a channel the file leaves out reads as 0 and stays 0
    while (((mask >> c.shift) & 1) == 0)
        ++c.shift;
    c.maximum = mask >> c.shift;
    return c;
}

// The mean of the three normalised channels, put back into each channel at its own depth.
DWORD grey_masked(DWORD pixel, const Channel channels[3])
{
    double sum = 0;
    DWORD kept = pixel;
    for (int i = 0; i < 3; ++i) {
        kept &= ~channels[i].mask;
        if (channels[i].maximum != 0)
            sum += static_cast<double>((pixel & channels[i].mask) >> channels[i].shift) / channels[i].maximum;
    }
    const double mean = sum / 3;
    DWORD out = kept;
    for (int i = 0; i < 3; ++i)
        if (channels[i].maximum != 0)
            out |= (static_cast<DWORD>(mean * channels[i].maximum + 0.5) << channels[i].shift) & channels[i].mask;
    return out;
}

}  // namespace

BYTE GreyValue(BYTE red, BYTE green, BYTE blue)
{
    if (red == green && green == blue)
        return red;
    return static_cast<BYTE>(((red + blue) * 85 + green * 86) / 256);
}

void GreyColorTable(RGBQUAD* table, DWORD count)
{
    for (DWORD i = 0; i < count; ++i) {
        RGBQUAD& q = table[i];
        q.rgbRed = q.rgbGreen = q.rgbBlue = GreyValue(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
}

void GreyDibPixels(const DibLayout& layout, const DWORD* masks, BYTE* pixels)
{
    if (layout.bits != 16 && layout.bits != 24 && layout.bits != 32)
        return;
    const DWORD* chosen = masks != nullptr ? masks : (layout.bits == 16 ? kMasks16 : kMasks32);
    const Channel channels[3] = {channel_of(chosen[0]), channel_of(chosen[1]), channel_of(chosen[2])};
    const DWORD pixel_bytes = layout.bits / 8;
    for (DWORD row = 0; row < layout.height; ++row) {
        BYTE* p = pixels + static_cast<SIZE_T>(row) * layout.stride;
        for (LONG x = 0; x < layout.width; ++x, p += pixel_bytes) {
            if (layout.bits == 24) {
                p[0] = p[1] = p[2] = GreyValue(p[2], p[1], p[0]);
                continue;
            }
            DWORD pixel = 0;
            std::memcpy(&pixel, p, pixel_bytes);
            pixel = grey_masked(pixel, channels);
            std::memcpy(p, &pixel, pixel_bytes);
        }
    }
}
