// The colour context of a document on our printer: what its settings build, the conversions of
// text, graphics and image colours, and the box of a profile that cannot be used.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"
#include "render/frontend/colour_context.h"
#include "render/setting_ids.h"
#include "render/tests/icc_profile_builder.h"
#include "render/tests/render_core_fixture.h"

namespace {

using Triplets = std::vector<BYTE>;

// Opens a colour context from a document's settings and checks what was built and how colours
// leave it. A test changes settings over the plain document, calls open() so that the context is
// built from them, then looks at the context's fields or converts a few pixels. Colours go in as
// blue, green, red triplets and come out either as triplets or, on the gray route, as one byte of
// ink each, where 255 is solid black. The fixture owns the context and the resource module, and
// answers message boxes from a script.
class ColourContext : public render_test::OnOurPrinter {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base only leaves the base's own SetUp, so it has to be asked
        // about before going on.
        OnOurPrinter::SetUp();
        if (HasFatalFailure())
            return;
        // Drops answers and recorded boxes an earlier test may have left, so that the boxes a test
        // counts are its own.
        win32::message_box_script({});
        win32::message_box_take();
        plain();
    }
    // A plain document: no adjustment, no matching, no library, colour output; the driver's own
    // colour adjustment on, without which its settings read as neutral.
    void plain()
    {
        set(FUNC_COLOR_MATCHING, 2);
        // The cases of one test share the document and call plain() between them. An adjustment
        // left at 20 by one case could make the next build a matrix it does not expect, so an
        // adjustment that a new case sets must be put back here too.
        for (WORD id : {FUNC_COMMON_BRIGHTNESS, WORD(275), WORD(276), WORD(277), FUNC_COMMON_SATURATION, WORD(279),
                        WORD(280), WORD(281), FUNC_COMMON_CONTRAST, WORD(283), WORD(284), WORD(285)})
            set(id, 0);
        set(FUNC_MATCHING_KIND, 0);
        set(FUNC_LIBRARY_MODE, 0);
        set(FUNC_GRAY_DETECTION, 0);
        set(FUNC_FORCED_BLACK, 0);
        set(FUNC_COLOR_MODE, 2);
        set(FUNC_ADJUST_PER_RANGE, 0);
        set(FUNC_ADJUST_KINDS, 0);
        set(FUNC_TEXT_GRAY_ADJUST, 0);
        set(FUNC_GRAPHICS_GRAY_ADJUST, 0);
    }
    // Goes in the reverse order of creation: the context, the module given to it, then the base's
    // document and printer.
    void TearDown() override
    {
        clr_CloseContext(context_);
        if (resources_)
            FreeLibrary(resources_);
        OnOurPrinter::TearDown();
    }
    // Closes the context of the previous case first, so a loop can call it again and again.
    // Clearing the pointer matters for a failed open: a test can then see that no context was
    // handed out, and TearDown does not close the old one twice.
    int open(HMODULE resources = nullptr)
    {
        clr_CloseContext(context_);
        context_ = nullptr;
        return clr_OpenContext(&context_, pdev_->settings_image, pdev_->settings_block, resources, printer_);
    }
    std::string profile(const std::string& name, const icc_test::Bytes& bytes)
    {
        const std::string path = driver_ + "/" + name;
        icc_test::write_file(path, bytes);
        return path;
    }
    // An empty first path switches profile 1 off. With `shared` set, images use profile 1's table
    // and the second path may stay empty.
    void use_profiles(const std::string& first, LONG second_on, LONG shared, const std::string& second = "")
    {
        set(FUNC_MATCHING_KIND, 2);
        set(FUNC_PROFILE_1_ON, first.empty() ? 0 : 1);
        set_text(FUNC_PROFILE_1_PATH, win32::utf8_to_wide(first));
        set(FUNC_PROFILE_2_ON, second_on);
        set(FUNC_PROFILE_2_SHARED, shared);
        set_text(FUNC_PROFILE_2_PATH, win32::utf8_to_wide(second));
    }

    ColorContext* context_ = nullptr;
    // Null unless a test loads the module; TearDown frees it.
    HMODULE resources_ = nullptr;
};

// A scanner profile whose lookup table becomes a grid: memory the table holds.
icc_test::Bytes grid_profile()
{
    auto identity = [](int, double v) { return v; };
    // Answers the same grey whatever colour goes in; the test looks only at the memory the table
    // takes, not at the colours it gives.
    auto grey = [](double, double, double, double out[3]) { out[0] = out[1] = out[2] = 0.3; };
    icc_test::Profile p;
    p.profile_class = "scnr";
    // The white point is D50, the one ICC profiles are connected through.
    p.tag("A2B0", icc_test::lut8(2, identity, grey, identity)).tag("wtpt", icc_test::xyz(0.9642, 1.0, 0.8249));
    return p.bytes();
}

TEST_F(ColourContext, TextAndGraphicsColoursTakeTheirRoute)
{
    // Mode 2 is colour and 1 grayscale. In these cases a gray_detection or forced_black of 1 acts
    // on text, and 3 on graphics as well. Gray 128 becomes 255 - 128 = 127 of ink; forced black
    // then raises any ink to 255 and leaves 0, the paper, alone.
    struct Case {
        const char* what;
        LONG mode, gray_detection, forced_black;
        int kind;
        Triplets in;
        int result;
        Triplets out;
    } cases[] = {
        {"pure gray text in colour mode becomes ink", 2, 1, 0, CLR_KIND_TEXT, {128, 128, 128}, CLR_GRAY, {127}},
        {"gray detection for text leaves graphics alone", 2, 1, 0, CLR_KIND_GRAPHICS, {128, 128, 128}, CLR_COLOUR,
         {128, 128, 128}},
        {"a coloured text is no gray", 2, 3, 0, CLR_KIND_TEXT, {10, 128, 128}, CLR_COLOUR, {10, 128, 128}},
        {"forced black in grayscale turns red black", 1, 0, 1, CLR_KIND_TEXT, {0, 0, 255}, CLR_COLOUR, {0, 0, 0}},
        {"forced black keeps white", 1, 0, 3, CLR_KIND_GRAPHICS, {255, 255, 255}, CLR_COLOUR, {255, 255, 255}},
        {"no gray detection in grayscale mode", 1, 3, 0, CLR_KIND_TEXT, {128, 128, 128}, CLR_COLOUR, {128, 128, 128}},
        {"forced black after the gray route prints solid", 2, 3, 3, CLR_KIND_GRAPHICS, {128, 128, 128}, CLR_GRAY,
         {255}},
        {"and keeps paper white", 2, 3, 3, CLR_KIND_GRAPHICS, {255, 255, 255}, CLR_GRAY, {0}},
    };
    for (const Case& c : cases) {
        set(FUNC_COLOR_MODE, c.mode);
        set(FUNC_GRAY_DETECTION, c.gray_detection);
        set(FUNC_FORCED_BLACK, c.forced_black);
        ASSERT_EQ(open(), 0) << c.what;
        // The filler 0xEE makes a byte the conversion failed to write stand out from a real
        // result.
        Triplets out(3, 0xEE);
        EXPECT_EQ(clr_ConvertColors(context_, nullptr, pdev_, c.in.data(), out.data(), 1, 1, c.kind, 0), c.result)
            << c.what;
        // A gray result writes one byte for the pixel and a colour result three, so only as many
        // bytes as the case expects are compared.
        out.resize(c.out.size());
        EXPECT_EQ(out, c.out) << c.what;
    }
    EXPECT_EQ(clr_ConvertColors(context_, nullptr, pdev_, cases[0].in.data(), cases[0].in.data(), 1, 1, 2, 0), -1)
        << "a kind other than text and graphics";
}

TEST_F(ColourContext, NothingIsConvertedInsideAnOverlay)
{
    set(FUNC_GRAY_DETECTION, 3);
    set(FUNC_FORCED_BLACK, 3);
    ASSERT_EQ(open(), 0);
    // Set after the context is open, so gray detection and forced black are both in place, and
    // only the bracket keeps the pixel from becoming ink.
    pdev_->job.state.text_bracket = 1;
    const Triplets in = {128, 128, 128};
    Triplets out(3);
    EXPECT_EQ(clr_ConvertColors(context_, nullptr, pdev_, in.data(), out.data(), 1, 1, CLR_KIND_TEXT, 0), CLR_COLOUR);
    EXPECT_EQ(out, in);
    EXPECT_EQ(context_->text_steps, 0);
}

TEST_F(ColourContext, TheSettingsChooseWhatIsBuilt)
{
    // `flags` is compared as a whole, so a case fails for a table built without need as well as
    // for one that is missing.
    struct Case {
        const char* what;
        std::vector<std::pair<WORD, LONG>> settings;
        WORD flags;
    } cases[] = {
        {"5000 K at gamma 2.2", {{FUNC_MATCHING_KIND, 1}, {FUNC_WHITE_POINT, 0}, {FUNC_GAMMA, 3}}, CLR_BUILD_WHITE_POINT},
        {"no white point", {{FUNC_MATCHING_KIND, 1}, {FUNC_WHITE_POINT, 3}, {FUNC_GAMMA, 3}}, 0},
        {"a gamma out of range", {{FUNC_MATCHING_KIND, 1}, {FUNC_WHITE_POINT, 1}, {FUNC_GAMMA, 5}}, 0},
        {"text adjusted on its own, gray too",
         {{FUNC_ADJUST_PER_RANGE, 1}, {FUNC_ADJUST_KINDS, 7}, {275, 20}, {FUNC_TEXT_GRAY_ADJUST, 1}},
         CLR_BUILD_TEXT_MATRIX | CLR_BUILD_TEXT_GRAY},
        {"a kind not asked for is not adjusted", {{FUNC_ADJUST_PER_RANGE, 1}, {FUNC_ADJUST_KINDS, 1}, {277, 20}}, 0},
        {"one common adjustment",
         {{FUNC_ADJUST_PER_RANGE, 0}, {FUNC_ADJUST_KINDS, 4}, {FUNC_COMMON_CONTRAST, -30}, {FUNC_GRAPHICS_GRAY_ADJUST, 1}},
         CLR_BUILD_COMMON_MATRIX | CLR_BUILD_COMMON_GRAY},
        {"no gray adjustment in grayscale mode",
         {{FUNC_COLOR_MODE, 1}, {FUNC_ADJUST_PER_RANGE, 0}, {FUNC_ADJUST_KINDS, 4}, {FUNC_COMMON_CONTRAST, -30},
          {FUNC_GRAPHICS_GRAY_ADJUST, 1}},
         CLR_BUILD_COMMON_MATRIX},
    };
    for (const Case& c : cases) {
        plain();
        for (const auto& [id, value] : c.settings)
            set(id, value);
        ASSERT_EQ(open(), 0) << c.what;
        EXPECT_EQ(context_->build_flags, c.flags) << c.what;
        // The flag and the pointer have to agree, since a pointer without its flag, or the
        // reverse, would mislead whoever relies on one of them.
        EXPECT_EQ(context_->white_point_table != nullptr, (c.flags & CLR_BUILD_WHITE_POINT) != 0) << c.what;
        if (c.flags & CLR_BUILD_COMMON_MATRIX) {
            // The common adjustment is one matrix within the context that text and images both
            // point to, not a copy for each.
            EXPECT_EQ(context_->text_matrix, &context_->matrices[0]) << c.what;
            EXPECT_EQ(context_->image_matrix, context_->text_matrix) << c.what;
        }
    }
}

TEST_F(ColourContext, ASharedProfileTableIsTheOneTableAndIsReleasedOnce)
{
    // Profile 1 is on, and profile 2 is on and shared, so it needs no path of its own.
    use_profiles(profile("scanner.icc", grid_profile()), 1, 1);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(context_->build_flags, CLR_BUILD_PROFILE_1 | CLR_BUILD_PROFILE_2);
    ASSERT_NE(context_->profile_table, nullptr);
    // Two pointers lead to one table, so closing must release what it holds through one of them
    // only.
    EXPECT_EQ(context_->image_profile_table, context_->profile_table);
    ASSERT_EQ(context_->profile_table->mode, TABLE_GRID);
    // The handle is kept aside because the table that holds it goes away with the context.
    const HANDLE grid = context_->profile_table->grid_memory;
    clr_CloseContext(context_);
    context_ = nullptr;
    // GlobalSize answers 0 for a handle that is no longer valid, which is how the release is seen.
    EXPECT_EQ(GlobalSize(grid), 0u) << "the grid is released";

    // Profile 2 of its own path for images only.
    use_profiles("", 1, 0, profile("second.icc", icc_test::srgb_like().bytes()));
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(context_->profile_table, nullptr);
    // Profile 2 keeps its place as the second table even when profile 1 is off and the first stays
    // unused.
    EXPECT_EQ(context_->image_profile_table, &context_->tables[1]);
}

TEST_F(ColourContext, AProfileThatCannotBeUsedIsReportedAndCancelFailsTheDocument)
{
    icc_test::Profile printer = icc_test::srgb_like();
    // The profile is sound but for its class: an output profile, which is refused here as a source
    // of document colours.
    printer.profile_class = "prtr";
    const std::string bad = profile("printer.icc", printer.bytes());
    resources_ = render_test::load_resource_texts();
    ASSERT_NE(resources_, nullptr);
    // The text used when the module gives no string; unlike the formatted one it cannot name the
    // file.
    const std::u16string fallback =
        u"ICC Profile cannot be used. \nDocuments will be printed without color correction.";
    const std::u16string formatted =
        u"ICC Profile cannot be used:\n" + win32::utf8_to_wide(bad) + u"\nDocuments will be printed without color correction.";
    struct Case {
        const char* what;
        bool first;
        bool with_resources;
        int answer;
        int result;
        // A reference to one of the two strings above, which therefore have to outlive the table
        // of cases.
        const std::u16string& text;
    } cases[] = {
        {"OK prints without profile 1", true, true, IDOK, 0, formatted},
        {"Cancel fails with profile 1's code", true, true, IDCANCEL, CLR_PROFILE_1_REFUSED, formatted},
        {"Cancel of profile 2", false, true, IDCANCEL, CLR_PROFILE_2_REFUSED, formatted},
        {"the system's text without string 1", true, false, IDOK, 0, fallback},
    };
    for (const Case& c : cases) {
        if (c.first)
            use_profiles(bad, 0, 0);
        else
            use_profiles("", 1, 0, bad);
        // The box comes up inside open(), so its answer has to be in the script beforehand.
        win32::message_box_script({c.answer});
        EXPECT_EQ(open(c.with_resources ? resources_ : nullptr), c.result) << c.what;
        // Taking the records also empties the list, which is why each case can expect exactly one
        // box.
        const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, c.text) << c.what;
        EXPECT_EQ(boxes[0].caption, u"Error");
        EXPECT_EQ(boxes[0].style, MB_OKCANCEL | MB_ICONINFORMATION);
        // OK gives a working context that merely lacks the profile's table. Cancel gives the
        // refusal code of the profile concerned and no context at all.
        if (c.result == 0) {
            ASSERT_NE(context_, nullptr) << c.what;
            EXPECT_EQ(context_->profile_table, nullptr) << c.what;
        } else {
            EXPECT_EQ(context_, nullptr) << c.what;
        }
    }
}

TEST_F(ColourContext, ImagesDrawnAtOnceConvertPixelsOrPalette)
{
    ASSERT_EQ(open(), 0);
    // A black-and-white palette under the black-and-white flag becomes one byte of ink each.
    const Triplets palette = {0, 0, 0, 255, 255, 255};
    Triplets gray(6, 0xEE);
    // No pixels are passed, only the two palette entries. Black comes out as 255 and white as 0,
    // in the first two bytes of the buffer, one byte an entry instead of three.
    EXPECT_EQ(clr_ConvertImage(context_, nullptr, nullptr, 8, 1, palette.data(), gray.data(), 2, 11, 1, 1), CLR_GRAY);
    EXPECT_EQ(gray[0], 255);
    EXPECT_EQ(gray[1], 0);
    // Without a step the pixels are copied; in grayscale mode they become ink.
    const Triplets pixels = {10, 20, 30, 200, 100, 50};
    Triplets out(6);
    EXPECT_EQ(clr_ConvertImage(context_, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, 0), CLR_COLOUR);
    EXPECT_EQ(out, pixels);
    set(FUNC_COLOR_MODE, 1);
    // The context stays open across the change of mode; the image is begun under grayscale, and
    // the same conversion call then answers CLR_GRAY.
    ASSERT_EQ(clr_BeginImage(context_, nullptr, pdev_, 2, 1, 24, 2, 0xCC, kBlitSeriesTag), 0);
    EXPECT_EQ(clr_ConvertImage(context_, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 24, 0), CLR_GRAY);
    // The weights for green, blue and red add up to 256, so white gives exactly 255 and no ink.
    // Here 3020 + 280 + 2310 = 5610, shifted down 21, which leaves 234 of ink; the second pixel
    // gives 95 and 160.
    EXPECT_EQ(out[0], 255 - ((20 * 151 + 10 * 28 + 30 * 77) >> 8));
    EXPECT_EQ(out[1], 255 - ((100 * 151 + 200 * 28 + 50 * 77) >> 8));
    // The buffers hold two pixels, so a width of 65,536 must be turned down before a pixel is
    // touched. It has an answer of its own, apart from the -1 for a depth of 16 bits below.
    EXPECT_EQ(clr_ConvertImage(context_, pixels.data(), out.data(), 65536, 1, nullptr, nullptr, 0, 4, 24, 0),
              CLR_TOO_LARGE);
    EXPECT_EQ(clr_ConvertImage(context_, pixels.data(), out.data(), 2, 1, nullptr, nullptr, 0, 4, 16, 0), -1);
}

TEST(GrayAdjust, GainAndOffsetOfBrightnessAndContrast)
{
    GrayAdjust adjust{};
    clr_BuildGrayAdjust(&adjust, 0, 0);
    // Both ends, their neighbours and the middle, where a rounding loss in the fixed-point sum
    // would show first.
    for (int v : {0, 1, 127, 254, 255})
        EXPECT_EQ(clr_AdjustGray(&adjust, static_cast<BYTE>(v)), v) << "the identity at " << v;
    clr_BuildGrayAdjust(&adjust, 100, 0);
    // The offset is 16.16 fixed point: brightness 100 adds 50 levels, so 10 becomes 60, and 230
    // would reach 280 and is held at 255.
    EXPECT_EQ(adjust.offset, 50 * 65536);
    EXPECT_EQ(clr_AdjustGray(&adjust, 10), 60);
    EXPECT_EQ(clr_AdjustGray(&adjust, 230), 255) << "clamped";
    clr_BuildGrayAdjust(&adjust, -100, 300);
    // Contrast 300 counts as 100, a gain of 1.3. The cast drops the fraction of 85196.8, so the
    // gain stored is 85196.
    EXPECT_EQ(adjust.gain, static_cast<LONG>(1.3 * 65536)) << "contrast clamped to 100";
    EXPECT_EQ(clr_AdjustGray(&adjust, 20), 0) << "clamped below";
}

}  // namespace
