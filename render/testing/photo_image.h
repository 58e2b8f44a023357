// A photo-like picture for the image coders' tests and benchmark: soft shading, a few shapes with
// hard edges and fine grain, the same for the same size on every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace render_testing {

// `components` bytes a pixel (3: triplets, 1: gray), rows packed.
inline std::vector<std::uint8_t> photo_like_image(std::uint32_t width, std::uint32_t height, int components)
{
    // The shading is a sum of a column part and a row part, so the sines and cosines are worked
    // out once a column and once a row instead of once a pixel.
    std::vector<double> across(static_cast<std::size_t>(width) * 3), down(static_cast<std::size_t>(height) * 3);
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t x = 0; x < width; ++x)
            across[x * 3 + c] = 55 * std::sin(x / (170.0 + 40 * c) + c) + 20 * std::sin(x / 23.0 + 2 * c);
        for (std::uint32_t y = 0; y < height; ++y)
            down[y * 3 + c] = 50 * std::cos(y / (210.0 - 30 * c) + 0.5 * c) + 15 * std::cos(y / 37.0 + c);
    }
    struct Disc {
        double x, y, radius;
        int shift[3];
    };
    // Centres are fractions of width and height, but the radius is a fraction of the width alone,
    // which keeps the discs round. At 640 x 480 the first has its centre at (192, 144) and a
    // radius of 76.8.
    const Disc discs[] = {{0.3, 0.3, 0.12, {60, -40, 10}},
                          {0.7, 0.45, 0.18, {-50, 30, 70}},
                          {0.45, 0.75, 0.1, {20, 60, -60}}};
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * components);
    std::uint32_t grain = 12345;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            int shift[3] = {0, 0, 0};
            for (const Disc& d : discs) {
                const double dx = x - d.x * width, dy = y - d.y * height, r = d.radius * width;
                if (dx * dx + dy * dy < r * r)
                    for (int c = 0; c < 3; ++c)
                        shift[c] += d.shift[c];
            }
            // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. It
            // runs on from pixel to pixel, so changing the loop order changes the picture.
            grain = grain * 1103515245u + 12345u;
            const int noise = static_cast<int>(grain >> 27) - 16;  // -16 .. 15, halved below
            int value[3];
            for (int c = 0; c < 3; ++c) {
                const double v = 128 + across[x * 3 + c] + down[y * 3 + c] + shift[c] + noise / 2.0;
                // Clamped before the narrowing to a byte, where 260 would otherwise wrap to 4.
                value[c] = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
            }
            std::uint8_t* p = &image[(static_cast<std::size_t>(y) * width + x) * components];
            if (components == 1) {
                // Green counts double: 100, 150 and 200 give (100 + 300 + 200) / 4 = 150.
                p[0] = static_cast<std::uint8_t>((value[0] + 2 * value[1] + value[2]) / 4);
            } else {
                for (int c = 0; c < components; ++c)
                    p[c] = static_cast<std::uint8_t>(value[c % 3]);
            }
        }
    return image;
}

}  // namespace render_testing
