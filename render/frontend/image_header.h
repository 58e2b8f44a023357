// The 66-byte header the image route builds for every image and keeps with a queued one, and
// the engine's image command made from it.
#pragma once

#include "platform/win32/types.h"

struct ImageCommandRecord;
struct ImageMaskCommandRecord;

#pragma pack(push, 1)
struct ImageHeader {
    float x;                 // destination left, as GDI gave it
    float y;                 // destination top
    float matrix[6];         // m11, m12, m21, m22, dx, dy
    WORD width;
    WORD height;
    BYTE mask_presence;      // 2 when a mask follows, else 1
    BYTE zero;
    DWORD mask_size;
    BYTE data_presence;      // 2 when pixel data follows, else 1
    BYTE colour_kind;        // IMG_KIND_*
    BYTE palette_kind;       // 8 with a palette
    WORD palette_entries;
    WORD palette_size;       // bytes
    const BYTE* palette;     // blue, green, red per entry (one byte for a gray palette)
    BYTE one;
    BYTE bits;               // per component
    BYTE compression;        // 1 none
    DWORD data_size;
    WORD reserved;
};

// The 41-byte header of a mask image, painted in the brush's colour.
struct ImageMaskHeader {
    float x;
    float y;
    WORD width;
    WORD height;
    BYTE polarity;           // 1: the brush is painted where the mask bit is 0
    float matrix[6];
    DWORD mask_size;         // ((width + 7) / 8) x height
};
#pragma pack(pop)
static_assert(sizeof(ImageHeader) == 66);
static_assert(sizeof(ImageMaskHeader) == 41);

constexpr BYTE kImagePresent = 2;
constexpr BYTE kImageAbsent = 1;
constexpr BYTE kImageUncompressed = 1;

// The engine's command of an image as its header describes it.
void img_HeaderToCommand(const ImageHeader* header, ImageCommandRecord* command);
void img_MaskHeaderToCommand(const ImageMaskHeader* header, ImageMaskCommandRecord* command);
