// Device bitmaps of the display made from device-independent bitmaps.
#include "platform/gdi/dib_layout.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/resource_table.h"

using namespace gdi;

namespace {

// 16,777,216 pixels take 64 MiB at the four bytes of a COLORREF.
constexpr LONG kMaxPixels = 1 << 24;  // a larger bitmap is refused as out of memory

// A header CreateDIBitmap decodes: uncompressed pixels of any depth.
bool read_format(const void* header, DibLayout* f)
{
    return header && dib_read_layout(header, f) && f->compression == BI_RGB;
}

// On a palette display, a DC with a palette of its own realised shows each colour as the
// nearest entry of that palette.
void map_to_realised_palette(HDC dc, std::vector<COLORREF>& colours)
{
    if (!palette_display() || dc == nullptr)
        return;
    // The palette handle and the realised flag are copied out of the DC first, and the palette is
    // looked up after that access has ended, so the two accesses never nest.
    void* selected = nullptr;
    bool realized = false;
    with<Dc>(dc, Kind::Dc, [&](Dc& d) {
        selected = d.palette;
        realized = d.realized;
    });
    std::vector<PALETTEENTRY> entries;
    with<Palette>(selected, Kind::Palette, [&](Palette& p) {
        // A stock palette leaves the entries empty, and the colours then stay as they came.
        if (!p.stock)
            entries = p.entries;
    });
    if (!realized || entries.empty())
        return;
    for (COLORREF& c : colours) {
        long best = -1;
        for (const PALETTEENTRY& e : entries) {
            const long dr = long{GetRValue(c)} - e.peRed, dg = long{GetGValue(c)} - e.peGreen,
                       db = long{GetBValue(c)} - e.peBlue;
            const long distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                c = RGB(e.peRed, e.peGreen, e.peBlue);
            }
        }
    }
}

}  // namespace

extern "C" {

// Two headers are at work: `header` sets the size of the new bitmap, `info` describes the layout
// of `bits`. Without CBM_INIT neither `bits` nor `info` is read and every pixel stays 0.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    DibLayout shape;
    if (!read_format(header, &shape) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Dividing keeps width times height from overflowing, but needs a height above zero. 4096 x
    // 4096 just passes (16777216 / 4096 = 4096); 5000 x 4000 is refused, as 16777216 / 4000 =
    // 4194.
    if (shape.width > kMaxPixels / shape.height) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = shape.width;
    bitmap->height = shape.height;
    bitmap->pixels.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0);
    if (init & CBM_INIT) {
        DibLayout source;
        if (!bits || !read_format(info, &source)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<COLORREF> colours = dib_colour_table(source, usage, dc);
        // Mapping the table before the pixel loop matches each table colour once, not once for
        // each pixel that uses it.
        map_to_realised_palette(dc, colours);
        DWORD type = 0, name = 0;
        if (win32::resource_at(info, &type, &name) && type == win32::kResourceTypeBitmap)
            bitmap->resource = name;
        const size_t stride = source.stride;
        // Only the area common to both sizes is copied, from the top left; the rest stays 0. A
        // bottom-up source of 10 rows going into a bitmap of 8 reads stored rows 9 down to 2, so
        // the picture loses its lowest lines.
        LONG rows = source.height < shape.height ? source.height : shape.height;
        LONG columns = source.width < shape.width ? source.width : shape.width;
        for (LONG y = 0; y < rows; ++y) {
            // Bottom-up rows start with the lowest line of the picture.
            LONG stored = source.top_down ? y : source.height - 1 - y;
            const BYTE* row = static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(stored);
            for (LONG x = 0; x < columns; ++x)
                bitmap->pixels[static_cast<size_t>(y) * shape.width + x] = dib_pixel(source, colours, row, x);
        }
    }
    return static_cast<HBITMAP>(add(std::move(bitmap)));
}

}  // extern "C"
