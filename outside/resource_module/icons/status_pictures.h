// The status window's pictures, each a list of shapes in the colours of one shared table, drawn
// into 8-bit bitmap files by make_icons: the logo strip, the printer picture with its background
// and the overlays that point at a fault, and the toner gauges. Index 0, magenta, is where a
// picture is transparent.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace status_pictures {

// The shared colour table: these first, the rest a grey ramp.
enum Ink : std::uint8_t {
    // An ink's number is both its place in kInkRgb and the byte a pixel gets in the file. A new
    // ink goes in front of kInks, with its colour at the same place in the table; the grey ramp
    // then starts one entry later.
    clear, white, black, face, body, dark, edge, cyan, magenta, yellow, red, green, blue, sky, floor, empty, orange,
    kInks
};
// Written as 0xRRGGBB. The length comes from kInks, so one colour too many does not compile, while
// one too few does and leaves the last ink black.
constexpr std::uint32_t kInkRgb[kInks] = {
    0xFF00FF, 0xFFFFFF, 0x000000, 0xE4E8EE, 0xA8ACB4, 0x40444C, 0x60646C, 0x00A0E0, 0xDC0078, 0xFFD200, 0xE00000,
    0x00B050, 0x2060C0, 0xEEF4FA, 0xC8CCD4, 0xE6E6E6, 0xFF8C00,
};

enum class Shape { fill, frame, disc, triangle_up, arrow_left, arrow_down, arrow_up, cross };

// The box counts pixels from the picture's upper left corner and ends before x + w and y + h.
// Shapes are worked out relative to it, so moving one changes only x and y.
struct Part {
    Shape shape;
    int x, y, w, h;
    Ink ink;
};

struct StatusPicture {
    int id;
    int width, height;
    Ink ground;  // what the shapes lie on
    // Where parts overlap the later one shows, so a frame has to follow the fill it outlines.
    std::vector<Part> parts;
    const char* what;
};

// A gauge of a colour at one of eleven levels (0 full to 10 empty), or the unknown one.
inline StatusPicture gauge(int id, Ink colour, int step, const char* what)
{
    // The 58 columns are the frame's 62 less two at each end, which leaves one empty column inside
    // each border. Multiplying before dividing keeps the precision: step 0 gives 58, step 3 gives
    // 58 * 7 / 10 = 40, step 10 gives 0.
    const int inside = 58, filled = inside * (10 - step) / 10;
    StatusPicture p{id, 62, 20, clear, {{Shape::fill, 0, 2, 62, 16, empty}, {Shape::frame, 0, 2, 62, 16, dark}}, what};
    if (filled > 0)
        p.parts.push_back({Shape::fill, 2, 4, filled, 12, colour});
    return p;
}

inline std::vector<StatusPicture> all()
{
    std::vector<StatusPicture> out = {
        {10011, 900, 45, white,
         {{Shape::fill, 0, 0, 900, 6, blue}, {Shape::fill, 0, 39, 900, 6, sky}, {Shape::fill, 12, 12, 28, 20, body},
          {Shape::frame, 12, 12, 28, 20, edge}, {Shape::fill, 18, 8, 16, 6, white}, {Shape::frame, 18, 8, 16, 6, edge},
          {Shape::fill, 50, 16, 6, 12, cyan}, {Shape::fill, 58, 16, 6, 12, magenta}, {Shape::fill, 66, 16, 6, 12, yellow},
          {Shape::fill, 74, 16, 6, 12, black}},
         "logo strip"},
        {10200, 225, 160, sky, {{Shape::fill, 0, 128, 225, 32, floor}, {Shape::fill, 0, 128, 225, 1, edge}},
         "background of the printer picture"},
        {10001, 150, 110, clear,
         {{Shape::fill, 0, 20, 150, 88, body}, {Shape::frame, 0, 20, 150, 88, edge}, {Shape::fill, 20, 28, 110, 6, dark},
          {Shape::fill, 35, 0, 80, 26, white}, {Shape::frame, 35, 0, 80, 26, edge},
          {Shape::fill, 10, 80, 130, 20, face}, {Shape::frame, 10, 80, 130, 20, edge},
          {Shape::fill, 120, 44, 18, 10, dark}, {Shape::disc, 126, 60, 6, 6, green}},
         "the printer"},
        {10201, 36, 24, clear, {{Shape::arrow_left, 0, 0, 36, 24, red}}, "arrow at a missing cartridge"},
        {10202, 24, 36, clear, {{Shape::arrow_up, 0, 0, 24, 36, red}}, "arrow at the empty tray"},
        {10203, 36, 24, clear, {{Shape::arrow_left, 0, 0, 36, 24, orange}}, "arrow at a cartridge to change"},
        {10205, 24, 36, clear, {{Shape::arrow_down, 0, 0, 24, 36, red}}, "arrow at the open cover"},
        {10221, 150, 24, clear, {{Shape::fill, 0, 4, 150, 16, face}, {Shape::frame, 0, 4, 150, 16, edge}},
         "the front cover, open"},
        {10231, 40, 60, clear,
         {{Shape::fill, 0, 0, 40, 15, yellow}, {Shape::fill, 0, 15, 40, 15, magenta}, {Shape::fill, 0, 30, 40, 15, cyan},
          {Shape::fill, 0, 45, 40, 15, black}, {Shape::frame, 0, 0, 40, 60, edge}},
         "the toner cartridges"},
        {10234, 40, 60, clear,
         {{Shape::fill, 0, 0, 40, 60, dark}, {Shape::frame, 0, 0, 40, 60, edge}, {Shape::cross, 8, 18, 24, 24, red}},
         "a cartridge not recognised"},
        {10252, 80, 20, clear, {{Shape::fill, 0, 0, 80, 20, face}, {Shape::frame, 0, 0, 80, 20, edge},
                                {Shape::fill, 6, 4, 68, 6, white}},
         "the paper tray pulled out"},
        {10254, 50, 40, clear, {{Shape::disc, 5, 0, 40, 40, red}, {Shape::fill, 22, 8, 6, 16, white},
                                {Shape::fill, 22, 28, 6, 6, white}},
         "a jam somewhere in the printer"},
        {10256, 60, 40, clear, {{Shape::fill, 0, 10, 60, 20, white}, {Shape::frame, 0, 10, 60, 20, red},
                                {Shape::cross, 20, 10, 20, 20, red}},
         "a jam at the rear door"},
        {10257, 60, 40, clear, {{Shape::fill, 0, 10, 60, 20, white}, {Shape::frame, 0, 10, 60, 20, red},
                                {Shape::arrow_down, 20, 0, 20, 10, red}},
         "a jam inside the printer"},
        {10301, 40, 40, clear, {{Shape::disc, 0, 0, 40, 40, red}, {Shape::cross, 10, 10, 20, 20, white}},
         "an error"},
        {10302, 40, 40, clear, {{Shape::triangle_up, 0, 0, 40, 40, yellow}, {Shape::fill, 18, 12, 4, 14, black},
                                {Shape::fill, 18, 30, 4, 4, black}},
         "attention"},
    };
    // Each colour takes eleven consecutive ids, from full at first to empty at first + 10: cyan
    // runs from 10131 to 10141. The starts lie 20 apart, so the runs do not meet.
    const struct {
        int first;
        Ink colour;
        const char* name;
    } gauges[] = {{10111, black, "black"}, {10131, cyan, "cyan"}, {10151, magenta, "magenta"}, {10171, yellow, "yellow"}};
    for (const auto& g : gauges)
        for (int step = 0; step <= 10; ++step)
            out.push_back(gauge(g.first + step, g.colour, step, g.name));
    StatusPicture unknown{10191, 62, 20, clear,
                          {{Shape::fill, 0, 2, 62, 16, empty}, {Shape::frame, 0, 2, 62, 16, edge},
                           {Shape::fill, 28, 6, 6, 6, edge}, {Shape::fill, 28, 13, 6, 2, edge}},
                          "toner level unknown"};
    out.push_back(unknown);
    return out;
}

// The ink of pixel (x, y) of the picture, later parts over earlier ones.
inline Ink ink_at(const StatusPicture& p, int x, int y)
{
    Ink ink = p.ground;
    // The walk does not stop at the first hit, because a later part may still cover this pixel.
    for (const Part& s : p.parts) {
        const int u = x - s.x, v = y - s.y;
        if (u < 0 || v < 0 || u >= s.w || v >= s.h)
            continue;
        bool in = false;
        switch (s.shape) {
        case Shape::fill: in = true; break;
        case Shape::frame: in = u == 0 || v == 0 || u == s.w - 1 || v == s.h - 1; break;
        case Shape::disc: {
            // The centre lies between pixels when the width is even. A 6 x 6 disc has its centre
            // at 2.5 and r = 3, so the corner pixel (12.5 > 9) stays out and its neighbour (8.5)
            // is in. The radius comes from the width alone, so the box should be square.
            const double cx = (s.w - 1) / 2.0, cy = (s.h - 1) / 2.0, r = s.w / 2.0;
            in = (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
            break;
        }
        // The half width grows with the row, multiplied out to avoid a rounding division. In a 40
        // x 40 box row 0 holds only u = 20, and row 39 holds 1 to 39.
        case Shape::triangle_up: in = 2 * std::abs(u - s.w / 2) * s.h <= v * s.w; break;
        // The head takes the first h / 2 columns and widens by one row on each side per column;
        // the shaft is h / 6 to each side of the middle. For 36 x 24 the tip is row 12 and the
        // shaft covers rows 8 to 16.
        case Shape::arrow_left: in = u < s.h / 2 ? std::abs(v - s.h / 2) <= u : std::abs(v - s.h / 2) <= s.h / 6; break;
        case Shape::arrow_up: in = v < s.w / 2 ? std::abs(u - s.w / 2) <= v : std::abs(u - s.w / 2) <= s.w / 6; break;
        // Here the head is at the far end, so its width is counted back from the last row. A 20 x
        // 10 box has h - w / 2 = 0 and is all head, with no shaft.
        case Shape::arrow_down:
            in = v >= s.h - s.w / 2 ? std::abs(u - s.w / 2) <= s.h - 1 - v : std::abs(u - s.w / 2) <= s.w / 6;
            break;
        // Two diagonal strokes, each five pixels wide along a row. The second is placed by w alone
        // and reaches the lower left corner only in a square box.
        case Shape::cross: in = std::abs(u - v) <= 2 || std::abs(u + v - (s.w - 1)) <= 2; break;
        }
        if (in)
            ink = s.ink;
    }
    return ink;
}

// The whole .bmp file of a picture: 8 bits a pixel over the shared 256-entry table.
inline std::vector<unsigned char> bitmap_file(const StatusPicture& p)
{
    std::vector<unsigned char> out;
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // Bitmap rows are padded to a multiple of four bytes: a width of 62 gives 64, 225 gives 228.
    const int stride = (p.width + 3) / 4 * 4;
    // File header, info header and colour table come before the pixels, so they start at byte
    // 1078.
    const std::uint32_t offset = 14 + 40 + 256 * 4, image = static_cast<std::uint32_t>(stride * p.height);
    out.push_back('B');
    out.push_back('M');
    put(offset + image, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(p.width), 4);
    // A positive height declares the rows bottom up, which the pixel loop at the end has to match.
    put(static_cast<std::uint32_t>(p.height), 4);
    put(1, 2);
    put(8, 2);
    put(0, 4);
    put(image, 4);
    put(3780, 4);
    put(3780, 4);
    // Zero colours used means the full 256 for 8 bits a pixel, as many as the loop below writes.
    put(0, 4);
    put(0, 4);
    for (int i = 0; i < 256; ++i) {
        // Below kInks this value is negative before the cast and goes unused. The ramp starts at 0
        // for entry 17 and ends at 238 * 255 / 239 = 253 for entry 255.
        const std::uint32_t grey = static_cast<std::uint32_t>((i - kInks) * 255 / (256 - kInks));
        const std::uint32_t rgb = i < kInks ? kInkRgb[i] : (grey << 16) | (grey << 8) | grey;
        // Table entries are stored blue, green, red and a reserved zero.
        out.push_back(static_cast<unsigned char>(rgb));
        out.push_back(static_cast<unsigned char>(rgb >> 8));
        out.push_back(static_cast<unsigned char>(rgb >> 16));
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < stride; ++x)
            out.push_back(x < p.width ? ink_at(p, x, y) : 0);
    return out;
}

}  // namespace status_pictures
