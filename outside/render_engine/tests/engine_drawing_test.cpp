// What the engine draws, seen in its page pictures: the marks of every kind, raster
// operations, image placement, patterns, glyphs, the axis and the clip, and the refusals of
// records whose lengths do not add up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include "outside/render_engine/tests/engine_fixture.h"
#include "outside/render_engine/tests/scene.h"
#include "outside/render_engine/tests/test_jpeg.h"

namespace {

const std::string kHeader = "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;TQVGL2-0.0.0\n";

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;

// Colours are compared as text so that a failing check prints six hex digits instead of a decimal
// number.
std::string hex(std::uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// Splits a colour word into the byte order the engine's colour calls take: 0xFF0000 becomes 0, 0,
// 255. The pointer from bytes() leads into the object, so the object must outlive the call it is
// passed to.
struct Bgr {
    BYTE b, g, r;
    explicit Bgr(std::uint32_t rgb)
        : b(static_cast<BYTE>(rgb)), g(static_cast<BYTE>(rgb >> 8)), r(static_cast<BYTE>(rgb >> 16)) {}
    const BYTE* bytes() const { return &b; }
};

// An outline glyph record of a square `side` dots wide standing on the baseline.
std::vector<BYTE> square_glyph(float side, BYTE embolden, BYTE italic)
{
    HbOutlineGlyphHead head{HB_GLYPH_OUTLINE, embolden, 0, italic, 0, 12.0f, 4, 6};
    // 4 points take 32 bytes and 6 operations, two to a byte, take 3. With the 16 bytes of the
    // head that is 51, which rounds up to 52; the 19 is the head plus 3 for the rounding.
    head.size = (static_cast<DWORD>((6 + 1) / 2) + 4 * 8 + 19) & ~3u;
    std::vector<BYTE> record(head.size, 0);
    std::memcpy(record.data(), &head, sizeof head);
    // The corners run top left, top right, bottom right, bottom left. Rows count downwards, so the
    // top lies at -side and the baseline at 0.
    const float points[8] = {0, -side, side, -side, side, 0, 0, 0};
    std::memcpy(record.data() + sizeof head, points, sizeof points);
    const BYTE operations[4] = {0x12, 0x22, 0x56, 0};
    std::memcpy(record.data() + sizeof head + sizeof points, operations, 3);
    return record;
}

// A dot of a picture and the colour it must show.
struct Dot {
    int x;
    int y;
    std::uint32_t colour;
};

// Uses EXPECT, so one wrong dot does not hide the others in the list.
void expect_dots(const Picture& page, std::initializer_list<Dot> dots)
{
    for (const Dot& dot : dots)
        EXPECT_EQ(hex(page.at(dot.x, dot.y)), hex(dot.colour)) << "at " << dot.x << "," << dot.y;
}

class EngineDrawing : public EngineTest {
protected:
    // A job with one custom white page of `width` by `height` dots at 600 dots per inch.
    void open_small_page(int width = 200, int height = 100, bool gray = false)
    {
        // An ASSERT in a helper ends the helper, not the test that called it. The test then goes
        // on and fails at its own checks.
        ASSERT_NE(initialise(600), nullptr);
        start_job(kHeader);
        ASSERT_EQ(start_page(page_records(width, height, gray, HB_PAPER_CUSTOM)), 0);
        // Counted once the page has started, so that shown() asks for the picture with this page's
        // number.
        ++pages_;
    }
    // Shows and ends the page; its picture.
    Picture shown()
    {
        // The page has to be shown and ended before its picture is read.
        show_and_end_page();
        return picture(pages_);
    }
    void next_page(int width = 200, int height = 100)
    {
        ASSERT_EQ(start_page(page_records(width, height, false, HB_PAPER_CUSTOM)), 0);
        ++pages_;
    }
    // Sets draw mode 2, filling with the brush, before each rectangle, so callers need not care
    // which mode was left behind. Returns -1 if either call fails. The coordinates go through the
    // current axis and clip.
    int fill_rectangle(float x0, float y0, float x1, float y1)
    {
        if (hb.SetDrawMode(engine_, 2) != 0)
            return -1;
        return hb.DrawRectangle(engine_, x0, y0, x1, y1, 1);
    }
    // Fills the lower left corner with the brush, red, and shows the page: the page still
    // draws, and nothing else is on its top 90 rows left of x = `width`.
    void expect_blank_but_a_corner_mark(int width)
    {
        // Needs a red brush, a page 100 rows high, and no axis or clip that moves or hides the
        // corner. The red dot at the end shows that the engine still draws after the calls under
        // test, so a white page cannot pass merely because drawing stopped.
        ASSERT_EQ(fill_rectangle(0, 90, 10, 100), 0);
        const Picture page = shown();
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(hex(page.at(x, y)), hex(kWhite)) << x << "," << y;
        EXPECT_EQ(hex(page.at(5, 95)), hex(kRed));
    }
    int brush(std::uint32_t rgb)
    {
        // The target 2 is the brush; the tests pass 1 for the pen. `bgr` lives until the call
        // returns.
        const Bgr bgr(rgb);
        return hb.SetSolidColor(engine_, 2, 4, bgr.bytes());
    }
    // A 24-bit image of `width` by `height` pixels (0x00RRGGBB) at (x, y), one dot a pixel
    // unless the matrix says otherwise.
    int image(float x, float y, int width, int height, const std::vector<std::uint32_t>& rgb, float m11 = 1,
              float m12 = 0, float m21 = 0, float m22 = 1)
    {
        // Pixels are stored blue first with no padding between rows, so the length passed on is 3
        // * width * height. `rgb` must hold exactly width * height colours. The matrix counts
        // source pixels per dot: 0.1 makes a pixel 10 dots wide.
        std::vector<BYTE> data;
        for (std::uint32_t c : rgb) {
            data.push_back(static_cast<BYTE>(c));
            data.push_back(static_cast<BYTE>(c >> 8));
            data.push_back(static_cast<BYTE>(c >> 16));
        }
        return hb.DrawImage(engine_, x, y, m11, m12, m21, m22, 0, 0, width, height, 0, 0, 0, 1, 4, 0, 0, 0, nullptr,
                            1, 8, 1, static_cast<DWORD>(data.size()), nullptr, data.data(), 0);
    }
    int pages_ = 0;
};

}  // namespace

TEST_F(EngineDrawing, TheScenesPicturesShowEveryMarkOnAnA4AndAGrayLetterPage)
{
    scene_job(600, kHeader, "\x1b%-12345X@PJL EOJ\n");

    const Picture a4 = picture(1), letter = picture(2);
    // 210 by 297 mm at 600 dots per inch is 4960.6 by 7015.7 dots, rounded to the nearest whole
    // dot. Letter paper, 8.5 by 11 inches, comes out even.
    EXPECT_EQ(a4.width, 4961);
    EXPECT_EQ(a4.height, 7016);
    EXPECT_EQ(letter.width, 5100);
    EXPECT_EQ(letter.height, 6600);
    for (const SceneSample& s : scene_samples(false))
        EXPECT_EQ(hex(a4.at(s.x, s.y)), hex(s.colour)) << s.what << " at " << s.x << "," << s.y;
    for (const SceneSample& s : scene_samples(true))
        EXPECT_EQ(hex(letter.at(s.x, s.y)), hex(s.colour)) << s.what << " at " << s.x << "," << s.y << " (gray)";
    // The very last dot of the page, which shows that the picture reaches its far corner.
    EXPECT_EQ(hex(a4.at(4960, 7015)), hex(kWhite));
}

TEST_F(EngineDrawing, RecordsWhoseLengthsDoNotAddUpFailAndDrawNothing)
{
    open_small_page();
    // Zero bytes are black pixels, so an image drawn despite its refusal would stand out on the
    // white page.
    const BYTE pixels[64 * 3] = {};
    const BYTE mask[16] = {};
    const BYTE palette[6] = {0, 0, 0, 0, 0, 0};
    const LONG origin[2] = {0, 0};
    std::vector<BYTE> glyph = square_glyph(20, 0, 0);
    // Raises the low byte of the size word from 52 to 56 while the contents stay the same.
    glyph[4] += 4;  // its size
    std::vector<BYTE> run_past = square_glyph(20, 0, 0);
    run_past[12] = 3;  // three points for four lines
    // The size is recomputed for 3 points and comes to 44, so the length is right for the points
    // declared. What remains wrong is that the operations ask for more points than there are.
    reinterpret_cast<HbOutlineGlyphHead*>(run_past.data())->size = (2 + 3 * 8 + 19) & ~3u;
    struct {
        HbBitmapGlyphHead head;
        BYTE rows[4];
    } bitmap{{HB_GLYPH_BITMAP, 24, 0, 0, 2, 9, 2, 1}, {}};  // rows of 9 pixels take 2 bytes
    ASSERT_EQ(brush(kRed), 0);
    // Each entry pairs a name with a call to make later. The lambdas capture by reference, so the
    // records above must stay alive and unchanged until the loop has run them.
    const std::pair<const char*, std::function<int()>> cases[] = {
        {"image one byte long",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 0, 1, 4, 0, 0, 0, nullptr, 1, 8, 1,
                                   8 * 8 * 3 + 1, nullptr, pixels, 0); }},
        {"image of gray with 24-bit rows",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 0, 1, 3, 0, 0, 0, nullptr, 1, 8, 1,
                                   8 * 8 * 3, nullptr, pixels, 0); }},
        {"palette of 2 triplets said to be 5 bytes",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 0, 1, 11, 8, 2, 5, palette, 1, 1, 1,
                                   8, nullptr, pixels, 0); }},
        {"gray palette of triplets",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 0, 1, 10, 8, 2, 6, palette, 1, 1, 1,
                                   8, nullptr, pixels, 0); }},
        {"image mask one row short",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 1, 0, 7, 1, 4, 0, 0, 0, nullptr, 1, 8, 1,
                                   8 * 8 * 3, mask, pixels, 0); }},
        {"mask length without a mask",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 8, 1, 4, 0, 0, 0, nullptr, 1, 8, 1,
                                   8 * 8 * 3, mask, pixels, 0); }},
        {"compression the engine does not draw",
         [&] { return hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 8, 0, 0, 0, 1, 4, 0, 0, 0, nullptr, 1, 8, 8,
                                   100, nullptr, pixels, 0); }},
        {"image mask one byte short",
         [&] { return hb.DrawImageMask(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 16, 8, 0, 15, mask); }},
        {"outline glyph of a wrong size", [&] { return hb.DrawDataFont(engine_, 50, 50, 0, glyph.data()); }},
        {"outline glyph running past its points",
         [&] { return hb.DrawDataFont(engine_, 50, 50, 0, run_past.data()); }},
        {"bitmap glyph of a wrong row length",
         [&] { return hb.DrawDataFont(engine_, 50, 50, 0, reinterpret_cast<const BYTE*>(&bitmap)); }},
        {"raster pattern one byte short",
         [&] { return hb.SetRasterPattern(engine_, origin, 2, 4, 8, 4, 4, 1, 4 * 4 * 3 - 1, pixels); }},
        {"mask pattern of 2 bits", [&] { return hb.SetMaskPattern(engine_, origin, 2, 4, 4, 2, pixels, pixels, 2,
                                                                  8, 8, mask); }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_EQ(call(), -1) << what;
        // The brush is still red: a refused pattern changes nothing.
        EXPECT_EQ(hb.InitPath(engine_), 0);
    }
    // The red corner also proves that neither refused pattern replaced the brush set before the
    // cases.
    expect_blank_but_a_corner_mark(200);
}

TEST_F(EngineDrawing, RasterOperationsCombineTheMarkWithWhatIsThere)
{
    struct Case {
        WORD kind;
        DWORD rop;
        std::uint32_t expected;
        bool noted;  // drawn as a copy
    };
    // The destination is yellow, the mark blue.
    const Case cases[] = {
        {1, 13, kBlue, false},           {1, 6, 0x0000FF, false},   // ~yellow is blue
        {1, 11, kYellow, false},         {1, 1, 0x000000, false},
        {1, 16, kWhite, false},          {2, 0xF0, kBlue, false},
        {2, 0xCC, kBlue, false},         {2, 0x5A, kWhite, false},  // blue ^ yellow
        {2, 0x88, 0x000000, false},                                 // blue & yellow
        {1, 7, kBlue, true},             {2, 0x66, kBlue, true},
    };
    // Each case gets its own square of 20 by 20 dots, side by side, so 11 cases make a page 220
    // dots wide.
    const int count = static_cast<int>(std::size(cases));
    open_small_page(20 * count, 20);
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // Back to plain copying before the yellow goes down. Otherwise the operation of the case
        // before would combine the yellow with the white paper.
        ASSERT_EQ(hb.SetRopMode(engine_, 1, 13), 0);
        ASSERT_EQ(brush(kYellow), 0);
        ASSERT_EQ(fill_rectangle(20 * i, 0, 20 * i + 20, 20), 0);
        // Empties the call log so that a note found below belongs to this case and not to an
        // earlier one.
        hb.reset();
        ASSERT_EQ(hb.SetRopMode(engine_, c.kind, c.rop), 0);
        ASSERT_EQ(brush(kBlue), 0);
        ASSERT_EQ(fill_rectangle(20 * i, 0, 20 * i + 20, 20), 0);
        // Compares two truth values, so an unexpected note fails as well as a missing one.
        EXPECT_EQ(calls().find("drawn as a copy") != std::string::npos, c.noted) << c.kind << "/" << c.rop;
    }
    const Picture page = shown();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(hex(page.at(20 * i + 10, 10)), hex(cases[i].expected)) << cases[i].kind << "/" << cases[i].rop;
}

TEST_F(EngineDrawing, MaskOperationsAndTheRop4PaintThroughTheSourcesBits)
{
    open_small_page(60, 20);
    ASSERT_EQ(brush(kYellow), 0);
    ASSERT_EQ(fill_rectangle(0, 0, 60, 20), 0);
    ASSERT_EQ(brush(kBlue), 0);
    // Each 20 by 20: left half black source pixels, right half white.
    const std::vector<std::uint32_t> half = {0x000000, 0xFFFFFF};
    ASSERT_EQ(hb.SetRopMode(engine_, 2, 0xB8), 0);  // brush where the source is black
    // 0.1 source pixels per dot across and 0.05 down stretch the 2 by 1 image to 20 by 20 dots.
    // 0xB8 gives the pattern where a source bit is 0 and the destination where it is 1: blue on
    // the left, yellow on the right.
    ASSERT_EQ(image(0, 0, 2, 1, half, 0.1f, 0, 0, 0.05f), 0);
    ASSERT_EQ(hb.SetRopMode(engine_, 2, 0xE2), 0);  // brush where the source is white
    // 0xE2 is the opposite choice, so the same image leaves yellow on the left and puts blue on
    // the right.
    ASSERT_EQ(image(20, 0, 2, 1, half, 0.1f, 0, 0, 0.05f), 0);
    // ROP4 0xCCAA: the destination stays where a mask bit is 1, the source is copied where it is 0.
    ASSERT_EQ(hb.SetRopMode(engine_, 3, 0xCCAA), 0);
    // The leftmost pixel is the top bit. It is 1, so the low byte 0xAA keeps the yellow there; the
    // second is 0, so the high byte 0xCC copies the red.
    const BYTE mask[1] = {0x80};
    // Both pixels are red, so any difference between the halves comes from the mask and not from
    // the image.
    const BYTE red_red[6] = {0, 0, 255, 0, 0, 255};
    ASSERT_EQ(hb.DrawImage(engine_, 40, 0, 0.1f, 0, 0, 0.05f, 0, 0, 2, 1, 1, 0, 1, 1, 4, 0, 0, 0, nullptr, 1, 8, 1, 6,
                           mask, red_red, 0),
              0);
    const Picture page = shown();
    expect_dots(page, {
        {5, 10, kBlue},
        {15, 10, kYellow},
        {25, 10, kYellow},
        {35, 10, kBlue},
        {45, 10, kYellow},
        {55, 10, kRed},
    });
}

TEST_F(EngineDrawing, ThePlacementMapsDotsToSourcePixelsSoANegativeFactorMirrorsAndTheTurnedFormTurns)
{
    open_small_page(400, 200);
    // The colours run along the top row first: red and green above, blue and yellow below.
    const std::vector<std::uint32_t> colours = {kRed, kGreen, kBlue, kYellow};  // 2 by 2
    ASSERT_EQ(hb.SetRopMode(engine_, 2, 0xCC), 0);
    // Upright at (0, 0), 50 dots a pixel.
    ASSERT_EQ(image(0, 0, 2, 2, colours, 0.02f, 0, 0, 0.02f), 0);
    // Mirrored: from x = 300 leftwards.
    ASSERT_EQ(image(300, 0, 2, 2, colours, -0.02f, 0, 0, 0.02f), 0);
    // Turned a quarter clockwise, as the module sends turned data: destination point at the
    // bottom left, matrix (0, m11, -m22, 0). The data is the turned image.
    const std::vector<std::uint32_t> turned = {kBlue, kRed, kYellow, kGreen};
    // The image covers x 300 to 400 and y 0 to 100. Dot (325, 25) lies 25 right of and 75 above
    // the destination point, so its source column is -0.02 * -75 = 1.5 and its row 0.02 * 25 =
    // 0.5: column 1 of row 0, which is red.
    ASSERT_EQ(image(300, 100, 2, 2, turned, 0, 0.02f, -0.02f, 0), 0);
    const Picture page = shown();
    // Under the negative factor the first source column ends up at the right. Dot 275 is 25 left
    // of the start, and -25 * -0.02 = 0.5 falls in column 0, red; dot 225 gives 1.5, green.
    expect_dots(page, {
        {25, 25, kRed},
        {75, 25, kGreen},
        {25, 75, kBlue},
        {275, 25, kRed},
        {225, 25, kGreen},
        {275, 75, kBlue},
    });
    // The turned data shows the upright picture again.
    expect_dots(page, {
        {325, 25, kRed},
        {375, 25, kGreen},
        {325, 75, kBlue},
        {375, 75, kYellow},
        {150, 150, kWhite},
    });
}

TEST_F(EngineDrawing, IndexedImagesTakeTheirColoursFromThePalette)
{
    open_small_page(200, 20);
    // 1-bit and 4-bit pixels with triplet palettes (blue, green, red), 8-bit with inks; each
    // pixel 10 dots a side.
    const BYTE two[6] = {0, 0, 255, 255, 0, 0};  // red, blue
    // The top bit is the leftmost pixel, so just the second one takes palette entry 1, blue.
    const BYTE bits1[1] = {0x40};                  // 0 1 0 0 0 0 0 0
    ASSERT_EQ(hb.DrawImage(engine_, 0, 0, 0.1f, 0, 0, 0.1f, 0, 0, 8, 1, 0, 0, 0, 1, 11, 8, 2, 6, two, 1, 1, 1, 1,
                           nullptr, bits1, 0),
              0);
    // The remaining 39 bytes are zero, which makes entries 3 to 15 black.
    BYTE sixteen[48] = {255, 255, 255, 0, 255, 0, 0, 255, 255};  // white, green, yellow, then black
    // The high half of a byte comes first: the pixels are 1, 2, 0 and 15, giving green, yellow,
    // white and black.
    const BYTE bits4[2] = {0x12, 0x0F};
    ASSERT_EQ(hb.DrawImage(engine_, 0, 10, 0.1f, 0, 0, 0.1f, 0, 0, 4, 1, 0, 0, 0, 1, 11, 8, 16, 48, sixteen, 1, 4, 1,
                           2, nullptr, bits4, 0),
              0);
    // Inks run against light: 0 is white, 128 becomes 255 - 128 = 127 or 0x7F, and 255 is black.
    const BYTE inks[3] = {0, 128, 255};
    // Index 5 has no entry among the three inks. The image is still accepted, and that pixel must
    // come out white.
    const BYTE bytes8[3] = {1, 2, 5};  // the last is past the palette
    ASSERT_EQ(hb.DrawImage(engine_, 100, 0, 0.1f, 0, 0, 0.1f, 0, 0, 3, 1, 0, 0, 0, 1, 10, 8, 3, 3, inks, 1, 8, 1, 3,
                           nullptr, bytes8, 0),
              0);
    const Picture page = shown();
    expect_dots(page, {
        {5, 5, kRed},
        {15, 5, kBlue},
        {25, 5, kRed},
        {5, 15, kGreen},
        {15, 15, kYellow},
        {25, 15, kWhite},
        {35, 15, 0x000000},
        {105, 5, 0x7F7F7F},
        {115, 5, 0x000000},
        {125, 5, kWhite},
    });
}

TEST_F(EngineDrawing, PatternsRepeatFromTheirOriginScaledByThePatternResolution)
{
    open_small_page(200, 40);
    const LONG origin[2] = {0, 0};
    const Bgr red(kRed), yellow(kYellow), blue(kBlue), white(kWhite);
    // A 2 by 2 checker: a 0 bit is the colour, a 1 bit the background (opaque here).
    const BYTE checker[2] = {0x40, 0x80};
    ASSERT_EQ(hb.SetMaskPattern(engine_, origin, 2, 4, 4, 1, red.bytes(), white.bytes(), 2, 2, 2, checker), 0);
    ASSERT_EQ(fill_rectangle(0, 0, 20, 20), 0);
    // The page has 600 dots per inch, so a pattern at 300 doubles each pixel. Dots 20 and 21 share
    // a pattern pixel and dot 22 starts the next, white one.
    ASSERT_EQ(hb.SetPatternResolution(engine_, 300), 0);  // two dots a pattern pixel
    ASSERT_EQ(fill_rectangle(20, 0, 40, 20), 0);
    // A resolution of 0 goes back to one dot a pattern pixel; the next checker needs that, with
    // red at dot 40 and the background already at 41.
    ASSERT_EQ(hb.SetPatternResolution(engine_, 0), 0);
    // Transparent: the yellow below shows through the 1 bits.
    ASSERT_EQ(brush(kYellow), 0);
    ASSERT_EQ(fill_rectangle(40, 0, 60, 20), 0);
    // The same checker with 1 in place of 2 after the colours, which makes its background
    // transparent.
    ASSERT_EQ(hb.SetMaskPattern(engine_, origin, 2, 4, 4, 1, red.bytes(), white.bytes(), 1, 2, 2, checker), 0);
    ASSERT_EQ(fill_rectangle(40, 0, 60, 20), 0);
    // A raster pattern of a red and a blue pixel from the origin (61, 0).
    const LONG at61[2] = {61, 0};
    const BYTE raster[6] = {0, 0, 255, 255, 0, 0};
    ASSERT_EQ(hb.SetRasterPattern(engine_, at61, 2, 4, 8, 2, 1, 1, 6, raster), 0);
    ASSERT_EQ(fill_rectangle(60, 0, 80, 20), 0);
    // An opaque horizontal hatch in blue on white over yellow.
    ASSERT_EQ(brush(kYellow), 0);
    ASSERT_EQ(fill_rectangle(80, 0, 100, 20), 0);
    // Hatch 2 has its line on the first row of every 8, counted from the origin, so row 8 is blue
    // and row 9 white.
    ASSERT_EQ(hb.SetHatchPattern(engine_, origin, 2, 4, 4, 0, blue.bytes(), white.bytes(), 2, 2), 0);
    ASSERT_EQ(fill_rectangle(80, 0, 100, 20), 0);
    // A pattern on the pen strokes with it.
    ASSERT_EQ(hb.SetHatchPattern(engine_, origin, 1, 4, 4, 0, blue.bytes(), yellow.bytes(), 2, 3), 0);
    ASSERT_EQ(hb.SetLineWidth(engine_, 8), 0);
    ASSERT_EQ(hb.SetDrawMode(engine_, 1), 0);
    const float line[4] = {100, 30, 200, 30};
    ASSERT_EQ(hb.DrawLine(engine_, 1, line), 0);
    const Picture page = shown();
    expect_dots(page, {
        {0, 0, kRed},
        {1, 0, kWhite},
        {0, 1, kWhite},
        {1, 1, kRed},
        {20, 0, kRed},
        {21, 1, kRed},
        {22, 0, kWhite},
        {20, 2, kWhite},
        {40, 0, kRed},
        {41, 0, kYellow},
        {61, 5, kRed},
        {62, 5, kBlue},
        {60, 5, kBlue},
        {85, 8, kBlue},
        {85, 9, kWhite},
        {104, 30, kBlue},
        {105, 30, kYellow},
    });
}

TEST_F(EngineDrawing, GlyphsAreFilledWithTheBrushEmboldenedSlantedOrPaintedFromTheirBits)
{
    open_small_page(400, 100);
    ASSERT_EQ(brush(kBlue), 0);
    // Three glyphs from the same square: as it is, emboldened by 12, and slanted. They stand 100
    // dots apart so that each has a window of its own to be counted in.
    const std::vector<BYTE> plain = square_glyph(40, 0, 0), bold = square_glyph(40, 12, 0),
                            italic = square_glyph(40, 0, 1);
    ASSERT_EQ(hb.DrawDataFont(engine_, 10, 60, 0x41, plain.data()), 0);
    ASSERT_EQ(hb.DrawDataFont(engine_, 110, 60, 0x41, bold.data()), 0);
    ASSERT_EQ(hb.DrawDataFont(engine_, 210, 60, 0x41, italic.data()), 0);
    struct {
        HbBitmapGlyphHead head;
        BYTE rows[2];
        BYTE filler[2];
    } bitmap{{HB_GLYPH_BITMAP, 24, -2, -2, 2, 8, 1, 1}, {0xFF, 0x81}, {0x11, 0x11}};
    // The offsets of -2 in the record move the bitmap from (312, 62) to (310, 60). Row 60 is 0xFF,
    // eight dots from 310 to 317; row 61 is 0x81, just the two end dots.
    ASSERT_EQ(hb.DrawDataFont(engine_, 312, 62, 0x42, reinterpret_cast<const BYTE*>(&bitmap)), 0);
    const Picture page = shown();
    // Counts the blue dots of one row over 100 dots from x0, wherever they lie. A glyph that is
    // shifted but not widened keeps its count.
    auto inked_width = [&](int x0, int y) {
        int n = 0;
        for (int x = x0; x < x0 + 100; ++x) n += page.at(x, y) == kBlue;
        return n;
    };
    EXPECT_EQ(inked_width(0, 40), 40);
    EXPECT_EQ(inked_width(100, 40), 44);  // a step of 4 dots: 2 each side
    // Slanting moves each row sideways and must not change how wide it is.
    EXPECT_EQ(inked_width(200, 40), 40);
    // Row 25 is 35 dots above the baseline, where the slant is large enough to uncover dot 212 and
    // reach dot 252. Row 58 is 2 dots above it and hardly moves.
    expect_dots(page, {
        {10, 25, kBlue},
        {10, 58, kBlue},
        {210, 58, kBlue}, // the foot stays
        {212, 25, kWhite}, // the top leans right
        {252, 25, kBlue},
    });
    for (int x = 310; x < 318; ++x)
        EXPECT_EQ(hex(page.at(x, 60)), hex(kBlue)) << x;
    expect_dots(page, {
        {310, 61, kBlue},
        {311, 61, kWhite},
        {317, 61, kBlue},
    });
}

TEST_F(EngineDrawing, TheAxisPlacesWhatFollowsWhilePointsAlreadyInThePathStay)
{
    open_small_page(200, 100);
    ASSERT_EQ(brush(kRed), 0);
    ASSERT_EQ(hb.SetAxis(engine_, 2, 0, 0, 2, 100, 0), 0);
    ASSERT_EQ(fill_rectangle(10, 10, 20, 20), 0);  // dots 120..140, 20..40
    // A matrix of zeros would map every point to one spot and cannot be inverted, so it is
    // refused.
    EXPECT_EQ(hb.SetAxis(engine_, 0, 0, 0, 0, 0, 0), -1);
    ASSERT_EQ(hb.SetAxis(engine_, 1, 0, 0, 1, 0, 0), 0);
    // A triangle begun under one axis and finished under another.
    ASSERT_EQ(brush(kBlue), 0);
    ASSERT_EQ(hb.InitPath(engine_), 0);
    // Points become dots when they are added. (10, 10) and (60, 10) keep their places although the
    // axis is doubled before the path is drawn.
    ASSERT_EQ(hb.MovePoint(engine_, 10, 10), 0);
    const float first[2] = {60, 10};
    ASSERT_EQ(hb.AddLinePath(engine_, 1, first), 0);
    ASSERT_EQ(hb.SetAxis(engine_, 2, 0, 0, 2, 0, 0), 0);
    const float second[2] = {30, 30};  // dots 60, 60
    ASSERT_EQ(hb.AddLinePath(engine_, 1, second), 0);
    ASSERT_EQ(hb.ClosePath(engine_), 0);
    ASSERT_EQ(hb.SetDrawMode(engine_, 2), 0);
    ASSERT_EQ(hb.DrawPath(engine_), 0);
    const Picture page = shown();
    // The triangle has its corners at (10, 10), (60, 10) and (60, 60). Had the doubled axis been
    // applied to all its points when it was drawn, its top edge would lie at y = 20 and dot (50,
    // 15) would stay white. Dots 119 and 140 are the first ones outside the red rectangle.
    expect_dots(page, {
        {125, 25, kRed},
        {119, 25, kWhite},
        {140, 25, kWhite},
        {50, 15, kBlue},
        {58, 55, kBlue},
        {20, 50, kWhite},
    });
}

TEST_F(EngineDrawing, ClipsIntersectUntilTheyAreReset)
{
    open_small_page(200, 100);
    const LONG a_lt[2] = {10, 10}, a_rb[2] = {100, 90}, b_lt[2] = {50, 0}, b_rb[2] = {200, 50};
    ASSERT_EQ(hb.SetRectangleClip(engine_, 1, a_lt, a_rb), 0);
    ASSERT_EQ(hb.SetRectangleClip(engine_, 1, b_lt, b_rb), 0);
    ASSERT_EQ(brush(kRed), 0);
    ASSERT_EQ(fill_rectangle(0, 0, 200, 100), 0);  // only 50..100 by 10..50
    // Without this reset the triangle would be intersected with the box 50 to 100 by 10 to 50,
    // which it does not touch, and nothing more could be drawn.
    ASSERT_EQ(hb.InitClip(engine_), 0);
    // A triangle as the clip, filled even-odd.
    ASSERT_EQ(hb.InitPath(engine_), 0);
    ASSERT_EQ(hb.MovePoint(engine_, 120, 60), 0);
    // The sloping side runs from (120, 60) to (190, 99). At x = 180 it is at about y = 93, so
    // (180, 70) is inside; at x = 130 it is at about 66, so (130, 90) is outside.
    const float triangle[4] = {190, 60, 190, 99};
    ASSERT_EQ(hb.AddLinePath(engine_, 2, triangle), 0);
    ASSERT_EQ(hb.ClosePath(engine_), 0);
    ASSERT_EQ(hb.ClipPath(engine_, 2), 0);
    ASSERT_EQ(brush(kBlue), 0);
    ASSERT_EQ(fill_rectangle(0, 0, 200, 100), 0);
    // The green corner lies outside the triangle, so it appears only if this second reset works
    // too.
    ASSERT_EQ(hb.InitClip(engine_), 0);
    ASSERT_EQ(brush(kGreen), 0);
    ASSERT_EQ(fill_rectangle(0, 95, 5, 100), 0);
    const Picture page = shown();
    expect_dots(page, {
        {60, 20, kRed},
        {40, 20, kWhite},
        {60, 60, kWhite},
        {110, 20, kWhite},
        {180, 70, kBlue},
        {130, 90, kWhite},
        {2, 97, kGreen},
    });
}

TEST_F(EngineDrawing, StrokesFollowWidthCapsJoinsAndAThinLineStaysOneDotWide)
{
    open_small_page(200, 100);
    const Bgr black(0);
    ASSERT_EQ(hb.SetSolidColor(engine_, 1, 4, black.bytes()), 0);
    ASSERT_EQ(hb.SetDrawMode(engine_, 1), 0);
    ASSERT_EQ(hb.SetLineWidth(engine_, 10), 0);
    // Cap 1 ends the line at its end point, so x = 18 stays white for a line starting at 20.
    ASSERT_EQ(hb.SetLineCap(engine_, 1), 0);
    const float butt[4] = {20, 20, 60, 20};
    ASSERT_EQ(hb.DrawLine(engine_, 1, butt), 0);
    // Cap 3 adds half the line width, 5 dots, and the line starts at x = 15: dot 18 is black and
    // dot 14 still white.
    ASSERT_EQ(hb.SetLineCap(engine_, 3), 0);
    const float square[4] = {20, 50, 60, 50};
    ASSERT_EQ(hb.DrawLine(engine_, 1, square), 0);
    // A line of width 0 under a shrinking axis is one dot wide.
    ASSERT_EQ(hb.SetLineWidth(engine_, 0), 0);
    // Halves both coordinates and widths. A width scaled down to nothing must still leave a
    // visible line.
    ASSERT_EQ(hb.SetAxis(engine_, 0.5f, 0, 0, 0.5f, 0, 0), 0);
    const float thin[4] = {200, 160, 380, 160};  // dots 100..190 at y 80
    ASSERT_EQ(hb.DrawLine(engine_, 1, thin), 0);
    const Picture page = shown();
    expect_dots(page, {
        {18, 20, kWhite},
        {20, 20, 0},
        {18, 50, 0},
        {14, 50, kWhite},
    });
    // Counts across the line over 20 rows instead of testing a single row, so the line may fall on
    // either side of y = 80 but must be exactly one dot thick.
    int thick = 0;
    for (int y = 70; y < 90; ++y) thick += page.at(150, y) == 0;
    EXPECT_EQ(thick, 1);
}

TEST_F(EngineDrawing, ShapesAndPathPiecesTakeTheirAnglesCornersAndCurves)
{
    open_small_page(400, 200);
    ASSERT_EQ(brush(kBlue), 0);
    ASSERT_EQ(hb.SetDrawMode(engine_, 2), 0);
    // Angles run counter-clockwise as the sheet is seen: 0 to 90 is the upper right quarter.
    ASSERT_EQ(hb.DrawCirclePie(engine_, 50, 50, 40, 0, 90), 0);
    ASSERT_EQ(hb.DrawEllipseChord(engine_, 150, 50, 40, 30, 0, 180), 0);
    ASSERT_EQ(hb.DrawRoundRectangle(engine_, 210, 10, 290, 90, 40, 40), 0);
    ASSERT_EQ(hb.InitPath(engine_), 0);
    ASSERT_EQ(hb.MovePoint(engine_, 310, 90), 0);
    // The control points at y = 10 pull the curve but are not reached: its highest point is at
    // 0.25 * 90 + 0.75 * 10 = 30. Dot (350, 50) is therefore inside and (312, 15) outside.
    const float curve[6] = {310, 10, 390, 10, 390, 90};
    ASSERT_EQ(hb.AddBezierPath(engine_, 1, curve), 0);
    ASSERT_EQ(hb.ClosePath(engine_), 0);
    ASSERT_EQ(hb.DrawPath(engine_), 0);
    ASSERT_EQ(hb.InitPath(engine_), 0);
    EXPECT_EQ(hb.AddRectanglePath(engine_, 60, 160), -1);  // no current point
    ASSERT_EQ(hb.MovePoint(engine_, 10, 110), 0);
    // The current point is one corner and the argument the opposite one, giving 10 to 60 by 110 to
    // 160. This is why the same call was refused before MovePoint.
    ASSERT_EQ(hb.AddRectanglePath(engine_, 60, 160), 0);
    ASSERT_EQ(hb.DrawPath(engine_), 0);
    // Fill, then stroke: the pen's edge over the brush.
    const Bgr red(kRed);
    ASSERT_EQ(hb.SetSolidColor(engine_, 1, 4, red.bytes()), 0);
    ASSERT_EQ(hb.SetLineWidth(engine_, 6), 0);
    // Mode 3 fills with the brush and strokes with the pen. The 6 dot stroke is centred on the
    // edge at x = 100 and covers 97 to 103, so dot 96 stays white and the inside stays blue.
    ASSERT_EQ(hb.SetDrawMode(engine_, 3), 0);
    ASSERT_EQ(hb.DrawRectangle(engine_, 100, 110, 160, 160, 1), 0);
    const Picture page = shown();
    expect_dots(page, {
        {70, 30, kBlue}, {30, 30, kWhite}, {70, 70, kWhite},     // pie
        {150, 30, kBlue}, {150, 70, kWhite},                      // chord
        {211, 11, kWhite}, {230, 50, kBlue}, {250, 12, kBlue},    // round corners
        {350, 50, kBlue}, {312, 15, kWhite},                      // curve
        {30, 130, kBlue}, {70, 130, kWhite},                      // rectangle piece
        {130, 135, kBlue}, {100, 135, kRed}, {96, 135, kWhite},   // fill and stroke
    });
}

TEST_F(EngineDrawing, ArcsLongerThanAnySheetAreRefusedAndDrawNothing)
{
    // Radii of 2^31 dots and more on the sheet, as given or through the axis (cairo took half a
    // minute to flatten the first).
    open_small_page(400, 100);
    ASSERT_EQ(brush(kRed), 0);
    ASSERT_EQ(hb.SetDrawMode(engine_, 2), 0);
    // The sizes reach from just above 2^31 dots, 2147483648, up to far beyond it, both for shapes
    // drawn at once and for pieces of a path.
    const std::pair<const char*, std::function<int()>> cases[] = {
        {"round rectangle 10^22 dots tall with corners as tall",
         [&] { return hb.DrawRoundRectangle(engine_, 40, 8, 48, 1.7e22f, 1.8e31f, 2.9e23f); }},
        {"ellipse 10^30 dots tall", [&] { return hb.DrawEllipsePie(engine_, 50, 50, 10, 1e30f, 0, 360); }},
        {"circle just past 2^31 dots", [&] { return hb.DrawCircleArc(engine_, 50, 50, 2.2e9f, 0, 90); }},
        {"ellipse piece of a path", [&] { return hb.AddEllipsePiePath(engine_, 50, 50, 3e9f, 10, 0, 90); }},
        {"round rectangle piece of a path",
         [&] { return hb.AddRoundRectanglePath(engine_, 0, 0, 1e12f, 1e12f, 1e12f, 1e12f); }},
        {"circle of 10 units on an axis of 10^20",
         [&] {
             // Answers 0, not -1, when the axis cannot be set, so that a failed preparation is not
             // mistaken for the expected refusal.
             if (hb.SetAxis(engine_, 1e20f, 0, 0, 1e20f, 0, 0) != 0)
                 return 0;
             // 10 units on this axis are 10^21 dots, so the limit has to be checked after the axis
             // is applied. The result is kept while the axis is set back for the cases that
             // follow.
             const int result = hb.DrawCirclePie(engine_, 0, 0, 10, 0, 90);
             return hb.SetAxis(engine_, 1, 0, 0, 1, 0, 0) == 0 ? result : 0;
         }},
    };
    for (const auto& [what, call] : cases) {
        EXPECT_EQ(call(), -1) << what;
        // Starts a new path, so nothing from a refused path piece is carried into the next case.
        EXPECT_EQ(hb.InitPath(engine_), 0);
    }
    // A radius of 2^31 dots is taken (a slice of the circle, its arc at x = 256), and the page
    // still draws.
    EXPECT_EQ(hb.DrawCirclePie(engine_, 2147483648.0f + 256, 50, 2147483648.0f, 179.9f, 0.2f), 0);
    // The accepted slice fills the page with red from x = 256 to the right, so just the 250
    // columns left of it are expected to be white.
    expect_blank_but_a_corner_mark(250);
}

TEST_F(EngineDrawing, EachHatchDrawsItsLinesInCellsOfEightDots)
{
    // Pairs a hatch code with a rule saying which dots of an 8 by 8 cell belong to its lines, with
    // x and y counted from the cell's upper left corner.
    struct Hatch {
        BYTE code;
        bool (*line)(int x, int y);
    };
    const Hatch hatches[] = {
        {2, [](int, int y) { return y == 0; }},
        {3, [](int x, int) { return x == 0; }},
        {4, [](int x, int y) { return x == y; }},
        {5, [](int x, int y) { return x + y == 7; }},
        {6, [](int x, int y) { return x == 0 || y == 0; }},
        {7, [](int x, int y) { return x == y || x + y == 7; }},
        {1, [](int, int) { return true; }},  // no hatch: solid
    };
    open_small_page(200, 20);
    const Bgr black(0), white(kWhite);
    for (int i = 0; i < 7; ++i) {
        // The origin moves with each hatch and starts at row 4, so a pattern laid from the sheet's
        // corner instead would show its lines on the wrong rows.
        const LONG origin[2] = {24 * i, 4};
        ASSERT_EQ(hb.SetHatchPattern(engine_, origin, 2, 4, 4, 0, black.bytes(), white.bytes(), 2, hatches[i].code),
                  0);
        // 16 by 16 dots hold two cells each way, which tests the repetition too. The squares are
        // 24 dots apart, leaving 8 white dots between them.
        ASSERT_EQ(fill_rectangle(24 * i, 4, 24 * i + 16, 20), 0);
    }
    EXPECT_NE(calls().find("note: hatch 1 drawn solid"), std::string::npos);
    const Picture page = shown();
    for (int i = 0; i < 7; ++i)
        for (int y = 4; y < 20; ++y)
            for (int x = 24 * i; x < 24 * i + 16; ++x) {
                // Taking the distance from the origin modulo 8 folds each dot back into one cell,
                // where the rule gives the expected answer.
                const bool line = hatches[i].line((x - 24 * i) % 8, (y - 4) % 8);
                ASSERT_EQ(hex(page.at(x, y)), hex(line ? 0 : kWhite))
                    << "hatch " << int(hatches[i].code) << " at " << x << "," << y;
            }
}

TEST_F(EngineDrawing, JpegImageDataIsDecodedAsRedGreenBlueTripletsOrAsLuminance)
{
    open_small_page(64, 16);
    // The JPEG's own order: red, green, blue.
    std::vector<BYTE> rgb(16 * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Red comes first here, unlike the uncompressed images in these tests, where blue does.
        // Mixing the two orders up would show as blue on the page.
        rgb[i] = 255;
        rgb[i + 1] = 0;
        rgb[i + 2] = 0;
    }
    const std::vector<BYTE> colour = jpeg_of(rgb.data(), 16, 16, 3);
    // One byte a pixel of an even dark gray, so the decoded value can be checked closely.
    const std::vector<BYTE> luminance(16 * 16, 64);
    const std::vector<BYTE> gray = jpeg_of(luminance.data(), 16, 16, 1);
    ASSERT_EQ(hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 16, 16, 0, 0, 0, 1, 5, 0, 0, 0, nullptr, 1, 8, 4,
                           static_cast<DWORD>(colour.size()), nullptr, colour.data(), 0),
              0);
    ASSERT_EQ(hb.DrawImage(engine_, 32, 0, 1, 0, 0, 1, 0, 0, 16, 16, 0, 0, 0, 1, 5, 0, 0, 0, nullptr, 1, 8, 4,
                           static_cast<DWORD>(gray.size()), nullptr, gray.data(), 0),
              0);
    // Of another size, or damaged: refused.
    EXPECT_EQ(hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 8, 16, 0, 0, 0, 1, 5, 0, 0, 0, nullptr, 1, 8, 4,
                           static_cast<DWORD>(gray.size()), nullptr, gray.data(), 0),
              -1);
    const BYTE damaged[8] = {0xFF, 0xD8, 0xFF, 0xDB, 0, 0, 1, 2};
    EXPECT_EQ(hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 16, 16, 0, 0, 0, 1, 5, 0, 0, 0, nullptr, 1, 8, 4,
                           sizeof damaged, nullptr, damaged, 0),
              -1);
    // Cut short, or its coded data spoilt: libjpeg would make up the rest; refused whole.
    std::vector<BYTE> cut(colour.begin(), colour.end() - 12);
    std::vector<BYTE> spoilt = colour;
    // Overwrites every third byte of the last third but leaves the final two alone, so the data
    // still ends as it did and the damage lies within it.
    for (std::size_t at = spoilt.size() * 2 / 3; at < spoilt.size() - 2; at += 3)
        spoilt[at] = 0xFF;
    for (const std::vector<BYTE>* bad : {&cut, &spoilt})
        EXPECT_EQ(hb.DrawImage(engine_, 0, 0, 1, 0, 0, 1, 0, 0, 16, 16, 0, 0, 0, 1, 5, 0, 0, 0, nullptr, 1, 8, 4,
                               static_cast<DWORD>(bad->size()), nullptr, bad->data(), 0),
                  -1)
            << (bad == &cut ? "cut short" : "spoilt");
    const Picture page = shown();
    // JPEG is lossy, so the colours are checked against limits and not exact values, in the middle
    // of each image.
    const std::uint32_t red = page.at(8, 8), dark = page.at(40, 8);
    EXPECT_GE(red >> 16 & 0xFF, 245u);
    EXPECT_LE(red >> 8 & 0xFF, 10u);
    EXPECT_LE(red & 0xFF, 10u);
    EXPECT_NEAR(static_cast<int>(dark & 0xFF), 64, 3);
    // Lies between the images, which cover x 0 to 16 and 32 to 48, and shows that neither spreads
    // past its own width.
    EXPECT_EQ(hex(page.at(24, 8)), hex(kWhite));
}
