// Pattern brushes: a brush keeps its own copy of a bitmap's picture (a monochrome bitmap's draws
// in the DC's text and background colours) or of a packed bitmap's rows and colours.
#include <cstring>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

HBRUSH enter(const LOGBRUSH& logbrush, std::shared_ptr<const BitmapBits> pattern)
{
    auto brush = std::make_unique<Brush>();
    brush->logbrush = logbrush;
    brush->pattern = std::move(pattern);
    return static_cast<HBRUSH>(add(std::move(brush)));
}

// A copy of a bitmap's picture: its bits as they are, or a display bitmap's pixels as 32-bit rows.
std::shared_ptr<BitmapBits> copy_of(const Bitmap& b)
{
    if (b.bits) {
        std::unique_ptr<BitmapBits> copy = bitmap_bits(b.bits->layout, b.bits->colours);
        if (!copy)
            return nullptr;
        std::memcpy(copy->memory.get(), b.bits->memory.get(),
                    b.bits->layout.stride * static_cast<std::size_t>(b.bits->layout.height));
        copy->header = b.bits->header;
        // Any 1-bit bitmap of a pattern brush draws in the DC's colours.
        copy->monochrome = b.bits->layout.bits == 1;
        return copy;
    }
    BITMAPINFOHEADER header{sizeof header, b.width, -b.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    DibLayout layout;
    if (!dib_read_layout(&header, &layout))
        return nullptr;
    std::unique_ptr<BitmapBits> copy = bitmap_bits(layout, {});
    if (!copy)
        return nullptr;
    for (LONG y = 0; y < b.height; ++y) {
        BYTE* row = copy->row(y);
        for (LONG x = 0; x < b.width; ++x) {
            const COLORREF c = b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) +
                                        static_cast<std::size_t>(x)];
            row[4 * x] = GetBValue(c);
            row[4 * x + 1] = GetGValue(c);
            row[4 * x + 2] = GetRValue(c);
        }
    }
    return copy;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    std::shared_ptr<BitmapBits> pattern;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) { pattern = copy_of(b); });
    if (!found || !pattern) {
        SetLastError(found ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return enter(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)}, std::move(pattern));
}

HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage)
{
    DibLayout layout;
    if (!packed || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || !dib_read_layout(packed, &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Palette indexes have no DC to be read in here: they index the default palette.
    std::unique_ptr<BitmapBits> pattern = bitmap_bits(layout, dib_colour_table(layout, usage, nullptr));
    if (!pattern) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(pattern->memory.get(), static_cast<const BYTE*>(packed) + layout.bits_offset,
                layout.stride * static_cast<std::size_t>(layout.height));
    return enter(LOGBRUSH{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packed)}, std::move(pattern));
}

}  // extern "C"
