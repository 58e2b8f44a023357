// make_utility_pictures: writes the setting utility's pictures, drawn here so that the source
// tree holds no binary pictures: the banner (150), the bar's left and right ends (154, 155),
// the function list's picture (156) as 24-bit bitmaps whose magenta pixels are transparent,
// and the icons 151 to 153 (a 16 x 16 and a 32 x 32 image of 32 bits each, with their masks).
//
//     make_utility_pictures <folder>    writes <folder>/<id>.bmp and <id>.ico, then
//                                       <folder>/pictures.made
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Rgb = std::uint32_t;  // 0xRRGGBB
constexpr Rgb kMagenta = 0xFF00FF;

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    void rect(int x, int y, int w, int h, Rgb colour)
    {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                if (row >= 0 && row < height && col >= 0 && col < width)
                    pixels[static_cast<std::size_t>(row * width + col)] = colour;
    }
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

void put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BITMAPINFOHEADER of the image (its height doubled for an icon's image and mask).
void info_header(std::vector<unsigned char>& out, int width, int height, int bits)
{
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
}

std::vector<unsigned char> bmp_file(const Canvas& c)
{
    const int stride = (c.width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(14 + 40 + stride * c.height));
    put32(out, 0);
    put32(out, 14 + 40);
    info_header(out, c.width, c.height, 24);
    for (int row = c.height - 1; row >= 0; --row) {
        for (int col = 0; col < c.width; ++col) {
            const Rgb p = c.at(col, row);
            out.push_back(p & 0xFF);
            out.push_back((p >> 8) & 0xFF);
            out.push_back((p >> 16) & 0xFF);
        }
        out.resize(out.size() + static_cast<std::size_t>(stride - c.width * 3), 0);
    }
    return out;
}

// An icon of two images; magenta is the transparent colour of both.
std::vector<unsigned char> ico_file(const Canvas& small, const Canvas& large)
{
    std::vector<std::vector<unsigned char>> images;
    for (const Canvas* c : {&small, &large}) {
        std::vector<unsigned char> image;
        info_header(image, c->width, c->height * 2, 32);
        for (int row = c->height - 1; row >= 0; --row)
            for (int col = 0; col < c->width; ++col) {
                const Rgb p = c->at(col, row);
                const bool clear = p == kMagenta;
                image.push_back(clear ? 0 : p & 0xFF);
                image.push_back(clear ? 0 : (p >> 8) & 0xFF);
                image.push_back(clear ? 0 : (p >> 16) & 0xFF);
                image.push_back(clear ? 0 : 0xFF);
            }
        const int mask_stride = (c->width + 31) / 32 * 4;
        for (int row = c->height - 1; row >= 0; --row) {
            std::vector<unsigned char> bits(static_cast<std::size_t>(mask_stride), 0);
            for (int col = 0; col < c->width; ++col)
                if (c->at(col, row) == kMagenta)
                    bits[static_cast<std::size_t>(col / 8)] |= static_cast<unsigned char>(0x80 >> (col % 8));
            image.insert(image.end(), bits.begin(), bits.end());
        }
        images.push_back(std::move(image));
    }
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    const Canvas* canvases[] = {&small, &large};
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<unsigned char>(canvases[i]->width));
        out.push_back(static_cast<unsigned char>(canvases[i]->height));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// The banner: a blue band, lighter towards the right, with a printer at its left.
Canvas banner()
{
    Canvas c(770, 56, 0x1F4E8C);
    for (int col = 0; col < c.width; ++col) {
        const int lift = col * 80 / c.width;
        c.rect(col, 0, 1, c.height, static_cast<Rgb>(((0x1F + lift) << 16) | ((0x4E + lift) << 8) | (0x8C + lift)));
    }
    c.rect(16, 14, 40, 22, 0xE8E8E8);  // the printer's body
    c.rect(22, 8, 28, 8, 0xFFFFFF);    // the sheet going in
    c.rect(22, 34, 28, 10, 0xFFFFFF);  // the sheet coming out
    c.rect(46, 18, 6, 3, 0x40C040);    // its lamp
    return c;
}

// A bar end: a grey ramp; the right end gives way to magenta (the bar shows through).
Canvas bar_end(bool right)
{
    Canvas c(right ? 120 : 200, 24, 0xD4D0C8);
    for (int col = 0; col < c.width; ++col) {
        const int shade = right ? 0xD4 - col * 20 / c.width : 0xB0 + col * 36 / c.width;
        c.rect(col, 0, 1, c.height, static_cast<Rgb>((shade << 16) | (shade << 8) | shade));
    }
    if (right)
        c.rect(0, 0, 12, c.height, kMagenta);
    c.rect(0, c.height - 1, c.width, 1, 0x808080);
    return c;
}

// The function list's picture: a list of three lines.
Canvas function_list()
{
    Canvas c(160, 40, kMagenta);
    for (int i = 0; i < 3; ++i) {
        c.rect(4, 6 + i * 11, 6, 6, 0x1F4E8C);
        c.rect(14, 7 + i * 11, 120 - i * 20, 4, 0x404040);
    }
    return c;
}

// The icons at a size: a page (151), a question mark in a circle (152), a printer (153).
Canvas icon_picture(int id, int size)
{
    Canvas c(size, size, kMagenta);
    const int u = size / 16;
    if (id == 151) {
        c.rect(3 * u, 1 * u, 10 * u, 14 * u, 0xFFFFFF);
        for (int i = 0; i < 4; ++i)
            c.rect(5 * u, (4 + 3 * i) * u, 6 * u, u, 0x1F4E8C);
    } else if (id == 152) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int dx = 2 * x - size + 1, dy = 2 * y - size + 1;
                if (dx * dx + dy * dy <= (size - 1) * (size - 1))
                    c.rect(x, y, 1, 1, 0x2060C0);
            }
        c.rect(6 * u, 3 * u, 4 * u, 2 * u, 0xFFFFFF);
        c.rect(9 * u, 5 * u, 2 * u, 2 * u, 0xFFFFFF);
        c.rect(7 * u, 7 * u, 2 * u, 3 * u, 0xFFFFFF);
        c.rect(7 * u, 11 * u, 2 * u, 2 * u, 0xFFFFFF);
    } else {
        c.rect(1 * u, 6 * u, 14 * u, 7 * u, 0x606060);
        c.rect(4 * u, 2 * u, 8 * u, 4 * u, 0xFFFFFF);
        c.rect(4 * u, 11 * u, 8 * u, 4 * u, 0xFFFFFF);
        c.rect(11 * u, 8 * u, 2 * u, u, 0x40C040);
    }
    return c;
}

bool write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_utility_pictures <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Bitmap {
        int id;
        std::function<Canvas()> draw;
    };
    const Bitmap bitmaps[] = {
        {150, banner},
        {154, [] { return bar_end(false); }},
        {155, [] { return bar_end(true); }},
        {156, function_list},
    };
    bool ok = true;
    for (const Bitmap& b : bitmaps)
        ok = write(folder + "/" + std::to_string(b.id) + ".bmp", bmp_file(b.draw())) && ok;
    for (int id : {151, 152, 153})
        ok = write(folder + "/" + std::to_string(id) + ".ico", ico_file(icon_picture(id, 16), icon_picture(id, 32))) &&
             ok;
    ok = write(folder + "/pictures.made", {'o', 'k', '\n'}) && ok;
    if (!ok)
        std::fprintf(stderr, "make_utility_pictures: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
