// Documents whose pages are recorded and replayed, over a PDEV of our printer whose spool job the
// engine writes: each page draws one rectangle at x = 100 x its number, so the engine's calls show
// which page went out when. Reverse order, manual duplex, collated copies with covers and back
// sheets, booklet parts replayed while the document is drawn, posters, form registration,
// automatic colour decided per sheet side, and the page-mark escapes with a JPEG raster block
// the printer decodes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/docmon/setting_ids.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/setting_ids.h"
#include "render/compose/imposition.h"
#include "render/compose/job_blocks.h"
#include "render/compose/job_sequence.h"
#include "render/compose/page_marks.h"
#include "render/compose/recorded_replay.h"
#include "render/device/graphics_state.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/paper_frames.h"
#include "render/frontend/raster_block.h"
#include "render/setting_ids.h"
#include "render/tests/driver_document_fixture.h"
#include "render/tests/recording_fixture.h"
#include "render/tests/red_jpeg.h"

namespace {

using namespace render_test;

// Values for the layout settings: poster and booklet for FUNC_SPECIAL_LAYOUT, 514 for
// FUNC_POSTER_SIZE, and 2 for FUNC_BOOKLET_ALLOWED, which goes with a part size in
// FUNC_BOOKLET_DIVISION.
constexpr LONG kLayoutPoster = 1, kLayoutBooklet = 2, kPoster2x2 = 514, kManualDivision = 2;

// Counts plain substring matches. Callers put the opening bracket into `what`, so that a longer
// call name with the same beginning is not counted.
int count(const std::string& calls, const std::string& what)
{
    int n = 0;
    for (std::size_t at = calls.find(what); at != std::string::npos; at = calls.find(what, at + 1))
        ++n;
    return n;
}

// The lines of `calls` that start with `name(`, their arguments.
std::vector<std::string> arguments_of(const std::string& calls, const std::string& name)
{
    std::vector<std::string> out;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);) {
        // One entry at most is taken from a line, at the first place where the name and its
        // bracket stand together.
        const std::size_t at = line.find(name + "(");
        if (at == std::string::npos)
            continue;
        const std::size_t open = at + name.size() + 1;
        // Up to the first closing bracket. Without one the count becomes huge and substr stops at
        // the end of the line.
        out.push_back(line.substr(open, line.find(')', open) - open));
    }
    return out;
}

// The pages whose rectangles the engine drew, in order.
std::vector<int> page_order(const std::string& calls)
{
    std::vector<int> pages;
    // The first argument is the rectangle's left edge, and atoi stops at the comma: page 3 is
    // drawn at x = 300, and 300 / 100 gives 3 again. A page with two rectangles appears twice.
    for (const std::string& a : arguments_of(calls, "HB_DrawRectangle"))
        pages.push_back(std::atoi(a.c_str()) / 100);
    return pages;
}

// Drives documents through the driver's own entry points. page() and pages() draw; most tests then
// call job_EndDocument themselves to look at the replay before the document is closed.
class Recorded : public DriverDocument {
protected:
    void TearDown() override
    {
        // A test that calls job_EndDocument itself, or stops at a failed assertion, can leave the
        // document open. It is aborted before the base class takes the rest down; the flag keeps
        // DrvEndDoc away from a document that never started.
        if (pdev_ && (pdev_->job.state.flags & JOB_DOCUMENT_OPEN))
            DrvEndDoc(&surface_, ED_ABORTDOC);
        DriverDocument::TearDown();
    }
    // Page `n` with its rectangle; `colour_found` makes the analysis find colour on it.
    void page(int n, bool colour_found = false)
    {
        ASSERT_TRUE(DrvStartPage(&surface_));
        mark(n);
        if (colour_found) {
            // Colour is reported between two marks, so the page's first rectangle was recorded
            // while the page still counted as gray.
            ASSERT_EQ(img_MarkPageColour(pdev_), 0);
            mark(n);
        }
        ASSERT_TRUE(DrvSendPage(&surface_)) << engine_calls();
    }
    void mark(int n)
    {
        // The rectangle goes straight to the graphics state and not through a drawing entry point,
        // so the mark has to be announced here first, as it is before each rectangle.
        ASSERT_EQ(job_BeginMark(pdev_), 0) << engine_calls();
        // 50 dots square, from x = 100 x n; page 10 covers 1000 to 1050. The step of 100 is what
        // page_order divides by.
        ASSERT_EQ(gs_DrawRectangleInt(pdev_->objects.graphics_state, 100 * n, 100, 100 * n + 50, 150), 0);
    }
    void pages(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            page(n);
    }
};

TEST_F(Recorded, ReverseOrderSendsTheLastPageFirstInOneJob)
{
    set(FUNC_REVERSE_ORDER, 1);
    // Settings are made before this call. What a test changes afterwards it changes in the plan
    // itself, as the manual duplex test does.
    ASSERT_TRUE(start_doc());
    pages(1, 5);
    EXPECT_EQ(count(engine_calls(), "HB_StartPage("), 0) << "nothing but the header before the end";
    // The replay happens in this call: all five pages go out here, last one first, inside the one
    // engine job.
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    EXPECT_EQ(page_order(calls), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(count(calls, "HB_StartJob("), 1);
    EXPECT_EQ(count(calls, "HB_StartPage("), 5);
    EXPECT_EQ(count(calls, "HB_ShowPage("), 5);
    EXPECT_EQ(count(calls, "HB_EndJob("), 1);
    EXPECT_EQ(pdev_->job.state.page_store, 0u) << "the recording ended";
}

// The manual-duplex order and the side-2 start: pages recorded as a whole document, replayed as
// the two passes are.
TEST_F(Recorded, ManualDuplexSendsTheSecondSidesFirst)
{
    set(FUNC_REVERSE_ORDER, 1);
    ASSERT_TRUE(start_doc());
    pages(1, 6);
    // A reference, so the edits below reach the plan that the replay reads. The reverse setting
    // was needed just to have all pages recorded; it is switched off again before anything is
    // replayed.
    JobPlan& plan = pdev_->job.plan;
    plan.reverse_order = 0;
    plan.manual_duplex = 1;
    for (SHORT copies : {1, 2}) {
        SCOPED_TRACE(copies);
        plan.driver_collates = copies > 1;
        plan.copies = copies;
        // Six pages fill three sheets, so three second sides go out before the first sides begin;
        // two collated copies make it six.
        EXPECT_EQ(job_CountSide2Start(pdev_), 3 * copies) << "the header carries this plus 1";
        EXPECT_EQ(engine_calls().find("HB_DrawRectangle"), std::string::npos) << "counting sends nothing";
    }
    // Back to a single copy, as the loop left the plan at two collated ones.
    plan.copies = 1;
    plan.driver_collates = 0;
    // The call log keeps growing, so the replay's part is cut out from this point.
    const std::size_t before = engine_calls().size();
    ASSERT_EQ(job_ReplayRecordedPages(pdev_), 0);
    // First the backs from the last sheet to the first, 6, 4, 2, then the fronts in rising order,
    // 1, 3, 5.
    EXPECT_EQ(page_order(engine_calls().substr(before)), (std::vector<int>{6, 4, 2, 1, 3, 5}));
    // Both pass flags must be cleared, or the pass would seem to be still running.
    EXPECT_EQ(pdev_->job.state.replay_passes & (REPLAY_PASS_FIRST | REPLAY_PASS_SECOND), 0u);
}

TEST_F(Recorded, CollatedCopiesRepeatTheDocumentWithCoversAndBackSheets)
{
    set(FUNC_REVERSE_ORDER, 1);
    ASSERT_TRUE(start_doc());
    pages(1, 2);
    // The plan is changed after the pages are recorded: the reverse setting did its work by
    // keeping them, and the replay at the end follows the edited plan.
    JobPlan& plan = pdev_->job.plan;
    plan.reverse_order = 0;
    plan.driver_collates = 1;
    plan.copies = 3;
    plan.cover_mode = 2;
    // Cover and back sheet take the tray the job already uses, so the test does not depend on a
    // second one.
    plan.cover_tray = plan.back_sheet_tray = pdev_->job.placement.input_tray;
    plan.back_sheet = 1;
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    EXPECT_EQ(page_order(calls), (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(count(calls, "HB_StartJob("), 1) << "one engine job";
    EXPECT_EQ(count(calls, "HB_StartPage("), 3 * 4) << "per copy a cover, two pages and a back sheet";
    // Each copy: cover, page 1, page 2, back sheet: a blank side before the first rectangle.
    const std::size_t first_page = calls.find("HB_StartPage(");
    // The first side is ended before any rectangle is drawn, so it must be blank.
    EXPECT_LT(calls.find("HB_EndPage(", first_page), calls.find("HB_DrawRectangle(")) << "the cover comes first";
}

TEST_F(Recorded, AManualBookletReplaysEachPartOnceItIsComplete)
{
    set(FUNC_SPECIAL_LAYOUT, kLayoutBooklet);
    set(FUNC_BOOKLET_ALLOWED, kManualDivision);
    set(FUNC_BOOKLET_DIVISION, 1);
    ASSERT_TRUE(start_doc());
    // One sheet a part holds four pages, so three pages leave the first part open.
    pages(1, 3);
    ASSERT_TRUE(pdev_->job.plan.booklet);
    EXPECT_TRUE(page_order(engine_calls()).empty()) << "a part of 4 pages is not complete";
    page(4);
    std::vector<int> sent = page_order(engine_calls());
    // Compared as a set: the imposition decides the order on the sheet, and this test asks only
    // that the part's four pages went out.
    EXPECT_EQ(std::set<int>(sent.begin(), sent.end()), (std::set<int>{1, 2, 3, 4}));
    pages(5, 8);
    EXPECT_EQ(page_order(engine_calls()).size(), 8u) << "the second part while the document is drawn";
    pages(9, 10);
    EXPECT_EQ(page_order(engine_calls()).size(), 8u) << "the last part is not complete";
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    sent = page_order(calls);
    // Pages 9 and 10 leave two of the last part's four slots blank. They follow the eight already
    // sent, and those are not sent again.
    EXPECT_EQ(std::vector<int>(sent.begin() + 8, sent.end()), (std::vector<int>{9, 10})) << "the last part at the end";
    // Ten pages need three parts of four slots; each part is one sheet with two sides, blank slots
    // included.
    EXPECT_EQ(count(calls, "HB_StartPage("), 6) << "three parts of two sheet sides";
    EXPECT_EQ(count(calls, "HB_ShowPage("), 6);
    EXPECT_EQ(count(calls, "HB_StartJob("), 1);
}

// A fully recorded booklet in parts whose first part is two pages short (the front cover
// printed alone): the parts run to the last page, none is lost.
TEST_F(Recorded, AShortFirstPartMovesTheLaterPartsButLosesNoPage)
{
    set(FUNC_SPECIAL_LAYOUT, kLayoutBooklet);
    set(FUNC_BOOKLET_ALLOWED, kManualDivision);
    set(FUNC_BOOKLET_DIVISION, 1);
    set(FUNC_REVERSE_ORDER, 1);
    ASSERT_TRUE(start_doc());
    page(1);
    // Reverse order makes the plan keep all pages. That is why the first part can still be
    // shortened after page 1 has been drawn: no part has been replayed yet.
    ASSERT_TRUE(pdev_->job.plan.record_every_page);
    pdev_->job.plan.short_first_part = 1;
    pages(2, 10);
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    const std::vector<int> sent = page_order(calls);
    EXPECT_EQ(std::set<int>(sent.begin(), sent.end()), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Together with the set above this shows that no page is missing and none is sent twice.
    EXPECT_EQ(sent.size(), 10u);
    // Parts of pages 1-2 (one side), 3-6 and 7-10 (two sides each), the last part first.
    EXPECT_EQ(count(calls, "HB_StartPage("), 5);
    ASSERT_FALSE(sent.empty());
    // Any of pages 7 to 10 may lead, as the order within the part is the imposition's affair.
    EXPECT_GE(sent.front(), 7) << "in reverse the last part comes first";
}

// In reverse order the slots run from the inner sheet, so a one-page booklet begins with a side
// whose two slots are blank: it is printed from the document's first tray.
TEST_F(Recorded, ABlankBookletSideIsPrintedFromTheFirstTray)
{
    set(FUNC_SPECIAL_LAYOUT, kLayoutBooklet);
    set(FUNC_BOOKLET_ALLOWED, 0);
    set(FUNC_REVERSE_ORDER, 1);
    ASSERT_TRUE(start_doc());
    page(1);
    // Read while the document is still open. The check below makes sure that a real tray is known,
    // which the blank side needs because it has no page of its own to take one from.
    const SHORT tray = pdev_->job.plan.first_tray;
    ASSERT_GT(tray, 0);
    ASSERT_EQ(job_EndDocument(pdev_), 0) << "every step of the end succeeded";
    const std::string calls = engine_calls();
    // One page in a booklet of four slots: the inner side, slots 2 and 3, is empty, and the outer
    // side carries page 1 beside the blank slot 4.
    EXPECT_EQ(count(calls, "HB_StartPage("), 2) << "the blank side and the page's";
    EXPECT_LT(calls.find("HB_EndPage("), calls.find("HB_DrawRectangle(")) << "the blank side first";
    EXPECT_EQ(page_order(calls), (std::vector<int>{1}));
}

TEST_F(Recorded, AReversePosterStartsWithTheLastPagesLastTile)
{
    // Lives outside the loop, since the forward run fills it and the reverse run is compared with
    // it.
    std::vector<std::string> forward_axes;
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(reverse);
        set(FUNC_SPECIAL_LAYOUT, kLayoutPoster);
        set(FUNC_POSTER_SIZE, kPoster2x2);
        set(FUNC_REVERSE_ORDER, reverse);
        ASSERT_TRUE(start_doc());
        // Both documents write to the same call log; this marks where the current one begins.
        const std::size_t before = engine_calls().size();
        pages(1, 2);
        ASSERT_EQ(job_EndDocument(pdev_), 0);
        const std::string calls = engine_calls().substr(before);
        EXPECT_EQ(page_order(calls), reverse ? (std::vector<int>{2, 2, 2, 2, 1, 1, 1, 1})
                                             : (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
        EXPECT_EQ(count(calls, "HB_StartPage("), 8) << "each tile a sheet side";
        std::vector<std::string> axes = arguments_of(calls, "HB_SetAxis");
        ASSERT_GE(axes.size(), 8u);
        // Keeps the tiles of the page sent first: page 1 in the forward run, page 2 in the reverse
        // one. They can be compared because a tile's axis depends on its place in the poster and
        // not on the page.
        axes.erase(axes.begin() + 4, axes.end());
        if (!reverse) {
            forward_axes = axes;
            EXPECT_EQ(std::set<std::string>(axes.begin(), axes.end()).size(), 4u) << "four tiles, four axes";
        } else {
            // Turned round, the reverse run's tiles must match the forward ones exactly, not just
            // be the same four.
            std::reverse(axes.begin(), axes.end());
            EXPECT_EQ(axes, forward_axes) << "the tiles in reverse";
        }
        // Closes the document, so that the next pass can start one on the same device.
        DrvEndDoc(&surface_, 0);
    }
}

TEST_F(Recorded, AFormRegistrationSendsOnlyItsFirstPageToTheEngineAndTheFile)
{
    set(FUNC_STORED_JOB, 1);
    // Folder and name together give the file, c:\forms\kept\F1.wmq; neither folder is created by
    // the test.
    set_text(FUNC_FORM_FOLDER, u"c:\\forms\\kept");
    set_text(FUNC_STORED_JOB_NAME, u"F1");
    ASSERT_TRUE(start_doc());
    pages(1, 3);
    // Unlike the reverse order document, not even the job's start goes out while the pages are
    // drawn.
    EXPECT_EQ(count(engine_calls(), "HB_StartJob("), 0) << "nothing before the end";
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    EXPECT_EQ(page_order(calls), (std::vector<int>{1}));
    EXPECT_EQ(count(calls, "HB_ShowPage("), 0) << "form pages are ended without being shown";
    std::ifstream in(win32::native_path(u"c:\\forms\\kept\\F1.wmq"), std::ios::binary);
    ASSERT_TRUE(in) << "the folders were made";
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    // How a page's rectangle stands in the file: CG and then the four coordinates mark() used, for
    // page 1 these are 100, 100, 150 and 150.
    const auto rectangle = [](int n) { return "CG" + be16(100 * n) + be16(100) + be16(100 * n + 50) + be16(150); };
    EXPECT_NE(file.find(rectangle(1)), std::string::npos) << "the replayed page's stream";
    // Pages 2 and 3 were recorded as well, but a form is a single page.
    EXPECT_EQ(file.find(rectangle(2)), std::string::npos);
    EXPECT_NE(file.find("EA"), std::string::npos) << "the job's start";
}

TEST_F(Recorded, AFormFileGoesOnlyByItsPlainNameIntoAWholeFolder)
{
    // Folder and name come with the document: none may lead the file or its folders elsewhere.
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* escaped;  // where the file or a folder must not appear
    };
    // The first three and the last spoil the name: parent steps, a subfolder, a drive, nothing at
    // all. The others spoil the folder: parent steps, the same behind a dot, and a path without a
    // root.
    const Case cases[] = {
        {u"c:\\forms", u"..\\..\\x", u"c:\\x.wmq"},
        {u"c:\\forms", u"sub/F1", u"c:\\forms\\sub"},
        {u"c:\\forms", u"d:F1", u"d:\\F1.wmq"},
        {u"c:\\forms\\..\\..\\escaped", u"F1", u"c:\\escaped"},
        {u"c:\\forms\\.\\..\\dotted", u"F1", u"c:\\dotted"},
        {u"relative\\made", u"F1", u"relative"},
        {u"c:\\forms", u"", u"c:\\forms\\.wmq"},
    };
    for (const Case& c : cases) {
        const std::string what = win32::wide_to_utf8(std::u16string(c.folder) + u" | " + c.name);
        set(FUNC_STORED_JOB, 1);
        set_text(FUNC_FORM_FOLDER, c.folder);
        set_text(FUNC_STORED_JOB_NAME, c.name);
        // The answer is queued before the document starts, because the message comes up inside
        // job_EndDocument, which would otherwise find no reply prepared.
        win32::message_box_script({IDOK});
        ASSERT_TRUE(start_doc()) << what;
        pages(1, 1);
        EXPECT_EQ(job_EndDocument(pdev_), 0) << what << ": OK goes on without the file";
        // Exactly one message: the user is told of the missing file once and not again for the
        // same document.
        EXPECT_EQ(win32::message_box_take().size(), 1u) << what;
        // Checked as a path of any kind, so a folder made on the way fails as well as a file.
        EXPECT_EQ(GetFileAttributesW(c.escaped), INVALID_FILE_ATTRIBUTES) << what;
        // Ends the document, so that the next case can start its own with new settings.
        DrvEndDoc(&surface_, 0);
    }
}

TEST_F(Recorded, AutomaticColourStartsEachSideInTheColourItsMarksHave)
{
    set(FUNC_COLOR_MODE, 0);
    ASSERT_TRUE(start_doc());
    page(1);
    // The first of its two rectangles is drawn before colour is found, and yet the whole side has
    // to start in colour.
    page(2, true);
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    const std::string calls = engine_calls();
    const std::vector<std::string> starts = arguments_of(calls, "HB_StartPage");
    ASSERT_EQ(starts.size(), 2u);
    // The first argument of the call is the colour: 1 for monochrome, 2 for colour. The comma is
    // compared too, so that a longer number does not pass.
    EXPECT_EQ(starts[0].substr(0, 2), "1,") << "gray marks only: monochrome";
    EXPECT_EQ(starts[1].substr(0, 2), "2,") << "a colour mark: colour";
    EXPECT_EQ(page_order(calls), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(count(calls, "HB_ShowPage("), 2);
}

// ---- The page-mark escapes ---------------------------------------------------------------------

struct Record8 {
    // The common head of the page-mark records, passed to the escapes as raw bytes. The members
    // fill 8 bytes without padding, and `size` must say 8.
    DWORD size;
    WORD code;
    WORD value;
};

TEST_F(Recorded, PageMarkEscapesCheckTheirRecordsAndState)
{
    const Record8 enable{8, 1, 0};
    // Escape 4212 answers 0 until the enabling record has gone through 4209; the same record
    // serves as its input here.
    EXPECT_EQ(escape(4212, &enable, sizeof enable), 0) << "page marks off";
    ASSERT_EQ(escape(4209, &enable, sizeof enable), 1);
    EXPECT_EQ(pdev_->escapes.page_marks.enabled, 1u);

    char identity[4] = {'x', 'x', 'x', 'x'};
    const Record8 identify{8, 0x6585, 0};
    // Four bytes are needed and three offered. The answer is -4, and the buffer must keep its x's,
    // not get a part of the text.
    EXPECT_EQ(escape(4209, &identify, sizeof identify, identity, 3), -4) << "an output too short";
    EXPECT_EQ(identity[0], 'x') << "nothing written";
    ASSERT_EQ(escape(4209, &identify, sizeof identify, identity, sizeof identity), 1);
    EXPECT_EQ(std::string(identity, 4), "QKTV");
    BYTE capability[18] = {};
    const Record8 query{8, 3, 0x1104};
    ASSERT_EQ(escape(4209, &query, sizeof query, capability, sizeof capability), 1);
    WORD escape_of = 0;
    // The word at byte 4 of the 18-byte answer names the escape that handles the queried function.
    std::memcpy(&escape_of, capability + 4, 2);
    EXPECT_EQ(escape_of, 4212);
    EXPECT_EQ(escape(4209, &query, sizeof query, capability, 17), -4);
    // Two different refusals: -2 for a record code that 4209 does not have, -3 for a known query
    // about a function that is not there.
    const Record8 unknown{8, 9, 0};
    EXPECT_EQ(escape(4209, &unknown, sizeof unknown), -2);
    const Record8 missing{8, 3, 0x1199};
    EXPECT_EQ(escape(4209, &missing, sizeof missing, capability, sizeof capability), -3);

    // Code 0x1304 takes 0 and 4 but not 3, and 0x1302 takes 0x1311 but not 0x1399: a value that
    // does not fit gives -5. An unknown code gives -3 whatever its value.
    const struct {
        WORD code, value;
        LONG answer;
    } layouts[] = {{0x1304, 3, -5}, {0x1304, 4, 1}, {0x1304, 0, 1}, {0x1302, 0x1311, 1},
                   {0x1302, 0x1399, -5}, {0x1399, 0, -3}};
    for (const auto& c : layouts) {
        const Record8 r{8, c.code, c.value};
        EXPECT_EQ(escape(4212, &r, sizeof r), c.answer) << std::hex << c.code << " " << c.value;
    }
    const Record8 duplex{8, 0x1301, 0};
    // A pattern that shows whether anything was written, as one byte is offered for a two-byte
    // answer.
    WORD out = 0xAAAA;
    EXPECT_EQ(escape(4212, &duplex, sizeof duplex, &out, 1), -4) << "no room for the answer";
    EXPECT_EQ(out, 0xAAAA);
    // All 8 bytes are passed and only the record's own size field is wrong, so it is this field
    // that is checked.
    const Record8 wrong_size{7, 0x1304, 4};
    EXPECT_EQ(escape(4212, &wrong_size, sizeof wrong_size), -4);

    // The data block: L at most 0xFFFC and L + 4 inside the input.
    std::vector<BYTE> block(4 + 16, 0x5A);
    // Writes the length into the block's first four bytes and sends `in` bytes of the block. The
    // two are separate so that a length can claim more than was sent.
    const auto data_block = [&](DWORD length, ULONG in) {
        std::memcpy(block.data(), &length, 4);
        return escape(4216, block.data(), in);
    };
    EXPECT_EQ(data_block(0x10000, 20), -4);
    // 17 + 4 = 21 is one byte more than the 20 sent; the next call's 16 + 4 fits exactly.
    EXPECT_EQ(data_block(17, 20), -4) << "a length past the input";
    ASSERT_EQ(data_block(16, 20), 1);
    EXPECT_EQ(pdev_->escapes.shared_block.length, 16u);
    // Answers -1 and still has an effect: the block stored by the call before is dropped.
    EXPECT_EQ(data_block(2, 20), -1) << "1 to 3 bytes empty the store";
    EXPECT_EQ(pdev_->escapes.shared_block.data, nullptr);

    // The colour override, only before the document starts.
    pdev_->escapes.page_marks.protocol_version = 0x3010000;
    pdev_->escapes.page_marks.colour_support = 1;
    const WORD kind_colour = 0x1204, begin = 0x1201;
    // The order matters: the colour kind is refused with -6 until the record that begins an
    // override has been taken, and then the same call succeeds.
    EXPECT_EQ(escape(4211, &kind_colour, sizeof kind_colour), -6) << "no override begun";
    ASSERT_EQ(escape(4211, &begin, sizeof begin), 1);
    EXPECT_EQ(escape(4211, &kind_colour, sizeof kind_colour), 1);
    ASSERT_TRUE(start_doc());
    EXPECT_EQ(escape(4211, &begin, sizeof begin), -6) << "after DrvStartDoc";
}

// Piece `offset` of the raster block of `jpeg` at (x, y), `size` pixels square.
std::vector<BYTE> raster_piece(const std::string& jpeg, DWORD offset, DWORD length, WORD id, SHORT x, SHORT y,
                               WORD size)
{
    // 112 bytes of head and then the piece of the JPEG. The head is a 72-byte record followed by a
    // 40-byte BITMAPINFOHEADER. The buffer starts zeroed, so fields not set below are 0.
    std::vector<BYTE> b(112 + length, 0);
    const auto put32 = [&](std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
    const auto put16 = [&](std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
    put32(0, static_cast<DWORD>(b.size()));
    put32(8, 40);
    // The size of the whole JPEG, then where this piece begins and how long it is. The three
    // together tell the receiver when the block is complete.
    put32(12, static_cast<DWORD>(jpeg.size()));
    put32(16, offset);
    put32(20, length);
    // 0 for a first piece; later pieces carry the number that the escape answered before.
    put16(24, id);
    put16(40, static_cast<WORD>(x)), put16(42, static_cast<WORD>(y));
    put16(44, size), put16(46, size), put16(48, size), put16(50, size);
    put16(56, size), put16(58, size);
    // Where the data begins and, in the next line, where the bitmap header does. Both must agree
    // with the two copies at the end.
    put32(60, 112);
    put32(64, 72);
    put32(68, kRasterCopyRop);
    const BITMAPINFOHEADER info{40, size, size, 1, 24, BI_JPEG, 0, 0, 0, 0, 0};
    std::memcpy(&b[72], &info, sizeof info);
    // The caller has to keep offset + length within the JPEG; nothing here checks it.
    std::memcpy(&b[112], jpeg.data() + offset, length);
    return b;
}

TEST_F(Recorded, AJpegRasterBlockInThreePiecesPrintsAtItsPlace)
{
    const std::string jpeg = red_jpeg(64, 64);
    // Large enough for three pieces of ten bytes or more, and for the late piece cut from bytes 10
    // to 19.
    ASSERT_GT(jpeg.size(), 30u);
    const Record8 enable{8, 1, 0};
    ASSERT_EQ(escape(4209, &enable, sizeof enable), 1);
    ASSERT_TRUE(start_doc());
    ASSERT_TRUE(DrvStartPage(&surface_));
    const DWORD third = static_cast<DWORD>(jpeg.size() / 3);
    const DWORD offsets[3] = {0, third, 2 * third};
    WORD id = 0;
    for (int i = 0; i < 3; ++i) {
        // The last piece takes what the division left over: 1000 bytes would go as 333, 333 and
        // 334.
        const DWORD length = i == 2 ? static_cast<DWORD>(jpeg.size()) - offsets[i] : third;
        std::vector<BYTE> piece = raster_piece(jpeg, offsets[i], length, id, 600, 900, 64);
        const LONG answer = escape(4210, piece.data(), static_cast<ULONG>(piece.size()));
        ASSERT_GT(answer, 0) << "piece " << i << "\n" << engine_calls();
        // A positive answer is the block's number, and the next piece must carry it to be joined
        // to the same block.
        id = static_cast<WORD>(answer);
    }
    // A piece of a block that has ended, and one whose offset skips ahead.
    std::vector<BYTE> late = raster_piece(jpeg, 10, 10, id, 600, 900, 64);
    // The third piece completed the block, so its number no longer names an open one and the piece
    // is refused.
    EXPECT_EQ(escape(4210, late.data(), static_cast<ULONG>(late.size())), -4);
    ASSERT_TRUE(DrvSendPage(&surface_));
    // Copied while the page's values are still in place; the margins are worked out from it after
    // the document has ended.
    const SheetPlacement placement = pdev_->job.placement;
    ASSERT_EQ(job_EndDocument(pdev_), 0);
    // The three pieces reach the engine as one image.
    EXPECT_EQ(count(engine_calls(), "HB_DrawImage("), 1) << engine_calls();
    DrvEndDoc(&surface_, 0);
    // The spool job has to be closed before the host can send it. The number is kept in a local,
    // because the fixture's own is cleared once the job has been ended here.
    ASSERT_TRUE(EndDocPrinter(printer_));
    const DWORD job = job_;
    job_ = 0;
    ASSERT_EQ(run_spooler_host(state_, kQueue, job), 0);
    ASSERT_TRUE(printer_sim::wait_streams(sim_, 1, 60000));
    const std::vector<printer_sim::DecodedPage> decoded = printer_sim::pages(sim_);
    ASSERT_EQ(decoded.size(), 1u);
    const printer_sim::DecodedPage& p = decoded[0];
    // An empty box turned inside out: the first inked pixel sets all four edges, and `right` stays
    // at -1 when there is none.
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!near(pixel(p, x, y), 0xFFFFFF, 60)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing on the page";
    // The block's position counts from the printable area but the decoded page from the paper's
    // edge, so the margins are added. With a margin of 99 dots the left edge would be expected at
    // 699.
    const int margin_x = lay_ToDotsInt(&placement, placement.output_paper.left_margin, 1);
    const int margin_y = lay_ToDotsInt(&placement, placement.output_paper.top_margin, 0);
    EXPECT_NEAR(left, 600 + margin_x, 2);
    EXPECT_NEAR(top, 900 + margin_y, 2);
    // Both edges are inked pixels, hence the 1: columns 699 to 762 are 64 wide. The image must
    // come out at one dot for each of its pixels.
    EXPECT_NEAR(right - left + 1, 64, 2);
    EXPECT_NEAR(bottom - top + 1, 64, 2);
}

}  // namespace
