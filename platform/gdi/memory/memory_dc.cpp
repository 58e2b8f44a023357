// Memory DCs and their bitmaps: made, selected, read and written pixel by pixel.
#include <cstring>
#include <mutex>

#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

constexpr LONG kMaxPixels = 1 << 24;  // a larger bitmap is refused as out of memory
constexpr COLORREF kWhite = RGB(255, 255, 255);

HBITMAP new_bitmap(LONG width, LONG height, WORD bits_per_pixel)
{
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width > kMaxPixels / height) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bits_per_pixel = bits_per_pixel;
    bitmap->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return static_cast<HBITMAP>(add(std::move(bitmap)));
}

// Bytes of one row in the device's order: padded to 16 bits.
std::size_t row_bytes(const Bitmap& b)
{
    return b.bits_per_pixel == 1 ? ((static_cast<std::size_t>(b.width) + 15) / 16) * 2
                                 : static_cast<std::size_t>(b.width) * 4;
}

// Whether any DC has the bitmap selected.
bool selected_anywhere(void* bitmap)
{
    bool found = false;
    for_each_object(Kind::Dc, [&](Object& o) {
        const auto& d = static_cast<const Dc&>(o);
        found = found || (d.memory && d.memory->bitmap == bitmap);
    });
    return found;
}

// The bitmap of a memory DC and the pixel at a point of it, under the lock; false outside.
template <typename F>
bool with_pixel(HDC dc, int x, int y, F&& use)
{
    Dc* d = find_dc(dc);
    if (!d || !d->memory)
        return false;
    const POINT at = device_point(*d->drawing, POINT{x, y});
    bool inside = false;
    with<Bitmap>(d->memory->bitmap, Kind::Bitmap, [&](Bitmap& b) {
        if (at.x < 0 || at.y < 0 || at.x >= b.width || at.y >= b.height)
            return;
        if (d->drawing->clip && !d->drawing->clip->contains(RECTL{at.x, at.y, at.x + 1, at.y + 1}))
            return;
        inside = true;
        use(b, b.pixels[static_cast<std::size_t>(at.y) * static_cast<std::size_t>(b.width) +
                        static_cast<std::size_t>(at.x)]);
    });
    return inside;
}

}  // namespace

void* stock_bitmap()
{
    static std::once_flag made;
    static void* handle = nullptr;
    std::call_once(made, [] {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->width = 1;
        bitmap->height = 1;
        bitmap->bits_per_pixel = 1;
        bitmap->pixels.assign(1, 0);
        bitmap->stock = true;
        handle = add(std::move(bitmap));
    });
    return handle;
}

COLORREF monochrome(COLORREF colour)
{
    // The brightness of the colour, as the eye weighs red, green and blue.
    const unsigned brightness = 299u * GetRValue(colour) + 587u * GetGValue(colour) + 114u * GetBValue(colour);
    return brightness >= 128000u ? kWhite : 0;
}

RECTL memory_area(const Dc& dc)
{
    RECTL area{0, 0, 0, 0};
    with<Bitmap>(dc.memory->bitmap, Kind::Bitmap, [&](Bitmap& b) { area = RECTL{0, 0, b.width, b.height}; });
    return area;
}

std::vector<BYTE> memory_clip_mask(const Dc& dc, const RECTL& area)
{
    if (!dc.drawing->clip)
        return {};
    const LONG width = area.right - area.left;
    std::vector<BYTE> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(area.bottom - area.top), 0);
    for (const RECTL& r : dc.drawing->clip->rects()) {
        const LONG left = std::max(r.left, area.left), right = std::min(r.right, area.right);
        for (LONG y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
            for (LONG x = left; x < right; ++x)
                mask[static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x - area.left)] = 1;
    }
    return mask;
}

HGDIOBJ memory_select_bitmap(Dc& dc, void* bitmap)
{
    lock();
    const bool is_bitmap = find_locked(bitmap, Kind::Bitmap) != nullptr;
    // A bitmap is in one DC at a time; selecting it again where it is changes nothing.
    const bool elsewhere = is_bitmap && dc.memory && dc.memory->bitmap != bitmap && selected_anywhere(bitmap);
    unlock();
    if (!dc.memory || !is_bitmap || elsewhere) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* previous = dc.memory->bitmap;
    dc.memory->bitmap = bitmap;
    return previous;
}

bool memory_selects(const Dc& dc, void* object)
{
    return dc.memory && dc.memory->bitmap == object;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HDC CreateCompatibleDC(HDC dc)
{
    if (dc && !find_dc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto made = std::make_unique<Dc>();
    made->palette = default_palette();
    made->memory = std::make_unique<MemoryDc>();
    made->memory->bitmap = stock_bitmap();
    return static_cast<HDC>(add(std::move(made)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    WORD bits = 32;
    if (d->memory)
        with<Bitmap>(d->memory->bitmap, Kind::Bitmap, [&](Bitmap& b) { bits = b.bits_per_pixel; });
    return new_bitmap(width, height, bits);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
    if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP bitmap = new_bitmap(width, height, static_cast<WORD>(bits_per_pixel));
    if (bitmap && bits)
        with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
            SetBitmapBits(bitmap, static_cast<DWORD>(row_bytes(b) * static_cast<std::size_t>(b.height)), bits);
        });
    return bitmap;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits)
{
    LONG copied = 0;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        const std::size_t stride = row_bytes(b);
        std::vector<BYTE> out(stride * static_cast<std::size_t>(b.height), 0);
        for (LONG y = 0; y < b.height; ++y) {
            BYTE* row = out.data() + stride * static_cast<std::size_t>(y);
            for (LONG x = 0; x < b.width; ++x) {
                const COLORREF c = b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) +
                                            static_cast<std::size_t>(x)];
                if (b.bits_per_pixel == 1) {
                    if (c & 0xFFFFFF)
                        row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                } else {
                    row[4 * x] = GetBValue(c);
                    row[4 * x + 1] = GetGValue(c);
                    row[4 * x + 2] = GetRValue(c);
                }
            }
        }
        copied = bits ? static_cast<LONG>(std::min<std::size_t>(out.size(), static_cast<std::size_t>(std::max<LONG>(size, 0))))
                      : static_cast<LONG>(out.size());
        if (bits)
            std::memcpy(bits, out.data(), static_cast<std::size_t>(copied));
    });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    return copied;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    LONG copied = 0;
    const bool found = bits && with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        const std::size_t stride = row_bytes(b);
        const auto* in = static_cast<const BYTE*>(bits);
        const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(b.height), size / stride);
        for (std::size_t y = 0; y < rows; ++y) {
            const BYTE* row = in + stride * y;
            for (LONG x = 0; x < b.width; ++x) {
                COLORREF& c = b.pixels[y * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)];
                c = b.bits_per_pixel == 1 ? ((row[x / 8] & (0x80 >> (x % 8))) ? kWhite : 0)
                                          : RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            }
        }
        copied = static_cast<LONG>(rows * stride);
    });
    if (!found)
        SetLastError(ERROR_INVALID_PARAMETER);
    return copied;
}

DWORD GetLayout(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    return d->memory ? d->memory->layout : 0;
}

DWORD SetLayout(HDC dc, DWORD layout)
{
    Dc* d = find_dc(dc);
    if (!d || !d->memory) {
        SetLastError(d ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    const DWORD previous = d->memory->layout;
    d->memory->layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    return previous;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    COLORREF colour = CLR_INVALID;
    with_pixel(dc, x, y, [&](Bitmap&, COLORREF& pixel) { colour = pixel; });
    return colour;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    COLORREF set = CLR_INVALID;
    with_pixel(dc, x, y, [&](Bitmap& b, COLORREF& pixel) {
        pixel = b.bits_per_pixel == 1 ? monochrome(colour) : (colour & 0xFFFFFF);
        set = pixel;
    });
    return set;
}

}  // extern "C"
