// make_icons: writes the resource module's icons as .ico files, one a picture of the table
// below, so the build needs no drawn files. Each icon holds a 16 x 16 and a 32 x 32 image of
// 32 bits with its mask; the picture fills the upper left 16 x 16 pixels of both (the rest of
// the larger one is transparent, as list entries show only that much): a page with the margin
// or edge it stands for, the layout of pages, a booklet, the way a sheet is fed, or a mark.
//
//     make_icons <folder>     writes <folder>/<id>.ico for every icon of the table and
//                             <folder>/<id>.bmp for every picture of the status window
//                             (status_pictures.h), then <folder>/icons.made, the ids a
//                             line, which the build waits for
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "status_pictures.h"

namespace {

using Rgb = std::uint32_t;  // 0xRRGGBB

enum class Motif {
    box, ticked_box, warning, barred, square, circle, diamond, bars, printer,
    margin,       // a page with one margin marked: arg the side (0 left, 1 right, 2 top, 3 bottom)
    edge,         // a page with its leading (arg 0..4) or trailing (arg 10..14) edge corrected
    side_by_side, column, poster, booklet, single,  // layouts; arg 0 none, 1 first edge, 2 second edge
    cover,        // a booklet: arg bit 0 printed cover, bit 1 the second kind
    feed,         // a sheet fed along its long edge (arg 0) or its short edge (arg 1)
};

struct IconDraft {
    int id;
    Motif motif;
    Rgb colour;
    const char* what;
    int arg = 0;
    bool lying = false;  // the page lies (landscape, or the turned feed)
};
// clang-format off
static const IconDraft kIcons[] = {
    {252,  Motif::box,        0x404040, "check-box entry, off"},
    {253,  Motif::ticked_box, 0x1F6F1F, "check-box entry, on"},
    {384,  Motif::barred,     0xC02020, "option not available"},
    {859,  Motif::warning,    0xE0A000, "option available with a condition"},
    {2379, Motif::circle,     0x2060C0, "value 0x0202"},
    {2380, Motif::diamond,    0xC06020, "value 0x0303"},
    {2381, Motif::bars,       0x802080, "value 0x0404"},
    {2425, Motif::square,     0x208080, "value 0x0102"},
    {64082, Motif::printer,   0x303080, "the printer, in the property sheets' title"},
    // The status window: its own icon, the user's guide warning and the supply states.
    {20001, Motif::printer,   0x2060C0, "status window"},
    {20002, Motif::warning,   0xE0A000, "user's guide not installed"},
    {20007, Motif::circle,    0x20A040, "supply state: OK"},
    {20008, Motif::warning,   0xD03020, "supply state: check or replace"},
    {20009, Motif::warning,   0xE0C000, "supply state: low"},
    {20010, Motif::barred,    0x808080, "supply state: unknown or not supported"},
    // Beside the layout settings: the kind of layout, for each binding edge.
    {359,  Motif::side_by_side, 0x2060C0, "layout: pages side by side, first edge", 1},
    {360,  Motif::column,       0x2060C0, "layout: pages in a column, first edge", 1},
    {361,  Motif::poster,       0x2060C0, "layout: poster, first edge", 1},
    {362,  Motif::booklet,      0x2060C0, "layout: booklet, first edge", 1},
    {363,  Motif::single,       0x2060C0, "layout: one page a sheet", 0},
    {364,  Motif::side_by_side, 0xC06020, "binding: pages side by side, first edge", 1},
    {365,  Motif::column,       0xC06020, "binding: pages in a column, first edge", 1},
    {366,  Motif::poster,       0xC06020, "binding: poster, first edge", 1},
    {367,  Motif::booklet,      0xC06020, "binding: booklet, first edge", 1},
    {369,  Motif::side_by_side, 0xC06020, "binding: pages side by side, second edge", 2},
    {370,  Motif::column,       0xC06020, "binding: pages in a column, second edge", 2},
    {371,  Motif::booklet,      0xC06020, "binding: booklet, second edge", 2},
    {372,  Motif::poster,       0xC06020, "binding: poster, second edge", 2},
    {996,  Motif::poster,       0x2060C0, "layout: poster, second edge", 2},
    {997,  Motif::column,       0x2060C0, "layout: pages in a column, second edge", 2},
    {998,  Motif::booklet,      0x2060C0, "layout: booklet, second edge", 2},
    {999,  Motif::side_by_side, 0x2060C0, "layout: pages side by side, second edge", 2},
    // Beside the booklet settings: with and without a cover, for each booklet kind.
    {801,  Motif::cover,      0x802080, "booklet cover: none, second kind", 2},
    {802,  Motif::cover,      0x208020, "booklet cover: printed, second kind", 3},
    {803,  Motif::cover,      0x2060C0, "booklet: with cover, second kind", 3},
    {804,  Motif::cover,      0x2060C0, "booklet: with cover, first kind", 1},
    {805,  Motif::cover,      0x606060, "booklet: no cover, second kind", 2},
    {806,  Motif::cover,      0x606060, "booklet: no cover, first kind", 0},
    {807,  Motif::cover,      0x802080, "booklet cover: none, first kind", 0},
    {808,  Motif::cover,      0x208020, "booklet cover: printed, first kind", 1},
    // The tray lists: paper fed along its long edge, and along its short edge.
    {1011, Motif::feed,       0x3070B0, "tray paper fed long edge first", 0},
    {1012, Motif::feed,       0x3070B0, "tray paper fed short edge first", 1},
    // The paper tab: the length correction at the leading and the trailing edge, by correction
    // and by feed (the turned feed lays the page down), and the four margin sides, portrait and
    // landscape.
    {893,  Motif::edge, 0x2060C0, "leading edge: no correction", 0},
    {1003, Motif::edge, 0x2060C0, "leading edge: no correction, turned feed", 0, true},
    {875,  Motif::edge, 0x2060C0, "leading edge: first correction", 1},
    {1001, Motif::edge, 0x2060C0, "leading edge: first correction, turned feed", 1, true},
    {896,  Motif::edge, 0x2060C0, "leading edge: second correction", 2},
    {1004, Motif::edge, 0x2060C0, "leading edge: second correction, turned feed", 2, true},
    {890,  Motif::edge, 0x2060C0, "leading edge: third correction", 3},
    {1002, Motif::edge, 0x2060C0, "leading edge: third correction, turned feed", 3, true},
    {887,  Motif::edge, 0x2060C0, "leading edge: fourth correction", 4},
    {1005, Motif::edge, 0x2060C0, "leading edge: fourth correction, turned feed", 4, true},
    {891,  Motif::edge, 0xC06020, "trailing edge: no correction", 10},
    {892,  Motif::edge, 0xC06020, "trailing edge: no correction, turned feed", 10, true},
    {897,  Motif::edge, 0xC06020, "trailing edge: first correction", 11},
    {898,  Motif::edge, 0xC06020, "trailing edge: first correction, turned feed", 11, true},
    {894,  Motif::edge, 0xC06020, "trailing edge: second correction", 12},
    {895,  Motif::edge, 0xC06020, "trailing edge: second correction, turned feed", 12, true},
    {888,  Motif::edge, 0xC06020, "trailing edge: third correction", 13},
    {889,  Motif::edge, 0xC06020, "trailing edge: third correction, turned feed", 13, true},
    {885,  Motif::edge, 0xC06020, "trailing edge: fourth correction", 14},
    {886,  Motif::edge, 0xC06020, "trailing edge: fourth correction, turned feed", 14, true},
    {876,  Motif::margin, 0x2060C0, "left margin, portrait", 0},
    {900,  Motif::margin, 0x2060C0, "left margin, landscape", 0, true},
    {882,  Motif::margin, 0x2060C0, "right margin, portrait", 1},
    {881,  Motif::margin, 0x2060C0, "right margin, landscape", 1, true},
    {884,  Motif::margin, 0x2060C0, "top margin, portrait", 2},
    {883,  Motif::margin, 0x2060C0, "top margin, landscape", 2, true},
    {880,  Motif::margin, 0x2060C0, "bottom margin, portrait", 3},
    {879,  Motif::margin, 0x2060C0, "bottom margin, landscape", 3, true},
};
// clang-format on

constexpr int kPicture = 16;  // the drawn part: 16 x 16 pixels at the upper left

// A picture being drawn: colours and which pixels are set (the others are transparent).
struct Canvas {
    Rgb colour[kPicture][kPicture] = {};
    bool set[kPicture][kPicture] = {};
    void dot(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < kPicture && y < kPicture) {
            colour[y][x] = c;
            set[y][x] = true;
        }
    }
};

constexpr Rgb kWhite = 0xFFFFFF, kBlack = 0x000000, kEdge = 0x606060, kLines = 0xB0B0BC;

void fill(Canvas& p, int x, int y, int w, int h, Rgb c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) p.dot(i, j, c);
}

void frame(Canvas& p, int x, int y, int w, int h, Rgb c)
{
    fill(p, x, y, w, 1, c), fill(p, x, y + h - 1, w, 1, c), fill(p, x, y, 1, h, c), fill(p, x + w - 1, y, 1, h, c);
}

struct Box {
    int x, y, w, h;
};

// A page: upright 10 x 14, lying 14 x 10, with lines of text when asked.
Box page(Canvas& p, bool lying, bool lines)
{
    const Box b = lying ? Box{1, 3, 14, 10} : Box{3, 1, 10, 14};
    fill(p, b.x, b.y, b.w, b.h, kWhite);
    frame(p, b.x, b.y, b.w, b.h, kEdge);
    if (lines)
        for (int y = b.y + 3; y < b.y + b.h - 2; y += 2) fill(p, b.x + 3, y, b.w - 6, 1, kLines);
    return b;
}

// The shapes of the marks, in the whole 16 x 16 picture.
void shape(Canvas& p, Motif motif, Rgb c)
{
    switch (motif) {
    case Motif::box:
    case Motif::ticked_box:
        fill(p, 2, 2, 12, 12, kWhite);
        frame(p, 2, 2, 12, 12, c);
        if (motif == Motif::ticked_box)
            for (int thick = 0; thick < 2; ++thick) {
                for (int i = 0; i < 3; ++i) p.dot(4 + i, 7 + i + thick, kBlack);
                for (int i = 0; i < 5; ++i) p.dot(7 + i, 8 - i + thick, kBlack);
            }
        break;
    case Motif::warning:
        for (int y = 1; y < 15; ++y)
            for (int x = 8 - (y + 1) / 2; x < 8 + (y + 1) / 2; ++x) p.dot(x, y, c);
        fill(p, 7, 5, 2, 6, kBlack);
        fill(p, 7, 12, 2, 2, kBlack);
        break;
    case Motif::barred:
    case Motif::circle:
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x)
                if ((2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15) <= 170) p.dot(x, y, c);
        if (motif == Motif::barred) fill(p, 4, 7, 8, 2, kWhite);
        break;
    case Motif::square:
        fill(p, 2, 2, 12, 12, c);
        break;
    case Motif::diamond:
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x)
                if ((x > 7 ? x - 8 : 7 - x) + (y > 7 ? y - 8 : 7 - y) <= 6) p.dot(x, y, c);
        break;
    case Motif::bars:
        for (int i = 0; i < 4; ++i) fill(p, 2 + 3 * i, 12 - 3 * i, 2, 3 + 3 * i, c);
        break;
    case Motif::printer:
        fill(p, 4, 1, 8, 5, kWhite), frame(p, 4, 1, 8, 5, kEdge);
        fill(p, 1, 5, 14, 8, c), frame(p, 1, 5, 14, 8, kEdge);
        fill(p, 3, 7, 10, 1, kBlack);
        fill(p, 11, 10, 2, 1, 0x00B050);
        break;
    default:
        break;
    }
}

void draw_icon(Canvas& p, const IconDraft& d)
{
    const Rgb c = d.colour;
    switch (d.motif) {
    case Motif::margin: {
        const Box b = page(p, d.lying, true);
        if (d.arg == 0) fill(p, b.x + 1, b.y + 1, 2, b.h - 2, c);
        if (d.arg == 1) fill(p, b.x + b.w - 3, b.y + 1, 2, b.h - 2, c);
        if (d.arg == 2) fill(p, b.x + 1, b.y + 1, b.w - 2, 2, c);
        if (d.arg == 3) fill(p, b.x + 1, b.y + b.h - 3, b.w - 2, 2, c);
        break;
    }
    case Motif::edge: {
        // The leading edge is the top of the fed page, the trailing edge its bottom; each tick
        // is a step of correction.
        const Box b = page(p, d.lying, false);
        const bool trailing = d.arg >= 10;
        const int steps = d.arg % 10, y = trailing ? b.y + b.h - 3 : b.y + 1;
        frame(p, b.x + 1, y, b.w - 2, 2, c);
        if (steps > 0) fill(p, b.x + 1, y, b.w - 2, 2, c);
        for (int i = 0; i < steps; ++i) fill(p, b.x + 2 + 2 * i, trailing ? y - 3 : y + 3, 1, 2, kBlack);
        break;
    }
    case Motif::side_by_side:
    case Motif::column:
    case Motif::poster:
    case Motif::booklet:
    case Motif::single: {
        const bool across = d.motif != Motif::column;
        if (d.motif == Motif::single) {
            page(p, false, true);
        } else if (d.motif == Motif::poster) {
            for (int i = 0; i < 4; ++i) {
                const int x = 2 + (i % 2) * 6, y = 2 + (i / 2) * 6;
                fill(p, x, y, 6, 6, kWhite), frame(p, x, y, 6, 6, kEdge);
            }
            for (int y = 4; y < 12; ++y)
                for (int x = 4; x < 12; ++x)
                    if ((2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15) <= 40) p.dot(x, y, c);
        } else if (across) {  // two pages side by side, or a booklet's facing pages
            for (int i = 0; i < 2; ++i) {
                fill(p, 1 + 7 * i, 3, 7, 10, kWhite), frame(p, 1 + 7 * i, 3, 7, 10, kEdge);
                for (int y = 5; y < 12; y += 2) fill(p, 3 + 7 * i, y, 3, 1, d.motif == Motif::booklet ? c : kLines);
            }
        } else {
            for (int i = 0; i < 2; ++i) {
                fill(p, 3, 1 + 7 * i, 10, 7, kWhite), frame(p, 3, 1 + 7 * i, 10, 7, kEdge);
                for (int y = 3 + 7 * i; y < 7 + 7 * i; y += 2) fill(p, 5, y, 6, 1, kLines);
            }
        }
        // The bound edge: the first one left (top for a column), the second one right (bottom).
        if (d.arg == 1) across ? fill(p, 0, 2, 1, 12, c) : fill(p, 2, 0, 12, 1, c);
        if (d.arg == 2) across ? fill(p, 15, 2, 1, 12, c) : fill(p, 2, 15, 12, 1, c);
        if (d.arg != 0 && d.motif != Motif::booklet) {
            across ? fill(p, d.arg == 1 ? 1 : 14, 2, 1, 12, c) : fill(p, 2, d.arg == 1 ? 1 : 14, 12, 1, c);
        }
        break;
    }
    case Motif::cover: {
        // A closed booklet seen from the front: the cover in colour when printed, the spine on
        // the left for the first kind and on the right for the second.
        const bool printed = (d.arg & 1) != 0, second = (d.arg & 2) != 0;
        fill(p, 3, 1, 10, 14, printed ? c : kWhite);
        frame(p, 3, 1, 10, 14, kEdge);
        fill(p, second ? 11 : 3, 1, 2, 14, c);
        for (int y = 4; y < 12; y += 2) fill(p, 6, y, 4, 1, printed ? kWhite : kLines);
        break;
    }
    case Motif::feed: {
        // The sheet and its leading edge: long edge first lays the sheet down.
        const Box b = page(p, d.arg == 0, false);
        fill(p, b.x, b.y, b.w, 2, c);
        const int cx = b.x + b.w / 2;
        fill(p, cx - 1, b.y + 4, 2, b.h - 5, c);
        for (int i = 0; i < 3; ++i) fill(p, cx - 1 - i, b.y + 3 + i, 2 + 2 * i, 1, c);
        break;
    }
    default:
        shape(p, d.motif, c);
    }
}

template <typename T>
void put(std::vector<unsigned char>& out, T value)
{
    for (std::size_t i = 0; i < sizeof value; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One image of the icon: a DIB header of twice the height, the colour rows, the mask rows,
// both bottom-up; a set mask bit is transparent (its colour black).
std::vector<unsigned char> image(const Canvas& p, int side)
{
    std::vector<unsigned char> out;
    put<std::uint32_t>(out, 40);
    put<std::int32_t>(out, side);
    put<std::int32_t>(out, 2 * side);
    put<std::uint16_t>(out, 1);
    put<std::uint16_t>(out, 32);
    for (int i = 0; i < 6; ++i) put<std::uint32_t>(out, 0);
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) {
            const bool set = x < kPicture && y < kPicture && p.set[y][x];
            const Rgb c = set ? p.colour[y][x] : 0;
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(static_cast<unsigned char>(c >> 8));
            out.push_back(static_cast<unsigned char>(c >> 16));
            out.push_back(set ? 0xFF : 0x00);
        }
    const int mask_stride = (side + 31) / 32 * 4;
    for (int y = side - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(mask_stride), 0);
        for (int x = 0; x < side; ++x)
            if (!(x < kPicture && y < kPicture && p.set[y][x]))
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<unsigned char> icon_file(const Canvas& p)
{
    const std::vector<unsigned char> images[2] = {image(p, 16), image(p, 32)};
    std::vector<unsigned char> out;
    put<std::uint16_t>(out, 0);
    put<std::uint16_t>(out, 1);
    put<std::uint16_t>(out, 2);
    std::uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? 16 : 32;
        out.push_back(static_cast<unsigned char>(side));
        out.push_back(static_cast<unsigned char>(side));
        out.push_back(0);
        out.push_back(0);
        put<std::uint16_t>(out, 1);
        put<std::uint16_t>(out, 32);
        put<std::uint32_t>(out, static_cast<std::uint32_t>(images[i].size()));
        put<std::uint32_t>(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& i : images) out.insert(out.end(), i.begin(), i.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <folder>\n");
        return 2;
    }
    for (const IconDraft& d : kIcons) {
        Canvas p;
        draw_icon(p, d);
        const std::vector<unsigned char> bytes = icon_file(p);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(d.id) + ".ico";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The status window's pictures, as bitmap files.
    const std::vector<status_pictures::StatusPicture> pictures = status_pictures::all();
    for (const status_pictures::StatusPicture& p : pictures) {
        const std::vector<unsigned char> bytes = status_pictures::bitmap_file(p);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(p.id) + ".bmp";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string made = std::string(argv[1]) + "/icons.made";
    std::ofstream list(made, std::ios::trunc);
    for (const IconDraft& d : kIcons) list << d.id << "\n";
    for (const status_pictures::StatusPicture& p : pictures) list << p.id << ".bmp\n";
    if (!list) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", made.c_str());
        return 1;
    }
    return 0;
}
