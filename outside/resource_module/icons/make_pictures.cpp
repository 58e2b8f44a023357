// make_pictures: writes the resource module's bitmaps as .bmp files, drawn here so that the
// source tree holds no binary pictures.
//
//     make_pictures <folder>     writes <folder>/<id>.bmp for every picture of the table, then
//                                <folder>/pictures.made
//
// 374 is the pattern that fills the background of pictures on a patterned page, 5350 the
// printer the first tab shows; the 96xx pictures serve the tests of the bitmap controls; the
// option pictures of the pages draw what their option does, with their number as a key in a
// corner (option_pictures.h). The
// previews that follow the settings have their own: the sample picture the colour adjustments
// recolour (373), the colour modes (895-948, 1013-1015, 1331-1333), the page layouts (pages per
// sheet 5410-5514 and 5547-5585, posters 5590-5613, booklets 5614-5645) and the parts of the
// output picture (7504-7527, 7597-7719). Every preview picture but the small output parts
// carries its number, so a picture of a page shows which one a table chose.
#include <algorithm>
#include <cstdlib>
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

// ---- The option pictures ---------------------------------------------------------------------
// 40 x 30 tiles: a white ground in a grey frame, and on it a sheet, a printer or a mark that
// shows the option; the key of option_pictures.h sits in the lower left corner.
class Tile {
public:
    static constexpr int W = option_pictures::kWidth, H = option_pictures::kHeight;
    Tile()
    {
        rect(0, 0, W, H, kFrame);
        rect(1, 1, W - 2, H - 2, kWhite);
    }
    void dot(int x, int y, Rgb c)
    {
        if (x >= 1 && y >= 1 && x < W - 1 && y < H - 1)
            px_[y][x] = c;
    }
    void rect(int x, int y, int w, int h, Rgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (i >= 0 && j >= 0 && i < W && j < H)
                    px_[j][i] = c;
    }
    void outline(int x, int y, int w, int h, Rgb c)
    {
        rect(x, y, w, 1, c);
        rect(x, y + h - 1, w, 1, c);
        rect(x, y, 1, h, c);
        rect(x + w - 1, y, 1, h, c);
    }
    void line(int x0, int y0, int x1, int y1, Rgb c)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void disc(int cx, int cy, int r, Rgb c)
    {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    dot(x, y, c);
    }
    Rgb at(int x, int y) const { return px_[y][x]; }

    static constexpr Rgb kWhite{255, 255, 255}, kFrame{160, 160, 160}, kInk{48, 48, 48}, kEdge{96, 96, 96},
        kLines{176, 176, 188}, kBlue{32, 96, 192}, kGreen{0, 160, 80}, kRed{200, 40, 40}, kCyan{0, 160, 224},
        kMagenta{224, 0, 122}, kYellow{255, 208, 0}, kGrey{150, 150, 150};

private:
    Rgb px_[H][W]{};
};

// A sheet with lines of text: upright (16 x 24) or lying (24 x 16), centred in the tile.
struct SheetBox {
    int x, y, w, h;
};

SheetBox sheet(Tile& t, bool lying, int shift = 0, bool lines = true)
{
    const SheetBox b = lying ? SheetBox{8 + shift, 7, 24, 16} : SheetBox{12 + shift, 3, 16, 24};
    t.rect(b.x, b.y, b.w, b.h, Tile::kWhite);
    t.outline(b.x, b.y, b.w, b.h, Tile::kEdge);
    if (lines)
        for (int y = b.y + 3; y < b.y + b.h - 2; y += 3)
            t.rect(b.x + 3, y, b.w - 6, 1, Tile::kLines);
    return b;
}

// A small printer: body, output slot, paper on top and a light.
void printer(Tile& t, int x, int y, Rgb light)
{
    t.rect(x + 6, y, 12, 5, Tile::kWhite);
    t.outline(x + 6, y, 12, 5, Tile::kEdge);
    t.rect(x, y + 4, 24, 12, Rgb{168, 172, 180});
    t.outline(x, y + 4, 24, 12, Tile::kEdge);
    t.rect(x + 4, y + 6, 16, 2, Rgb{64, 68, 76});
    t.rect(x + 19, y + 10, 3, 2, light);
    t.rect(x + 3, y + 12, 18, 2, Rgb{140, 144, 152});
}

// A band of colour samples, or their greys.
void colour_band(Tile& t, int x, int y, int w, int h, bool grey)
{
    const Rgb colours[4] = {Tile::kCyan, Tile::kMagenta, Tile::kYellow, Tile::kInk};
    for (int i = 0; i < 4; ++i) {
        Rgb c = colours[i];
        if (grey) {
            const auto g = static_cast<std::uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100);
            c = Rgb{g, g, g};
        }
        t.rect(x + i * w / 4, y, w / 4, h, c);
    }
}

void colour_mode(Tile& t, int value)
{
    const SheetBox b = sheet(t, true, 0, false);
    if (value == 0) {  // automatic: colour where the page has it, grey elsewhere
        colour_band(t, b.x + 3, b.y + 3, 8, 10, false);
        colour_band(t, b.x + 13, b.y + 3, 8, 10, true);
        t.rect(b.x + 12, b.y + 2, 1, 12, Tile::kEdge);
    } else {
        colour_band(t, b.x + 3, b.y + 3, 18, 10, value == 1);
    }
}

void matching(Tile& t, int value)
{
    const SheetBox b = sheet(t, false, 6, false);
    colour_band(t, b.x + 3, b.y + 3, 10, 18, value == 1);
    if (value == 1) {  // off: the colours as they come
        t.line(4, 25, 14, 5, Tile::kRed);
        t.line(5, 25, 15, 5, Tile::kRed);
    } else if (value == 3) {  // by the computer: a screen
        t.rect(3, 8, 12, 9, Tile::kEdge);
        t.rect(4, 9, 10, 7, Tile::kBlue);
        t.rect(7, 17, 4, 3, Tile::kEdge);
    } else {  // by the printer, or another kind: a small printer
        t.rect(3, 10, 12, 8, Rgb{168, 172, 180});
        t.outline(3, 10, 12, 8, Tile::kEdge);
        t.rect(5, 12, 8, 1, Rgb{64, 68, 76});
        t.rect(5, 6 + value % 2, 8, 4, Tile::kWhite);
        t.outline(5, 6 + value % 2, 8, 4, Tile::kEdge);
    }
}

void intent(Tile& t, int value)
{
    const SheetBox b = sheet(t, true, 0, false);
    if (value == 1 || value == 0) {  // a photograph: sky, sun, hills
        t.rect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, Rgb{150, 200, 240});
        t.disc(b.x + 17, b.y + 5, 3, Tile::kYellow);
        for (int x = b.x + 1; x < b.x + b.w - 1; ++x) {
            const int top = b.y + 9 + (x % 7 < 4 ? x % 7 : 7 - x % 7) / 2;
            t.rect(x, top, 1, b.y + b.h - 1 - top, Rgb{60, 150, 60});
        }
    } else if (value == 2) {  // vivid: strong blocks
        colour_band(t, b.x + 2, b.y + 2, 20, 12, false);
    } else {  // exact colours: a grid of swatches, its tint by the value
        const Rgb swatches[6] = {Tile::kCyan, Tile::kMagenta, Tile::kYellow, Tile::kRed, Tile::kGreen, Tile::kBlue};
        for (int i = 0; i < 6; ++i)
            t.rect(b.x + 2 + (i % 3) * 7, b.y + 2 + (i / 3) * 6, 6, 5, swatches[(i + value) % 6]);
    }
}

// Gradation and screening: dots whose spacing follows the value, or a smooth ramp.
void gradation(Tile& t, int value)
{
    const SheetBox b = sheet(t, true, 0, false);
    if (value == 2 || value == 6) {
        for (int x = b.x + 1; x < b.x + b.w - 1; ++x) {
            const auto g = static_cast<std::uint8_t>(40 + 200 * (x - b.x) / b.w);
            t.rect(x, b.y + 2, 1, b.h - 4, Rgb{g, g, g});
        }
        return;
    }
    const int step = 3 + value % 2;
    for (int y = b.y + 2; y < b.y + b.h - 2; y += step)
        for (int x = b.x + 2; x < b.x + b.w - 2; x += step) {
            const int size = x - b.x < b.w / 3 ? 1 : 2;
            t.rect(x, y, size, size, Tile::kInk);
        }
}

// Quality: steps of a meter, more of them filled the finer the quality, beside a letter whose
// edge is the smoother the finer.
void quality(Tile& t, int step)
{
    const SheetBox b = sheet(t, false, -6, false);
    const int fine = step % 5;
    for (int y = b.y + 4; y < b.y + 20; ++y)
        for (int x = b.x + 4; x < b.x + 12; ++x)
            if ((x - b.x < 7 || y - b.y > 16) && ((x + y) % (5 - fine) != 0 || fine == 4))
                t.dot(x, y, Tile::kInk);
    for (int i = 0; i < 5; ++i) {
        const int h = 4 + 4 * i;
        t.rect(24 + i * 3, 25 - h, 2, h, i <= fine ? Tile::kBlue : Rgb{210, 210, 220});
    }
}

void job_type(Tile& t, int value)
{
    if (value == 0) {
        printer(t, 8, 7, Tile::kGreen);
        return;
    }
    if (value == 5) {  // fax: a handset over a box
        t.rect(8, 14, 24, 11, Rgb{168, 172, 180});
        t.outline(8, 14, 24, 11, Tile::kEdge);
        t.rect(10, 8, 20, 4, Tile::kInk);
        t.rect(10, 8, 4, 7, Tile::kInk);
        t.rect(26, 8, 4, 7, Tile::kInk);
        for (int i = 0; i < 3; ++i)
            t.rect(12 + 6 * i, 18, 4, 2, Tile::kWhite);
        return;
    }
    const SheetBox b = sheet(t, false, -5);
    const int x = b.x + b.w - 2, y = 14;
    if (value == 2) {  // secure: a padlock
        t.outline(x + 1, y - 5, 6, 7, Tile::kInk);
        t.rect(x - 1, y, 10, 9, Rgb{200, 160, 40});
        t.rect(x + 3, y + 3, 2, 3, Tile::kInk);
    } else if (value == 3) {  // hold: a pause mark
        t.disc(x + 4, y + 4, 6, Tile::kBlue);
        t.rect(x + 1, y + 1, 2, 7, Tile::kWhite);
        t.rect(x + 5, y + 1, 2, 7, Tile::kWhite);
    } else if (value == 4) {  // proof: a tick on a second sheet
        t.disc(x + 4, y + 4, 6, Tile::kGreen);
        t.line(x + 1, y + 4, x + 3, y + 7, Tile::kWhite);
        t.line(x + 3, y + 7, x + 7, y + 1, Tile::kWhite);
    }
}

// 2-sided: the sheet and, behind it, its back turned over the bound edge.
void duplex(Tile& t, int value, bool lying)
{
    if (value == 1) {
        sheet(t, lying);
        return;
    }
    const bool long_edge = value == 2;
    const bool side_bound = lying ? !long_edge : long_edge;  // bound at the left edge, else the top
    // The back leaf, then the front one over it with the bound edge in blue.
    const SheetBox back = side_bound ? (lying ? SheetBox{3, 7, 16, 16} : SheetBox{3, 3, 12, 24})
                                     : (lying ? SheetBox{8, 2, 24, 12} : SheetBox{12, 2, 16, 11});
    const SheetBox front = side_bound ? (lying ? SheetBox{19, 7, 18, 16} : SheetBox{16, 3, 14, 24})
                                      : (lying ? SheetBox{8, 14, 24, 13} : SheetBox{12, 14, 16, 13});
    t.rect(back.x, back.y, back.w, back.h, Rgb{230, 230, 236});
    t.outline(back.x, back.y, back.w, back.h, Tile::kEdge);
    t.rect(front.x, front.y, front.w, front.h, Tile::kWhite);
    t.outline(front.x, front.y, front.w, front.h, Tile::kEdge);
    if (side_bound)
        t.rect(front.x - 1, front.y, 2, front.h, Tile::kBlue);
    else
        t.rect(front.x, front.y - 1, front.w, 2, Tile::kBlue);
}

void staple(Tile& t, int value, bool lying)
{
    if (value == 9 || value == 10 || value == 11) {  // the booklet's fold, stapled or not
        const SheetBox b = sheet(t, true);
        t.rect(b.x + b.w / 2, b.y, 1, b.h, Tile::kEdge);
        if (value != 10)
            for (int y : {b.y + 3, b.y + b.h - 5})
                t.rect(b.x + b.w / 2 - 1, y, 3, 2, Tile::kInk);
        return;
    }
    const SheetBox b = sheet(t, lying);
    auto mark = [&](int x, int y, bool across) { t.rect(x, y, across ? 4 : 2, across ? 2 : 4, Tile::kInk); };
    const int l = b.x + 1, r = b.x + b.w - 5, top = b.y + 1, bottom = b.y + b.h - 5;
    switch (value) {
    case 1: mark(l, top, true); break;
    case 2: mark(r, top, true); break;
    case 3: mark(l, bottom + 2, true); break;
    case 4: mark(r, bottom + 2, true); break;
    case 5: mark(l, b.y + b.h / 3, false), mark(l, b.y + 2 * b.h / 3 - 3, false); break;
    case 6: mark(b.x + b.w / 3 - 2, top, true), mark(b.x + 2 * b.w / 3 - 2, top, true); break;
    case 7: mark(r + 2, b.y + b.h / 3, false), mark(r + 2, b.y + 2 * b.h / 3 - 3, false); break;
    case 8: mark(b.x + b.w / 3 - 2, bottom + 2, true), mark(b.x + 2 * b.w / 3 - 2, bottom + 2, true); break;
    default: break;
    }
}

void punch(Tile& t, int value, bool lying)
{
    const SheetBox b = sheet(t, lying);
    auto holes = [&](bool along_side, int at) {
        for (int i = 1; i <= 3; ++i) {
            if (along_side)
                t.rect(at - 1, b.y + i * b.h / 4 - 1, 2, 2, Tile::kInk);
            else
                t.rect(b.x + i * b.w / 4 - 1, at - 1, 2, 2, Tile::kInk);
        }
    };
    switch (value) {
    case 1: holes(true, b.x + 3); break;
    case 2: holes(false, b.y + 3); break;
    case 3: holes(true, b.x + b.w - 4); break;
    case 4: holes(false, b.y + b.h - 4); break;
    case 5:
        holes(true, b.x + 3);
        t.line(b.x + b.w / 2, b.y + 1, b.x + b.w / 2, b.y + b.h - 2, Tile::kGrey);
        break;
    default: break;
    }
}

// Folds: the sheet seen from its edge, in as many panels as the fold makes.
void fold(Tile& t, int value)
{
    if (value == 0) {
        sheet(t, false);
        return;
    }
    const int panels = value == 1 ? 2 : value == 4 ? 4 : 3;
    const bool zigzag = value == 3 || value == 5;
    int x = 6, y = 22;
    for (int i = 0; i < panels; ++i) {
        const int nx = x + 28 / panels, ny = zigzag ? (i % 2 == 0 ? 8 : 22) : (i == 0 ? 8 : 22 - 4 * i);
        t.line(x, y, nx, ny, Tile::kInk);
        t.line(x, y + 1, nx, ny + 1, Tile::kBlue);
        x = nx;
        y = ny;
    }
}

// The feed: a sheet with an arrow along its long or its short edge.
void feed(Tile& t, bool long_edge_first)
{
    const SheetBox b = sheet(t, long_edge_first, 0, false);
    const int cx = b.x + b.w / 2;
    t.rect(cx - 1, b.y + 4, 3, b.h - 6, Tile::kBlue);
    for (int i = 0; i < 4; ++i)
        t.rect(cx - 1 - i, b.y + 4 + i, 3 + 2 * i, 1, Tile::kBlue);
    t.rect(b.x, b.y, b.w, 2, Tile::kInk);
}

// The setup wizard's finishing: one sheet, a booklet or a poster of four.
void finish(Tile& t, int value)
{
    if (value == 1) {
        t.rect(6, 6, 28, 18, Tile::kWhite);
        t.outline(6, 6, 14, 18, Tile::kEdge);
        t.outline(20, 6, 14, 18, Tile::kEdge);
        for (int y = 10; y < 22; y += 3)
            t.rect(9, y, 8, 1, Tile::kLines), t.rect(23, y, 8, 1, Tile::kLines);
    } else if (value == 2) {
        for (int i = 0; i < 4; ++i) {
            const int x = 9 + (i % 2) * 11, y = 4 + (i / 2) * 11;
            t.rect(x, y, 10, 10, Tile::kWhite);
            t.outline(x, y, 10, 10, Tile::kEdge);
        }
        t.disc(19, 14, 7, Tile::kRed);
    } else {
        sheet(t, false);
    }
}

Tile option_tile(int id)
{
    Tile t;
    if (id >= 5314 && id <= 5316) {
        colour_mode(t, id == 5314 ? 0 : id == 5315 ? 1 : 2);
    } else if ((id >= 5317 && id <= 5320) || id == 5399) {
        matching(t, id == 5399 ? 3 : id - 5316);
    } else if (id >= 5321 && id <= 5333) {
        intent(t, id - 5320);
    } else if (id >= 5334 && id <= 5340) {
        gradation(t, id - 5334);
    } else if (id >= 5341 && id <= 5349) {
        quality(t, id - 5341);
    } else if (id >= 5400 && id <= 5408) {
        quality(t, id - 5400);
    } else if (id >= 5352 && id <= 5357) {
        const int values[] = {0, 1, 2, 4, 3, 5};  // 5352 to 5357 in the job types' order
        job_type(t, values[id - 5352]);
    } else if (id >= 5358 && id <= 5362) {
        duplex(t, id == 5358 ? 1 : id <= 5360 ? 2 : 3, id == 5360 || id == 5362);
    } else if (id == 5646) {
        duplex(t, 1, true);
    } else if (id >= 5363 && id <= 5382) {
        const int value = id == 5363 ? 0 : id >= 5380 ? id - 5371 : (id - 5364) / 2 + 1;
        staple(t, value, id >= 5364 && id <= 5379 && (id - 5364) % 2 == 1);
    } else if (id >= 5383 && id <= 5392) {
        const int value = id == 5383 ? 0 : id == 5392 ? 5 : (id - 5384) / 2 + 1;
        punch(t, value, id >= 5384 && id <= 5391 && (id - 5384) % 2 == 1);
    } else if (id >= 5393 && id <= 5398) {
        fold(t, id - 5393);
    } else if (id >= 5647 && id <= 5650) {
        feed(t, id == 5648 || id == 5649);
    } else if (id == 5651) {
        printer(t, 8, 7, Tile::kGreen);
        t.disc(31, 22, 4, Tile::kBlue);
        t.rect(30, 20, 3, 1, Tile::kWhite);
        t.rect(31, 21, 1, 4, Tile::kWhite);
    } else if (id == 5657 || id == 5659 || id == 5660) {
        finish(t, id == 5657 ? 0 : id == 5659 ? 1 : 2);
    }
    return t;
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

// The page the stamp preview draws on (529 landscape, 530 portrait): a white page area that
// starts 2 pixels in from the top-left corner and leaves 2 pixels at the right and bottom for
// its shadow.
Rgb stamp_page_pixel(int width, int height, int x, int y)
{
    const bool right = x >= width - 2, bottom = y >= height - 2;
    if ((right && y < 2) || (bottom && x < 2))
        return Rgb{192, 192, 192};
    if (right || bottom)
        return Rgb{128, 128, 128};
    if (x == 0 || y == 0)
        return Rgb{160, 160, 160};
    if (x == 1 || y == 1)
        return Rgb{64, 64, 64};
    return Rgb{255, 255, 255};
}

// A step of the setup wizard's indicator: an arrow pointing right in the step's colour, on the
// window colour, with a darker edge.
Picture step_picture(int id, Rgb fill, Rgb edge)
{
    constexpr int kWidth = 126, kHeight = 26, kPoint = 13;
    return {id, kWidth, kHeight, 24, [fill, edge](int x, int y) {
                const int from_middle = y < kHeight / 2 ? kHeight / 2 - 1 - y : y - kHeight / 2;
                const int right = kWidth - 1 - from_middle;  // the point's slope
                if (x > right)
                    return Rgb{255, 255, 255};
                return x == 0 || y == 0 || y == kHeight - 1 || x >= right - 1 ? edge : fill;
            }};
}

// The picture beside the wizard's button: a wand with a star at its tip.
Rgb wand_pixel(int x, int y)
{
    const Rgb face{212, 208, 200}, wand{64, 68, 76}, star{255, 200, 0};
    if (x + y >= 38 && x + y <= 41 && x >= 8 && x < 30)
        return wand;
    const int dx = x - 30, dy = y - 9;
    if ((dx == 0 && dy >= -6 && dy <= 6) || (dy == 0 && dx >= -6 && dx <= 6) || (dx == dy && dx >= -4 && dx <= 4) ||
        (dx == -dy && dx >= -4 && dx <= 4))
        return star;
    return face;
}

const Picture kPictures[] = {
    step_picture(5654, Rgb{153, 204, 255}, Rgb{0, 84, 166}),   // the current step
    step_picture(5655, Rgb{232, 232, 232}, Rgb{160, 160, 160}),  // a later step
    step_picture(5656, Rgb{200, 235, 200}, Rgb{40, 130, 40}),    // a finished step
    {5661, 40, 30, 24, wand_pixel},
    {374, 8, 8, 24, [](int x, int y) { return ((x / 2 + y / 2) % 2) ? Rgb{192, 192, 192} : Rgb{224, 224, 224}; }},
    // The stamp preview's pages: a page area of 151 by 106 (landscape) and 106 by 151.
    {529, 155, 110, 24, [](int x, int y) { return stamp_page_pixel(155, 110, x, y); }},
    {530, 110, 155, 24, [](int x, int y) { return stamp_page_pixel(110, 155, x, y); }},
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
    for (int id : option_pictures::ids()) {
        const Tile tile = option_tile(id);
        all.push_back({id, option_pictures::kWidth, option_pictures::kHeight, 24, [id, tile](int x, int y) {
                           if (!option_pictures::in_key(x, y))
                               return tile.at(x, y);
                           const std::uint32_t c = option_pictures::key_colour(id);
                           return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                      static_cast<std::uint8_t>(c)};
                       }});
    }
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
