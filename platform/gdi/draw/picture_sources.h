// Pictures handed to a printer DC's driver as the source or mask of a blit, or as the pattern of
// a brush: an engine bitmap over the picture's rows as they lie (a bottom-up picture has pvScan0
// at its last row and a negative lDelta), and the translation of its pixels into the device's
// colours (a table for 1 to 8 bits).
#pragma once

#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/dib_layout.h"

namespace gdi {

// The translation of a picture's pixels: its table's colours as device colours (a monochrome
// bitmap's 0 bits in the text colour, its 1 bits in the background colour), or its direct
// colours read by their masks.
void picture_translation(EngineXlate& xlate, const DibLayout& layout, const std::vector<COLORREF>& colours,
                         bool monochrome, const ColourFormat& device, COLORREF text, COLORREF background);

// A brush the driver realises from a pattern picture: the brush holds its own copy of the
// picture's rows, as they lie; false when they cannot be copied.
bool brush_set_picture(EngineBrush& brush, const BitmapBits& picture, const ColourFormat& device, COLORREF text,
                       COLORREF background, SURFOBJ* target, PFN_DrvRealizeBrush realize);

class SourcePicture {
public:
    SourcePicture() = default;
    SourcePicture(const SourcePicture&) = delete;
    SourcePicture& operator=(const SourcePicture&) = delete;
    ~SourcePicture();

    // A packed bitmap's rows in the caller's memory.
    bool open_dib(const DibLayout& layout, const std::vector<COLORREF>& colours, const void* bits,
                  const ColourFormat& device);
    // The bitmap of a handle (a display bitmap's pixels as 32-bit rows made here); false with
    // ERROR_INVALID_HANDLE for another handle.
    bool open_bitmap(void* bitmap, const ColourFormat& device, COLORREF text, COLORREF background);

    SURFOBJ* surface() const { return surface_object(surface_); }
    XLATEOBJ* xlate() { return &xlate_.obj; }
    LONG width() const { return width_; }
    LONG height() const { return height_; }
    ULONG bits() const { return bits_; }

private:
    bool open_rows(const DibLayout& layout, const void* rows);
    HSURF surface_ = nullptr;
    EngineXlate xlate_;
    std::vector<BYTE> made_;  // rows made here
    LONG width_ = 0;
    LONG height_ = 0;
    ULONG bits_ = 0;
};

}  // namespace gdi
