// The scene of the engine's page tests.
#include "outside/render_engine/tests/scene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// The 24-bit image's pixels, 4 by 2, as 0x00RRGGBB; the call takes them blue first.
const std::uint32_t kImage[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x808080},
                                    {0x102030, 0xC0A080, 0x00FFFF, 0x000000}};
// The indexed gray image: four pixels, palette inks 0, 80, 160, 255.
const BYTE kInks[4] = {0, 80, 160, 255};

void colour(HbTable& hb, void* e, WORD target, std::uint32_t rgb)
{
    const BYTE bgr[3] = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16)};
    ASSERT_EQ(hb.SetSolidColor(e, target, 4, bgr), 0);
}

}  // namespace

std::uint32_t gray_of(std::uint32_t c)
{
    const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return ((299 * r + 587 * g + 114 * b + 500) / 1000) * 0x010101u;
}

void draw_scene(HbTable& hb, void* e)
{
    ASSERT_EQ(hb.SetAxis(e, 1, 0, 0, 1, 0, 0), 0);
    ASSERT_EQ(hb.SetRopMode(e, 1, 13), 0);

    // A dashed stroked path: dashes of 60 dots, gaps of 40.
    colour(hb, e, 1, kRed);
    ASSERT_EQ(hb.SetLineWidth(e, 8), 0);
    ASSERT_EQ(hb.SetLineCap(e, 1), 0);
    ASSERT_EQ(hb.SetLineJoin(e, 1), 0);
    ASSERT_EQ(hb.SetMiterLimit(e, 10), 0);
    const float dashes[2] = {60, 40};
    ASSERT_EQ(hb.SetLineType(e, 6, 0, 2, dashes), 0);
    ASSERT_EQ(hb.InitPath(e), 0);
    ASSERT_EQ(hb.MovePoint(e, 300, 300), 0);
    const float line[4] = {2300, 300, 2300, 900};
    ASSERT_EQ(hb.AddLinePath(e, 2, line), 0);
    ASSERT_EQ(hb.SetDrawMode(e, 1), 0);
    ASSERT_EQ(hb.DrawPath(e), 0);
    ASSERT_EQ(hb.SetLineType(e, 1, 0, 0, nullptr), 0);

    // An ellipse filled under a rectangle clip.
    const LONG clip_lt[2] = {600, 1200}, clip_rb[2] = {1400, 1800};
    ASSERT_EQ(hb.SetRectangleClip(e, 1, clip_lt, clip_rb), 0);
    colour(hb, e, 2, kBlue);
    ASSERT_EQ(hb.SetFillMode(e, 1), 0);
    ASSERT_EQ(hb.SetDrawMode(e, 2), 0);
    ASSERT_EQ(hb.DrawEllipseArc(e, 1000, 1500, 600, 250, 0, 360), 0);
    ASSERT_EQ(hb.InitClip(e), 0);

    // A hatched rectangle whose background lets the solid one below show.
    colour(hb, e, 2, kYellow);
    ASSERT_EQ(hb.DrawRectangle(e, 1600, 1200, 2400, 1800, 1), 0);
    const LONG origin[2] = {0, 0};
    const BYTE green[3] = {0x00, 0x80, 0x00}, white[3] = {0xFF, 0xFF, 0xFF};
    ASSERT_EQ(hb.SetHatchPattern(e, origin, 2, 4, 4, 0, green, white, 1, 6), 0);
    ASSERT_EQ(hb.DrawRectangle(e, 1700, 1300, 2300, 1700, 1), 0);

    // A 24-bit image of 4 by 2 pixels, each 200 dots a side.
    BYTE pixels[2][4][3];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            pixels[y][x][0] = static_cast<BYTE>(kImage[y][x]);
            pixels[y][x][1] = static_cast<BYTE>(kImage[y][x] >> 8);
            pixels[y][x][2] = static_cast<BYTE>(kImage[y][x] >> 16);
        }
    ASSERT_EQ(hb.SetRopMode(e, 2, 0xCC), 0);
    ASSERT_EQ(hb.DrawImage(e, 300, kSceneImageTop, 0.005f, 0, 0, 0.005f, 0, 0, 4, 2, 0, 0, 0, 1, 4, 0, 0, 0, nullptr,
                           1, 8, 1, sizeof pixels, nullptr, &pixels[0][0][0], 0),
              0);
    // An indexed gray image of four pixels, each 200 dots a side.
    const BYTE indices[4] = {0, 1, 2, 3};
    ASSERT_EQ(hb.DrawImage(e, 1300, kSceneImageTop, 0.005f, 0, 0, 0.005f, 0, 0, 4, 1, 0, 0, 0, 1, 10, 8, 4, 4, kInks,
                           1, 8, 1, sizeof indices, nullptr, indices, 0),
              0);

    // A mask image of 8 by 8 bits, its left half set, painted in the brush where bits are 1.
    ASSERT_EQ(hb.SetRopMode(e, 1, 13), 0);
    colour(hb, e, 2, kMagenta);
    BYTE mask[8];
    std::memset(mask, 0xF0, sizeof mask);
    ASSERT_EQ(hb.DrawImageMask(e, 300, 2600, 0.02f, 0, 0, 0.02f, 0, 0, 8, 8, 0, sizeof mask, mask), 0);

    // An outline glyph: a square of 300 dots on the baseline at (1300, 3000).
    colour(hb, e, 2, 0x000000);
    struct {
        HbOutlineGlyphHead head;
        float points[8];
        BYTE operations[4];
    } glyph{};
    glyph.head = HbOutlineGlyphHead{HB_GLYPH_OUTLINE, 0, 0, 0, 0, 12.0f, 4, 6};
    glyph.head.size = (static_cast<DWORD>((6 + 1) / 2) + 4 * 8 + 19) & ~3u;
    const float square[8] = {0, -300, 300, -300, 300, 0, 0, 0};
    std::memcpy(glyph.points, square, sizeof square);
    glyph.operations[0] = 0x12;  // begin, line
    glyph.operations[1] = 0x22;  // line, line
    glyph.operations[2] = 0x56;  // close, end
    ASSERT_EQ(hb.DrawDataFont(e, 1300, 3000, 0x41, reinterpret_cast<const BYTE*>(&glyph)), 0);
}

std::vector<SceneSample> scene_samples(bool gray)
{
    std::vector<SceneSample> samples = {
        {330, 300, kRed, "first dash"},
        {380, 300, kWhite, "first gap"},
        {430, 300, kRed, "second dash"},
        {2300, 320, kRed, "the path's second leg"},
        {1000, 1500, kBlue, "ellipse centre"},
        {650, 1500, kBlue, "ellipse inside the clip"},
        {500, 1500, kWhite, "ellipse outside the clip"},
        {1000, 1220, kWhite, "clip outside the ellipse"},
        {1650, 1250, kYellow, "solid rectangle"},
        {1704, 1304, kGreen, "hatch line"},
        {1703, 1303, kYellow, "hatch background shows the rectangle below"},
        {1960, 1500, kGreen, "hatch line across"},
        {1500, 2650, kWhite, "between the marks"},
        {400, 2700, kMagenta, "mask bit 1"},
        {600, 2700, kWhite, "mask bit 0"},
        {1450, 2850, 0x000000, "glyph inside"},
        {1250, 2850, kWhite, "beside the glyph"},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            samples.push_back({400 + 200 * x, kSceneImageTop + 100 + 200 * y, kImage[y][x], "24-bit image pixel"});
    for (int x = 0; x < 4; ++x)
        samples.push_back({1400 + 200 * x, kSceneImageTop + 100, (255u - kInks[x]) * 0x010101u, "gray image pixel"});
    if (gray)
        for (SceneSample& sample : samples)
            sample.colour = gray_of(sample.colour);
    return samples;
}
