// Device-independent bitmaps: their headers read into one layout, their colour tables and the
// colours of their pixels, and the bits GDI allocates for them.
#include "platform/gdi/dib_layout.h"

#include <climits>
#include <cstring>
#include <new>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/byte_order.h"

namespace gdi {
namespace {

// 67,108,864 pixels, which is 256 MiB at 32 bits a pixel.
constexpr LONG kMaxAllocatedPixels = 1 << 26;
constexpr DWORD kInfoSize = sizeof(BITMAPINFOHEADER);

// A mask's shift and width; false for a mask that is not one run of bits.
bool mask_run(DWORD mask, int* shift, int* width)
{
    // An empty mask has no lowest bit, and the search below would run past bit 31.
    if (mask == 0)
        return false;
    *shift = 0;
    while (!((mask >> *shift) & 1)) ++*shift;
    *width = 0;
    while (*shift + *width < 32 && ((mask >> (*shift + *width)) & 1)) ++*width;
    // A run that reaches bit 31 is accepted before the shift, since shifting a 32-bit value by 32
    // is undefined. 0x07E0 gives shift 5 and width 6; 0x0005 stops at width 1 with a bit left over
    // and is refused.
    return *shift + *width == 32 || (mask >> (*shift + *width)) == 0;
}

}  // namespace

// Picks one colour component out of a pixel and scales it to 8 bits; a mask that mask_run refuses
// gives 0.
BYTE mask_component(DWORD value, DWORD mask)
{
    int shift = 0, width = 0;
    if (!mask_run(mask, &shift, &width))
        return 0;
    const DWORD bits = (value & mask) >> shift;
    if (width >= 8)
        return static_cast<BYTE>(bits >> (width - 8));
    DWORD out = 0;
    // Repeats the bits until eight are filled, so that full intensity stays 255. Five bits of 31
    // give 0xF8 | 0x07 = 0xFF, and 16 gives 0x80 | 0x04 = 0x84.
    for (int filled = 0; filled < 8; filled += width) out |= (bits << (8 - width)) >> filled;
    return static_cast<BYTE>(out);
}

// No length is passed, so the caller must supply the whole header, with any masks behind it. The
// result keeps a pointer into that memory, and on false its fields may be partly filled.
bool dib_read_layout(const void* header, DibLayout* out)
{
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    const auto* bytes = static_cast<const BYTE*>(header);
    *out = DibLayout{};
    DWORD used = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        out->width = core.bcWidth;
        out->height = core.bcHeight;
        out->bits = core.bcBitCount;
        out->triples = true;
    } else if (size >= kInfoSize) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, header, sizeof info);
        // INT_MIN has no positive counterpart, so negating it below would overflow.
        if (info.biHeight == INT_MIN)
            return false;
        out->width = info.biWidth;
        out->top_down = info.biHeight < 0;
        out->height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
        out->bits = info.biBitCount;
        out->compression = info.biCompression;
        used = info.biClrUsed;
    } else {
        return false;
    }
    const WORD b = out->bits;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return false;
    if (out->compression != BI_RGB && !(out->compression == BI_BITFIELDS && (b == 16 || b == 32)))
        return false;
    if (out->width <= 0 || out->height <= 0)
        return false;
    // The masks of a 40-byte header follow it; a larger header holds them.
    std::size_t table = size;
    if (out->compression == BI_BITFIELDS) {
        const BYTE* masks = bytes + kInfoSize;
        std::memcpy(out->masks, masks, sizeof out->masks);
        if (size == kInfoSize)
            table += sizeof out->masks;
        int shift = 0, width = 0;
        for (DWORD mask : out->masks)
            if (!mask_run(mask, &shift, &width))
                return false;
    } else if (b == 16) {
        out->masks[0] = 0x7C00, out->masks[1] = 0x03E0, out->masks[2] = 0x001F;
    } else if (b >= 24) {
        out->masks[0] = 0xFF0000, out->masks[1] = 0x00FF00, out->masks[2] = 0x0000FF;
    }
    const DWORD full = b <= 8 ? 1u << b : 0;
    // A count of 0 or one too large means the full table: at 8 bits both 0 and 300 give 256, while
    // 16 stays 16.
    out->colour_count = b <= 8 ? (used == 0 || used > full ? full : used) : 0;
    out->colours = bytes + table;
    // A table of a deeper bitmap only helps a display choose its palette: its bits follow it.
    const DWORD listed = b <= 8 ? out->colour_count : (out->triples ? 0 : used);
    // For example, a 12-byte header at 4 bits has its bits at 12 + 16 * 3 = 60, and a 40-byte one
    // with a full 8-bit table at 40 + 256 * 4 = 1064.
    out->bits_offset = table + static_cast<std::size_t>(listed) * (out->triples ? 3 : 4);
    // The widening comes before the multiplication, so a large width cannot overflow 32 bits.
    out->stride = (static_cast<std::size_t>(out->width) * b + 31) / 32 * 4;
    return true;
}

std::vector<COLORREF> dib_colour_table(const DibLayout& layout, UINT usage, HDC dc)
{
    std::vector<COLORREF> colours(layout.colour_count, 0);
    std::vector<PALETTEENTRY> palette;
    // The table then holds 16-bit palette indexes, not colours. Without a DC the default palette
    // serves; if no palette is found, the entries stay black.
    if (usage == DIB_PAL_COLORS) {
        void* selected = dc ? nullptr : default_palette();
        with<Dc>(dc, Kind::Dc, [&](Dc& d) { selected = d.palette; });
        with<Palette>(selected, Kind::Palette, [&](Palette& p) { palette = p.entries; });
    }
    const std::size_t step = usage == DIB_PAL_COLORS ? 2 : layout.triples ? 3 : 4;
    for (DWORD i = 0; i < layout.colour_count; ++i) {
        const BYTE* entry = layout.colours + i * step;
        if (usage == DIB_PAL_COLORS) {
            const WORD index = load16(entry);
            if (index < palette.size())
                colours[i] = RGB(palette[index].peRed, palette[index].peGreen, palette[index].peBlue);
        } else {
            // Entries are stored blue, green, red.
            colours[i] = RGB(entry[2], entry[1], entry[0]);
        }
    }
    return colours;
}

// The caller passes the start of the right row and an x within the width; neither is checked here.
COLORREF dib_pixel(const DibLayout& layout, const std::vector<COLORREF>& colours, const BYTE* row, LONG x)
{
    DWORD value = 0;
    switch (layout.bits) {
    case 1: value = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: value = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    case 8: value = row[x]; break;
    case 16: value = load16(row + 2 * x); break;
    case 24: value = load16(row + 3 * x) | static_cast<DWORD>(row[3 * x + 2]) << 16; break;
    default: value = load32(row + 4 * x); break;
    }
    // A pixel may hold an index beyond a shortened table, which reads as black.
    if (layout.bits <= 8)
        return value < colours.size() ? colours[value] : 0;
    return RGB(mask_component(value, layout.masks[0]), mask_component(value, layout.masks[1]),
               mask_component(value, layout.masks[2]));
}

std::unique_ptr<BitmapBits> bitmap_bits(const DibLayout& layout, std::vector<COLORREF> colours)
{
    // Dividing keeps the check itself from overflowing; it relies on the height being positive, as
    // dib_read_layout ensures.
    if (layout.width > kMaxAllocatedPixels / layout.height)
        return nullptr;
    auto bits = std::make_unique<BitmapBits>();
    bits->layout = layout;
    // That pointer leads into the caller's header, which may not outlive these bits; the colours
    // are kept in the vector instead.
    bits->layout.colours = nullptr;
    bits->colours = std::move(colours);
    // The trailing parentheses zero the memory, and a failed allocation gives null instead of
    // throwing.
    bits->memory.reset(new (std::nothrow) BYTE[layout.stride * static_cast<std::size_t>(layout.height)]());
    if (!bits->memory)
        return nullptr;
    BITMAPINFOHEADER& h = bits->header;
    h.biSize = sizeof h;
    h.biWidth = layout.width;
    // The layout holds a positive height, so the sign that marks a top-down picture is put back.
    h.biHeight = layout.top_down ? -layout.height : layout.height;
    h.biPlanes = 1;
    h.biBitCount = layout.bits;
    h.biCompression = layout.compression;
    h.biSizeImage = static_cast<DWORD>(layout.stride * static_cast<std::size_t>(layout.height));
    h.biClrUsed = layout.bits <= 8 ? static_cast<DWORD>(bits->colours.size()) : 0;
    return bits;
}

}  // namespace gdi
