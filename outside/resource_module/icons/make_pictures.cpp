// make_pictures: writes the resource module's bitmaps as .bmp files, drawn here so that the
// source tree holds no binary pictures.
//
//     make_pictures <folder>     writes <folder>/<id>.bmp for every picture of the table, then
//                                <folder>/pictures.made
//
// 374 is the pattern that fills the background of pictures on a patterned page, 5350 the
// printer the first tab shows; the 96xx pictures serve the tests of the bitmap controls; the
// option pictures of the pages are numbered ones (option_pictures.h).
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

const Picture kPictures[] = {
    {374, 8, 8, 24, [](int x, int y) { return ((x / 2 + y / 2) % 2) ? Rgb{192, 192, 192} : Rgb{224, 224, 224}; }},
    {5350, 100, 80, 8, printer_pixel},
    // 8 bits (biClrUsed 0): red on the left half, blue on the right.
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

// A whole .bmp file: file header, 40-byte info header, colour table, rows from the bottom.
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
    const int stride = ((p.width * p.bits + 31) / 32) * 4;
    const std::uint32_t table_bytes = static_cast<std::uint32_t>(table.size() * 4);
    const std::uint32_t offset = 14 + 40 + table_bytes;
    const std::uint32_t image = static_cast<std::uint32_t>(stride * p.height);
    out.clear();
    out.push_back('B');
    out.push_back('M');
    put<std::uint32_t>(out, offset + image);
    put<std::uint32_t>(out, 0);
    put<std::uint32_t>(out, offset);
    put<std::uint32_t>(out, 40);
    put<std::int32_t>(out, p.width);
    put<std::int32_t>(out, p.height);
    put<std::uint16_t>(out, 1);
    put<std::uint16_t>(out, static_cast<std::uint16_t>(p.bits));
    put<std::uint32_t>(out, 0);  // BI_RGB
    put<std::uint32_t>(out, image);
    put<std::int32_t>(out, 3780);
    put<std::int32_t>(out, 3780);
    put<std::uint32_t>(out, 0);  // biClrUsed 0: the whole table of the bit count
    put<std::uint32_t>(out, 0);
    for (const Rgb& c : table) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < p.width; ++x) {
            if (p.bits == 8) {
                row[x] = static_cast<unsigned char>(indexes[y][x]);
            } else {
                const Rgb c = p.pixel(x, y);
                row[3 * x] = c.b;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.r;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_pictures <folder>\n";
        return 2;
    }
    std::vector<Picture> pictures(std::begin(kPictures), std::end(kPictures));
    for (int id : option_pictures::ids())
        pictures.push_back({id, option_pictures::kWidth, option_pictures::kHeight, 24, [id](int x, int y) {
                                const std::uint32_t c = option_pictures::pixel(id, x, y);
                                return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                           static_cast<std::uint8_t>(c)};
                            }});
    for (const Picture& p : pictures) {
        std::vector<unsigned char> file;
        const std::string path = std::string(argv[1]) + "/" + std::to_string(p.id) + ".bmp";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!bmp_file(p, file) || !out.write(reinterpret_cast<const char*>(file.data()),
                                             static_cast<std::streamsize>(file.size()))) {
            std::cerr << "make_pictures: cannot write " << path << "\n";
            return 1;
        }
    }
    std::ofstream made(std::string(argv[1]) + "/pictures.made", std::ios::trunc);
    made << "made\n";
    return made ? 0 : 1;
}
