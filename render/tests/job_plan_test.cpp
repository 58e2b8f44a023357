// The job plan and the placement settings of a document of our printer: the values each
// setting may take, and what the plan makes of pages per sheet, posters, booklets, colour,
// copies and covers.
#include "render/compose/job_plan.h"

#include "render/setting_ids.h"
#include "render/tests/render_core_fixture.h"

namespace {

// Checks the plan and the placement against settings written into the fixture's printer. A case
// writes settings with set, calls build to fill plan_ and then place, which reads that plan
// together with the settings image and the flag words build stored. A written setting stays in
// force until the case writes it again, so later steps build on earlier ones. Refusals come from
// either call, and which of the two returns -1 for a bad value is part of what is checked.
constexpr DWORD kFlagDriverCollates = 0x10000;
// Flags are numbered on through 32-bit words, so 38 - 32 = 6 gives the bit in the second word.
constexpr DWORD kFlagCovers = 1u << 6;  // flag 38 lies in word 1

// GoogleTest makes a new fixture object for each TEST_F, so the flag words, plan and placement
// start at zero in every case.
class JobPlanTest : public render_test::OnOurPrinter {
protected:
    // Both words are written on each call, so a flag passed to one build is gone in the next
    // unless it is passed again. The third word stays zero.
    int build(DWORD word0 = 0, DWORD word1 = 0)
    {
        flags_[0] = word0;
        flags_[1] = word1;
        return job_BuildPlan(&plan_, 0x3000000, pdev_->settings_image, pdev_->settings_block, flags_);
    }
    // Needs a successful build first: it works on the plan and flag words left by the last one,
    // even if settings have changed since.
    int place() { return job_BuildPlacement(&placement_, &plan_, pdev_->settings_image, flags_); }

    DWORD flags_[3] = {};
    JobPlan plan_{};
    SheetPlacement placement_{};
};

TEST_F(JobPlanTest, DefaultsMakeAPlanAndAPlacement)
{
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(plan_.protocol_version, 0x3000000u);
    EXPECT_EQ(plan_.pages_per_sheet, 1);
    EXPECT_EQ(plan_.duplex_sides, 1);
    EXPECT_EQ(plan_.poster, 0);
    EXPECT_EQ(plan_.booklet, 0);
    ASSERT_EQ(place(), 0);
    EXPECT_EQ(placement_.pages_per_sheet, 1);
    EXPECT_EQ(placement_.grid_columns, 1);
    EXPECT_EQ(placement_.grid_rows, 1);
    EXPECT_EQ(placement_.scale, 100);
    EXPECT_EQ(placement_.poster_columns, 1);
    EXPECT_EQ(placement_.poster_rows, 1);
}

TEST_F(JobPlanTest, ArgumentsAndProtocolVersion)
{
    EXPECT_EQ(job_BuildPlan(nullptr, 0x3000000, pdev_->settings_image, pdev_->settings_block, flags_), -1);
    EXPECT_EQ(job_BuildPlan(&plan_, 0x3000000, pdev_->settings_image, nullptr, flags_), -1);
    // The accepted protocol versions run from 0x3000000 to 0x3010000 with both ends included; the
    // values tried here lie one below and one above that range.
    EXPECT_EQ(job_BuildPlan(&plan_, 0x2FFFFFF, pdev_->settings_image, pdev_->settings_block, flags_), -1);
    EXPECT_EQ(job_BuildPlan(&plan_, 0x3010001, pdev_->settings_image, pdev_->settings_block, flags_), -1);
    EXPECT_EQ(job_BuildPlan(&plan_, 0x3010000, pdev_->settings_image, pdev_->settings_block, flags_), 0);
    EXPECT_EQ(job_BuildPlacement(&placement_, nullptr, pdev_->settings_image, flags_), -1);
}

TEST_F(JobPlanTest, PagesPerSheetAndTheirGrids)
{
    struct Row {
        LONG pages;
        int result;
        SHORT columns, rows;
        // Expected to be 1 where columns and rows differ, as in 1 x 2, 2 x 4 and 4 x 8, and 0 for
        // 1 x 1, 2 x 2 and 4 x 4.
        DWORD not_square;
    } rows[] = {{1, 0, 1, 1, 0},  {2, 0, 1, 2, 1},  {3, -1, 0, 0, 0}, {4, 0, 2, 2, 0},
                {8, 0, 2, 4, 1},  {16, 0, 4, 4, 0}, {32, 0, 4, 8, 1}, {64, -1, 0, 0, 0}};
    for (const Row& row : rows) {
        set(FUNC_PAGES_PER_SHEET, row.pages);
        ASSERT_EQ(build(), row.result) << row.pages;
        // 3 and 64 pages are refused by build already, so there is no plan to place and the zeros
        // in their rows are never compared.
        if (row.result != 0)
            continue;
        ASSERT_EQ(place(), 0) << row.pages;
        EXPECT_EQ(placement_.grid_columns, row.columns) << row.pages;
        EXPECT_EQ(placement_.grid_rows, row.rows) << row.pages;
        EXPECT_EQ(placement_.grid_not_square, row.not_square) << row.pages;
        // Portrait: the slots of a grid that is not square are turned.
        EXPECT_EQ(placement_.rotate_slots, row.not_square) << row.pages;
        // Only a single page a side may have its own tray; from 2 pages up they share one sheet.
        EXPECT_EQ(plan_.tray_per_page, row.pages == 1 ? 1 : 0) << row.pages;
        if (row.pages > 1) {
            EXPECT_EQ(plan_.follow_document_paper, 0) << "every slot of a sheet side is on one paper";
        }
    }
}

TEST_F(JobPlanTest, ScaleLimitsAndPagesPerSheetForceFullSize)
{
    set(FUNC_MANUAL_ZOOM, 1);
    set(FUNC_SCALE_ONE_EDGE, 1);
    // The limits 25 and 400 are themselves allowed; 24 and 401 are the nearest values refused.
    struct Row {
        LONG scale;
        int result;
    } rows[] = {{400, 0}, {401, -1}, {24, -1}, {25, 0}};
    // One plan serves the whole loop, because the zoom percentage is checked by place and not by
    // build.
    ASSERT_EQ(build(), 0);
    for (const Row& row : rows) {
        set(FUNC_ZOOM_PERCENT, row.scale);
        EXPECT_EQ(place(), row.result) << row.scale;
        if (row.result == 0) {
            EXPECT_EQ(placement_.scale, row.scale);
            EXPECT_EQ(placement_.placement_option, 0u) << "scaling clears the placement option";
        }
    }
    set(FUNC_ZOOM_PERCENT, 50);
    set(FUNC_PAGES_PER_SHEET, 2);
    // Manual zoom is still on at 50 percent here, yet with 2 pages a side the placement reports no
    // scaling, a scale of 100 and the placement option that scaling had cleared.
    ASSERT_EQ(build(), 0);
    ASSERT_EQ(place(), 0);
    EXPECT_EQ(placement_.scaling, 0u);
    EXPECT_EQ(placement_.scale, 100);
    EXPECT_EQ(placement_.placement_option, 1u);
}

TEST_F(JobPlanTest, ColourModes)
{
    // Mode 3 is the one whose result depends on the table: it becomes plan mode 2 with table 0 and
    // plan mode 0 with table 1. Mode 4 is refused.
    struct Row {
        LONG mode, table;
        int result;
        LONG plan_mode;
    } rows[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 1, 0, 2}, {3, 0, 0, 2}, {3, 1, 0, 0}, {4, 0, -1, 0}};
    for (const Row& row : rows) {
        set(FUNC_COLOR_MODE, row.mode);
        set(FUNC_COLOR_TABLE, row.table);
        ASSERT_EQ(build(), row.result) << row.mode << " " << row.table;
        if (row.result == 0) {
            EXPECT_EQ(plan_.colour_mode, row.plan_mode) << row.mode << " " << row.table;
            // The table number reaches the plan unchanged, even where mode 3 was replaced by
            // another mode.
            EXPECT_EQ(plan_.colour_table, static_cast<DWORD>(row.table));
        }
    }
}

TEST_F(JobPlanTest, ColourAnalysisOnlyInAutomaticMode)
{
    set(FUNC_COLOR_MODE, 0);
    set(FUNC_COLOUR_ANALYSIS_OPTION, 1);
    set(FUNC_COLOUR_ANALYSIS, 1);
    set(FUNC_COLOUR_LIMIT, 0x10C);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(plan_.colour_analysis, 1);
    // The limit setting carries two values: 0x10C is 0x0C, the limit 12, with the analysis option
    // 1 above it. In 0x20C below the limit is the same but the option is 2, which build refuses.
    EXPECT_EQ(plan_.colour_limit, 12);
    EXPECT_EQ(plan_.analysis_option, 1);
    set(FUNC_COLOUR_LIMIT, 0x20C);
    EXPECT_EQ(build(), -1) << "an analysis option beyond 1";
    set(FUNC_COLOR_MODE, 2);
    ASSERT_EQ(build(), 0) << "a fixed colour mode does not analyse, so the option is not read";
    EXPECT_EQ(plan_.colour_analysis, 0);
}

TEST_F(JobPlanTest, CopiesAreCollatedByTheDriverOnlyWhereTheModelSaysSo)
{
    set(FUNC_DM_COPIES, 3);
    set(FUNC_DM_COLLATE, 1);
    ASSERT_EQ(build(0), 0);
    EXPECT_EQ(plan_.copies, 3);
    EXPECT_EQ(plan_.collate, 1u);
    EXPECT_EQ(plan_.driver_collates, 0) << "the copy count goes to the printer in the job header";
    EXPECT_EQ(plan_.record_every_page, 0u);
    // The settings are the same three collated copies; only the flag differs, and
    // record_every_page changes along with driver_collates.
    ASSERT_EQ(build(kFlagDriverCollates), 0);
    EXPECT_EQ(plan_.driver_collates, 1);
    EXPECT_EQ(plan_.record_every_page, 1u);
    set(FUNC_DM_COPIES, 1);
    ASSERT_EQ(build(kFlagDriverCollates), 0);
    EXPECT_EQ(plan_.driver_collates, 0) << "one copy needs no collation";
}

TEST_F(JobPlanTest, PostersAndBookletsTakeOnePagePerSheetSide)
{
    set(FUNC_PAGES_PER_SHEET, 4);
    set(FUNC_SPECIAL_LAYOUT, 1);
    set(FUNC_POSTER_SIZE, 999);
    EXPECT_EQ(build(), -1) << "a poster grid outside its list";
    set(FUNC_POSTER_SIZE, 771);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(plan_.poster, 1);
    EXPECT_EQ(plan_.poster_columns, 3);
    EXPECT_EQ(plan_.poster_rows, 3);
    // The setting still asks for 4 pages per sheet; the poster overrides it in the plan, and the
    // placement below follows with a grid of one slot.
    EXPECT_EQ(plan_.pages_per_sheet, 1);
    ASSERT_EQ(place(), 0);
    EXPECT_EQ(placement_.poster_columns, 3);
    EXPECT_EQ(placement_.pages_per_sheet, 1);
    EXPECT_EQ(placement_.grid_columns * placement_.grid_rows, 1);

    // A booklet of 4-up settings: one page a side in the plan too, so its first side can be
    // recorded.
    set(FUNC_SPECIAL_LAYOUT, 2);
    set(FUNC_BOOKLET_ALLOWED, 3);
    EXPECT_EQ(build(), -1) << "a division outside its list";
    set(FUNC_BOOKLET_ALLOWED, 2);
    set(FUNC_BOOKLET_DIVISION, 5);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(plan_.booklet, 1);
    // The setting names do not line up with the plan's fields: FUNC_BOOKLET_ALLOWED, here 2,
    // arrives as booklet_division, and FUNC_BOOKLET_DIVISION, here 5, as division_size.
    EXPECT_EQ(plan_.booklet_division, 2);
    EXPECT_EQ(plan_.division_size, 5);
    EXPECT_EQ(plan_.pages_per_sheet, 1);
    EXPECT_EQ(plan_.follow_document_paper, 0);
    EXPECT_EQ(plan_.tray_per_page, 0);
    set(FUNC_BOOKLET_BINDING, 1);
    ASSERT_EQ(place(), 0);
    EXPECT_EQ(placement_.pages_per_sheet, 1);
    EXPECT_EQ(placement_.class_c, 0u);
    EXPECT_EQ(placement_.duplex_kind, 0u);
    // The placement numbers bindings differently from the setting: setting 1 comes out as 2.
    EXPECT_EQ(placement_.binding, 2u);
    set(FUNC_BOOKLET_BINDING, 2);
    // The plan is still the valid one from above, so this refusal comes from the binding value
    // alone.
    EXPECT_EQ(place(), -1);
}

// The stamp the user-interface module draws is an overlay of the plan when it has a name and a
// text, or a name and a picture (its text then empty); repeated stamps are the first kind.
TEST_F(JobPlanTest, AStampWithItsTextOrItsPictureIsTheOverlay)
{
    const struct Row {
        const char16_t* name;
        const char16_t* text;
        const char16_t* picture;
        LONG repeat;
        LONG first_kind, second_kind;
    } rows[] = {
        {u"Confidential", u"CONFIDENTIAL", u"", 0, 0, 1},
        {u"Confidential", u"CONFIDENTIAL", u"", 1, 1, 0},
        {u"Bitmap", u"", u"c:\\pics\\seal.bmp", 0, 0, 1},
        {u"Bitmap", u"", u"c:\\pics\\seal.bmp", 1, 1, 0},
        {u"", u"CONFIDENTIAL", u"c:\\pics\\seal.bmp", 0, 0, 0},  // no stamp chosen
        {u"Bitmap", u"", u"", 0, 0, 0},
    };
    for (const Row& row : rows) {
        // All three texts are written for each row, empty ones too, so that nothing of the
        // previous row's stamp remains.
        set_text(FUNC_STAMP_NAME, row.name);
        set_text(FUNC_STAMP_TEXT, row.text);
        set_text(FUNC_STAMP_BITMAP_FILE, row.picture);
        set(FUNC_STAMP_REPEAT, row.repeat);
        set(FUNC_STAMP_SWITCH, 1);
        set(FUNC_OVERLAY_OPTION, 1);
        // Shows which texts are set instead of the texts, since a narrow stream does not print
        // char16_t strings as characters.
        SCOPED_TRACE(::testing::Message() << "name \"" << (row.name[0] ? "set" : "") << "\" text \""
                                          << (row.text[0] ? "set" : "") << "\" picture \""
                                          << (row.picture[0] ? "set" : "") << "\" repeat " << row.repeat);
        ASSERT_EQ(build(), 0);
        EXPECT_EQ(plan_.overlay_first_kind, row.first_kind);
        EXPECT_EQ(plan_.overlay_second_kind, row.second_kind);
        // The stamp switch and the overlay option are on in every row, so the zeros expected below
        // come from an incomplete stamp and not from a switched-off one.
        const bool overlay = row.first_kind || row.second_kind;
        EXPECT_EQ(plan_.overlay_value, overlay ? 1 : 0);
        EXPECT_EQ(plan_.overlay_option, overlay ? 1 : 0);
        EXPECT_EQ(job_StampIsSet(pdev_->settings_image, pdev_->settings_block), overlay);
    }
}

TEST_F(JobPlanTest, CoversWithoutTheModelsCoverFlagComeFromTheCoverSheetSetting)
{
    set(FUNC_FRONT_COVER, 1);
    set(FUNC_FRONT_COVER_TRAY, 261);
    set(FUNC_BACK_COVER, 1);
    set(FUNC_COVER_SHEET, 2);
    set(FUNC_COVER_TRAY, 262);
    ASSERT_EQ(build(), 0);
    // Without the flag the front cover settings have no effect: the tray is 262 from the cover
    // sheet setting, not the front cover's 261.
    EXPECT_EQ(plan_.cover_mode, 2);
    EXPECT_EQ(plan_.cover_tray, 262);
    EXPECT_EQ(plan_.back_sheet, 0u) << "no back or insert sheets without flag 38";
    ASSERT_EQ(build(0, kFlagCovers), 0);
    EXPECT_EQ(plan_.cover_mode, 2) << "a blank cover from the front cover's tray";
    EXPECT_EQ(plan_.cover_tray, 261);
    EXPECT_EQ(plan_.back_sheet, 1u);
    set(FUNC_COVER_SHEET, 3);
    // Called without arguments, build clears the cover flag again, so it is the cover sheet
    // setting that is read and its value 3 refused.
    EXPECT_EQ(build(), -1);
}

TEST_F(JobPlanTest, PlacementClassesTakeTheirListsOnly)
{
    ASSERT_EQ(build(), 0);
    struct Row {
        WORD id;
        LONG value;
        int result;
    } rows[] = {{FUNC_TURN_PAGE, 4, -1}, {FUNC_PAGE_ORDER, 7, -1},
                {FUNC_NUP_ORIENTATION, 3, -1}, {FUNC_DM_DUPLEX, 4, -1}, {FUNC_TURN_PAGE, 3, 0},
                {FUNC_LAYOUT_KIND, 8, 0}, {FUNC_PAGE_ORDER, 6, 0}};
    for (const Row& row : rows) {
        // Each value is put back after its row; a refused one left in place would make the rows
        // after it fail too.
        const LONG before = get(row.id);
        set(row.id, row.value);
        EXPECT_EQ(place(), row.result) << row.id << "=" << row.value;
        set(row.id, before);
    }
    set(FUNC_LAYOUT_KIND, 5);
    set(FUNC_SHIFT_HORIZONTAL, 100);
    set(FUNC_DM_DUPLEX, 3);
    ASSERT_EQ(place(), 0);
    // Layout kind 5 arrives as class_b 3 with the horizontal shift as its first value, and duplex
    // 3 as duplex_kind 1, so these fields do not hold the setting's own numbers.
    EXPECT_EQ(placement_.class_b, 3u);
    EXPECT_EQ(placement_.class_b_values[0], 100);
    EXPECT_EQ(placement_.duplex_kind, 1u);
    set(FUNC_NUP_ORIENTATION, 2);
    set(FUNC_PAGES_PER_SHEET, 2);
    ASSERT_EQ(place(), 0);
    EXPECT_EQ(placement_.nup_landscape, 1u);
    EXPECT_EQ(placement_.rotate_slots, 0u) << "a landscape 2-up turns its slots back";
}

TEST_F(JobPlanTest, ColourKind)
{
    for (DWORD kind : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(job_SetColourKind(pdev_, kind), 0);
        EXPECT_EQ(pdev_->job.state.page_colour_kind, kind);
    }
    EXPECT_EQ(job_SetColourKind(pdev_, 4), -1);
    // The refused 4 must not touch the state, which still holds 3 from the last step of the loop.
    EXPECT_EQ(pdev_->job.state.page_colour_kind, 3u);
    EXPECT_EQ(job_SetColourKind(nullptr, 1), -1);
}

}  // namespace
