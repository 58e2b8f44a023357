// Pictures as the driver reads them: engine bitmaps over the rows of packed bitmaps, DIB
// sections and bitmaps made from bits, a display bitmap's pixels made into 32-bit rows, and the
// translations of their pixels into device colours.
#include "platform/gdi/draw/picture_sources.h"

#include <cstring>

#include "platform/gdi/ddi/surface_pixels.h"
#include "platform/win32/last_error.h"

namespace gdi {

// Gives a driver two things for each picture: an engine surface over the picture's rows and a
// translation of its pixels into device colours. SourcePicture's two open calls fill xlate_
// through picture_translation and then have open_rows wrap the rows, which are not copied; a
// display bitmap is first rewritten into made_. The wrapped memory must therefore outlive the
// SourcePicture. brush_set_picture uses the same translation but copies the rows, since a brush
// outlasts the picture it came from.
void picture_translation(EngineXlate& xlate, const DibLayout& layout, const std::vector<COLORREF>& colours,
                         bool monochrome, const ColourFormat& device, COLORREF text, COLORREF background)
{
    if (layout.bits <= 8) {
        std::vector<ULONG> table;
        if (monochrome) {
            table = {device_colour(device, text), device_colour(device, background)};
        } else {
            // A 4-bit picture with 10 colours pushes 10 entries here, and the resize below brings
            // the table to 1 << 4 = 16.
            for (COLORREF c : colours) table.push_back(device_colour(device, c));
        }
        // Every index the pixels can hold has an entry, so that a driver reading the table by a
        // pixel's index stays inside it: those past the picture's colours are black.
        table.resize(std::size_t{1} << layout.bits, device_colour(device, RGB(0, 0, 0)));
        xlate_set(xlate, std::move(table), static_cast<USHORT>(device.mode));
        return;
    }
    ColourFormat source;
    const bool bgr = layout.masks[0] == 0xFF0000 && layout.masks[1] == 0x00FF00 && layout.masks[2] == 0x0000FF;
    source.mode = bgr ? PAL_BGR : PAL_BITFIELDS;
    // Masks go along only with PAL_BITFIELDS; PAL_BGR already fixes the channel order, so they
    // stay zero.
    for (int i = 0; i < 3; ++i) source.masks[i] = bgr ? 0 : layout.masks[i];
    xlate_set_direct(xlate, source, device);
}

bool brush_set_picture(EngineBrush& brush, const BitmapBits& picture, const ColourFormat& device, COLORREF text,
                       COLORREF background, SURFOBJ* target, PFN_DrvRealizeBrush realize)
{
    const DibLayout& layout = picture.layout;
    // Null bits make the engine allocate the rows itself. Stride and direction match the
    // picture's, so a single memcpy can fill them.
    HSURF copy = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{layout.width, layout.height},
                                                        static_cast<LONG>(layout.stride), format_of_bits(layout.bits),
                                                        layout.top_down ? BMF_TOPDOWN : 0, nullptr));
    SURFOBJ* so = surface_object(copy);
    if (!so)
        return false;
    // pvBits is the start of the buffer whichever way the rows run, whereas pvScan0 would be the
    // last row of a bottom-up picture.
    std::memcpy(so->pvBits, picture.memory.get(), layout.stride * static_cast<std::size_t>(layout.height));
    picture_translation(brush.translation, layout, picture.colours, picture.monochrome, device, text, background);
    brush_set_pattern(brush, copy, target, realize);
    return true;
}

SourcePicture::~SourcePicture()
{
    // Runs before the members are destroyed, so the surface is gone by the time made_ frees the
    // rows under it.
    if (surface_)
        EngDeleteSurface(surface_);
}

bool SourcePicture::open_rows(const DibLayout& layout, const void* rows)
{
    surface_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{layout.width, layout.height},
                                                      static_cast<LONG>(layout.stride), format_of_bits(layout.bits),
                                                      layout.top_down ? BMF_TOPDOWN : 0, const_cast<void*>(rows)));
    width_ = layout.width;
    height_ = layout.height;
    bits_ = layout.bits;
    return surface_ != nullptr;
}

bool SourcePicture::open_dib(const DibLayout& layout, const std::vector<COLORREF>& colours, const void* bits,
                             const ColourFormat& device)
{
    // Not monochrome, so the two zero colours are never read.
    picture_translation(xlate_, layout, colours, false, device, 0, 0);
    return open_rows(layout, bits);
}

bool SourcePicture::open_bitmap(void* bitmap, const ColourFormat& device, COLORREF text, COLORREF background)
{
    bool opened = false;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        if (b.bits) {
            picture_translation(xlate_, b.bits->layout, b.bits->colours, b.bits->monochrome, device, text, background);
            // These rows stay in the bitmap's own memory, so the bitmap has to live as long as
            // this picture.
            opened = open_rows(b.bits->layout, b.bits->memory.get());
            return;
        }
        // A display bitmap: its pixels as rows of blue, green, red and a spare byte.
        BITMAPINFOHEADER header{sizeof header, b.width, -b.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        DibLayout layout;
        if (!dib_read_layout(&header, &layout))
            return;
        // The negative height in the header marks the rows as top-down, so row y starts at stride
        // * y.
        made_.assign(layout.stride * static_cast<std::size_t>(b.height), 0);
        for (LONG y = 0; y < b.height; ++y)
            for (LONG x = 0; x < b.width; ++x) {
                const COLORREF c = b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) +
                                            static_cast<std::size_t>(x)];
                // COLORREF keeps red in its low byte while these rows keep blue there: RGB(1, 2,
                // 3), which is 0x030201, is stored as 0x010203.
                put_pixel(made_.data() + layout.stride * static_cast<std::size_t>(y), x, 32,
                          (static_cast<ULONG>(GetRValue(c)) << 16) | (static_cast<ULONG>(GetGValue(c)) << 8) |
                              GetBValue(c));
            }
        picture_translation(xlate_, layout, {}, false, device, text, background);
        // The surface points into made_, which must not be resized from here on.
        opened = open_rows(layout, made_.data());
    });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    return opened;
}

}  // namespace gdi
