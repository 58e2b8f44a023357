// make_icons: writes the resource module's icons as .ico files, one a picture of the table
// below, so the build needs no drawn files. Each icon holds a 16 x 16 and a 32 x 32 image of
// 32 bits with its mask; the picture fills the upper left 16 x 16 pixels of both (the rest of
// the larger one is transparent, as list entries show only that much): a motif above and the
// icon's number below, so a person can tell the icons apart.
//
//     make_icons <folder>     writes <folder>/<id>.ico for every icon of the table, then
//                             <folder>/icons.made, the ids a line, which the build waits for
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Rgb = std::uint32_t;  // 0xRRGGBB

enum class Motif { box, ticked_box, warning, barred, square, circle, diamond, bars };

struct IconDraft {
    int id;
    Motif motif;
    Rgb colour;
    const char* what;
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
    {64082, Motif::square,    0x303080, "the printer, in the property sheets' title"},
    // Beside the layout settings: the kind of layout, for each binding edge.
    {359,  Motif::square,     0x2060C0, "layout: pages side by side, first edge"},
    {360,  Motif::square,     0x20A060, "layout: pages in a column, first edge"},
    {361,  Motif::diamond,    0x2060C0, "layout: poster, first edge"},
    {362,  Motif::bars,       0x2060C0, "layout: booklet, first edge"},
    {363,  Motif::box,        0x606060, "layout: one page a sheet"},
    {364,  Motif::square,     0xC06020, "binding: pages side by side, first edge"},
    {365,  Motif::square,     0xC0A020, "binding: pages in a column, first edge"},
    {366,  Motif::diamond,    0xC06020, "binding: poster, first edge"},
    {367,  Motif::bars,       0xC06020, "binding: booklet, first edge"},
    {369,  Motif::circle,     0xC06020, "binding: pages side by side, second edge"},
    {370,  Motif::circle,     0xC0A020, "binding: pages in a column, second edge"},
    {371,  Motif::bars,       0x804020, "binding: booklet, second edge"},
    {372,  Motif::diamond,    0x804020, "binding: poster, second edge"},
    {996,  Motif::diamond,    0x2040A0, "layout: poster, second edge"},
    {997,  Motif::circle,     0x20A060, "layout: pages in a column, second edge"},
    {998,  Motif::bars,       0x2040A0, "layout: booklet, second edge"},
    {999,  Motif::circle,     0x2060C0, "layout: pages side by side, second edge"},
    // Beside the booklet settings: with and without a cover, for each booklet kind.
    {801,  Motif::bars,       0x802080, "booklet cover: none, second kind"},
    {802,  Motif::bars,       0x208020, "booklet cover: printed, second kind"},
    {803,  Motif::square,     0x208020, "booklet: with cover, second kind"},
    {804,  Motif::square,     0x802080, "booklet: with cover, first kind"},
    {805,  Motif::circle,     0x208020, "booklet: no cover, second kind"},
    {806,  Motif::circle,     0x802080, "booklet: no cover, first kind"},
    {807,  Motif::diamond,    0x802080, "booklet cover: none, first kind"},
    {808,  Motif::diamond,    0x208020, "booklet cover: printed, first kind"},
    // The tray lists: paper fed along its long edge, and along its short edge.
    {1011, Motif::square,     0x3070B0, "tray paper fed long edge first"},
    {1012, Motif::bars,       0x3070B0, "tray paper fed short edge first"},
    // The paper tab: the length correction at the leading and the trailing edge, by correction
    // and by feed (second column), and the four margin sides, portrait and landscape.
    {893,  Motif::box,        0x2060C0, "leading edge: no correction"},
    {1003, Motif::box,        0x20A060, "leading edge: no correction, turned feed"},
    {875,  Motif::square,     0x2060C0, "leading edge: first correction"},
    {1001, Motif::square,     0x20A060, "leading edge: first correction, turned feed"},
    {896,  Motif::circle,     0x2060C0, "leading edge: second correction"},
    {1004, Motif::circle,     0x20A060, "leading edge: second correction, turned feed"},
    {890,  Motif::diamond,    0x2060C0, "leading edge: third correction"},
    {1002, Motif::diamond,    0x20A060, "leading edge: third correction, turned feed"},
    {887,  Motif::bars,       0x2060C0, "leading edge: fourth correction"},
    {1005, Motif::bars,       0x20A060, "leading edge: fourth correction, turned feed"},
    {891,  Motif::box,        0xC06020, "trailing edge: no correction"},
    {892,  Motif::box,        0xC0A020, "trailing edge: no correction, turned feed"},
    {897,  Motif::square,     0xC06020, "trailing edge: first correction"},
    {898,  Motif::square,     0xC0A020, "trailing edge: first correction, turned feed"},
    {894,  Motif::circle,     0xC06020, "trailing edge: second correction"},
    {895,  Motif::circle,     0xC0A020, "trailing edge: second correction, turned feed"},
    {888,  Motif::diamond,    0xC06020, "trailing edge: third correction"},
    {889,  Motif::diamond,    0xC0A020, "trailing edge: third correction, turned feed"},
    {885,  Motif::bars,       0xC06020, "trailing edge: fourth correction"},
    {886,  Motif::bars,       0xC0A020, "trailing edge: fourth correction, turned feed"},
    {876,  Motif::square,     0x802080, "left margin, portrait"},
    {900,  Motif::square,     0x208080, "left margin, landscape"},
    {882,  Motif::circle,     0x802080, "right margin, portrait"},
    {881,  Motif::circle,     0x208080, "right margin, landscape"},
    {884,  Motif::diamond,    0x802080, "top margin, portrait"},
    {883,  Motif::diamond,    0x208080, "top margin, landscape"},
    {880,  Motif::bars,       0x802080, "bottom margin, portrait"},
    {879,  Motif::bars,       0x208080, "bottom margin, landscape"},
};
// clang-format on

// Digits of 3 x 5 pixels, a row a string.
static const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

constexpr int kPicture = 16;  // the drawn part: 16 x 16 pixels at the upper left
constexpr int kMotifRows = 10;
constexpr int kDigitRow = 11;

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

void draw_motif(Canvas& p, Motif motif, Rgb c)
{
    const Rgb white = 0xFFFFFF, black = 0x000000;
    switch (motif) {
    case Motif::box:
    case Motif::ticked_box:
        for (int y = 0; y < 9; ++y)
            for (int x = 3; x < 12; ++x) p.dot(x, y, (y == 0 || y == 8 || x == 3 || x == 11) ? c : white);
        if (motif == Motif::ticked_box)
            for (int thick = 0; thick < 2; ++thick) {
                for (int i = 0; i < 3; ++i) p.dot(5 + i, 3 + i + thick, black);
                for (int i = 0; i < 3; ++i) p.dot(8 + i, 4 - i + thick, black);
            }
        break;
    case Motif::warning:
        for (int y = 0; y < 9; ++y)
            for (int x = 7 - y / 2 - 1; x <= 8 + y / 2; ++x) p.dot(x, y, c);
        for (int y = 2; y < 6; ++y) p.dot(7, y, black), p.dot(8, y, black);
        p.dot(7, 7, black), p.dot(8, 7, black);
        break;
    case Motif::barred:
        for (int y = 0; y < 9; ++y)
            for (int x = 3; x < 12; ++x) {
                const int dx = 2 * x - 14, dy = 2 * y - 8;
                if (dx * dx + dy * dy <= 72)
                    p.dot(x, y, c);
            }
        for (int x = 5; x < 10; ++x) p.dot(x, 4, white);
        break;
    case Motif::square:
        for (int y = 1; y < 9; ++y)
            for (int x = 4; x < 12; ++x) p.dot(x, y, c);
        break;
    case Motif::circle:
        for (int y = 0; y < 9; ++y)
            for (int x = 3; x < 12; ++x) {
                const int dx = 2 * x - 14, dy = 2 * y - 8;
                if (dx * dx + dy * dy <= 72)
                    p.dot(x, y, c);
            }
        break;
    case Motif::diamond:
        for (int y = 0; y < 9; ++y)
            for (int x = 3; x < 12; ++x)
                if ((x > 7 ? x - 7 : 7 - x) + (y > 4 ? y - 4 : 4 - y) <= 4)
                    p.dot(x, y, c);
        break;
    case Motif::bars:
        for (int y = 0; y < 9; ++y)
            for (int x : {4, 5, 7, 8, 10, 11})
                if (y >= 8 - (x - 2) * 2 / 2)
                    p.dot(x, y, c);
        break;
    }
}

// The number, right-aligned in the picture's width, in black on white.
void draw_number(Canvas& p, int id)
{
    const std::string digits = std::to_string(id);
    const int width = static_cast<int>(digits.size()) * 4 - 1;
    const int left = kPicture - width - (kPicture - width) / 2;
    for (int y = kDigitRow - 1; y < kDigitRow + 6 && y < kPicture; ++y)
        for (int x = left - 1; x < left + width + 1; ++x) p.dot(x, y, 0xFFFFFF);
    for (std::size_t i = 0; i < digits.size(); ++i)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                if (kDigits[digits[i] - '0'][y][x] == '#')
                    p.dot(left + static_cast<int>(i) * 4 + x, kDigitRow + y, 0x000000);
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
        draw_motif(p, d.motif, d.colour);
        draw_number(p, d.id);
        const std::vector<unsigned char> bytes = icon_file(p);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(d.id) + ".ico";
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
    if (!list) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", made.c_str());
        return 1;
    }
    return 0;
}
