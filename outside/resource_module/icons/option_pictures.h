// The pictures beside the pages' settings (one per option value) and the layout tab's status
// link: 24-bit drawings of what the option does (make_pictures draws them). Each carries its
// number as a key in its lower left corner, a small block whose colour is the number itself
// (red the high byte, green the low byte, blue 0xA0), so a test reads from a page's picture
// which picture a control shows.
#pragma once

#include <cstdint>
#include <vector>

namespace option_pictures {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
// The key: the columns left of kKeyWidth in the rows from kKeyTop down.
constexpr int kKeyTop = 26;
constexpr int kKeyWidth = 4;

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

// Whether (x, y), y from the top, belongs to the key.
constexpr bool in_key(int x, int y)
{
    return x < kKeyWidth && y >= kKeyTop;
}

}  // namespace option_pictures
