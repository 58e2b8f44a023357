// Icons made of a colour bitmap and a mask; the icon keeps copies of both. Icons of resources
// (a DIB of twice the icon's height: the image rows, then the mask's, or a PNG picture) are
// decoded into the same two bitmaps. Drawing an icon reaches the DC's own kind.
#include <cairo.h>

#include <cstring>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

using namespace gdi;

namespace {

// Builds icons from resource bytes or from a pair of bitmaps, and turns them back into bitmaps or
// draws them. For a resource, one of two decoders fills an IconPicture, CreateIconFromResourceEx
// settles the final size, and enter copies the result into an Icon in the handle table.
// CreateIconIndirect skips that stage and reads its bitmaps directly under the table lock. All
// routes keep pixels and mask as parallel top-down arrays, where index y * width + x names the
// same pixel in both. Drawing works only on memory DCs.
constexpr LONG kMaxIconSide = 256;
const BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A decoded picture of an icon: its pixels and mask (1: transparent), rows top-down.
struct IconPicture {
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;
    std::vector<BYTE> mask;
};

// The picture stretched to another size by taking the nearest pixel.
IconPicture stretched(const IconPicture& in, LONG width, LONG height)
{
    IconPicture out;
    out.width = width;
    out.height = height;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            // The integer division rounds down: shrinking 32 to 16, column 5 reads source column
            // 10; growing 16 to 32, it reads column 2. With both sides at most kMaxIconSide the
            // products stay far inside a LONG, and the index stays inside the source.
            const std::size_t from = static_cast<std::size_t>(y * in.height / height) * static_cast<std::size_t>(in.width) +
                                     static_cast<std::size_t>(x * in.width / width);
            out.pixels.push_back(in.pixels[from]);
            out.mask.push_back(in.mask[from]);
        }
    return out;
}

// A DIB of an icon resource: the header, its colour table, the image's rows and the mask's
// rows, all inside the block.
bool decode_dib(const BYTE* bytes, DWORD size, IconPicture* out)
{
    BITMAPINFOHEADER h;
    if (size < sizeof h)
        return false;
    // The header is copied out because the resource bytes need not be aligned for it.
    std::memcpy(&h, bytes, sizeof h);
    const bool known_depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 ||
                             h.biBitCount == 32;
    // The header may be longer than BITMAPINFOHEADER but must lie inside the block. The height
    // counts image and mask rows together, so it must be positive and even, and half of it is the
    // icon's height. These limits also keep the size sums below small.
    if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biWidth > kMaxIconSide || h.biHeight <= 0 ||
        h.biHeight % 2 != 0 || h.biHeight / 2 > kMaxIconSide || !known_depth || h.biCompression != BI_RGB)
        return false;
    const LONG width = h.biWidth, height = h.biHeight / 2;
    // Up to 8 bits a pixel there is a colour table. A biClrUsed of 0, or one not below the full
    // count, means the full table: at 4 bits, 0 gives 16 colours and 10 gives 10.
    const std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed && h.biClrUsed < (1u << h.biBitCount) ? h.biClrUsed
                                                                                                      : 1u << h.biBitCount)
                                                  : 0;
    // DIB rows are padded to 4 bytes. A width of 20 at 4 bits is 80 bits, so 12 bytes a row; its
    // mask row of 20 bits takes 4.
    const std::size_t image_stride = ((static_cast<std::size_t>(width) * h.biBitCount + 31) / 32) * 4;
    const std::size_t mask_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t table = h.biSize + colours * 4;
    // A 32 x 32 icon at 4 bits with a 40-byte header needs 40 + 64 bytes of header and table, then
    // 32 rows of 16 + 4 bytes: 744 in all. Every later read relies on this check.
    const std::size_t need = table + (image_stride + mask_stride) * static_cast<std::size_t>(height);
    if (need > size)
        return false;
    // The image through CreateDIBitmap, with the height it really has.
    BITMAPINFOHEADER image_header = h;
    // The rebuilt block holds just the plain header with the table right behind it, so biSize must
    // say so even when the resource's header was longer.
    image_header.biSize = sizeof image_header;
    image_header.biHeight = height;
    std::vector<BYTE> info(sizeof image_header + colours * 4);
    std::memcpy(info.data(), &image_header, sizeof image_header);
    std::memcpy(info.data() + sizeof image_header, bytes + h.biSize, colours * 4);
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    HBITMAP image = CreateDIBitmap(nullptr, &bmi->bmiHeader, CBM_INIT, bytes + table, bmi, DIB_RGB_COLORS);
    if (!image)
        return false;
    out->width = width;
    out->height = height;
    // The bitmap serves only to decode the rows; its pixels are copied out top-down before it is
    // deleted.
    with<Bitmap>(image, Kind::Bitmap, [&](Bitmap& b) { out->pixels = bitmap_pixels(b); });
    DeleteObject(image);
    // The mask: bottom-up rows of one bit a pixel, a set bit transparent.
    const BYTE* mask = bytes + table + image_stride * static_cast<std::size_t>(height);
    out->mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (LONG y = 0; y < height; ++y) {
        // Row 0 of the picture is the last one stored: with 32 rows, y = 0 reads stored row 31.
        // The leftmost pixel is a byte's highest bit, so x = 10 is byte 1 shifted right by 5.
        const BYTE* row = mask + mask_stride * static_cast<std::size_t>(height - 1 - y);
        for (LONG x = 0; x < width; ++x)
            out->mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return true;
}

// A read position in bytes that the reader borrows, so the block must outlive the decoding. The
// position never passes the size, which keeps size - at from wrapping.
struct PngReader {
    const BYTE* bytes;
    std::size_t size;
    std::size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length)
{
    auto* r = static_cast<PngReader*>(closure);
    // Cairo wants the whole length or an error, so a truncated picture fails here instead of being
    // read past its end.
    if (length > r->size - r->at)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// A PNG picture: its colours, and its alpha as the mask (mostly transparent: masked).
bool decode_png(const BYTE* bytes, DWORD size, IconPicture* out)
{
    PngReader reader{bytes, size};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(read_png, &reader);
    bool ok = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        // Whatever format the PNG loaded as, it is repainted into one 32-bit layout that the loop
        // can read. The SOURCE operator replaces the target's pixels, alpha included.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(png),
                                                          cairo_image_surface_get_height(png));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixels are read directly from memory.
        cairo_surface_flush(argb);
        out->width = cairo_image_surface_get_width(argb);
        out->height = cairo_image_surface_get_height(argb);
        // A side outside 1 to kMaxIconSide clears ok, which skips the loop but still reaches both
        // surface releases.
        ok = out->width > 0 && out->width <= kMaxIconSide && out->height > 0 && out->height <= kMaxIconSide;
        const unsigned char* data = cairo_image_surface_get_data(argb);
        const int stride = cairo_image_surface_get_stride(argb);
        for (LONG y = 0; ok && y < out->height; ++y)
            for (LONG x = 0; x < out->width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + 4 * static_cast<std::size_t>(x), 4);
                const BYTE alpha = static_cast<BYTE>(p >> 24);
                // Premultiplied colours made whole again; a masked pixel's image is black.
                auto channel = [&](int shift) {
                    // With alpha 200, a stored 100 becomes 100 * 255 / 200 = 127. The cap covers a
                    // stored value above its alpha, and alpha 0 avoids the division.
                    const unsigned v = (p >> shift) & 0xFF;
                    return static_cast<BYTE>(alpha ? std::min(255u, v * 255u / alpha) : 0u);
                };
                // The mask has no partial transparency, so alpha 128 and up counts as opaque and
                // anything lower as transparent.
                out->pixels.push_back(alpha >= 128 ? RGB(channel(16), channel(8), channel(0)) : 0);
                out->mask.push_back(alpha >= 128 ? 0 : 1);
            }
        cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(png);
    return ok;
}

HICON enter(const IconPicture& picture)
{
    auto icon = std::make_unique<Icon>();
    icon->width = picture.width;
    icon->height = picture.height;
    icon->pixels = picture.pixels;
    icon->mask = picture.mask;
    return static_cast<HICON>(add(std::move(icon)));
}

}  // namespace

// The copy is made under the table lock, so the caller can work on it afterwards even if another
// thread destroys the icon. On failure the output is left as it was.
bool gdi::copy_icon(void* handle, Icon* out)
{
    return with<Icon>(handle, Kind::Icon, [&](Icon& i) {
        out->width = i.width;
        out->height = i.height;
        out->pixels = i.pixels;
        out->mask = i.mask;
    });
}

extern "C" {

HICON CreateIconIndirect(const ICONINFO* info)
{
    auto icon = std::make_unique<Icon>();
    bool ok = false;
    if (info && info->hbmMask) {
        // The lock is held over both lookups and all pixel reads, because the found pointers are
        // good only while no other thread can delete the bitmaps.
        lock();
        auto* mask = static_cast<Bitmap*>(find_locked(info->hbmMask, Kind::Bitmap));
        auto* colour = info->hbmColor ? static_cast<Bitmap*>(find_locked(info->hbmColor, Kind::Bitmap)) : nullptr;
        // Both bitmaps must match in size. A colour handle that names no bitmap fails altogether;
        // it does not fall through to the monochrome case, which needs a null handle.
        if (mask && colour && mask->width == colour->width && mask->height == colour->height) {
            icon->width = colour->width;
            icon->height = colour->height;
            icon->pixels = bitmap_pixels(*colour);
            ok = true;
        } else if (mask && !info->hbmColor && mask->height % 2 == 0) {
            // A monochrome icon: the upper half is the mask, the lower half the image.
            icon->width = mask->width;
            icon->height = mask->height / 2;
            const std::vector<COLORREF> both = bitmap_pixels(*mask);
            // Rows are top-down, so a 32 x 64 bitmap has its mask in pixels 0 to 1023 and its
            // image from 1024 on.
            icon->pixels.assign(both.begin() + static_cast<long>(both.size() / 2), both.end());
            ok = true;
        }
        if (ok) {
            // Only the first width * height pixels are taken: the whole mask bitmap beside a
            // colour one, or the upper half of a monochrome one. Any colour but black counts as
            // transparent.
            const std::vector<COLORREF> bits = bitmap_pixels(*mask);
            size_t n = static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height);
            icon->mask.resize(n);
            for (size_t i = 0; i < n; ++i)
                icon->mask[i] = (bits[i] & 0xFFFFFF) != 0 ? 1 : 0;
        }
        unlock();
    }
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HICON>(add(std::move(icon)));
}

BOOL DestroyIcon(HICON icon)
{
    if (remove(icon, Kind::Icon))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// The leading signature picks the decoder, and a request for a cursor (icon FALSE) is refused like
// bad data. Each side of 0 is then settled on its own, from the default size or the picture's,
// before the range check, which therefore sees the final values.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD, int width, int height, UINT flags)
{
    IconPicture picture;
    const bool png = bits && size >= sizeof kPngSignature && std::memcmp(bits, kPngSignature, sizeof kPngSignature) == 0;
    if (!bits || !icon || !(png ? decode_png(bits, size, &picture) : decode_dib(bits, size, &picture))) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (width == 0)
        width = (flags & LR_DEFAULTSIZE) ? kIconSize : picture.width;
    if (height == 0)
        height = (flags & LR_DEFAULTSIZE) ? kIconSize : picture.height;
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return enter(width == picture.width && height == picture.height ? picture : stretched(picture, width, height));
}

// Each success makes two new bitmaps that the caller must delete. The hot spot is reported as the
// centre, 16, 16 for a 32 x 32 icon.
BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    Icon copy;
    if (!info || !copy_icon(icon, &copy)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HBITMAP mask = CreateBitmap(copy.width, copy.height, 1, 1, nullptr);
    HBITMAP colour = CreateBitmap(copy.width, copy.height, 1, 32, nullptr);
    // Transparent pixels become white, which CreateIconIndirect reads back as a set mask, so the
    // pair can be turned into an equal icon.
    with<Bitmap>(mask, Kind::Bitmap, [&](Bitmap& b) {
        for (LONG y = 0; y < b.height; ++y)
            for (LONG x = 0; x < b.width; ++x)
                set_bitmap_pixel(b, x, y, copy.mask[static_cast<std::size_t>(y * b.width + x)] ? RGB(255, 255, 255) : 0);
    });
    with<Bitmap>(colour, Kind::Bitmap, [&](Bitmap& b) {
        for (LONG y = 0; y < b.height; ++y)
            for (LONG x = 0; x < b.width; ++x) set_bitmap_pixel(b, x, y, copy.pixels[static_cast<std::size_t>(y * b.width + x)]);
    });
    *info = ICONINFO{TRUE, static_cast<DWORD>(copy.width / 2), static_cast<DWORD>(copy.height / 2), mask, colour};
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background, UINT flags)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (d->memory)
        return memory_draw_icon(*d, x, y, icon, width, height, background, flags);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// The zero sizes go together with DI_DEFAULTSIZE, which leaves the size to the drawing code.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // extern "C"
