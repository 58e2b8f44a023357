// Demo step: one bitmap file of every kind the loader reads, loaded in colour and in grey and
// drawn side by side into build/<kind>/demo/bitmap_files.png.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/common/testing/bmp_writer.h"
#include "platform/win32/state_dir.h"

using bmp_testing::BmpSpec;

namespace {

// Computes one small picture, encodes it in each bitmap format of the table in main, loads every
// file back once in colour and once in grey, and paints the results side by side on one page. Each
// table row becomes a BmpSpec, then a file, then two memory blocks, then two cairo images.
// pixel_rows packs pixels and surface_of unpacks them with matching shift and mask arithmetic, so
// a wrong channel or a flipped row shows on the page. The exit status is zero only when every load
// gives an image and the PNG is written.
constexpr LONG kWidth = 96;
constexpr LONG kHeight = 64;
constexpr int kZoom = 2;
constexpr int kLabelWidth = 230;
constexpr int kGap = 12;

struct Rgb {
    BYTE r, g, b;
};

// The picture every file shows: hues across, light to dark downwards, a white ring.
Rgb picture(LONG x, LONG y)
{
    // Distances are measured from the centre (48, 32); pixels between 19.5 and 24.5 away form the
    // ring.
    const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
    const double ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 22);
    if (ring < 2.5)
        return {255, 255, 255};
    // hue stays below 6 across the width, and light falls from 1 to about 0.26 in the last row. At
    // x = 24, y = 0 hue is 1.5, so f is 0.5, case 1 applies and the pixel is {127, 255, 0}.
    const double hue = 6.0 * x / kWidth, light = 1.0 - 0.75 * y / kHeight;
    const double f = hue - std::floor(hue);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue) % 6) {
    case 0: r = 1, g = f; break;
    case 1: r = 1 - f, g = 1; break;
    case 2: g = 1, b = f; break;
    case 3: g = 1 - f, b = 1; break;
    case 4: r = f, b = 1; break;
    default: r = 1, b = 1 - f; break;
    }
    return {static_cast<BYTE>(r * light * 255), static_cast<BYTE>(g * light * 255), static_cast<BYTE>(b * light * 255)};
}

// A palette of n colours (n = 2, 16 or 256) and the index nearest each picture pixel.
std::vector<RGBQUAD> palette(int n)
{
    std::vector<RGBQUAD> table;
    // RGBQUAD lists blue first, so these are a dark blue (20, 30, 90) and a yellow (250, 220, 60)
    // in red, green, blue order.
    if (n == 2)
        return {RGBQUAD{90, 30, 20, 0}, RGBQUAD{60, 220, 250, 0}};
    const int levels = n == 16 ? 2 : 6;  // 2x2x2 or 6x6x6 cube, the rest greys
    for (int r = 0; r < levels; ++r)
        for (int g = 0; g < levels; ++g)
            for (int b = 0; b < levels; ++b)
                table.push_back(RGBQUAD{static_cast<BYTE>(b * 255 / (levels - 1)),
                                        static_cast<BYTE>(g * 255 / (levels - 1)),
                                        static_cast<BYTE>(r * 255 / (levels - 1)), 0});
    // The grey follows the table index modulo 16. With 16 colours, entries 8 to 15 run from 136 to
    // 255; with 256 colours, the 40 entries after the cube repeat some greys, which is harmless
    // because nearest keeps the first match.
    while (static_cast<int>(table.size()) < n) {
        const BYTE v = static_cast<BYTE>(255 * (table.size() % 16) / 15);
        table.push_back(RGBQUAD{v, v, v, 0});
    }
    return table;
}

// Compares squared distances in red, green and blue. The strict comparison gives ties to the
// lowest index, and an empty table yields 0.
int nearest(const std::vector<RGBQUAD>& table, Rgb c)
{
    int best = 0;
    long best_distance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const long dr = c.r - table[i].rgbRed, dg = c.g - table[i].rgbGreen, db = c.b - table[i].rgbBlue;
        const long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance)
            best = static_cast<int>(i), best_distance = d;
    }
    return best;
}

// Pixel rows of the picture in the file's format, bottom-up unless `top_down`.
std::vector<BYTE> pixel_rows(WORD bits, const std::vector<RGBQUAD>& table, const DWORD* masks, bool top_down)
{
    const DWORD stride = bmp_testing::bmp_stride(kWidth, bits);
    // The zero fill is needed: packed pixels are ORed into their byte, and padding at the row end
    // is not written later.
    std::vector<BYTE> rows(static_cast<size_t>(stride) * kHeight, 0);
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = &rows[static_cast<size_t>(top_down ? y : kHeight - 1 - y) * stride];
        for (LONG x = 0; x < kWidth; ++x) {
            const Rgb c = picture(x, y);
            if (bits <= 8) {
                const int index = nearest(table, c);
                // The leftmost pixel takes the highest bits of a byte: at 4 bits x = 0 shifts by 4
                // and x = 1 by 0, at 1 bit x = 0 shifts by 7.
                const int per_byte = 8 / bits, shift = (per_byte - 1 - x % per_byte) * bits;
                row[x / per_byte] |= static_cast<BYTE>(index << shift);
            } else if (bits == 24) {
                row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r;
            } else {
                DWORD v = 0;
                const BYTE channel[3] = {c.r, c.g, c.b};
                for (int i = 0; i < 3; ++i) {
                    int shift = 0;
                    // Finds the lowest set bit of the mask, so every mask passed in must be
                    // non-zero for the loop to end.
                    while (((masks[i] >> shift) & 1) == 0)
                        ++shift;
                    // The shifted mask is also the channel's largest value, provided its bits are
                    // contiguous. For 0x07E0 the shift is 5 and the maximum 63, so a green of 128
                    // becomes 31 and is stored as 0x03E0.
                    const DWORD maximum = masks[i] >> shift;
                    v |= (channel[i] * maximum / 255) << shift;
                }
                // Copies the low two or four bytes of v, which relies on a little-endian machine.
                std::memcpy(row + x * (bits / 8), &v, bits / 8);
            }
        }
    }
    return rows;
}

// One row of the demo table. Empty masks select the default channel layout for the depth, and
// top_down affects both the sign of the stored height and the row order, which must agree.
struct Kind {
    const char* name;
    const char* file;
    DWORD header_size;
    WORD bits;
    DWORD compression;
    std::vector<DWORD> masks;
    bool top_down;
};

BmpSpec spec_of(const Kind& k)
{
    static const DWORD k555[3] = {0x7C00, 0x03E0, 0x001F}, k888[3] = {0xFF0000, 0xFF00, 0xFF};
    BmpSpec s;
    s.header_size = k.header_size;
    s.width = kWidth;
    // A negative height marks a top-down bitmap; surface_of reads the same sign to choose its row
    // order.
    s.height = k.top_down ? -kHeight : kHeight;
    s.bits = k.bits;
    s.compression = k.compression;
    s.x_pels_per_metre = s.y_pels_per_metre = 3780;
    s.masks = k.masks;
    // The table must be filled before pixel_rows runs, because the indices are looked up in it.
    // Depths 1, 4 and 8 give exactly the sizes palette handles: 2, 16 and 256.
    if (k.bits <= 8)
        s.table = palette(1 << k.bits);
    const DWORD* masks = !k.masks.empty() ? k.masks.data() : (k.bits == 16 ? k555 : k888);
    s.pixels = pixel_rows(k.bits, s.table, masks, k.top_down);
    return s;
}

// The packed DIB as a cairo image, through the same layout the loader checked.
cairo_surface_t* surface_of(HGLOBAL dib)
{
    BITMAPINFOHEADER h;
    DibLayout layout;
    if (!ReadDibHeader(dib, &h) || !DibDescribe(&h, &layout))
        return nullptr;
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
    const auto* table = reinterpret_cast<const RGBQUAD*>(bytes + sizeof h);
    // The pixels start after the header and everything DibColorTableSize counts, so for a
    // BI_BITFIELDS block that size has to cover the three masks as well.
    const BYTE* pixels = bytes + sizeof h + DibColorTableSize(dib);
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.biBitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, bytes + sizeof h + layout.colours * 4, sizeof masks);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may draw from stale data.
    cairo_surface_flush(surface);
    BYTE* out = cairo_image_surface_get_data(surface);
    const int out_stride = cairo_image_surface_get_stride(surface);
    for (DWORD y = 0; y < layout.height; ++y) {
        const BYTE* row = pixels + static_cast<size_t>(h.biHeight < 0 ? y : layout.height - 1 - y) * layout.stride;
        auto* target = reinterpret_cast<uint32_t*>(out + y * out_stride);
        for (LONG x = 0; x < layout.width; ++x) {
            Rgb c{};
            if (layout.bits <= 8) {
                const int per_byte = 8 / layout.bits, shift = (per_byte - 1 - x % per_byte) * layout.bits;
                const DWORD index = (row[x / per_byte] >> shift) & ((1u << layout.bits) - 1);
                // An index beyond the table leaves the pixel black instead of reading past the
                // colours.
                if (index < layout.colours)
                    c = {table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue};
            } else if (layout.bits == 24) {
                c = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
            } else {
                DWORD v = 0;
                std::memcpy(&v, row + x * (layout.bits / 8), layout.bits / 8);
                BYTE channel[3];
                for (int i = 0; i < 3; ++i) {
                    int shift = 0;
                    // The zero test ends the search for an empty mask; its maximum is then 0 and
                    // the channel becomes 0 without a division.
                    while (masks[i] != 0 && ((masks[i] >> shift) & 1) == 0)
                        ++shift;
                    const DWORD maximum = masks[i] >> shift;
                    // Stretches the field to the full byte range: in a 5-bit field 31 becomes 255
                    // and 16 becomes 131.
                    channel[i] = maximum ? static_cast<BYTE>(((v & masks[i]) >> shift) * 255 / maximum) : 0;
                }
                c = {channel[0], channel[1], channel[2]};
            }
            target[x] = (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::string demo_directory()
{
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. On
    // failure the relative directory "demo" is used.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "demo";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));           // build/<kind>/bin
    return path.substr(0, path.rfind('/')) + "/demo";  // build/<kind>/demo
}

void draw_image(cairo_t* cr, cairo_surface_t* image, double x, double y)
{
    cairo_save(cr);
    // Translating before scaling keeps x and y in page pixels; the other order would double them
    // too.
    cairo_translate(cr, x, y);
    cairo_scale(cr, kZoom, kZoom);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the source pattern, so it is set after the source. Nearest keeps each
    // bitmap pixel a sharp 2 by 2 square.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

int main()
{
    const Kind kinds[] = {
        {"1 bit, 2 colours", "info_1bit.bmp", 40, 1, BI_RGB, {}, false},
        {"4 bits, 16 colours", "info_4bit.bmp", 40, 4, BI_RGB, {}, false},
        {"8 bits, 256 colours", "info_8bit.bmp", 40, 8, BI_RGB, {}, false},
        {"16 bits, 5-5-5", "info_16bit.bmp", 40, 16, BI_RGB, {}, false},
        {"16 bits, fields 5-6-5", "info_16bit_fields.bmp", 40, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, false},
        {"24 bits", "info_24bit.bmp", 40, 24, BI_RGB, {}, false},
        {"24 bits, top-down", "info_24bit_top_down.bmp", 40, 24, BI_RGB, {}, true},
        {"32 bits", "info_32bit.bmp", 40, 32, BI_RGB, {}, false},
        {"32 bits, fields", "info_32bit_fields.bmp", 40, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, false},
        {"core, 1 bit", "core_1bit.bmp", 12, 1, BI_RGB, {}, false},
        {"core, 4 bits", "core_4bit.bmp", 12, 4, BI_RGB, {}, false},
        {"core, 8 bits", "core_8bit.bmp", 12, 8, BI_RGB, {}, false},
        {"core, 24 bits", "core_24bit.bmp", 12, 24, BI_RGB, {}, false},
    };
    const std::string dir = demo_directory(), files = dir + "/bitmaps";
    if (!win32::make_directories(files)) {
        std::fprintf(stderr, "demo_15_bitmap_files: cannot make %s\n", files.c_str());
        return 1;
    }
    const int count = static_cast<int>(std::size(kinds));
    // A row takes 64 * 2 + 12 = 140 pixels and a column 96 * 2 + 12 = 204, so 13 rows make a page
    // of 650 by 1872.
    const int row_height = kHeight * kZoom + kGap, column = kWidth * kZoom + kGap;
    const int width = kLabelWidth + 2 * column + kGap, height = 40 + count * row_height + kGap;
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.93);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, kLabelWidth + kGap, 26);
    cairo_show_text(cr, "in colour");
    cairo_move_to(cr, kLabelWidth + kGap + column, 26);
    cairo_show_text(cr, "in grey");
    // Counts images rather than files: a file that loads neither way adds two. Drawing goes on, so
    // the page still shows the other kinds.
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const Kind& k = kinds[i];
        const std::string path = files + "/" + k.file;
        if (!bmp_testing::write_file(path, bmp_testing::bmp_file_bytes(spec_of(k)))) {
            std::fprintf(stderr, "demo_15_bitmap_files: cannot write %s\n", path.c_str());
            return 1;
        }
        const std::u16string windows = win32::windows_path(path);
        HGLOBAL colour = LoadPreviewBmpFile(windows.c_str(), nullptr, FALSE);
        HGLOBAL grey = LoadPreviewBmpFile(windows.c_str(), nullptr, TRUE);
        const double y = 40 + i * row_height;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kGap, y + kHeight * kZoom / 2.0 + 5);
        cairo_show_text(cr, k.name);
        int column_index = 0;
        for (HGLOBAL dib : {colour, grey}) {
            cairo_surface_t* image = dib != nullptr ? surface_of(dib) : nullptr;
            if (image != nullptr) {
                draw_image(cr, image, kLabelWidth + kGap + column_index * column, y);
                cairo_surface_destroy(image);
            } else {
                ++failures;
            }
            ++column_index;
        }
        // Zeroed first so that the report prints defined numbers even if the header is not filled
        // in.
        BITMAPINFOHEADER h{};
        ReadDibHeader(colour, &h);
        std::printf("  %-24s %-26s %s: %d x %d, %u bits, %u colours, %u pixel bytes, block %zu bytes\n", k.name, k.file,
                    colour && grey ? "loaded in colour and grey" : "NOT LOADED", h.biWidth, h.biHeight, h.biBitCount,
                    h.biClrUsed, h.biSizeImage, GlobalSize(colour));
        // The blocks are freed only after the report has asked for their size; the images drawn
        // from them hold their own pixels.
        GlobalFree(colour);
        GlobalFree(grey);
    }
    cairo_destroy(cr);
    const std::string png = dir + "/bitmap_files.png";
    const bool written = cairo_surface_write_to_png(page, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(page);
    // Let the font caches go, so that a sanitizer build reports only what is ours.
    cairo_debug_reset_static_data();
    // Comes after cairo's reset, because cairo's font caches hold fontconfig objects that must be
    // released first.
    FcFini();
    std::printf("  picture: %s\n", png.c_str());
    return written && failures == 0 ? 0 : 1;
}
