// A bitmap's rows read as, and written from, a device-independent bitmap.
#include <climits>
#include <cstring>

#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

int failed(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Rows are padded to 32 bits. Ten pixels take 4 bytes at 1 bit each, and 32 bytes at 24 bits,
// where the pixels themselves need 30.
std::size_t dib_stride(LONG width, WORD bits)
{
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

// The header a caller gets for the bitmap: its size, and its own bit count unless one is asked.
void fill_header(const Bitmap& b, BITMAPINFOHEADER* h)
{
    if (h->biBitCount == 0)
        h->biBitCount = bitmap_depth(b);
    h->biWidth = b.width;
    // The sign is the caller's choice of row order, so it is kept while the size is replaced.
    h->biHeight = h->biHeight < 0 ? -b.height : b.height;
    h->biPlanes = 1;
    h->biCompression = BI_RGB;
    // The size is that of the whole bitmap, even when fewer rows are asked for.
    h->biSizeImage = static_cast<DWORD>(dib_stride(b.width, h->biBitCount) * static_cast<std::size_t>(b.height));
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

// The checks inside the callback cannot return an error from here directly, so `ok` carries a bad
// header out and `found` a bad bitmap handle. The last error is set after the callback has ended.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT first, UINT count, void* bits, BITMAPINFO* info, UINT usage)
{
    if (!find_dc(dc))
        return failed(ERROR_INVALID_HANDLE);
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS)
        return failed(ERROR_INVALID_PARAMETER);
    BITMAPINFOHEADER& h = info->bmiHeader;
    int copied = 0;
    bool ok = true;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        if (!bits) {
            // Only the header: the bitmap's size and, when asked for none, its bit count.
            fill_header(b, &h);
            copied = b.height;
            return;
        }
        const WORD depth = h.biBitCount;
        // The DIB must match the bitmap's size exactly, as nothing is scaled. INT_MIN is ruled out
        // before the height is negated, because its negation overflows.
        if ((depth != 1 && depth != 24 && depth != 32) || h.biWidth != b.width || h.biHeight == 0 ||
            h.biHeight == INT_MIN || (h.biHeight < 0 ? -h.biHeight : h.biHeight) != b.height) {
            ok = false;
            return;
        }
        // The bit count is not 0 here and the height's sign survives, so the depth and row order
        // asked for still hold afterwards.
        fill_header(b, &h);
        const bool top_down = h.biHeight < 0;
        const std::size_t stride = dib_stride(b.width, depth);
        // The caller's info needs room for two colours after the header. They match the bits
        // written below: 0 for black, 1 for white.
        if (depth == 1) {
            RGBQUAD* table = info->bmiColors;
            table[0] = RGBQUAD{0, 0, 0, 0};
            table[1] = RGBQUAD{255, 255, 255, 0};
        }
        auto* out = static_cast<BYTE*>(bits);
        for (UINT row = first; row < first + count && row < static_cast<UINT>(b.height); ++row) {
            // DIB rows count from the bottom unless the DIB is top-down.
            const LONG y = top_down ? static_cast<LONG>(row) : b.height - 1 - static_cast<LONG>(row);
            // The buffer starts with row `first`, not with row 0. For a bottom-up DIB of height 10
            // and first 2, bitmap row 7 goes to offset 0.
            BYTE* line = out + stride * (row - first);
            // Clearing the row lets the 1-bit case merely set bits, and leaves zeros in the
            // padding and in the fourth byte of 32-bit pixels.
            std::memset(line, 0, stride);
            for (LONG x = 0; x < b.width; ++x) {
                const COLORREF c = bitmap_pixel(b, x, y);
                if (depth == 1) {
                    if (monochrome(c))
                        line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                } else {
                    const std::size_t at = static_cast<std::size_t>(x) * (depth / 8);
                    line[at] = GetBValue(c);
                    line[at + 1] = GetGValue(c);
                    line[at + 2] = GetRValue(c);
                }
            }
            ++copied;
        }
    });
    if (!found)
        return failed(ERROR_INVALID_HANDLE);
    if (!ok)
        return failed(ERROR_INVALID_PARAMETER);
    return copied;
}

// The DIB may differ in size from the bitmap: it is lined up at the top left corner, and what
// falls outside is skipped. The DC is used only to decode the rows.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT first, UINT count, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!bits || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biHeight == INT_MIN)
        return failed(ERROR_INVALID_PARAMETER);
    // The rows as a bitmap of their own, decoded as CreateDIBitmap decodes them, then copied in.
    BITMAPINFOHEADER rows = info->bmiHeader;
    const bool top_down = rows.biHeight < 0;
    const LONG height = top_down ? -rows.biHeight : rows.biHeight;
    // A height of 0 also ends here, since any `first` is then past the end.
    if (first >= static_cast<UINT>(height) || count == 0)
        return 0;
    count = std::min<UINT>(count, static_cast<UINT>(height) - first);
    // `bits` holds only the rows asked for, so the header used for decoding must state their count
    // and not the full height. The sign keeps the row order.
    rows.biHeight = top_down ? -static_cast<LONG>(count) : static_cast<LONG>(count);
    // A colour count of 0, or one too large for the depth, means the full table: 16 colours at 4
    // bits.
    const std::size_t colours = rows.biBitCount <= 8 ? (rows.biClrUsed && rows.biClrUsed < (1u << rows.biBitCount)
                                                            ? rows.biClrUsed
                                                            : 1u << rows.biBitCount)
                                                     : 0;
    // Palette indices take 2 bytes each, RGBQUADs 4. The table starts after biSize bytes, which
    // may be more than a BITMAPINFOHEADER.
    std::vector<BYTE> header(rows.biSize + colours * (usage == DIB_PAL_COLORS ? 2 : 4));
    std::memcpy(header.data(), info, header.size());
    // This must follow the full copy, which would otherwise put the original height back.
    std::memcpy(header.data(), &rows, sizeof rows);
    const auto* shape = reinterpret_cast<const BITMAPINFO*>(header.data());
    HBITMAP decoded = CreateDIBitmap(dc, &shape->bmiHeader, CBM_INIT, bits, shape, usage);
    if (!decoded)
        return 0;
    std::vector<COLORREF> pixels;
    // The pixels are copied out so that the temporary bitmap can be deleted before the target is
    // opened.
    with<Bitmap>(decoded, Kind::Bitmap, [&](Bitmap& d) { pixels = d.pixels; });
    DeleteObject(decoded);
    int copied = 0;
    const bool found = with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
        const LONG width = std::min(b.width, info->bmiHeader.biWidth);
        for (UINT i = 0; i < count; ++i) {
            // Row `first + i` of the DIB, in the order its height gives.
            const LONG dib_row = static_cast<LONG>(first + i);
            const LONG y = top_down ? dib_row : height - 1 - dib_row;
            // The decoded pixels run from the top down, so for a bottom-up DIB the first row in
            // memory is the last one here. With height 10, first 2 and count 3, i = 0 reads
            // decoded row 2 and writes bitmap row 7.
            const LONG from = top_down ? static_cast<LONG>(i) : static_cast<LONG>(count - 1 - i);
            if (y < 0 || y >= b.height)
                continue;
            for (LONG x = 0; x < width; ++x) {
                // Decoded rows are as wide as the DIB, so the step is its width and not the
                // clipped one.
                const COLORREF c = pixels[static_cast<std::size_t>(from) * static_cast<std::size_t>(info->bmiHeader.biWidth) +
                                          static_cast<std::size_t>(x)];
                set_bitmap_pixel(b, x, y, c);
            }
            ++copied;
        }
    });
    if (!found)
        return failed(ERROR_INVALID_HANDLE);
    return copied;
}

}  // extern "C"
