// A page the printer decoded compared with a cairo picture of the same drawing: the share of
// pixels off by more than a few levels, and the peak signal-to-noise ratio of a picture's area.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"
#include "render/testing/road_document.h"

namespace render_test {

// A pixel of an RGB page as 0x00RRGGBB.
inline std::uint32_t pixel(const printer_sim::DecodedPage& page, int x, int y)
{
    const std::uint8_t* p = &page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

inline int channel_gap(std::uint32_t a, std::uint32_t b)
{
    int gap = 0;
    for (int shift : {16, 8, 0})
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

// The pixels off by more than this many levels of a channel count as different.
inline constexpr int kLevelsOff = 8;

// How a page's pixels meet its reference's: one on the other, or, for a landscape page the
// module turned onto portrait paper, the reference's x running up the page from the row of its
// last column (the page's rows are the paper's height rounded, the reference's columns its
// width truncated).
struct ReferenceView {
    const render_testing::PaperPicture& want;
    bool turned = false;

    // The reference's pixel under page pixel (x, y); false outside the reference.
    bool at(int x, int y, std::uint32_t* v) const
    {
        const int rx = turned ? want.width() - 1 - y : x, ry = turned ? x : y;
        if (rx < 0 || ry < 0 || rx >= want.width() || ry >= want.height())
            return false;
        *v = want.at(rx, ry);
        return true;
    }
    // The page's rectangle of a rectangle of the DC.
    RECT page_rect(const RECT& dc) const
    {
        const RECT paper{dc.left + want.offset_x(), dc.top + want.offset_y(), dc.right + want.offset_x(),
                         dc.bottom + want.offset_y()};
        if (!turned)
            return paper;
        return RECT{paper.top, want.width() - paper.right, paper.bottom, want.width() - paper.left};
    }
};

inline ReferenceView view_of(const render_testing::PaperPicture& want)
{
    return ReferenceView{want};
}

// The share of the pixels of `within` (DC coordinates; the whole page when null) outside the
// rectangles of `skip` that are off by more than kLevelsOff from the reference (over the part
// of the page the reference covers).
inline double share_off(const printer_sim::DecodedPage& page, const ReferenceView& view, const std::vector<RECT>& skip,
                        const RECT* within = nullptr)
{
    const RECT area = within ? view.page_rect(*within) : RECT{0, 0, page.width, page.height};
    std::vector<RECT> skipped;
    for (const RECT& r : skip)
        skipped.push_back(view.page_rect(r));
    long long off = 0, total = 0;
    for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(page.height, static_cast<int>(area.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(page.width, static_cast<int>(area.right));
             ++x) {
            bool out = false;
            for (const RECT& r : skipped)
                out = out || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            std::uint32_t want = 0;
            if (out || !view.at(x, y, &want))
                continue;
            ++total;
            if (channel_gap(pixel(page, x, y), want) > kLevelsOff)
                ++off;
        }
    return total ? static_cast<double>(off) / static_cast<double>(total) : 1;
}

// The peak signal-to-noise ratio of the page against the reference over `r` (DC coordinates).
inline double psnr(const printer_sim::DecodedPage& page, const ReferenceView& view, const RECT& r)
{
    const RECT area = view.page_rect(r);
    double sum = 0;
    long long n = 0;
    for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(page.height, static_cast<int>(area.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(page.width, static_cast<int>(area.right));
             ++x) {
            std::uint32_t b = 0;
            if (!view.at(x, y, &b))
                continue;
            const std::uint32_t a = pixel(page, x, y);
            for (int shift : {16, 8, 0}) {
                const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
                sum += d * d;
                ++n;
            }
        }
    const double mse = n ? sum / static_cast<double>(n) : 0;
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace render_test
