// The pictures beside the pages' settings (one per option value) and the layout tab's status
// link: 24-bit pictures that show their own number, so a person tells them apart, over a band
// whose colour is the number itself (red the high byte, green the low byte, blue 0xA0), so a
// test reads from a page's PNG which picture a control shows.
#pragma once

#include <cstdint>
#include <vector>

namespace option_pictures {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr int kBandTop = 22;  // rows from here down are the key colour

// The bitmap ids of the option pictures: the tables of the layout, quality, stamp and wizard
// pages and of the output dialog.
inline std::vector<int> ids()
{
    std::vector<int> out;
    auto run = [&out](int first, int last) {
        for (int id = first; id <= last; ++id)
            out.push_back(id);
    };
    run(5314, 5349);  // colour mode, matching, image quality, gradation, quality
    run(5352, 5362);  // job type and 2-sided printing
    run(5363, 5408);  // staple, punch, fold, quality of the metric quality tab
    run(5646, 5650);  // 2-sided landscape, paper type of the bypass tray
    out.push_back(5651);  // the status link
    out.push_back(5657);
    run(5659, 5660);
    return out;
}

// Key colour of a picture id as 0xRRGGBB.
constexpr std::uint32_t key_colour(int id)
{
    return (static_cast<std::uint32_t>(id >> 8 & 0xFF) << 16) | (static_cast<std::uint32_t>(id & 0xFF) << 8) | 0xA0;
}

// Rows of a 3 x 5 digit, the bit 4 being the left column.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Whether (x, y) is ink of the number written twice the digits' size from (left, top).
inline bool number_ink(int number, int left, int top, int x, int y)
{
    int digits[10];
    int n = 0;
    do {
        digits[n++] = number % 10;
        number /= 10;
    } while (number > 0 && n < 10);
    const int col = x - left, row = y - top;
    if (col < 0 || row < 0 || row >= 10)
        return false;
    const int position = col / 8;  // two-pixel columns, 3 of them and one of space
    if (position >= n || col % 8 >= 6)
        return false;
    const int digit = digits[n - 1 - position];
    return ((kDigits[digit][row / 2] >> (2 - (col % 8) / 2)) & 1) != 0;
}

// The pixel (0xRRGGBB) of picture `id` at (x, y), y from the top: white with a dark frame and
// the number in black, the band below in the key colour.
inline std::uint32_t pixel(int id, int x, int y)
{
    if (y >= kBandTop)
        return key_colour(id);
    if (x == 0 || y == 0 || x == kWidth - 1)
        return 0x404040;
    return number_ink(id, 4, 6, x, y) ? 0x000000 : 0xFFFFFF;
}

}  // namespace option_pictures
