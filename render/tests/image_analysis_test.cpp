// The image analysis: the near-gray band, exact and near tests of triplet and indexed images on
// undecided and decided pages, the page marked on colour, and the colour set fed on the way.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/device/colour_set.h"
#include "render/device/page_attributes.h"
#include "render/frontend/image_analysis.h"

namespace {

TEST(NearGray, TheBandNarrowsForLightColours)
{
    struct Case {
        BYTE a, b, c;
        int near;
    } const cases[] = {
        {100, 104, 96, 1},  // mean 100, tolerance 5
        {200, 203, 196, 0},  // mean 199.67, band 3, tolerance 2
        {200, 201, 199, 1},
        {10, 17, 10, 1},     // mean 12.33, 17 lies within 12.33 + 5
        {10, 18, 10, 0},     // mean 12.67, 18 lies beyond
        {255, 255, 255, 1},
        {0, 0, 0, 1},
        {192, 195, 192, 1},  // mean 193, tolerance 2
        {192, 196, 192, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(img_IsNearGray(c.a, c.b, c.c), c.near) << int(c.a) << "," << int(c.b) << "," << int(c.c);
}

constexpr DWORD kOpen = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN;

// A PDEV whose page is undecided: document, page and sheet composition open, no colour yet.
class Analysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdev_ = std::make_unique<PDEV>();
        pdev_->job.state.flags = kOpen;
        job_InitPageAttributes(&set(), 0, 0, COLOUR_SET_SKIP_WHITE);
    }
    PageAttributeRecord& set() { return pdev_->job.state.page_attributes; }
    int analyse(const std::vector<BYTE>& data, LONG width, LONG height, LONG kind, LONG bits,
                const std::vector<BYTE>& palette = {})
    {
        return img_AnalyseColors(&state_, &set(), pdev_.get(), data.data(), width, height,
                                 palette.empty() ? nullptr : palette.data(), static_cast<DWORD>(palette.size() / 3),
                                 kind, bits);
    }
    std::unique_ptr<PDEV> pdev_;
    DWORD state_ = 0;
};

TEST_F(Analysis, TripletsAreGrayColourOrNearGrayByTheTestTheJobAsksFor)
{
    const std::vector<BYTE> gray = {10, 10, 10, 200, 200, 200};
    const std::vector<BYTE> near = {10, 10, 10, 100, 104, 96};
    const std::vector<BYTE> colour = {10, 10, 10, 0, 0, 255};
    EXPECT_EQ(analyse(gray, 2, 1, IMG_KIND_TRIPLETS, 24), 0);
    EXPECT_EQ(state_, IMG_STATE_GRAY);
    EXPECT_EQ(analyse(near, 2, 1, IMG_KIND_TRIPLETS, 24), 0);
    EXPECT_EQ(state_, IMG_STATE_COLOUR) << "the exact test without the near-gray option";
    EXPECT_EQ(pdev_->job.state.page_colour_kind, PAGE_COLOUR_FOUND);

    pdev_->job.state.page_colour_kind = PAGE_COLOUR_UNDECIDED;
    pdev_->job.plan.colour_table = 1;
    EXPECT_EQ(analyse(near, 2, 1, IMG_KIND_TRIPLETS, 24), 0);
    EXPECT_EQ(state_, IMG_STATE_NEAR_GRAY);
    EXPECT_EQ(pdev_->job.state.page_colour_kind, PAGE_COLOUR_UNDECIDED);
    EXPECT_EQ(analyse(colour, 2, 1, IMG_KIND_TRIPLETS, 24), 0);
    EXPECT_EQ(state_, IMG_STATE_COLOUR);
    EXPECT_EQ(pdev_->job.state.page_colour_kind, PAGE_COLOUR_FOUND);
}

TEST_F(Analysis, AnIndexedImageIsJudgedByItsPaletteFirst)
{
    // A 1-bit image whose palette is black and white: gray from the palette alone, even though
    // its pixel bytes would be out of any palette as 8-bit indices.
    const std::vector<BYTE> black_white = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(analyse({0xA5, 0x5A}, 16, 1, IMG_KIND_INDEXED_COLOUR, 1, black_white), 0);
    EXPECT_EQ(state_, IMG_STATE_GRAY);

    // A palette with a colour entry: the pixels decide, and only the pixel using it is colour.
    const std::vector<BYTE> with_red = {0, 0, 0, 255, 255, 255, 0, 0, 255, 9, 9, 9};
    EXPECT_EQ(analyse({0x01, 0x10}, 4, 1, IMG_KIND_INDEXED_COLOUR, 4, with_red), 0);
    EXPECT_EQ(state_, IMG_STATE_GRAY) << "indices 0, 1, 1, 0 use only gray entries";
    EXPECT_EQ(analyse({0x13, 0x20}, 4, 1, IMG_KIND_INDEXED_COLOUR, 4, with_red), 0);
    EXPECT_EQ(state_, IMG_STATE_COLOUR) << "index 2 is red";
}

TEST_F(Analysis, AnImageAnUndecidedPageCannotTestFails)
{
    EXPECT_EQ(analyse({1, 2, 3, 4}, 2, 1, IMG_KIND_TRIPLETS, 16), -1);
    EXPECT_EQ(state_, IMG_STATE_UNKNOWN);
    EXPECT_EQ(analyse({7}, 1, 1, IMG_KIND_INDEXED_COLOUR, 8, {0, 0, 0, 0, 0, 255}), -1) << "an index past the palette";
    EXPECT_EQ(img_AnalyseColors(nullptr, &set(), pdev_.get(), nullptr, 1, 1, nullptr, 0, 4, 24), -1);
    EXPECT_EQ(img_AnalyseColors(&state_, &set(), nullptr, nullptr, 1, 1, nullptr, 0, 4, 24), -1);
    EXPECT_EQ(state_, IMG_STATE_UNKNOWN);
}

// A page is decided unless document, page and sheet composition are all open and its colour
// state is still 0; then no test runs, so no depth is refused, and the state word stays 4.
TEST_F(Analysis, ADecidedPageTestsNothingButStillFeedsTheColourSet)
{
    struct Case {
        const char* what;
        DWORD flags;
        DWORD page_colour;
    } const cases[] = {
        {"no document", kOpen & ~JOB_DOCUMENT_OPEN, PAGE_COLOUR_UNDECIDED},
        {"no page", kOpen & ~JOB_STARTED, PAGE_COLOUR_UNDECIDED},
        {"sheet composition not begun", kOpen & ~JOB_SHEET_BEGUN, PAGE_COLOUR_UNDECIDED},
        {"monochrome", kOpen, 1},
        {"colour", kOpen, PAGE_COLOUR_FOUND},
        {"overridden", kOpen, 3},
    };
    for (const Case& c : cases) {
        pdev_->job.state.flags = c.flags;
        pdev_->job.state.page_colour_kind = c.page_colour;
        EXPECT_EQ(analyse({1, 2, 3, 4}, 2, 1, IMG_KIND_TRIPLETS, 16), 0) << c.what;
        EXPECT_EQ(state_, IMG_STATE_UNKNOWN) << c.what;
        EXPECT_EQ(pdev_->job.state.page_colour_kind, c.page_colour) << c.what;
    }
    pdev_->job.state.flags = JOB_DOCUMENT_OPEN | JOB_STARTED;
    pdev_->job.state.page_colour_kind = PAGE_COLOUR_UNDECIDED;
    job_InitPageAttributes(&set(), 1, 4, COLOUR_SET_SKIP_WHITE);
    EXPECT_EQ(analyse({0, 0, 255}, 1, 1, IMG_KIND_TRIPLETS, 24), 0);
    EXPECT_EQ(state_, IMG_STATE_UNKNOWN);
    EXPECT_EQ(pdev_->job.state.page_colour_kind, PAGE_COLOUR_UNDECIDED);
    ASSERT_EQ(set().colours_found, 1);
    EXPECT_EQ(set().slots[0], 0x0000FFu);
}

TEST_F(Analysis, TheGrayImageTestTrustsTheStateWordOnlyWhenAsked)
{
    const std::vector<BYTE> colour = {1, 2, 3};
    const std::vector<BYTE> gray = {5, 5, 5};
    DWORD state = IMG_STATE_GRAY;
    EXPECT_EQ(img_IsGrayImage(&state, colour.data(), 1, 1, IMG_KIND_TRIPLETS, 24, 1), 2);
    EXPECT_EQ(img_IsGrayImage(&state, colour.data(), 1, 1, IMG_KIND_TRIPLETS, 24, 0), 1);
    state = IMG_STATE_COLOUR;
    EXPECT_EQ(img_IsGrayImage(&state, gray.data(), 1, 1, IMG_KIND_TRIPLETS, 24, 1), 1);
    EXPECT_EQ(img_IsGrayImage(&state, gray.data(), 1, 1, IMG_KIND_TRIPLETS, 24, 0), 2);
    state = IMG_STATE_NEAR_GRAY;
    EXPECT_EQ(img_IsGrayImage(&state, gray.data(), 1, 1, IMG_KIND_GRAY, 8, 1), -1);
}

// ----- the colour set ------------------------------------------------------------------------

constexpr DWORD kRed = 0x0000FF;  // a triplet 255, 0, 0 read blue first
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kGray = 0x808080;

// The converted colours of a mark decide an undecided page as images do, by the same gray test
// kind, and leave the image-state word to the images.
TEST_F(Analysis, AMarkNotGrayMakesAnUndecidedPageColour)
{
    struct Case {
        const char* what;
        std::vector<BYTE> triplets;
        DWORD colour_table, flags, page_before, page_after;
    } const cases[] = {
        {"red", {0, 0, 255}, 0, kOpen, PAGE_COLOUR_UNDECIDED, PAGE_COLOUR_FOUND},
        {"gray", {128, 128, 128}, 0, kOpen, PAGE_COLOUR_UNDECIDED, PAGE_COLOUR_UNDECIDED},
        {"near gray, exact test", {100, 104, 96}, 0, kOpen, PAGE_COLOUR_UNDECIDED, PAGE_COLOUR_FOUND},
        {"near gray, near test", {100, 104, 96}, 1, kOpen, PAGE_COLOUR_UNDECIDED, PAGE_COLOUR_UNDECIDED},
        {"gray then green", {9, 9, 9, 0, 255, 0}, 0, kOpen, PAGE_COLOUR_UNDECIDED, PAGE_COLOUR_FOUND},
        {"red on a monochrome page", {0, 0, 255}, 0, kOpen, 1, 1},
        {"red with no sheet begun", {0, 0, 255}, 0, kOpen & ~JOB_SHEET_BEGUN, PAGE_COLOUR_UNDECIDED,
         PAGE_COLOUR_UNDECIDED},
    };
    for (const Case& c : cases) {
        pdev_->job.plan.colour_table = c.colour_table;
        pdev_->job.state.flags = c.flags;
        pdev_->job.state.page_colour_kind = c.page_before;
        state_ = IMG_STATE_GRAY;
        EXPECT_EQ(img_NoteMarkColours(pdev_.get(), c.triplets.data(), static_cast<LONG>(c.triplets.size() / 3), 1), 0)
            << c.what;
        EXPECT_EQ(pdev_->job.state.page_colour_kind, c.page_after) << c.what;
        EXPECT_EQ(state_, IMG_STATE_GRAY) << c.what;
    }
    EXPECT_EQ(img_NoteMarkColours(nullptr, cases[0].triplets.data(), 1, 1), -1);
    EXPECT_EQ(img_NoteMarkColours(pdev_.get(), nullptr, 1, 1), -1);
}

TEST(ColourSet, CapacityTwoInModeTwoHoldsRedAndBlackAndGreenMakesItInactive)
{
    PageAttributeRecord set{};
    ASSERT_EQ(job_InitPageAttributes(&set, 1, 2, COLOUR_SET_GRAY_AS_BLACK), 0);
    const DWORD colours[] = {kRed, kGray, kColourBlack, kGreen};
    EXPECT_EQ(img_AddColorsToSet(&set, colours, 4), 0);
    EXPECT_EQ(set.analyse_colours, 0);
    ASSERT_EQ(set.colours_found, 2);
    EXPECT_EQ(set.slots[0], kRed);
    EXPECT_EQ(set.slots[1], kColourBlack);
    EXPECT_EQ(set.slots[2], kUnusedColourSlot);
    EXPECT_EQ(img_AddColor(&set, 0x123456), 0);
    EXPECT_EQ(set.colours_found, 2) << "an inactive set stays as it was for the page";
}

TEST(ColourSet, ModesChooseWhatIsNotCounted)
{
    struct Case {
        DWORD mode;
        SHORT count;  // of white, black, gray, red
    } const cases[] = {
        {COLOUR_SET_SKIP_WHITE, 3},
        {COLOUR_SET_SKIP_WHITE_BLACK, 2},
        {COLOUR_SET_GRAY_AS_BLACK, 2},
    };
    for (const Case& c : cases) {
        PageAttributeRecord set{};
        job_InitPageAttributes(&set, 1, 15, c.mode);
        const DWORD colours[] = {kColourWhite, kColourBlack, kGray, kRed, kRed};
        EXPECT_EQ(img_AddColorsToSet(&set, colours, 5), 0);
        EXPECT_EQ(set.colours_found, c.count) << "mode " << c.mode;
        EXPECT_EQ(set.analyse_colours, 1);
    }
    PageAttributeRecord set{};
    job_InitPageAttributes(&set, 1, 15, 3);
    EXPECT_EQ(img_AddColor(&set, kRed), -1);
}

TEST(ColourSet, ImagesAreWalkedByDepthAndPalette)
{
    PageAttributeRecord set{};
    // 1-bit: the walk stops once both entries have been seen, so later bytes are never read.
    job_InitPageAttributes(&set, 1, 15, COLOUR_SET_SKIP_WHITE);
    const BYTE triplets[] = {0, 0, 255, 0, 255, 0};
    const BYTE one_bit[] = {0x40, 0x00};  // bits 0, 1 within the first byte
    EXPECT_EQ(img_AddImageColors(&set, one_bit, 8, 1, 1, true, triplets, 2), 0);
    ASSERT_EQ(set.colours_found, 2);
    EXPECT_EQ(set.slots[0], kRed);
    EXPECT_EQ(set.slots[1], kGreen);

    // 8-bit without the colour flag and without a palette: each byte is a gray value.
    job_InitPageAttributes(&set, 1, 15, COLOUR_SET_SKIP_WHITE);
    const BYTE gray[] = {0x20, 0x20, 0x40};
    EXPECT_EQ(img_AddImageColors(&set, gray, 3, 1, 8, false, nullptr, 0), 0);
    ASSERT_EQ(set.colours_found, 2);
    EXPECT_EQ(set.slots[0], 0x202020u);
    EXPECT_EQ(set.slots[1], 0x404040u);

    // 4-bit rows of (width + 1) / 2 bytes, high nibble first.
    job_InitPageAttributes(&set, 1, 15, COLOUR_SET_SKIP_WHITE);
    const BYTE four_bit[] = {0x10, 0x01};  // row 0: 1, 0; row 1: 0, 1
    EXPECT_EQ(img_AddImageColors(&set, four_bit, 2, 2, 4, true, triplets, 2), 0);
    EXPECT_EQ(set.colours_found, 2);

    EXPECT_EQ(img_AddImageColors(&set, four_bit, 2, 1, 4, true, nullptr, 0), -1) << "no palette";
    EXPECT_EQ(img_AddImageColors(&set, four_bit, 2, 1, 16, true, nullptr, 0), -1);
    const BYTE past[] = {0x30};
    EXPECT_EQ(img_AddImageColors(&set, past, 1, 1, 4, true, triplets, 2), -1) << "index 3 of two entries";
}

}  // namespace
