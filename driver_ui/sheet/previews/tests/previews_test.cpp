// The previews that follow the settings: which picture the tables name for the layout, the
// colour mode and the output, how the model data's picture records are chosen, the colour
// adjustment of the sample, the setting icons, and the previews on a page of our printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/preview_state.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/previews/tests/preview_page_fixture.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/ui/images.h"
#include "platform/ui/ui_script.h"

namespace {

using preview_test::json;

// ---- The layout pictures -------------------------------------------------------------------------

constexpr WORD kPagesPerSheet = 0, kPoster = 1, kBooklet = 2;
constexpr SHORT kPortrait = 1, kLandscape = 2;

// One layout with the bitmap expected for it. The rows below fill the fields by position, so a
// field moved or added here has to be moved or added in every row too. A bitmap of 0 means that
// the layout has no picture.
struct LayoutCase {
    const char* what;
    WORD kind;
    WORD pages;
    WORD order;
    LONG borders;
    SHORT orientation;
    BYTE binding;
    // Written as two equal bytes: 0x303 is the poster of 3 x 3. The rows for pages and booklets
    // put 0 here, over the default 0x202, and still expect their pictures, so the size counts for
    // posters only.
    WORD poster;
    LONG overlap;
    // Goes into bookletKind and not into the state's field called booklet, which keeps its default
    // 0 in the loop and is set on its own at the end of the test.
    WORD booklet;
    int bitmap;
};

// Pictures are numbered in rows of four: portrait, portrait bound, landscape, landscape bound.
// Posters start at 5590 with two rows for each size, without and with overlap, so 3 x 3
// overlapping starts at 5590 + 4 * 3 = 5602 and its landscape bound picture is 5605. A booklet
// kind takes four rows, so the second kind in landscape is 5614 + 16 + 2 = 5632.
TEST(LayoutPictures, PagesPostersAndBookletsNameTheirRowAndColumn)
{
    // Two pages in order 2 with borders are row 4: 5410 + 4 * 4 = 5426 in portrait and 5428 in
    // landscape. Binding edge 2 picks the bound column of a portrait sheet, edges 1 and 3 that of
    // a landscape one, so row 1 with edge 2 gives 5410 + 4 + 1 = 5415. From row 27 on the numbers
    // count from 5442 instead: 16 pages in order 6 are row 27, and 5442 + 4 * 27 = 5550.
    const LayoutCase cases[] = {
        {"one page", kPagesPerSheet, 1, 0, 0, kPortrait, 0, 0, 0, 0, 5410},
        {"2 pages, order 2, borders, portrait", kPagesPerSheet, 2, 2, 1, kPortrait, 0, 0, 0, 0, 5426},
        {"the same, landscape", kPagesPerSheet, 2, 2, 1, kLandscape, 0, 0, 0, 0, 5428},
        {"2 pages, order 1, bound on the long side of a portrait sheet", kPagesPerSheet, 2, 1, 0, kPortrait, 2, 0, 0,
         0, 5415},
        {"4 pages, first order", kPagesPerSheet, 4, 3, 0, kPortrait, 0, 0, 0, 0, 5430},
        {"16 pages, order 6", kPagesPerSheet, 16, 6, 0, kPortrait, 0, 0, 0, 0, 5550},
        {"16 pages, order 6, borders", kPagesPerSheet, 16, 6, 1, kPortrait, 0, 0, 0, 0, 5554},
        // Row 26 (16 pages, order 5, borders) has bitmaps of its own, apart from its neighbours.
        {"row 26, portrait", kPagesPerSheet, 16, 5, 1, kPortrait, 0, 0, 0, 0, 5514},
        {"row 26, portrait bound", kPagesPerSheet, 16, 5, 1, kPortrait, 2, 0, 0, 0, 5547},
        {"row 26, landscape", kPagesPerSheet, 16, 5, 1, kLandscape, 0, 0, 0, 0, 5548},
        {"row 26, landscape bound", kPagesPerSheet, 16, 5, 1, kLandscape, 1, 0, 0, 0, 5549},
        {"row 25 still counts from 5410", kPagesPerSheet, 16, 5, 0, kLandscape, 3, 0, 0, 0, 5513},
        {"32 pages, order 6, no borders: the last row", kPagesPerSheet, 32, 6, 0, kLandscape, 3, 0, 0, 0, 5585},
        // One further would be row 36, which no picture shows.
        {"32 pages, order 6, borders", kPagesPerSheet, 32, 6, 1, kPortrait, 0, 0, 0, 0, 0},
        {"3 pages a sheet", kPagesPerSheet, 3, 3, 0, kPortrait, 0, 0, 0, 0, 0},
        {"4 pages in an order of two", kPagesPerSheet, 4, 2, 0, kPortrait, 0, 0, 0, 0, 0},
        {"poster 3 x 3, overlapping, landscape, bound", kPoster, 1, 0, 0, kLandscape, 3, 0x303, 1, 0, 5605},
        {"poster 2 x 2", kPoster, 1, 0, 0, kPortrait, 0, 0x202, 0, 0, 5590},
        {"poster 4 x 4, overlapping", kPoster, 1, 0, 0, kPortrait, 0, 0x404, 1, 0, 5610},
        {"poster of a size without pictures", kPoster, 1, 0, 0, kPortrait, 0, 0x505, 0, 0, 0},
        {"booklet", kBooklet, 1, 0, 0, kPortrait, 0, 0, 0, 0, 5614},
        {"booklet of the second kind, landscape", kBooklet, 1, 0, 0, kLandscape, 0, 0, 0, 1, 5632},
        {"booklet of a third kind", kBooklet, 1, 0, 0, kPortrait, 0, 0, 0, 2, 0},
        {"a layout kind without pictures", 3, 1, 0, 0, kPortrait, 0, 0, 0, 0, 0},
    };
    for (const LayoutCase& c : cases) {
        // Built anew for each case, so that no field carries over from the case before.
        // sheetOrientation stays at its default 1 even for landscape, because only
        // ReadLayoutPreviewState computes it; the expected column has to follow from orientation
        // and bindingEdge.
        LayoutPreviewState s = DefaultLayoutPreviewState();
        s.layoutKind = c.kind;
        s.pagesPerSheet = c.pages;
        s.pageOrder = c.order;
        s.pageBorders = c.borders;
        s.orientation = c.orientation;
        s.bindingEdge = c.binding;
        s.posterSize = c.poster;
        s.posterOverlap = c.overlap;
        s.bookletKind = c.booklet;
        EXPECT_EQ(LayoutBitmap(s), c.bitmap) << c.what;
    }
    // The booklet's cover and its alternate form choose rows 2 and 1 of the kind.
    LayoutPreviewState s = DefaultLayoutPreviewState();
    s.layoutKind = kBooklet;
    // The kind is still the default 0, whose four rows start at 5614. This field alone moves the
    // picture two rows on, to 5622.
    s.bookletAllowed = 1;
    EXPECT_EQ(LayoutBitmap(s), 5614 + 4 * 2);
    // bookletAllowed is still 1, so the two choices add up to row 2 + 1 = 3, which is 5626.
    s.booklet = 1;
    EXPECT_EQ(LayoutBitmap(s), 5614 + 4 * 3);
}

// ---- The colour modes ----------------------------------------------------------------------------

TEST(ColorModePictures, ModeQualityHalftoneAndMatchingNameThePicture)
{
    struct Case {
        const char* what;
        LONG mode, quality, halftone, matching;
        // Passed as offers_two, that is, whether the option list offers the value 2. It alone
        // separates two rows below that are otherwise equal: 895 with it, 896 without it.
        bool offers_colour;
        int bitmap;
    };
    // With matching 2 the halftone takes part in the choice: automatic at quality 257 has picture
    // 924 for halftone 2 but none for halftone 1. The grey rows leave halftone and matching at 0
    // and still name a picture, which follows the quality: 513 gives 901 and 776 gives 902. The
    // same zero matching leaves colour without a picture.
    const Case cases[] = {
        {"automatic, quality 257, halftone 1, matching by halftone: no picture", 0, 257, 1, 2, true, 0},
        {"automatic, quality 257, halftone 2", 0, 257, 2, 2, true, 924},
        {"automatic, quality 8, halftone 3", 0, 8, 3, 2, true, 1332},
        {"automatic of the other kind, quality 1288, halftone 9", 3, 1288, 9, 2, true, 1014},
        {"automatic, matching 1, colour offered", 0, 1, 0, 1, true, 895},
        {"automatic, matching 1, colour not offered", 0, 1, 0, 1, false, 896},
        {"automatic, matching 4, colour offered", 0, 1, 0, 4, true, 916},
        {"grey, quality 513", 1, 513, 0, 0, true, 901},
        {"grey, quality 776", 1, 776, 0, 0, true, 902},
        {"grey, a quality without a picture", 1, 2, 0, 0, true, 0},
        {"colour, quality 1032, halftone 8", 2, 1032, 8, 2, true, 923},
        {"colour, quality 769, halftone 0", 2, 769, 0, 2, true, 905},
        {"colour, a halftone without a column", 2, 1, 3, 2, true, 0},
        {"colour, matching 3", 2, 1, 0, 3, true, 915},
        {"colour, matching 0", 2, 1, 0, 0, true, 0},
        {"a mode without pictures", 4, 1, 0, 1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorModeBitmap(c.mode, c.quality, c.halftone, c.matching, c.offers_colour), c.bitmap) << c.what;
}

// ---- The output ----------------------------------------------------------------------------------

TEST(OutputPicture, SettingsMapToTheStateAndTheStateToTheIndices)
{
    struct Case {
        const char* what;
        LONG orientation, feed, paper, staple, punch, edge, shift, punch_edge;
        OutputState state;
        OutputIndices indices;
    };
    // A short name for the rows below; as an index it stands for a layer that is left out of the
    // picture.
    const WORD none = kNoOutputLayer;
    const Case cases[] = {
        {"A4 upright, fed one way", 1, 1, 9, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0, 0, none, 0, 0}}},
        {"A4 lying, fed the other way, stapled, bound at edge 2", 2, 2, 9, 1, 0, 2, 0, 0,
         {0, 0, 1, 1, 1, 2, 0, 1, 0}, {{1, 14, none, 4, 4}}},
        {"A3 upright, shifted, holes at edge 2", 1, 2, 8, 0, 1, 0, 1, 2, {0, 1, 1, 0, 1, 0, 1, 0, 2},
         {{7, 152, none, 9, 14}}},
        {"A3 lying and shifted: the shifted stack", 2, 1, 8, 0, 0, 0, 1, 0, {0, 1, 0, 1, 0, 0, 1, 0, 0},
         {{6, 148, 0, 6, 8}}},
        {"paper 5 belongs to no family", 1, 1, 5, 2, 1, 3, 0, 1, {none, 1, 1, 0, 0, 3, 0, 2, 3},
         {{3, none, none, 11, 15}}},
    };
    // OutputState has no comparison of its own, so its nine members are compared one by one. A
    // member added to the structure has to be added here and in the message below, or a difference
    // in it goes unnoticed.
    auto same = [](const OutputState& a, const OutputState& b) {
        return a.f == b.f && a.g == b.g && a.o == b.o && a.t == b.t && a.s == b.s && a.b == b.b && a.k == b.k &&
               a.p == b.p && a.q == b.q;
    };
    for (const Case& c : cases) {
        const OutputState s =
            MapOutputState(c.orientation, c.feed, c.paper, c.staple, c.punch, c.edge, c.shift, c.punch_edge);
        EXPECT_TRUE(same(s, c.state)) << c.what << ": f " << s.f << " g " << s.g << " o " << s.o << " t " << s.t
                                      << " s " << s.s << " b " << s.b << " k " << s.k << " p " << s.p << " q " << s.q;
        // Computed from the state just mapped and not from the expected one, so the whole way from
        // settings to indices is covered. The check above does not end the test, so a wrong state
        // is reported together with the indices that it leads to.
        const OutputIndices n = ComputeOutputIndices(s);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(n.i[i], c.indices.i[i]) << c.what << ": index " << i;
    }
}

TEST(OutputPicture, TheTablesHoldThePrinterSheetsAndPartsInsideThePicture)
{
    // The printer's table in full: front and side views, the large-paper and shifting printers.
    const OutputEntry printers[8] = {{7597, 32, 31, 3, 0}, {7598, 40, 19, 3, 0}, {7599, 32, 31, 3, 0},
                                     {7600, 40, 19, 3, 0}, {7601, 32, 31, 3, 0}, {7602, 40, 19, 3, 0},
                                     {7599, 32, 31, 3, 0}, {7600, 40, 19, 3, 0}};
    // Indices 2 and 6 share a bitmap, as do 3 and 7, so these pairs cannot be told apart by what
    // they draw. The first index past the eight entries, 8, has to give null.
    for (WORD i = 0; i < 8; ++i) {
        const OutputEntry* e = OutputTableEntry(0, i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bitmap_id, printers[i].bitmap_id) << i;
        EXPECT_EQ(e->x, printers[i].x) << i;
        EXPECT_EQ(e->y, printers[i].y) << i;
        EXPECT_EQ(e->source, 3) << i;
    }
    EXPECT_EQ(OutputTableEntry(0, 8), nullptr);
    // An unknown paper gives no index into the sheet, fold and mark tables: they add no layer.
    const OutputIndices unknown = ComputeOutputIndices(MapOutputState(1, 1, 5, 0, 0, 0, 0, 0));
    // All three tables are asked with the same second index, which is kNoOutputLayer for paper 5.
    // That is 0x7FFF, far past their 256 entries, so the lookup gives null and the caller adds
    // nothing.
    for (int table : {1, 3, 4})
        EXPECT_EQ(OutputTableEntry(table, unknown.i[1]), nullptr) << table;
    // The table number is checked at both ends: 0 to 7 exist, so 8 and -1 give null.
    EXPECT_EQ(OutputTableEntry(8, 0), nullptr);
    EXPECT_EQ(OutputTableEntry(-1, 0), nullptr);

    // Every entry's bitmap of the resource module lies inside the 160 x 100 picture.
    HMODULE module = LoadLibraryExW(win32::windows_path(SHEET_TEST_DIALOGS_FILE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // The length of each table, 813 entries in sum. A table that becomes shorter fails at the null
    // check in the loop; one that grows needs its new length here, or the added entries are not
    // looked at.
    const WORD counts[8] = {8, 256, 8, 256, 256, 1, 12, 16};
    int drawn = 0;
    for (int table = 0; table < 8; ++table)
        for (WORD i = 0; i < counts[table]; ++i) {
            const OutputEntry* e = OutputTableEntry(table, i);
            ASSERT_NE(e, nullptr) << table << " " << i;
            // An entry with bitmap 0 draws nothing, so there is no resource to find and no size to
            // check.
            if (e->bitmap_id == 0)
                continue;
            HGLOBAL handle = nullptr;
            DWORD size = 0;
            // The header is read in place from the resource, so the handle is given back only
            // after both size checks have used it, and the module is freed after the whole loop.
            const BITMAPINFOHEADER* picture = FindBitmapResource(module, static_cast<int>(e->bitmap_id), &handle, &size);
            ASSERT_NE(picture, nullptr) << "bitmap " << e->bitmap_id;
            EXPECT_LE(e->x + picture->biWidth, 160) << "bitmap " << e->bitmap_id;
            EXPECT_LE(e->y + picture->biHeight, 100) << "bitmap " << e->bitmap_id;
            FreeBitmapResource(handle);
            ++drawn;
        }
    // Guards the loop itself: if most entries had bitmap 0 they would be skipped, and the size
    // checks would pass without having tested much.
    EXPECT_GT(drawn, 500);
    FreeLibrary(module);
}

// ---- The setting icons ---------------------------------------------------------------------------

TEST(SettingIcons, LayoutKindBindingAndBookletNameTheIcons)
{
    struct Case {
        int ctrl;
        LONG first, second;
        int icon;
    };
    // For 1199 and 1205 the two values are the layout kind and the binding edge. The control
    // matters as much as the values: the pair 1, 1 gives 359 on 1199, 369 on 1205 and 803 on 1508.
    // An icon of 0 is expected for a layout kind without one (9) as well as for a control that
    // shows none (1234).
    const Case cases[] = {
        {1199, 0, 0, 363}, {1199, 1, 1, 359}, {1199, 1, 2, 999}, {1199, 7, 3, 997}, {1199, 8, 0, 361},
        {1205, 1, 2, 364}, {1205, 1, 1, 369}, {1205, 6, 3, 371}, {1205, 4, 1, 372}, {1199, 9, 0, 0},
        {1508, 1, 0, 804}, {1531, 1, 0, 808}, {1508, 1, 1, 803}, {1531, 0, 1, 801}, {1508, 0, 0, 806},
        {1531, 0, 0, 807}, {1234, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingIconFor(c.ctrl, c.first, c.second), c.icon) << c.ctrl << " " << c.first << " " << c.second;
}

// ---- The model data's picture records ------------------------------------------------------------

// A condition on a setting: its test (1 one of the values, 2 none of them), the value and its
// link to the next (2 or, 3 and 4 end of a group).
struct Term {
    SHORT func_id;
    BYTE op;
    LONG value;
    // With 0 or 1 the next condition belongs to the same group and has to hold as well.
    BYTE connector;
};

class PictureConditions : public shell_test::ShellServices {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base's set-up only returns from that function, so the failure is
        // asked for before the printer and the context are used.
        ShellServices::SetUp();
        if (!HasFatalFailure())
            load_settings(printer, context, devmode, settings);
    }
    int eval(const std::vector<Term>& terms, int ctrl_id = kPrinterPictureCtrl)
    {
        // Both lists get their full size before the loop, because each element keeps a pointer
        // into `values`. Appending inside the loop could move the numbers and leave the earlier
        // pointers dangling. They are members so that they outlive the setting up of the elements.
        values.assign(terms.size(), 0);
        elements.assign(terms.size(), DddElement{});
        for (std::size_t i = 0; i < terms.size(); ++i) {
            values[i] = terms[i].value;
            DddElement& e = elements[i];
            e.kind = DDD_ELEM_CONDITION;
            e.image = &context->primary;
            e.func_id = terms[i].func_id;
            e.op = terms[i].op;
            e.connector = terms[i].connector;
            // Type and length describe the LONG that `data` points to; the length has to stay
            // equal to the size of the entries of `values`.
            e.value.type = 4;
            e.value.length = 4;
            e.value.data = &values[i];
            e.value_count = 1;
        }
        return EvalPictureConditions(context, ctrl_id, devmode.data(), settings.data(), elements.data(),
                                     static_cast<WORD>(elements.size()));
    }
    std::vector<BYTE> devmode, settings;
    std::vector<LONG> values;
    std::vector<DddElement> elements;
};

TEST_F(PictureConditions, GroupsHoldWhenAllTheirMembersOrOneOfAnOrChainHold)
{
    // Our printer prints in colour (15 is 2) and upright (7 is 1).
    constexpr SHORT kColour = FUNC_DM_COLOR, kOrientation = FUNC_DM_ORIENTATION;
    constexpr int holds = 0, fails = 1;
    struct Case {
        const char* what;
        std::vector<Term> terms;
        int answer;
    };
    // The list is walked from the front. In the row whose third condition ends the group, the
    // first fails with link 1, so the second and third are passed over although they hold. The
    // third has link 3, the walk goes on behind it, and the fourth, colour being 2, decides: the
    // record is shown. In an or-chain the first member that holds settles the chain, and the
    // failing rest of it is not counted.
    const Case cases[] = {
        {"no conditions", {}, holds},
        {"one that holds", {{kColour, 1, 2, 0}}, holds},
        {"one that does not", {{kColour, 1, 1, 0}}, fails},
        {"none of the values", {{kColour, 2, 1, 0}}, holds},
        {"both of a group", {{kColour, 1, 2, 0}, {kOrientation, 1, 1, 0}}, holds},
        {"the second of a group fails", {{kColour, 1, 2, 0}, {kOrientation, 1, 2, 0}}, fails},
        {"the second of an or-chain", {{kColour, 1, 1, 2}, {kColour, 1, 2, 0}}, holds},
        {"no member of an or-chain", {{kColour, 1, 1, 2}, {kOrientation, 1, 2, 0}}, fails},
        {"a chain that holds passes over the rest of it",
         {{kColour, 1, 2, 2}, {kOrientation, 1, 2, 2}, {kOrientation, 1, 2, 0}}, holds},
        {"a failed group that ends goes on after its end", {{kColour, 1, 1, 3}, {kOrientation, 1, 1, 0}}, holds},
        {"failing with link 1, the group ending at the third: the fourth decides",
         {{kColour, 1, 1, 1}, {kOrientation, 1, 1, 0}, {kOrientation, 1, 1, 3}, {kColour, 1, 2, 0}}, holds},
        {"the same when the fourth fails",
         {{kColour, 1, 1, 1}, {kOrientation, 1, 1, 0}, {kOrientation, 1, 1, 4}, {kColour, 1, 1, 0}}, fails},
        {"a group that holds and ends shows the record", {{kColour, 1, 2, 3}, {kColour, 1, 1, 0}}, holds},
        // A failing member of a group that never ends: nothing after it can show the record
        // (not "go on with the next condition", which would let the last one decide).
        {"a failed group that never ends", {{kColour, 1, 1, 1}, {kOrientation, 1, 1, 0}}, fails},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.terms), c.answer) << c.what;
    // An unreadable setting has its own answer, so a caller can tell it from a condition that
    // merely does not hold (1).
    EXPECT_EQ(eval({{9999, 1, 1, 0}}), -1) << "a setting that cannot be read";
    // A null list with a count of 1 is a missing argument, unlike the empty list with a count of 0
    // above, which holds.
    EXPECT_EQ(EvalPictureConditions(context, kPrinterPictureCtrl, devmode.data(), settings.data(), nullptr, 1), -2);
}

TEST_F(PictureConditions, TheOptionsPictureCountsOnlyTheDeviceOptions)
{
    // The duplex unit (4097) is installed, the optional tray (4098) is not.
    EXPECT_EQ(eval({{4097, 1, 1, 0}}, kOptionsPictureCtrl), 0);
    EXPECT_EQ(eval({{4098, 1, 1, 0}}, kOptionsPictureCtrl), 1);
    // The condition itself is true, as the next line shows with the other control. For control
    // 1310 only settings from 4097 to 4368 count, and the colour setting lies outside that range,
    // so the record is not shown.
    EXPECT_EQ(eval({{FUNC_DM_COLOR, 1, 2, 0}}, kOptionsPictureCtrl), 1) << "the colour is no device option";
    EXPECT_EQ(eval({{FUNC_DM_COLOR, 1, 2, 0}}), 0) << "the printer picture counts it";
}

// ---- The colour-adjustment sample ----------------------------------------------------------------

// The sample as the page keeps it, adjusted by the settings given.
class ColorSampleTest : public preview_test::PreviewPage {
protected:
    void SetUp() override
    {
        // The three tables point to one another, and the page opened on them lives on after this
        // function, until TearDown. Being static they live as long as the page does. The 12 in
        // kInfo is the same tab number as in the dialog procedure's template argument.
        static const CtrlInfo kNone[] = {{kColorAdjustCtrl, 0, nullptr, CTRL_KIND_OWN, PreviewItemHandler, nullptr,
                                          kNoControl, kNoControl, nullptr}};
        static const CtrlTable kTable = {kNone, 1, kTabHelpId, nullptr, nullptr, 0};
        static const WndInfo kInfo = {12, &kTable, nullptr};
        // A failed step has already been recorded as a fatal failure, so returning is enough: the
        // test body is then skipped. TearDown still runs, which is why it allows for a null state.
        if (!open_on(&kInfo, 9201, FrameworkDialogProc<12, WINDOW_MAIN_PAGE>))
            return;
        ASSERT_EQ(LoadColorSample(GetResourceInstance(), page), PICTURE_OK);
        sample = state->color_sample;
        ASSERT_NE(sample, nullptr);
        // The helpers below index the colour tables up to 255 without a check of their own, so a
        // smaller sample has to stop the test here.
        ASSERT_EQ(sample->colours, 256u);
    }
    void TearDown() override
    {
        // Has to come before the base's TearDown, which destroys the page whose handle is passed
        // here. The next check makes sure that the sheet no longer points to the freed sample.
        FreeColorSample(page);
        EXPECT_EQ(state == nullptr || state->color_sample == nullptr, true);
        preview_test::PreviewPage::TearDown();
    }
    RGBQUAD original(int i) const
    {
        // 40 is the size of a BITMAPINFOHEADER; the colour table follows it directly.
        return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sample->picture) + 40)[i];
    }
    RGBQUAD adjusted(int i) const
    {
        return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sample->adjusted) + 40)[i];
    }
    // Leaves out rgbReserved, which is no part of the colour, so a difference there does not count
    // as a change.
    static bool same(RGBQUAD a, RGBQUAD b) { return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue; }
    // How many of the colours first to last the adjustment changed.
    int changed(int first, int last) const
    {
        int n = 0;
        for (int i = first; i <= last; ++i)
            n += same(original(i), adjusted(i)) ? 0 : 1;
        return n;
    }
    WORD adjust() { return AdjustColorSample(record->current.devmode, record->current.settings, sample); }
    // Borrowed from the sheet's state, which holds the sample; it must not be used after
    // FreeColorSample.
    ColorSample* sample = nullptr;
};

TEST_F(ColorSampleTest, EachRangeFollowsItsOwnAdjustmentsOrAllFollowOne)
{
    set_current(FUNC_COLOR_MODE, 2);
    // One adjustment for all: brightness 274 moves colours 2 to 127, never 0 and 1.
    set_current(FUNC_ADJUST_PER_RANGE, 0);
    set_current(FUNC_BRIGHTNESS_ALL, 40);
    ASSERT_EQ(adjust(), PICTURE_OK);
    // The colours from 2 to 127 are 126 in number. The test asks for more than 100 of them and not
    // for an exact count, while the colours outside that span have to stay exactly as they were.
    EXPECT_GT(changed(2, 127), 100);
    EXPECT_EQ(changed(0, 1), 0);
    EXPECT_EQ(changed(128, 255), 0);
    EXPECT_GT(adjusted(50).rgbRed + adjusted(50).rgbGreen + adjusted(50).rgbBlue,
              original(50).rgbRed + original(50).rgbGreen + original(50).rgbBlue)
        << "brighter";

    // Per range: the text's brightness (275) alone moves colours 98 to 113.
    set_current(FUNC_ADJUST_PER_RANGE, 1);
    // The common brightness is set back to 0, so that whatever changes now can come only from the
    // text's own setting.
    set_current(FUNC_BRIGHTNESS_ALL, 0);
    set_current(275, 50);
    ASSERT_EQ(adjust(), PICTURE_OK);
    EXPECT_EQ(changed(2, 97), 0);
    // The whole text range, 98 to 113, is 16 colours. With 2 to 97 and 114 to 127 beside it, the
    // three ranges make up the 126 colours that can change.
    EXPECT_EQ(changed(98, 113), 16);
    EXPECT_EQ(changed(114, 127), 0);
    // The graphics' saturation (280) moves 114 to 127, the photograph's contrast (285) 2 to 97.
    set_current(275, 0);
    set_current(280, -100);
    set_current(285, 60);
    ASSERT_EQ(adjust(), PICTURE_OK);
    EXPECT_GT(changed(2, 97), 60);
    // The text range was brighter after the previous run and is back to its original colours now:
    // each run starts from the sample's picture and not from the result of the run before.
    EXPECT_EQ(changed(98, 113), 0);
    EXPECT_GT(changed(114, 127), 10);
    const RGBQUAD graphic = adjusted(114);  // red, at the least saturation half as strong
    // Red exceeds green by the full 255 in the original. Half of that is about 127, and the two
    // bounds below, 110 and 140, leave room for rounding on either side of it.
    EXPECT_EQ(original(114).rgbRed - original(114).rgbGreen, 255);
    EXPECT_LT(graphic.rgbRed - graphic.rgbGreen, 140);
    EXPECT_GT(graphic.rgbRed - graphic.rgbGreen, 110);
}

TEST_F(ColorSampleTest, MonochromePrintingShowsTheSampleInGrey)
{
    // All three adjustments are set to 0 first, so the two runs below differ only in the colour
    // mode.
    set_current(FUNC_ADJUST_PER_RANGE, 0);
    set_current(FUNC_BRIGHTNESS_ALL, 0);
    set_current(FUNC_SATURATION_ALL, 0);
    set_current(FUNC_CONTRAST_ALL, 0);
    set_current(FUNC_COLOR_MODE, 2);
    ASSERT_EQ(adjust(), PICTURE_OK);
    EXPECT_EQ(changed(2, 127), 0) << "no adjustment: the colours as they are";
    set_current(FUNC_COLOR_MODE, 1);
    ASSERT_EQ(adjust(), PICTURE_OK);
    int greys = 0;
    for (int i = 2; i <= 127; ++i)
        greys += adjusted(i).rgbRed == adjusted(i).rgbGreen && adjusted(i).rgbGreen == adjusted(i).rgbBlue ? 1 : 0;
    // Every colour from 2 to 127 (127 - 2 + 1 = 126) has to be grey, while the first two keep
    // their values even in monochrome.
    EXPECT_EQ(greys, 126);
    EXPECT_EQ(changed(0, 1), 0);
    EXPECT_EQ(AdjustColorSample(nullptr, nullptr, sample), PICTURE_BAD_ARGUMENT);
}

// ---- The previews on a page ----------------------------------------------------------------------

constexpr int kPreviewsPage = 9201;
// Used as the template argument of the dialog procedure, as the tab in kPageInfo and as the id of
// kPage, which open_on takes over as tab_id; these have to agree.
constexpr int kTab = 12;
constexpr int kLayoutCtrl = 1186;
constexpr int kLayoutIconCtrl = 1199;
constexpr int kBindingIconCtrl = 1205;
constexpr int kOutputCtrl = 4401;
constexpr int kPagesList = 4411;
constexpr int kColourList = 4413;

BitmapCtrlDesc kLayoutDesc = {LayoutPreviewLoader, 0, nullptr, 0, 1, BITMAP_BACKGROUND_CAPTURED, 0};
BitmapCtrlDesc kOutputDesc = {OutputPreviewLoader, 0, nullptr, 0, 1, BITMAP_BACKGROUND_CAPTURED, 0};
ListDesc kPlainList = {LIST_MODE_OPTIONS, 0, 0, 0, nullptr, nullptr, nullptr};
const CtrlLink kPagesLink[] = {{FUNC_PAGES_PER_SHEET, sheet_test::kBothPasses}};
const CtrlLink kColourLink[] = {{FUNC_COLOR_MODE, sheet_test::kBothPasses}};

// The two bitmap controls name the loader of their picture in their descriptors; the output
// control has no handler and depends on its loader alone. The two lists are each linked to one
// setting, so that a choice in them changes it.
const CtrlInfo kCtrls[] = {
    {kPrinterPictureCtrl, 0, nullptr, CTRL_KIND_OWN, PrinterPictureItemHandler, nullptr, kNoControl, kNoControl,
     nullptr},
    {kLayoutCtrl, 0, nullptr, CTRL_KIND_BITMAP, LayoutPreviewItemHandler, &kLayoutDesc, kNoControl, kNoControl,
     nullptr},
    {kLayoutIconCtrl, 0, nullptr, CTRL_KIND_OWN, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kBindingIconCtrl, 0, nullptr, CTRL_KIND_OWN, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kColorAdjustCtrl, 0, nullptr, CTRL_KIND_OWN, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kColorModeCtrl, 0, nullptr, CTRL_KIND_OWN, PreviewItemHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kOutputCtrl, 0, nullptr, CTRL_KIND_BITMAP, nullptr, &kOutputDesc, kNoControl, kNoControl, nullptr},
    {kPagesList, 1, kPagesLink, CTRL_KIND_ICON_COMBO, nullptr, &kPlainList, kNoControl, kNoControl, nullptr},
    {kColourList, 1, kColourLink, CTRL_KIND_ICON_COMBO, nullptr, &kPlainList, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, static_cast<int>(std::size(kCtrls)), kTabHelpId, nullptr, nullptr, 0};
const PageInfo kPageInfo = {{kPreviewsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>, kTab, kNoControl, 0}, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, &kPageInfo};

// Whether a picture shows the resource bitmap with its top-left corner at `origin`: every
// pixel of the bitmap that is not magenta is there.
::testing::AssertionResult shows_bitmap(const std::string& png, POINT origin, int bitmap_id)
{
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    if (LoadResourceBitmap(GetResourceInstance(), GetDesktopWindow(), bitmap_id, &palette, &bitmap) != PICTURE_OK)
        return ::testing::AssertionFailure() << "no bitmap " << bitmap_id;
    gdi::ImageView view;
    gdi::view_bitmap(bitmap, &view);
    DeleteObject(bitmap);
    DeleteObject(palette);
    // Opened once for the whole comparison; png_pixel would read the file again for each pixel.
    const preview_test::PngPixels picture(png);
    int compared = 0;
    for (LONG y = 0; y < view.height; ++y)
        for (LONG x = 0; x < view.width; ++x) {
            const COLORREF want = view.pixels[static_cast<std::size_t>(y * view.width + x)];
            // Magenta marks the transparent parts of a bitmap. The background shows through there,
            // so the picture cannot be expected to hold the bitmap's colour.
            if (want == RGB(255, 0, 255))
                continue;
            const COLORREF got = picture.at(origin.x + x, origin.y + y);
            // A pixel outside the picture, or in a file that could not be read, comes back as
            // CLR_INVALID. That equals no colour of the bitmap, so such a case ends as a
            // difference too.
            if (got != want)
                return ::testing::AssertionFailure()
                       << "bitmap " << bitmap_id << " pixel " << x << "," << y << " is " << std::hex << got
                       << " in the picture, " << want << " in the bitmap";
            ++compared;
        }
    // Without this count an empty or wholly magenta bitmap would pass, as no pixel of it would
    // have been compared.
    return compared > 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "nothing to compare";
}

class PreviewsOnAPage : public preview_test::PreviewPage {
protected:
    bool open(const json* model = nullptr)
    {
        if (!open_on(&kPage, kPreviewsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>, model))
            return false;
        // The settings are changed after the page is opened but before the test activates it, so
        // the first drawing already uses them.
        preview_settings();
        return true;
    }
    // Pages in the first of the orders for more than two, colours matched by the system.
    void preview_settings()
    {
        // Orders 1 and 2 belong to two pages a sheet; four pages in order 2 have no picture. With
        // order 3 a change to 4 pages finds one at once.
        set_current(FUNC_PAGE_ORDER, 3);
        set_current(FUNC_COLOR_MATCHING, 1);
        set_current(FUNC_QUALITY_MODE, 1);
    }
    LONG style_of(int id) const { return GetWindowLongW(control(id), GWL_EXSTYLE); }
    // A control's top-left corner in the picture of the page, or of the window given.
    POINT origin(int id, HWND in = nullptr) const
    {
        POINT at{0, 0};
        MapWindowPoints(control(id), in != nullptr ? in : page, &at, 1);
        return at;
    }
    ::testing::AssertionResult shows(const std::string& png, int id, int bitmap_id, POINT offset = {0, 0})
    {
        // The offset counts from the control's corner, for a layer that does not start there: the
        // output's sheet lies at 80, 44 inside its control.
        POINT at = origin(id);
        return shows_bitmap(png, POINT{at.x + offset.x, at.y + offset.y}, bitmap_id);
    }
};

TEST_F(PreviewsOnAPage, ThePrinterPictureShowsTheModelsPartsThatAreInstalled)
{
    ASSERT_TRUE(open());
    activate();
    // The body, the duplex unit (installed) and the colour mark; the optional tray is not.
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // The list of layers and the palette pass to the caller, which frees the list with
    // FreeGdiObjectArray and deletes the palette separately.
    ASSERT_EQ(BuildModelPreviewLayers(GetResourceInstance(), page, kPrinterPictureCtrl, &layers, &palette), PICTURE_OK);
    struct Place {
        LONG x, y, width;
    };
    auto places = [](BitmapLayer* list) {
        std::vector<Place> out;
        // The list carries no count: an entry without a bitmap ends it. A null list gives no
        // places at all.
        for (int i = 0; list != nullptr && list[i].bitmap != nullptr; ++i) {
            BITMAP shape{};
            GetObjectW(list[i].bitmap, sizeof shape, &shape);
            out.push_back({list[i].x, list[i].y, shape.bmWidth});
        }
        return out;
    };
    std::vector<Place> got = places(layers);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].x, 8);
    EXPECT_EQ(got[0].width, 112) << "the body first";
    // The unit touches the body's right side: the body starts at 8 and is 112 wide, and 8 + 112 =
    // 120.
    EXPECT_EQ(got[1].x, 120) << "the duplex unit";
    EXPECT_EQ(got[2].y, 20) << "the colour mark";
    FreeGdiObjectArray(layers);
    DeleteObject(palette);

    const std::string before = draw("printer_without_tray.png");
    const COLORREF body = RGB(0xB4, 0xB8, 0xC0), drawer = RGB(0x90, 0x98, 0xA0);
    // The points are written as the corner of a part plus a distance into it: the body at 8, 4 and
    // the tray's drawer at 64 from the top.
    EXPECT_EQ(pixel_in(before, kPrinterPictureCtrl, 8 + 4, 4 + 30), body);
    EXPECT_NE(pixel_in(before, kPrinterPictureCtrl, 8 + 20, 64 + 7), drawer) << "no optional tray below";

    // The optional tray installed: it is drawn below, and the options picture would show it too.
    change(4098, 1);
    const std::string after = draw("printer_with_tray.png");
    EXPECT_EQ(pixel_in(after, kPrinterPictureCtrl, 8 + 20, 64 + 7), drawer);
    // The earlier list has been freed, so the pointer is cleared before it is filled again.
    layers = nullptr;
    ASSERT_EQ(BuildModelPreviewLayers(GetResourceInstance(), page, kPrinterPictureCtrl, &layers, &palette), PICTURE_OK);
    got = places(layers);
    ASSERT_EQ(got.size(), 4u);
    // The tray comes second and not last: its place in the list does not depend on being installed
    // later than the other parts.
    EXPECT_EQ(got[1].y, 64);
    FreeGdiObjectArray(layers);
    DeleteObject(palette);
    // Printing in grey shows the grey mark in place of the colour one.
    change(FUNC_DM_COLOR, 1);
    const std::string grey = draw("printer_grey.png");
    EXPECT_EQ(pixel_in(grey, kPrinterPictureCtrl, 12, 22), RGB(0x90, 0x90, 0x90)) << "the grey mark";
    EXPECT_EQ(pixel_in(after, kPrinterPictureCtrl, 12, 22), RGB(0x00, 0xA0, 0xE0)) << "the colour mark's cyan";
}

TEST_F(PreviewsOnAPage, OurPrintersClassFramesTheLayoutPreviewAndShowsNoPicture)
{
    ASSERT_TRUE(open());
    ASSERT_NE(control(kLayoutCtrl), nullptr) << "the preview laid over the placeholder";
    // 0x200 is the extended style WS_EX_CLIENTEDGE, the sunken edge round a control.
    EXPECT_NE(style_of(kLayoutCtrl) & 0x200, 0) << "framed, for its summary tooltips";
    RECT placeholder{}, preview{};
    GetWindowRect(control(kLayoutPlaceholderCtrl), &placeholder);
    GetWindowRect(control(kLayoutCtrl), &preview);
    EXPECT_EQ(preview.left, placeholder.left);
    EXPECT_EQ(preview.top, placeholder.top);
    activate();
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // This model's class has no layout pictures, so the answer is PICTURE_NO_RESOURCE and no list
    // is made; the control exists all the same.
    EXPECT_EQ(LayoutPreviewLoader(GetResourceInstance(), page, kLayoutCtrl, &layers, &palette), PICTURE_NO_RESOURCE);
    EXPECT_EQ(layers, nullptr);
}

TEST_F(PreviewsOnAPage, AModelOfTheLayoutClassesShowsTheLayoutTheSettingsName)
{
    // The 3 is the model class; tray_model stores it as info item 23 less one, that is as 2. The
    // class decides that layout pictures are shown instead of a frame.
    const json model = preview_test::tray_model(model_source("dvc5200.json"), 3);
    ASSERT_TRUE(open(&model));
    EXPECT_EQ(style_of(kLayoutCtrl) & 0x200, 0) << "no frame round the pictures";
    activate();
    EXPECT_TRUE(shows(draw("layout_one_page.png"), kLayoutCtrl, 5410));
    struct Case {
        LONG pages, order, borders, orientation;
        int bitmap;
    };
    // The second row can be worked out by hand: the rows for 4 pages start at 5 with order 3, and
    // each order has one row without borders and one with them. Order 4 with borders is row 5 + 2
    // + 1 = 8, landscape is column 2, and 5410 + 4 * 8 + 2 = 5444.
    const Case cases[] = {
        {4, 3, 0, 1, 5430}, {4, 4, 1, 2, 5444}, {16, 6, 1, 1, 5554}, {16, 5, 1, 2, 5548}, {32, 3, 0, 1, 5558},
    };
    // The first three settings are only stored; change() stores the last one and refreshes the
    // page, so the preview is redrawn once with all four in place.
    for (const Case& c : cases) {
        set_current(FUNC_PAGE_ORDER, c.order);
        set_current(FUNC_PAGE_BORDERS, c.borders);
        set_current(FUNC_DM_ORIENTATION, c.orientation);
        change(FUNC_PAGES_PER_SHEET, c.pages);
        const std::string png = draw("layout_" + std::to_string(c.bitmap) + ".png");
        EXPECT_TRUE(shows(png, kLayoutCtrl, c.bitmap)) << c.pages << " pages, order " << c.order;
    }
    // 32 pages in the last order with borders: no row, no picture (the placeholder's face shows).
    set_current(FUNC_PAGE_ORDER, 6);
    set_current(FUNC_PAGE_BORDERS, 1);
    change(FUNC_PAGES_PER_SHEET, 32);
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // A class that has pictures but none for this layout answers PICTURE_FAILED, unlike the class
    // without pictures, which answers PICTURE_NO_RESOURCE.
    EXPECT_EQ(LayoutPreviewLoader(GetResourceInstance(), page, kLayoutCtrl, &layers, &palette), PICTURE_FAILED);
    EXPECT_EQ(layers, nullptr);
}

TEST_F(PreviewsOnAPage, TheColourModePreviewShowsThePictureOfTheModeAndMatching)
{
    ASSERT_TRUE(open());
    activate();
    EXPECT_TRUE(shows(draw("colour_mode_896.png"), kColorModeCtrl, 896)) << "colour, matched by the system";
    // Stored without a refresh; the change of the colour mode that follows redraws the preview
    // with both.
    set_current(FUNC_QUALITY_MODE, 769);
    change(FUNC_COLOR_MODE, 1);
    EXPECT_TRUE(shows(draw("colour_mode_902.png"), kColorModeCtrl, 902)) << "grey, quality 769";
    set_current(FUNC_COLOR_MATCHING, 2);
    set_current(FUNC_HALFTONE, 1);
    change(FUNC_COLOR_MODE, 0);
    EXPECT_TRUE(shows(draw("colour_mode_908.png"), kColorModeCtrl, 908)) << "automatic, halftone 1";
    // Quality 257 has no picture at halftone 1: the control is left empty.
    change(FUNC_QUALITY_MODE, 257);
    const std::string empty = draw("colour_mode_none.png");
    EXPECT_FALSE(shows(empty, kColorModeCtrl, 908));
    // Two points far apart have the same colour, so what is left is the plain background and not
    // some other picture.
    EXPECT_EQ(pixel_in(empty, kColorModeCtrl, 0, 0), pixel_in(empty, kColorModeCtrl, 40, 30));
}

TEST_F(PreviewsOnAPage, TheSettingIconsFollowTheLayoutKindAndBindingEdge)
{
    ASSERT_TRUE(open());
    set_current(FUNC_LAYOUT_KIND, 4);
    set_current(FUNC_BINDING_EDGE, 3);
    activate();
    auto shows_icon = [&](int ctrl, int icon_id) {
        // The control's icon and the freshly loaded one are different handles even when they show
        // the same icon, so their pixels are compared.
        auto shown = reinterpret_cast<HICON>(SendMessageW(control(ctrl), STM_GETICON, 0, 0));
        HICON wanted = LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(icon_id));
        gdi::ImageView a, b;
        const bool same = shown != nullptr && wanted != nullptr && gdi::view_icon(shown, &a) &&
                          gdi::view_icon(wanted, &b) && a.pixels == b.pixels;
        DestroyIcon(wanted);
        return same;
    };
    EXPECT_TRUE(shows_icon(kLayoutIconCtrl, 996));
    EXPECT_TRUE(shows_icon(kBindingIconCtrl, 372));
    // Counted while both controls hold an icon. After the change they hold one each again, so a
    // higher number would mean that a replaced icon had been kept.
    const std::size_t objects = gdi::live_objects();
    change(FUNC_BINDING_EDGE, 0);
    // The binding edge alone changes both controls: with layout kind 4, going from edge 3 to 0
    // turns 996 into 361 here and 372 into 366 on the other.
    EXPECT_TRUE(shows_icon(kLayoutIconCtrl, 361));
    EXPECT_TRUE(shows_icon(kBindingIconCtrl, 366));
    EXPECT_EQ(gdi::live_objects(), objects) << "the icon shown before is given back";
    EXPECT_EQ(ShowSettingIcon(GetResourceInstance(), page, record->current.devmode, kLayoutIconCtrl), 0);
    EXPECT_EQ(ShowSettingIcon(GetResourceInstance(), page, record->current.devmode, 1234), 3) << "no such control";
}

TEST_F(PreviewsOnAPage, TheOutputPictureLeavesOutWhatIsMissingAndDrawsTheRest)
{
    ASSERT_TRUE(open());
    set_current(FUNC_DM_PAPER_SIZE, 9);
    set_current(FUNC_OUTPUT_FEED, 1);
    set_current(FUNC_STAPLE_POSITION, 1);
    activate();
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(OutputPreviewLoader(GetResourceInstance(), page, kOutputCtrl, &layers, &palette), PICTURE_OK);
    std::vector<std::pair<LONG, LONG>> places;
    for (int i = 0; layers[i].bitmap != nullptr; ++i)
        places.emplace_back(layers[i].x, layers[i].y);
    // The printer from the front, the sheet on its tray, its binding mark, the staple.
    EXPECT_EQ(places, (std::vector<std::pair<LONG, LONG>>{{32, 31}, {80, 44}, {35, 53}, {29, 28}}));
    FreeGdiObjectArray(layers);
    const std::string png = draw("output.png");
    // Layers are drawn in list order, so the sheet, which comes after the printer, covers it where
    // they overlap.
    EXPECT_TRUE(shows(png, kOutputCtrl, 7603, {80, 44})) << "the sheet over the printer";

    // A module that has only the printer's picture: the printer is drawn, the answer says the
    // others were missing.
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    const auto* printer_picture =
        reinterpret_cast<const BYTE*>(FindBitmapResource(GetResourceInstance(), 7597, &handle, &size));
    ASSERT_NE(printer_picture, nullptr);
    // The bitmap's bytes are copied into the new module before the handle of the original is given
    // back. The path on the first line and the one given to LoadLibraryExW name the same file.
    write_container("drives/c/driver/printer_only.xrs",
                    {{win32::kResourceTypeBitmap, 7597, std::vector<BYTE>(printer_picture, printer_picture + size)}});
    FreeBitmapResource(handle);
    HMODULE printer_only = LoadLibraryExW(u"c:\\driver\\printer_only.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(printer_only, nullptr);
    layers = nullptr;
    // An answer other than PICTURE_OK does not mean an empty result here: the list still holds the
    // printer's layer, so it has to be freed as after a success.
    EXPECT_EQ(OutputPreviewLoader(printer_only, page, kOutputCtrl, &layers, &palette), PICTURE_NO_RESOURCE);
    ASSERT_NE(layers, nullptr);
    EXPECT_NE(layers[0].bitmap, nullptr);
    EXPECT_EQ(layers[1].bitmap, nullptr);
    FreeGdiObjectArray(layers);
    FreeLibrary(printer_only);

    // Paper 5 has no family: the sheet, its fold and its mark are left out.
    set_current(FUNC_DM_PAPER_SIZE, 5);
    layers = nullptr;
    ASSERT_EQ(OutputPreviewLoader(GetResourceInstance(), page, kOutputCtrl, &layers, &palette), PICTURE_OK);
    int count = 0;
    while (layers[count].bitmap != nullptr)
        ++count;
    // A4 gave four layers. Paper 5 loses the sheet and its mark but gains the printer's extension,
    // so 4 - 2 + 1 = 3.
    EXPECT_EQ(count, 3) << "the printer, its extension for large paper and the staple";
    FreeGdiObjectArray(layers);
}

// ---- Our printer's page, as a person uses it -----------------------------------------------------

TEST_F(PreviewsOnAPage, AUserChangesPagesPerSheetAndColourModeAndHoversOverATray)
{
    const json model = preview_test::tray_model(model_source("dvc5200.json"), 3);
    // Only the sheet's state is prepared, because show_sheet opens the page itself inside a real
    // property sheet.
    ASSERT_TRUE(set_up_sheet(&model));
    preview_settings();
    set_current(FUNC_ADJUST_PER_RANGE, 0);
    set_current(FUNC_CONTRAST_ALL, 40);
    const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
    std::filesystem::create_directories(pictures);
    auto picture = [&](const char* name) { return (pictures / name).string(); };

    // Where the previews lie in the pictures of the sheet, found while it is shown.
    POINT layout{}, colour_mode{}, adjust{}, printer_picture{};
    // Runs as a step of the script while the sheet is on the screen, since the windows are gone
    // when show_sheet returns. An empty string means success; any other text is reported as a
    // fault.
    auto find_places = [&](HWND sheet) {
        HWND shown = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (shown == nullptr)
            return std::string("no page");
        RECT outer{};
        GetWindowRect(sheet, &outer);
        auto place = [&](int id) {
            POINT at{0, 0};
            ClientToScreen(GetDlgItem(shown, id), &at);
            // Measured from the corner of the whole window, frame included, because the pictures
            // of the sheet show it that way.
            return POINT{at.x - outer.left, at.y - outer.top};
        };
        printer_picture = place(kPrinterPictureCtrl);
        layout = place(kLayoutCtrl);
        colour_mode = place(kColorModeCtrl);
        adjust = place(kColorAdjustCtrl);
        return std::string();
    };
    ui::Script user;
    std::u16string tip, beside;
    std::vector<std::u16string> colours;
    // Stays -1 if the list was not read, which the check further down catches before it is used as
    // an index.
    int colour = -1;
    user.expect_caption(u"Variant Colour Properties")
        .run(find_places)
        .png(picture("sheet_1_shown.png"))
        .choose(kPagesList, u"4 Pages")
        .png(picture("sheet_2_four_pages.png"))
        .read_entries(kColourList, &colours, &colour)
        .choose(kColourList, u"Grayscale")
        .png(picture("sheet_3_grey.png"))
        .hover_over(kPrinterPictureCtrl, 8 + 16 + 30, 4 + 40 + 5)  // over the first drawer
        .read_tip(&tip)
        .png(picture("sheet_4_tray_tip.png"))
        .hover_over(kPrinterPictureCtrl, 4, 4)  // beside the printer
        .read_tip(&beside)
        .ok();
    // The steps collected above run while the sheet is shown here. The values they fill in and the
    // pictures they write can be checked only after this call.
    show_sheet({&kPage}, u"Variant Colour");
    for (const std::string& fault : user.faults())
        ADD_FAILURE() << fault;
    // Both settings of the tray stand at their first option. The paper's text is stored as "A4 "
    // with a space at its end, so joining it to "Long Edge" needs no separator.
    EXPECT_EQ(tip, u"A4 Long Edge") << "tray 1's paper and feed";
    EXPECT_EQ(beside, u"");
    ASSERT_GE(colour, 0);
    EXPECT_EQ(colours[static_cast<std::size_t>(colour)], u"Color") << "colour printing shown first";
    // The user left with OK, so the two choices have to be in the settings after the sheet is
    // gone.
    EXPECT_EQ(current(FUNC_PAGES_PER_SHEET), 4);
    EXPECT_EQ(current(FUNC_COLOR_MODE), 1);

    // The pictures the tables name: one page, then four; colour matched by the system, then grey.
    EXPECT_TRUE(shows_bitmap(picture("sheet_1_shown.png"), layout, 5410));
    EXPECT_TRUE(shows_bitmap(picture("sheet_1_shown.png"), colour_mode, 896));
    EXPECT_TRUE(shows_bitmap(picture("sheet_2_four_pages.png"), layout, 5430));
    EXPECT_TRUE(shows_bitmap(picture("sheet_3_grey.png"), colour_mode, 903));
    EXPECT_TRUE(shows_bitmap(picture("sheet_3_grey.png"), layout, 5430));
    // The printer's body in every picture; the sample in colour, then in grey.
    for (const char* name : {"sheet_1_shown.png", "sheet_3_grey.png"})
        EXPECT_EQ(preview_test::png_pixel(picture(name), printer_picture.x + 12, printer_picture.y + 34),
                  RGB(0xB4, 0xB8, 0xC0))
            << name;
    // The same point of the sample in both pictures: red and green differ while printing in
    // colour, and all three parts are equal once grey was chosen.
    const COLORREF photo = preview_test::png_pixel(picture("sheet_1_shown.png"), adjust.x + 3, adjust.y + 20);
    const COLORREF grey = preview_test::png_pixel(picture("sheet_3_grey.png"), adjust.x + 3, adjust.y + 20);
    EXPECT_NE(GetRValue(photo), GetGValue(photo)) << "the photograph's red";
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    // The tip's own colour below the mouse in the last picture.
    const COLORREF tip_face = preview_test::png_pixel(picture("sheet_4_tray_tip.png"), printer_picture.x + 8 + 16 + 30 + 4,
                                                      printer_picture.y + 4 + 40 + 5 + 24);
    // The pale yellow of a tooltip's face, read a little below and to the right of the point
    // hovered over. The picture was taken before the mouse moved beside the printer, where no tip
    // is shown.
    EXPECT_EQ(tip_face, RGB(0xFF, 0xFF, 0xE1));
}

}  // namespace
