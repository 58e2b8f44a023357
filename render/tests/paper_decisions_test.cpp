// Paper, tray and duplex decisions on a PDEV of our printer: the paper records from the frames,
// the tray of each sheet side with front covers, the tracking of changes, the duplex checks of
// trays and media, the media byte and the paper kind of the engine's page start.
#include "render/compose/paper_decisions.h"

#include "render/base/model_records.h"
#include "render/setting_ids.h"
#include "render/tests/model_variant.h"
#include "render/tests/render_core_fixture.h"

namespace {

// Form lengths in 1/18432 inch that give these tenths of a millimetre.
constexpr LONG kWidth2100 = 152400;
// 215522 * 254 / 18432 is 2969.98, so the expected 2970 tenths come out only where the conversion
// rounds to the nearest; cutting off the fraction would give 2969.
constexpr LONG kHeight2970 = 215522;
constexpr LONG kWidth1999 = 145062;

// The tests set the plan, the job state and the settings by hand and then call one decision. Some
// decisions write back to the plan, so the order of the calls within a test is part of what it
// checks.
class PaperDecisions : public render_test::OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it is asked for here
        // before pdev_ is used.
        if (HasFatalFailure())
            return;
        set_form(&pdev_->frame_a, kWidth2100, kHeight2970);
        set_form(&pdev_->frame_b, kWidth2100, kHeight2970);
        range_paper_ = paper(255, {1000, 1480}, {3000, 4320});
    }
    void TearDown() override
    {
        // The frames' records here are the test's own, not the PDEV's to free.
        pdev_->frame_a.paper = pdev_->frame_b.paper = nullptr;
        // The swap in use_flags leaves the PDEV's former model in variant_, and that is the one
        // closed here; the variant itself is still the PDEV's model when the base fixture tears
        // down.
        if (variant_)
            ddd_CloseContext(variant_);
        OnOurPrinter::TearDown();
    }
    // right and bottom are edges measured from the left and top, not margins, so a margin of 1000
    // puts right at width - 1000. Each call resets landscape to 0, so a test of a turned form sets
    // it afterwards.
    static void set_form(PaperFrame* f, LONG width, LONG height, LONG margin = 0)
    {
        f->width = width;
        f->height = height;
        f->left = f->top = margin;
        f->right = width - margin;
        f->bottom = height - margin;
        f->landscape = 0;
    }
    // A paper record of the model: a fixed size when both pairs are equal.
    DddPaperRecord paper(WORD id, DddPair smallest, DddPair largest)
    {
        DddPaperRecord p{};
        p.head.id = id;
        p.head.kind = 10;
        p.head.image = pdev_->model_primary;
        p.pair_a = smallest;
        p.pair_b = largest;
        // The bounds of the duplex check by size, pair_f the smallest and pair_e the largest. They
        // start as the paper's own range; the duplex range test overwrites them together with
        // byte8.
        p.pair_e = largest;
        p.pair_f = smallest;
        return p;
    }
    // The PDEV on a variant of our model whose first flag word is `word0`.
    void use_flags(DWORD word0)
    {
        variant_ = render_test::open_model_variant(driver_, [&](render_test::json& m) { m["info"]["26"] = word0; });
        ASSERT_NE(variant_, nullptr);
        std::swap(pdev_->model, variant_);
        // These two point into the model, so they have to follow the swap; otherwise they would
        // still lead into the model that TearDown closes.
        pdev_->model_primary = &pdev_->model->primary;
        pdev_->model_base = &pdev_->model->base;
    }
    SHORT tray()
    {
        // No tray has the number -99, so a call that answers 0 without writing a tray shows up in
        // the caller's comparison.
        SHORT t = -99;
        EXPECT_EQ(job_SelectInputTray(pdev_, pdev_->settings_image, &t), 0);
        return t;
    }

    // A frame may point at this record's head, so it lives as long as the fixture, and TearDown
    // takes the pointers out first.
    DddPaperRecord range_paper_{};
    DddContext* variant_ = nullptr;
    JobPlan& plan() { return pdev_->job.plan; }
    JobState& state() { return pdev_->job.state; }
    SheetPlacement& placement() { return pdev_->job.placement; }
};

TEST_F(PaperDecisions, DocumentPaperFromTheCurrentForm)
{
    // Only the right edge moves: 2100 - 1999 leaves 101 tenths, of which the left gets (101 + 1) /
    // 2 = 51 and the right the remaining 50. The frame's own left edge is 0, so the margins come
    // from centring the printable width.
    pdev_->frame_a.right = kWidth1999;
    DocumentPaperRecord r{};
    DWORD landscape = 9, custom = 9;
    ASSERT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), 0);
    EXPECT_EQ(r.width, 2100);
    EXPECT_EQ(r.height, 2970);
    EXPECT_EQ(r.printable_width, 1999);
    EXPECT_EQ(r.left_margin, 51);
    EXPECT_EQ(r.imposition_left, 51);
    EXPECT_EQ(r.imposition_right, 50);
    EXPECT_EQ(r.top_margin, 0);
    EXPECT_EQ(r.one, 1u);
    EXPECT_EQ(landscape, 0u);
    EXPECT_EQ(custom, 0u);

    // A turned form is measured upright; the landscape value says it is turned.
    set_form(&pdev_->frame_a, kHeight2970, kWidth2100);
    // Set after set_form, which clears it. The form's sides are exchanged here, and the record is
    // expected to exchange them back to 2100 by 2970.
    pdev_->frame_a.landscape = 1;
    set(FUNC_DM_ORIENTATION, 2);
    ASSERT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), 0);
    EXPECT_EQ(r.width, 2100);
    EXPECT_EQ(r.height, 2970);
    EXPECT_EQ(landscape, 1u);
    EXPECT_EQ(r.landscape, 1u);
    // The size is the same as before and only the record is new, so custom becomes 1 through the
    // record, whose id is 255; the form without a record gave 0.
    pdev_->frame_a.paper = &range_paper_.head;
    ASSERT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), 0);
    EXPECT_EQ(custom, 1u) << "the model's custom code";

    set(FUNC_DM_ORIENTATION, 3);
    // Orientation 3 is refused with -1 and not taken for portrait.
    EXPECT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), -1);
    EXPECT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, nullptr, &landscape, &custom), -1);
}

TEST_F(PaperDecisions, PageFrameMarginsOnlyWhereTheyLeaveAPage)
{
    set_form(&pdev_->frame_a, kWidth2100, kHeight2970, 1000);
    plan().margins_from_page_frame = 1;
    // The margins stand in the order left, right, top, bottom, then the paper code. They are taken
    // together or not at all: 100 + 2000 equals the width of 2100 and 2000 + 970 the height of
    // 2970, and reaching the size is already too much. One bad direction drops the other
    // direction's margins too.
    struct Row {
        PageFrameMargins frame;
        bool taken;
    } rows[] = {{{100, 200, 30, 40, 9}, true},
                {{100, 2000, 30, 40, 9}, false},  // left and right reach the width
                {{100, 200, 2000, 970, 9}, false}};
    for (const Row& row : rows) {
        placement().page_frame = row.frame;
        DocumentPaperRecord r{};
        DWORD landscape = 0, custom = 0;
        ASSERT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), 0);
        EXPECT_EQ(r.paper_code, 9);
        EXPECT_EQ(r.imposition_left, row.taken ? 100 : r.left_margin);
        // Refused margins fall back to the form's, where the right one is the remainder, so left,
        // printable width and right add up to the width exactly.
        EXPECT_EQ(r.imposition_right, row.taken ? 200 : r.width - r.printable_width - r.left_margin);
        EXPECT_EQ(r.imposition_bottom, row.taken ? 40 : r.height - r.top_margin - r.printable_height);
    }
    // The form keeps its margins of 1000 units, so a printable width equal to the full width shows
    // that no_margins overrules the form. The page frame is emptied so that the last row's values
    // play no part.
    plan().no_margins = 1;
    DocumentPaperRecord r{};
    DWORD landscape = 0, custom = 0;
    placement().page_frame = {};
    ASSERT_EQ(job_ComputePaperGeometry(pdev_, pdev_->settings_image, &r, &landscape, &custom), 0);
    EXPECT_EQ(r.printable_width, r.width);
    EXPECT_EQ(r.left_margin, 0);
    EXPECT_EQ(r.imposition_right, 0);
}

TEST_F(PaperDecisions, OutputPaperCodeAndDuplexByRange)
{
    set_form(&pdev_->frame_b, kWidth2100, kHeight2970, 1000);
    OutputPaperRecord r{};
    set(FUNC_OUTPUT_PAPER, 9);
    ASSERT_EQ(job_ComputeOutputPaper(pdev_, pdev_->settings_image, &r), 0);
    EXPECT_EQ(r.paper_code, 9);
    EXPECT_EQ(r.left, r.right);
    EXPECT_EQ(r.left, r.left_margin);
    EXPECT_EQ(r.top, r.bottom);
    // A margin of 1000 units is 13.8 tenths and the printable width about 2072.6; with 2072 as
    // with 2073 the half rounds to 14. Left and right carry this same value, unlike the document's
    // record, whose right side takes the remainder.
    EXPECT_EQ(r.left_margin, (2100 - r.printable_width + 1) / 2);

    DddPaperRecord a5 = paper(11, {1480, 2100}, {1480, 2100});
    pdev_->frame_b.paper = &a5.head;
    set(FUNC_OUTPUT_PAPER, kOutputPaperOfDocument);
    // Mode 0 refuses even with the widest range, mode 1 allows even with an empty one, and mode 2
    // compares sizes. What it compares is the form of 2100 by 2970, not the record's 1480 by 2100:
    // a largest width of 2200 allows it, 2099 refuses it.
    struct Row {
        BYTE mode;
        DddPair smallest, largest;
        DWORD allowed;
    } rows[] = {{0, {0, 0}, {9999, 9999}, 0}, {2, {2000, 2900}, {2200, 3000}, 1},
                {2, {2000, 2900}, {2099, 3000}, 0}, {1, {0, 0}, {0, 0}, 1}};
    for (const Row& row : rows) {
        a5.byte8 = row.mode;
        a5.pair_f = row.smallest;
        a5.pair_e = row.largest;
        // 7 is neither answer, so a 0 or 1 afterwards was written by this call; below, the same 7
        // shows that nothing was written.
        r.duplex_allowed = 7;
        ASSERT_EQ(job_ComputeOutputPaper(pdev_, pdev_->settings_image, &r), 0);
        EXPECT_EQ(r.paper_code, 11) << "267 takes the output form's model paper";
        EXPECT_EQ(r.duplex_allowed, row.allowed) << int(row.mode);
    }
    pdev_->frame_b.paper = nullptr;
    r.duplex_allowed = 7;
    ASSERT_EQ(job_ComputeOutputPaper(pdev_, pdev_->settings_image, &r), 0);
    // With no record to take a code from, the setting's own value is passed on as the paper code.
    EXPECT_EQ(r.paper_code, kOutputPaperOfDocument);
    EXPECT_EQ(r.duplex_allowed, 7u) << "no record to read: left as it was";
}

TEST_F(PaperDecisions, PaperKindOfThePageStart)
{
    DddPaperRecord a4 = paper(9, {2100, 2970}, {2100, 2970});
    DddPaperRecord range_a4 = paper(9, {1000, 1480}, {3000, 4320});
    // A record with id 255 and a missing record both lead to kind 255 with the size in
    // millimetres, 1000 tenths becoming 100. A size of exactly 2100 by 2970 under id 255 becomes
    // kind 2 instead, while the fixed record of id 9 gives kind 9.
    struct Row {
        const DddPaperRecord* model;
        SHORT width, height;
        int result;
        BYTE kind;
        float w, h;
    } rows[] = {
        {&range_paper_, 2100, 2970, 0, 2, 0, 0},        // A4 exactly: the printer's A4
        {&range_paper_, 1000, 1480, 0, 255, 100, 148},  // custom with its size
        {&range_a4, 2100, 2970, -1, 0, 0, 0},           // a size range under a fixed code
        {&a4, 2100, 2970, 0, 9, 0, 0},
        {nullptr, 1000, 1480, 0, 255, 100, 148},        // a paper the model does not know
    };
    for (const Row& row : rows) {
        pdev_->frame_b.paper = row.model ? const_cast<DddRecord*>(&row.model->head) : nullptr;
        OutputPaperRecord r{};
        r.width = row.width;
        r.height = row.height;
        BYTE kind = 0;
        // Starting from -1, the zeros expected for a paper of known kind prove that the size is
        // written there too.
        float size[2] = {-1, -1};
        ASSERT_EQ(job_PaperKind(pdev_, &r, &kind, size), row.result) << row.width;
        // After a refusal there is no kind or size to compare.
        if (row.result != 0)
            continue;
        EXPECT_EQ(kind, row.kind) << row.width;
        EXPECT_FLOAT_EQ(size[0], row.w);
        EXPECT_FLOAT_EQ(size[1], row.h);
    }
}

TEST_F(PaperDecisions, TrayFromSetting265WithoutModelFlag16)
{
    // 0x400001 has bits 0 and 22 set and bit 16 clear, which makes setting 265 the first to be
    // asked.
    use_flags(0x400001);
    plan().cover_mode = 1;
    plan().cover_tray = 1;
    set(FUNC_PAPER_SOURCE, 261);
    set(FUNC_DM_DEFAULT_SOURCE, 3);
    // Three sides are already counted, so the cover's side is past: tray 261 of the settings is
    // used and not cover tray 1.
    state().sheet_sides = 3;
    EXPECT_EQ(tray(), 261);
    EXPECT_EQ(plan().cover_mode, 0) << "a front cover ends after its side";
    // The call before cleared the cover, so it is planned again for the second case.
    plan().cover_mode = 1;
    set(FUNC_PAPER_SOURCE, kTrayFromDefaultSource);
    EXPECT_EQ(tray(), 3);
    EXPECT_EQ(plan().cover_mode, 0) << "the DEVMODE's tray overrules the cover";
}

// Our printer has model flag bit 16: dmDefaultSource chooses, 15 hands over to setting 265.
TEST_F(PaperDecisions, TrayFromTheDefaultSourceWithModelFlag16)
{
    plan().cover_mode = 1;
    plan().cover_tray = 1;
    set(FUNC_SOURCE_LINK, 0);
    set(FUNC_PAPER_SOURCE, 261);
    set(FUNC_DM_DEFAULT_SOURCE, kTrayFromFormSource);
    // In a one-sided plan the cover is a single side, and a count of 0 means that this side is
    // still to come.
    plan().duplex_sides = 1;
    state().sheet_sides = 0;
    EXPECT_EQ(tray(), 1) << "the first side comes from the cover tray";
    EXPECT_EQ(plan().cover_mode, 1) << "setting 265 keeps the front cover planned";
    // The tray of the settings is remembered although the call answered with the cover tray.
    EXPECT_EQ(plan().first_tray, 261);
    set(FUNC_DM_DEFAULT_SOURCE, 3);
    EXPECT_EQ(tray(), 3);
    EXPECT_EQ(plan().cover_mode, 0) << "dmDefaultSource cancels it";
    set(FUNC_SOURCE_LINK, 2);
    EXPECT_EQ(tray(), 261) << "setting 457 = 2 leaves the choice to setting 265";
}

TEST_F(PaperDecisions, FrontCoverFromATrayThatRefusesDuplex)
{
    // A duplex sheet has two sides, but a cover tray that refuses duplex can deliver only a
    // printed front. The first part then ends after one side, and side 1 already belongs to the
    // body.
    plan().duplex_sides = 2;
    plan().cover_mode = 1;
    plan().cover_tray = 2;  // our model's tray 2 refuses duplex
    set(FUNC_DM_DEFAULT_SOURCE, kTrayFromFormSource);
    set(FUNC_PAPER_SOURCE, 1);
    state().sheet_sides = 0;
    EXPECT_EQ(tray(), 2);
    EXPECT_EQ(plan().short_first_part, 1);
    state().sheet_sides = 1;
    EXPECT_EQ(tray(), 1) << "the short first part leaves the second side to the settings' tray";
    EXPECT_EQ(plan().cover_mode, 0);

    plan().cover_mode = 1;
    // The flag is still 1 from the first half, so the 0 expected below shows that the choice
    // writes it both ways.
    plan().cover_tray = 1;  // tray 1 allows duplex
    state().sheet_sides = 0;
    EXPECT_EQ(tray(), 1);
    EXPECT_EQ(plan().short_first_part, 0);
    state().sheet_sides = 1;
    set(FUNC_PAPER_SOURCE, 7);
    EXPECT_EQ(tray(), 1) << "both sides of the cover sheet";
    // The tray of the settings was changed to 7 before side 1 was asked for, so the 1 there could
    // only be the cover's; with two sides done the cover ends and 7 takes over.
    state().sheet_sides = 2;
    EXPECT_EQ(tray(), 7);
    EXPECT_EQ(plan().cover_mode, 0);
}

TEST_F(PaperDecisions, PagesPerSheetAndBookletsKeepTheFirstTray)
{
    set(FUNC_DM_DEFAULT_SOURCE, 1);
    // The call at side 0 is what fixes the first tray, so it has to come before the setting
    // changes to 7.
    state().sheet_sides = 0;
    placement().pages_per_sheet = 2;
    EXPECT_EQ(tray(), 1);
    set(FUNC_DM_DEFAULT_SOURCE, 7);
    state().sheet_sides = 1;
    EXPECT_EQ(tray(), 1) << "a sheet side of two pages keeps the document's first tray";
    // Back to one page per sheet, so that the booklet alone holds the first tray; once both are
    // gone the setting's 7 is used.
    placement().pages_per_sheet = 1;
    plan().booklet = 1;
    EXPECT_EQ(tray(), 1);
    plan().booklet = 0;
    EXPECT_EQ(tray(), 7);
}

TEST_F(PaperDecisions, TrackingTrayAndPaperChanges)
{
    plan().tray_per_page = 1;
    placement().input_tray = 1;
    set(FUNC_DM_DEFAULT_SOURCE, 1);
    int change = 0, paper_change = 0;
    ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(change, 0);
    set(FUNC_DM_DEFAULT_SOURCE, 7);
    ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(paper_change, 0);
    EXPECT_EQ(placement().input_tray, 7);

    // Following the document's paper: a new document paper becomes the output paper.
    plan().tray_per_page = 0;
    plan().follow_document_paper = 1;
    // This record has one value more at its end than the output record. Its second last, 1, stands
    // where the output record keeps duplex_allowed, so taking over the paper turns that flag from
    // 0 to 1.
    placement().document_paper = DocumentPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1, 0};
    placement().output_paper = OutputPaperRecord{11, 1480, 2100, 1400, 2000, 40, 50, {}, 40, 40, 50, 50, 0};
    change = paper_change = 0;
    ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(paper_change, 1);
    EXPECT_EQ(placement().output_paper.paper_code, 9);
    EXPECT_EQ(placement().output_paper.width, 2100);
    EXPECT_EQ(placement().output_paper.duplex_allowed, 1u) << "the record's 1 lands on the duplex flag";
    // The output paper now equals the document's, so another call must find nothing to report; the
    // flags are cleared first so that the earlier 1 cannot linger.
    change = paper_change = 0;
    ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(change + paper_change, 0);
}

TEST_F(PaperDecisions, ManualDuplexEndsWhenThePaperChanges)
{
    plan().manual_duplex = 1;
    placement().output_paper = OutputPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1};
    int change = 0, paper_change = 0;
    // Two sides on the same paper: the plan stands, and the snapshot holds the paper that the next
    // call is compared with.
    for (int side = 0; side < 2; ++side)
        ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(plan().manual_duplex, 1u);
    EXPECT_EQ(state().paper_snapshot.paper_code, 9);
    placement().output_paper.paper_code = 11;
    placement().output_paper.width = 1480;
    ASSERT_EQ(job_TrackPageMedia(pdev_, &change, &paper_change), 0);
    EXPECT_EQ(plan().manual_duplex, 0u);
    // Besides ending manual duplex, the change of paper sets bit 0x100 of the replay passes.
    EXPECT_EQ(state().replay_passes & 0x100, 0x100u);
}

TEST_F(PaperDecisions, DuplexAllowedByTrayPaperAndMedia)
{
    OutputPaperRecord paper{};
    paper.duplex_allowed = 0;
    // Rows are paired so that one input differs. Tray 1 allows even when the paper's flag is 0, so
    // its refusal in the last row, with the flag at 1, is the media's doing. Trays 7 and 4 follow
    // the paper's flag.
    struct Row {
        SHORT tray;
        DWORD paper_flag;
        LONG media;
        int allowed;
    } rows[] = {
        {7, 0, 0, 0}, {7, 1, 0, 1},  // automatic: the paper decides
        {1, 0, 0, 1}, {2, 1, 0, 0},  // our tray 1 allows, tray 2 refuses
        {4, 1, 0, 1}, {4, 0, 0, 0},  // manual feed: the paper too
        {261, 1, 0, 1},              // a tray the model has no record of allows
        {1, 1, 1, 0},                // the media type of setting 266 refuses
    };
    for (const Row& row : rows) {
        paper.duplex_allowed = row.paper_flag;
        set(FUNC_OUTPUT_TRAY, row.media);
        EXPECT_EQ(job_DuplexAllowed(pdev_, &paper, row.tray), row.allowed) << row.tray << " " << row.media;
    }
}

TEST_F(PaperDecisions, BackSidesAreFilledOnlyWhereTheyArePrintedInOrder)
{
    // Paper and tray both allow duplex here, so the first answers depend on the plan alone: two
    // sides, no booklet and reverse order are needed together.
    placement().output_paper.duplex_allowed = 1;
    placement().input_tray = 1;
    state().side = 1;
    plan().reverse_order = 1;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 0), 0) << "one-sided plan";
    plan().duplex_sides = 2;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 0), 1);
    plan().booklet = 1;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 1), 0);
    plan().booklet = 0;
    plan().reverse_order = 0;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 0), 0);
    // With 2 as the argument the cover tray decides. reverse_order is 0 by now, yet tray 1 still
    // gives 1.
    plan().cover_tray = 2;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 2), 0) << "the cover tray refuses duplex";
    plan().cover_tray = 1;
    EXPECT_EQ(job_NeedsBackSide(pdev_, 2), 1);
}

TEST_F(PaperDecisions, MediaByteAndPaperFeedOfATray)
{
    BYTE media = 0;
    ASSERT_EQ(job_TrayMediaByte(pdev_, 7, &media), 0);
    EXPECT_EQ(media, 7);
    EXPECT_EQ(state().page_input_tray, 7);
    EXPECT_EQ(job_TrayMediaByte(pdev_, 261, &media), -1) << "no record of the tray";
    // The tray is recorded before its record is looked up, so it has changed even though the call
    // failed.
    EXPECT_EQ(state().page_input_tray, 261);

    EXPECT_EQ(ddd_GetTrayPaperFeed(pdev_->model, 1, 2), 500);
    EXPECT_EQ(ddd_GetTrayPaperFeed(pdev_->model, 1, 1), 250);
    // An unknown tray or an unknown last argument gives 0 and no error, so a caller has to treat 0
    // as no value.
    EXPECT_EQ(ddd_GetTrayPaperFeed(pdev_->model, 1, 9), 0);
    EXPECT_EQ(ddd_GetTrayPaperFeed(pdev_->model, 0, 1), 0);
    EXPECT_EQ(ddd_GetTrayPaperFeed(pdev_->model, 261, 1), 0);
}

}  // namespace
