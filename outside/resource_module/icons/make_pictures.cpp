// make_pictures: writes the resource module's bitmaps as .bmp files, drawn here so that the
// source tree holds no binary pictures.
//
//     make_pictures <folder>     writes <folder>/<id>.bmp for every picture of the table, then
//                                <folder>/pictures.made
//
// 374 is the pattern that fills the background of pictures on a patterned page, 5350 the
// printer the first tab shows; the 96xx pictures serve the tests of the bitmap controls; the
// option pictures of the pages are numbered ones (option_pictures.h). The
// previews that follow the settings have their own: the sample picture the colour adjustments
// recolour (373), the colour modes (895-948, 1013-1015, 1331-1333), the page layouts (pages per
// sheet 5410-5514 and 5547-5585, posters 5590-5613, booklets 5614-5645) and the parts of the
// output picture (7504-7527, 7597-7719). Every preview picture but the small output parts
// carries its number, so a picture of a page shows which one a table chose.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "option_pictures.h"

namespace {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb kMagenta{255, 0, 255};

struct Picture {
    int id;
    int width;
    int height;
    int bits;  // 8: a 256-entry colour table with biClrUsed 0; 24: no table
    std::function<Rgb(int x, int y)> pixel;  // y from the top
};

// The printer of the first tab: a grey body with a dark output slot, a white sheet in the
// output tray, a paper cassette and a green status light, over the page's face colour.
Rgb printer_pixel(int x, int y)
{
    const Rgb face{212, 208, 200}, body{168, 172, 180}, dark{64, 68, 76}, paper{255, 255, 255},
        light{0, 176, 80}, edge{96, 100, 108};
    const bool in_body = x >= 10 && x < 90 && y >= 22 && y < 70;
    if (x >= 30 && x < 70 && y >= 8 && y < 26)
        return paper;
    if (in_body && (x == 10 || x == 89 || y == 22 || y == 69))
        return edge;
    if (x >= 24 && x < 76 && y >= 26 && y < 31)
        return dark;
    if (x >= 16 && x < 84 && y >= 56 && y < 64)
        return (y == 56 || y == 63) ? edge : Rgb{190, 194, 200};
    if (x >= 78 && x < 83 && y >= 36 && y < 40)
        return light;
    return in_body ? body : face;
}

// Digits of 3 x 5 pixels, a row a string.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

// The picture's number at its lower left corner: black digits on a white band, else nothing.
bool number_pixel(int id, int height, int x, int y, Rgb& out)
{
    const std::string digits = std::to_string(id);
    const int top = height - 7, width = static_cast<int>(digits.size()) * 4 + 1;
    if (x >= width || y < top || y >= height)
        return false;
    out = Rgb{255, 255, 255};
    const int dx = x - 1, dy = y - top - 1;
    if (dx >= 0 && dy >= 0 && dy < 5 && dx % 4 < 3 && dx / 4 < static_cast<int>(digits.size()) &&
        kDigits[digits[static_cast<std::size_t>(dx / 4)] - '0'][dy][dx % 4] == '#')
        out = Rgb{0, 0, 0};
    return true;
}

// ---- The page layouts ----------------------------------------------------------------------------
// Each picture is 80 x 64 at 8 bits on magenta: the sheet upright (columns 0 and 1) or lying (2 and 3), its
// bound edge (columns 1 and 3) marked dark red, and on it the layout the row shows.
constexpr int kLayoutWidth = 80, kLayoutHeight = 64;

struct Sheet {
    int left, top, width, height;
    bool inside(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
};

Sheet layout_sheet(int column)
{
    return column < 2 ? Sheet{22, 4, 40, 52} : Sheet{12, 10, 60, 44};
}

// Common to every layout: magenta outside the sheet, its outline, the bound edge, the number.
bool layout_frame(int id, int column, int x, int y, Rgb& out)
{
    const Sheet sheet = layout_sheet(column);
    if (number_pixel(id, kLayoutHeight, x, y, out))
        return true;
    if (!sheet.inside(x, y)) {
        out = kMagenta;
        return true;
    }
    const int dx = x - sheet.left, dy = y - sheet.top;
    if (dx == 0 || dy == 0 || dx == sheet.width - 1 || dy == sheet.height - 1) {
        out = Rgb{96, 96, 96};
        return true;
    }
    const bool bound = column == 1 || column == 3;
    if (bound && (column == 1 ? dx <= 3 : dy <= 3)) {
        out = Rgb{160, 32, 32};
        return true;
    }
    return false;
}

// Pages per sheet: rows 0 to 35 give the count (1, 2, 4, 8, 16, 32), the order of the pages (two
// for 2 pages, four for more) and whether each page is framed. The first page is the darkest.
void pages_of_row(int row, int& pages, int& order, bool& framed)
{
    static const struct { int first_row, pages; } kRuns[] = {{29, 32}, {21, 16}, {13, 8}, {5, 4}, {1, 2}};
    pages = 1;
    order = 0;
    framed = false;
    for (const auto& run : kRuns)
        if (row >= run.first_row) {
            pages = run.pages;
            order = (row - run.first_row) / 2;
            framed = (row - run.first_row) % 2 == 1;
            return;
        }
}

Rgb pages_pixel(int id, int row, int column, int x, int y)
{
    Rgb out{};
    if (layout_frame(id, column, x, y, out))
        return out;
    int pages = 1, order = 0;
    bool framed = false;
    pages_of_row(row, pages, order, framed);
    const bool lying = column >= 2;
    // The grid: more columns than rows on a lying sheet.
    int across = 1, down = 1;
    for (int n = 1; n < pages; n *= 2)
        ((lying ? across <= down : across < down) ? across : down) *= 2;
    const Sheet sheet = layout_sheet(column);
    const int inner_left = sheet.left + 5, inner_top = sheet.top + 5;
    const int cell_w = (sheet.width - 10) / across, cell_h = (sheet.height - 10) / down;
    const int cx = (x - inner_left) / cell_w, cy = (y - inner_top) / cell_h;
    if (x < inner_left || y < inner_top || cx >= across || cy >= down)
        return Rgb{255, 255, 255};
    const int px = (x - inner_left) % cell_w, py = (y - inner_top) % cell_h;
    if (px == cell_w - 1 || py == cell_h - 1)
        return Rgb{255, 255, 255};  // the gap between pages
    if (framed && (px == 0 || py == 0 || px == cell_w - 2 || py == cell_h - 2))
        return Rgb{0, 0, 0};
    // Orders: across from the left, down from the left, across from the right, down from the right.
    const int col = order >= 2 ? across - 1 - cx : cx;
    const int index = order % 2 == 0 ? cy * across + col : col * down + cy;
    const int shade = pages > 1 ? 40 + 170 * index / (pages - 1) : 120;
    return Rgb{static_cast<std::uint8_t>(shade), static_cast<std::uint8_t>(shade), 230};
}

// Posters: 2 x 2, 3 x 3 and 4 x 4 sheets, the odd rows with overlapping tiles; a picture (a red
// disc) runs over all tiles.
Rgb poster_pixel(int id, int row, int column, int x, int y)
{
    Rgb out{};
    if (layout_frame(id, column, x, y, out))
        return out;
    const int tiles = 2 + row / 2;
    const bool overlap = row % 2 == 1;
    const Sheet sheet = layout_sheet(column);
    const int dx = x - sheet.left, dy = y - sheet.top;
    const int tile_w = sheet.width / tiles, tile_h = sheet.height / tiles;
    if (dx % tile_w == 0 || dy % tile_h == 0)
        return Rgb{128, 128, 128};
    if (overlap && (dx % tile_w <= 2 || dy % tile_h <= 2))
        return Rgb{255, 200, 120};
    const int ex = 2 * dx - sheet.width, ey = 2 * dy - sheet.height;
    const int r = (sheet.width < sheet.height ? sheet.width : sheet.height) - 8;
    return ex * ex + ey * ey <= r * r ? Rgb{220, 40, 40} : Rgb{255, 255, 255};
}

// Booklets: two facing pages; the second kind binds on the other side (its spine mark), a cover
// (rows with bit 2) colours the edge, and bit 1 adds the staples on the spine.
Rgb booklet_pixel(int id, int row, int column, int x, int y)
{
    Rgb out{};
    if (layout_frame(id, column, x, y, out))
        return out;
    const bool second_kind = row >= 4, cover = (row & 2) != 0, stapled = (row & 1) != 0;
    const Sheet sheet = layout_sheet(column);
    const int dx = x - sheet.left, dy = y - sheet.top;
    const int spine = sheet.width / 2;
    if (dx == spine || dx == spine - 1)
        return stapled && (dy % 10 == 4 || dy % 10 == 5) ? Rgb{0, 0, 0} : Rgb{64, 64, 64};
    if (cover && (dy < 4 || dy >= sheet.height - 4))
        return Rgb{40, 140, 60};
    const bool first_page = second_kind ? dx > spine : dx < spine;
    if (dy > 8 && dy < sheet.height - 8 && dy % 4 == 0 && (dx % spine) > 4 && (dx % spine) < spine - 4)
        return first_page ? Rgb{40, 40, 200} : Rgb{150, 150, 150};
    return Rgb{255, 255, 255};
}

// ---- The colour modes ----------------------------------------------------------------------------
// 64 x 48 at 8 bits: a sky, a sun, a house and a bar of text, in colour or grey; the number
// tells the many alike apart.
bool grey_mode(int id)
{
    return id >= 901 && id <= 903;
}

Rgb colour_mode_pixel(int id, int x, int y)
{
    Rgb out{};
    if (number_pixel(id, 48, x, y, out))
        return out;
    Rgb c{};
    const int sx = x - 48, sy = y - 10;
    if (sx * sx + sy * sy <= 36)
        c = Rgb{250, 200, 40};
    else if (x >= 14 && x < 34 && y >= 22 && y < 38)
        c = (x >= 21 && x < 27 && y >= 29) ? Rgb{120, 60, 20} : Rgb{200, 70, 50};
    else if (y >= 14 && y < 22 && x >= 14 + (21 - y) && x < 34 - (21 - y))
        c = Rgb{90, 90, 100};
    else if (y >= 38)
        c = Rgb{60, 150, 60};
    else
        c = Rgb{static_cast<std::uint8_t>(110 + 4 * (y / 4)), static_cast<std::uint8_t>(170 + 2 * (y / 4)), 240};
    // The way each mode prints shows as a band of its own at the right edge.
    if (x >= 58)
        c = Rgb{static_cast<std::uint8_t>((id * 37) % 256), static_cast<std::uint8_t>((id * 91) % 256),
                static_cast<std::uint8_t>((id * 53) % 256)};
    if (grey_mode(id)) {
        const auto g = static_cast<std::uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100);
        c = Rgb{g, g, g};
    }
    return c;
}

// ---- The output --------------------------------------------------------------------------------
// Parts of the 160 x 100 output picture, each on magenta where it is not drawn.
Rgb output_printer_pixel(int id, int x, int y)
{
    const bool side = id % 2 == 0, shifter = id >= 7601, large = id == 7599 || id == 7600;
    const int w = side ? 88 : 96, h = side ? 64 : 60;
    const Rgb edge{96, 100, 108}, body{176, 180, 188}, dark{64, 68, 76};
    if (x == 0 || y == 8 || x == w - 1 || y == h - 1)
        return y >= 8 ? edge : kMagenta;
    if (y < 8)
        return shifter && x >= 20 && x < w - 20 ? Rgb{120, 80, 160} : kMagenta;
    if (y >= 14 && y < 18 && x >= 16 && x < w - 16)
        return dark;  // the output slot
    if (large && y >= h - 16 && y < h - 6 && x >= 8 && x < w - 8)
        return Rgb{140, 144, 152};  // the large-paper drawer
    return body;
}

Rgb output_sheet_pixel(int id, int x, int y)
{
    const bool marked = (id - 7603) % 2 == 1;
    if (x == 0 || y == 0)
        return Rgb{128, 128, 128};
    if (marked && x <= 2)
        return Rgb{200, 40, 40};
    return (y % 5 == 0 && x > 4) ? Rgb{180, 180, 200} : Rgb{255, 255, 255};
}

Rgb output_part_pixel(int id, int x, int y, int w, int h)
{
    if (id >= 7504 && id <= 7506)  // staples
        return (y == 3 || y == 4) && (id != 7504 || x < 4) ? Rgb{40, 40, 40} : kMagenta;
    if (id >= 7518 && id <= 7527) {  // punched holes
        const int ex = 2 * x - 7, ey = 2 * y - 7;
        return ex * ex + ey * ey <= 36 ? Rgb{20, 20, 20} : kMagenta;
    }
    if (id >= 7683 && id <= 7686)  // the extension
        return Rgb{120, 124, 132};
    if (id >= 7687 && id <= 7702)  // the fold
        return (x + y) % 6 == 0 ? Rgb{100, 100, 100} : Rgb{240, 240, 240};
    if (id >= 7703 && id <= 7718)  // the binding mark
        return x + y < 12 ? Rgb{200, 40, 40} : kMagenta;
    if (id == 7719)  // the shifted stack
        return (x + 4 < w && y >= 4) || (x >= 4 && y + 4 < h) ? Rgb{235, 235, 235} : kMagenta;
    return kMagenta;
}

std::vector<Picture> preview_pictures()
{
    std::vector<Picture> out;
    // Pages per sheet: rows 0 to 25 from 5410, row 26 at 5514 and 5547-5549, rows 27 to 35 from 5550.
    for (int row = 0; row <= 35; ++row)
        for (int column = 0; column < 4; ++column) {
            const int id = row <= 25   ? 5410 + 4 * row + column
                           : row == 26 ? (column == 0 ? 5514 : 5546 + column)
                                       : 5550 + 4 * (row - 27) + column;
            out.push_back({id, kLayoutWidth, kLayoutHeight, 8,
                           [=](int x, int y) { return pages_pixel(id, row, column, x, y); }});
        }
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 4; ++column) {
            const int id = 5590 + 4 * row + column;
            out.push_back({id, kLayoutWidth, kLayoutHeight, 8,
                           [=](int x, int y) { return poster_pixel(id, row, column, x, y); }});
        }
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 4; ++column) {
            const int id = 5614 + 4 * row + column;
            out.push_back({id, kLayoutWidth, kLayoutHeight, 8,
                           [=](int x, int y) { return booklet_pixel(id, row, column, x, y); }});
        }
    std::vector<int> modes;
    for (int id = 895; id <= 948; ++id)
        modes.push_back(id);
    for (int id : {1013, 1014, 1015, 1331, 1332, 1333})
        modes.push_back(id);
    for (int id : modes)
        out.push_back({id, 64, 48, 8, [=](int x, int y) { return colour_mode_pixel(id, x, y); }});
    for (int id = 7597; id <= 7602; ++id)
        out.push_back({id, id % 2 == 0 ? 88 : 96, id % 2 == 0 ? 64 : 60, 24,
                       [=](int x, int y) { return output_printer_pixel(id, x, y); }});
    // Sheets fed one way (t 0) stand 28 x 36, the other way they lie 36 x 28.
    for (int id = 7603; id <= 7682; ++id) {
        const bool lying = ((id >= 7667 ? id - 7667 : id - 7603) / 2) % 2 == 1;
        out.push_back({id, lying ? 36 : 28, lying ? 28 : 36, 24,
                       [=](int x, int y) { return output_sheet_pixel(id, x, y); }});
    }
    struct Part {
        int first, last, w, h;
    };
    const Part parts[] = {{7504, 7506, 8, 8},    {7518, 7527, 8, 8},    {7683, 7686, 24, 20},
                          {7687, 7702, 24, 16}, {7703, 7718, 12, 12}, {7719, 7719, 40, 30}};
    for (const Part& p : parts)
        for (int id = p.first; id <= p.last; ++id)
            out.push_back({id, p.w, p.h, 24, [=](int x, int y) { return output_part_pixel(id, x, y, p.w, p.h); }});
    return out;
}

// ---- The colour-adjustment sample ----------------------------------------------------------------
// 96 x 64 at 8 bits with a colour table of its own: 0 white and 1 black stay as they are; the
// photograph (left) uses colours 2 to 97, the text (lower right) 98 to 113 and the graphics
// (upper right) 114 to 127, the ranges the adjustments treat apart.
struct IndexedPicture {
    int id;
    int width;
    int height;
    std::vector<Rgb> table;  // 256 entries
    std::function<int(int x, int y)> index;
};

Rgb hue(int h, int lightness)  // h 0..11, lightness 0..7
{
    static const Rgb kHues[12] = {{230, 40, 40},  {230, 130, 40}, {230, 210, 40}, {150, 220, 40},
                                  {40, 190, 60},  {40, 200, 150}, {40, 190, 220}, {40, 120, 220},
                                  {60, 60, 210},  {130, 50, 210}, {200, 50, 190}, {220, 50, 120}};
    const Rgb c = kHues[h];
    auto mix = [&](int v) {
        return static_cast<std::uint8_t>(lightness < 4 ? v * (lightness + 4) / 8 : v + (255 - v) * (lightness - 3) / 6);
    };
    return Rgb{mix(c.r), mix(c.g), mix(c.b)};
}

IndexedPicture sample_picture()
{
    IndexedPicture p{373, 96, 64, std::vector<Rgb>(256, Rgb{0, 0, 0}), nullptr};
    p.table[0] = Rgb{255, 255, 255};
    p.table[1] = Rgb{0, 0, 0};
    for (int h = 0; h < 12; ++h)
        for (int l = 0; l < 8; ++l)
            p.table[static_cast<std::size_t>(2 + h * 8 + l)] = hue(h, l);
    for (int n = 0; n < 16; ++n)
        p.table[static_cast<std::size_t>(98 + n)] =
            Rgb{static_cast<std::uint8_t>(8 * n), static_cast<std::uint8_t>(8 * n), static_cast<std::uint8_t>(40 + 8 * n)};
    static const Rgb kGraphics[14] = {{255, 0, 0},   {0, 160, 0},   {0, 0, 255},   {255, 200, 0}, {0, 200, 200},
                                      {200, 0, 200}, {255, 120, 0}, {120, 60, 0},  {0, 90, 160},  {160, 220, 0},
                                      {255, 160, 200}, {90, 90, 90}, {180, 180, 180}, {0, 60, 30}};
    for (int n = 0; n < 14; ++n)
        p.table[static_cast<std::size_t>(114 + n)] = kGraphics[n];
    p.index = [](int x, int y) {
        if (x == 0 || y == 0 || x == 95 || y == 63)
            return 1;
        if (x < 60)  // the photograph: hues across, lightness down
            return 2 + std::min(11, (x - 1) / 5) * 8 + std::min(7, (y - 1) / 8);
        if (x == 60)
            return 0;
        if (y < 32) {  // the graphics: blocks of the fourteen colours
            const int n = ((x - 61) / 17) * 7 + (y - 1) / 5;
            return n < 14 && (x - 61) % 17 < 15 && (y - 1) % 5 < 4 ? 114 + n : 0;
        }
        // The text: lines of dark strokes, each line a tone of its own.
        const int line = (y - 33) / 4;
        return (y - 33) % 4 < 2 && x > 62 && x < 92 && (x / 3) % 3 != 0 ? 98 + (line * 2) % 16 : 0;
    };
    return p;
}

const Picture kPictures[] = {
    {374, 8, 8, 24, [](int x, int y) { return ((x / 2 + y / 2) % 2) ? Rgb{192, 192, 192} : Rgb{224, 224, 224}; }},
    {5350, 100, 80, 8, printer_pixel},
    // 8 bits (biClrUsed 0): red on the left half, blue on the right.
    // The colour adjustments' scales, stretched over their controls: dark to light, flat to
    // steep stripes, grey to red.
    {5138, 64, 8, 8, [](int x, int) { const auto v = static_cast<std::uint8_t>(x * 4); return Rgb{v, v, v}; }},
    {5139, 64, 8, 8,
     [](int x, int y) {
         const int swing = x * 2;
         const auto v = static_cast<std::uint8_t>(y < 4 ? 128 + swing / 2 : 127 - swing / 2);
         return Rgb{v, v, v};
     }},
    {5140, 64, 8, 8,
     [](int x, int) {
         const auto grey = static_cast<std::uint8_t>(160 - x);
         return Rgb{static_cast<std::uint8_t>(160 + x), grey, grey};
     }},
    {9601, 4, 2, 8, [](int x, int) { return x < 2 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; }},
    // 24 bits: green above, black below.
    {9602, 4, 2, 24, [](int, int y) { return y == 0 ? Rgb{0, 128, 0} : Rgb{0, 0, 0}; }},
    // Every pixel magenta: a composed layer of it shows nothing.
    {9603, 4, 2, 24, [](int, int) { return kMagenta; }},
    // 8 bits, a second layer: magenta but for a blue left column.
    {9604, 4, 2, 8, [](int x, int) { return x == 0 ? Rgb{0, 0, 255} : kMagenta; }},
};

template <typename T>
void put(std::vector<unsigned char>& out, T value)
{
    for (unsigned i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

// A whole .bmp file: file header, 40-byte info header, colour table (biClrUsed 0: the whole
// table of the bit count), rows from the bottom; `pixel(row, x, y)` puts pixel x of row y.
template <typename PutPixel>
void bmp_bytes(int width, int height, int bits, const std::vector<Rgb>& table, PutPixel pixel,
               std::vector<unsigned char>& out)
{
    const int stride = ((width * bits + 31) / 32) * 4;
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size() * 4);
    const std::uint32_t image = static_cast<std::uint32_t>(stride * height);
    out.clear();
    out.push_back('B');
    out.push_back('M');
    put<std::uint32_t>(out, offset + image);
    put<std::uint32_t>(out, 0);
    put<std::uint32_t>(out, offset);
    put<std::uint32_t>(out, 40);
    put<std::int32_t>(out, width);
    put<std::int32_t>(out, height);
    put<std::uint16_t>(out, 1);
    put<std::uint16_t>(out, static_cast<std::uint16_t>(bits));
    put<std::uint32_t>(out, 0);  // BI_RGB
    put<std::uint32_t>(out, image);
    put<std::int32_t>(out, 3780);
    put<std::int32_t>(out, 3780);
    put<std::uint32_t>(out, 0);
    put<std::uint32_t>(out, 0);
    for (const Rgb& c : table) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < width; ++x)
            pixel(row, x, y);
        out.insert(out.end(), row.begin(), row.end());
    }
}

// A picture as a bitmap file: at 8 bits its colours make the colour table in their order.
bool bmp_file(const Picture& p, std::vector<unsigned char>& out)
{
    std::vector<Rgb> table;
    std::vector<std::vector<int>> indexes(static_cast<std::size_t>(p.height), std::vector<int>(p.width));
    if (p.bits == 8) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Rgb c = p.pixel(x, y);
                std::size_t i = 0;
                while (i < table.size() && !(table[i] == c))
                    ++i;
                if (i == table.size())
                    table.push_back(c);
                indexes[y][x] = static_cast<int>(i);
            }
        if (table.size() > 256)
            return false;
        table.resize(256, Rgb{0, 0, 0});
    }
    bmp_bytes(p.width, p.height, p.bits, table,
              [&](std::vector<unsigned char>& row, int x, int y) {
                  if (p.bits == 8) {
                      row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(indexes[y][x]);
                  } else {
                      const Rgb c = p.pixel(x, y);
                      row[3 * static_cast<std::size_t>(x)] = c.b;
                      row[3 * static_cast<std::size_t>(x) + 1] = c.g;
                      row[3 * static_cast<std::size_t>(x) + 2] = c.r;
                  }
              },
              out);
    return true;
}

// A picture of a colour table of its own as a 256-colour bitmap file.
bool indexed_bmp_file(const IndexedPicture& p, std::vector<unsigned char>& out)
{
    if (p.table.size() != 256)
        return false;
    bmp_bytes(p.width, p.height, 8, p.table,
              [&](std::vector<unsigned char>& row, int x, int y) {
                  row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(p.index(x, y));
              },
              out);
    return true;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& file)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size())));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_pictures <folder>\n";
        return 2;
    }
    std::vector<Picture> all(std::begin(kPictures), std::end(kPictures));
    for (Picture& p : preview_pictures())
        all.push_back(std::move(p));
    for (int id : option_pictures::ids())
        all.push_back({id, option_pictures::kWidth, option_pictures::kHeight, 24, [id](int x, int y) {
                           const std::uint32_t c = option_pictures::pixel(id, x, y);
                           return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                      static_cast<std::uint8_t>(c)};
                       }});
    for (const Picture& p : all) {
        std::vector<unsigned char> file;
        const std::string path = std::string(argv[1]) + "/" + std::to_string(p.id) + ".bmp";
        if (!bmp_file(p, file) || !write_file(path, file)) {
            std::cerr << "make_pictures: cannot write " << path << "\n";
            return 1;
        }
    }
    const IndexedPicture sample = sample_picture();
    std::vector<unsigned char> file;
    const std::string path = std::string(argv[1]) + "/" + std::to_string(sample.id) + ".bmp";
    if (!indexed_bmp_file(sample, file) || !write_file(path, file)) {
        std::cerr << "make_pictures: cannot write " << path << "\n";
        return 1;
    }
    std::ofstream made(std::string(argv[1]) + "/pictures.made", std::ios::trunc);
    made << "made\n";
    return made ? 0 : 1;
}
