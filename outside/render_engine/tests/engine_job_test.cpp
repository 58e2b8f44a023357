// The spool job the engine writes: the header payload, the session, each shown page as its
// bands, an image each, the session's end and the trailer payload; and the calls out of order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "outside/render_engine/tests/engine_fixture.h"
#include "outside/render_engine/tests/pclxl_scan.h"
#include "outside/render_engine/tests/scene.h"
#include "platform/spooler/winspool.h"

namespace {

// Ends with a stream header line of its own, so the engine is expected to add none and the
// session's first operator follows this text directly. The extra third field in that line tells it
// apart from the engine's own line in kOwnStreamHeader.
const std::string kHeader = "\x1b%-12345X@PJL JOB NAME=\"engine test\"\n@PJL ENTER LANGUAGE=PCLXL\n"
                            ") HP-PCL XL;2;0;TQVGL2-0.0.0\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";
// What the engine itself writes when the payload brought no stream header line, or when no header
// was sent. The newline right after "2;0" matters: with it the prefix cannot match the longer line
// in kHeader.
const std::string kOwnStreamHeader = ") HP-PCL XL;2;0\n";

// Operators.
constexpr BYTE kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44;
constexpr BYTE kOpenDataSource = 0x48, kCloseDataSource = 0x49, kSetColorSpace = 0x6A, kSetCursor = 0x6B;
constexpr BYTE kBeginImage = 0xB0, kReadImage = 0xB1, kEndImage = 0xB2;
// Attributes.
constexpr BYTE kColorSpace = 0x03, kMediaSize = 0x25, kMediaSource = 0x26, kOrientation = 0x28;
constexpr BYTE kCustomMediaSize = 0x2F, kCustomMediaSizeUnits = 0x30, kSimplexPageMode = 0x34;
constexpr BYTE kDuplexPageMode = 0x35, kDuplexPageSide = 0x36, kPoint = 0x4C, kColorDepth = 0x62, kBlockHeight = 0x63;
constexpr BYTE kColorMapping = 0x64, kCompressMode = 0x65, kDestinationSize = 0x67, kSourceHeight = 0x6B;
constexpr BYTE kSourceWidth = 0x6C, kStartLine = 0x6D, kDataOrg = 0x82, kMeasure = 0x86, kSourceType = 0x88;
constexpr BYTE kUnitsPerMeasure = 0x89;

// Cuts the text around the session off the spool bytes and scans what is left into operators. The
// checks inside do not stop a test, so the list can come back empty or short, and callers assert
// its size before they index it.
class EngineJob : public EngineTest {
protected:
    // The operators between a known prefix and suffix of the spool bytes.
    std::vector<PxlOperator> operators_between(const std::string& spool, const std::string& prefix,
                                               const std::string& suffix)
    {
        std::vector<PxlOperator> ops;
        EXPECT_EQ(spool.compare(0, prefix.size(), prefix), 0) << "the job does not start with its header";
        EXPECT_GE(spool.size(), prefix.size() + suffix.size());
        // The expectation above only records a failure. Without this return the unsigned
        // subtractions below would wrap for a spool shorter than the suffix, and substr would
        // throw. A spool shorter than both parts together could also match them with overlapping
        // bytes.
        if (spool.size() < prefix.size() + suffix.size())
            return ops;
        // An empty suffix passes here, since substr at the very end gives an empty string. The
        // test of a job without a trailer relies on it.
        EXPECT_EQ(spool.substr(spool.size() - suffix.size()), suffix) << "the job does not end with its trailer";
        std::string error;
        EXPECT_TRUE(pxl_scan(reinterpret_cast<const BYTE*>(spool.data()) + prefix.size(),
                             spool.size() - prefix.size() - suffix.size(), &ops, &error))
            << error;
        return ops;
    }
};

// Checks one page's operators from `at` on and answers where the next page starts.
std::size_t expect_page(const std::vector<PxlOperator>& ops, std::size_t at, int width, int height, bool gray,
                        int media_size)
{
    const char* which = gray ? "gray page" : "colour page";
    // Even a page without bands needs three operators, and the two that close the session follow
    // the last page, hence five. Answering ops.size() makes a following call fail here as well,
    // and the caller's final size check then stops the test before it reads past the end.
    if (ops.size() < at + 5) {
        ADD_FAILURE() << "the " << which << " is missing";
        return ops.size();
    }
    // An attribute the operator does not carry reads as -1, so comparing with 0 also proves that
    // it is there.
    EXPECT_EQ(ops[at].code, kBeginPage) << which;
    EXPECT_EQ(pxl_number(ops[at], kOrientation), 0) << which;
    EXPECT_EQ(pxl_number(ops[at], kMediaSize), media_size) << which;
    EXPECT_EQ(pxl_number(ops[at], kMediaSource), 1) << which;
    EXPECT_EQ(pxl_number(ops[at], kSimplexPageMode), 0) << which;
    EXPECT_EQ(ops[at + 1].code, kSetColorSpace);
    // Colour space 1 is gray and 2 is RGB.
    EXPECT_EQ(pxl_number(ops[at + 1], kColorSpace), gray ? 1 : 2) << which;
    at += 2;
    // Each band an image of its own at its row, so that no image changes its compression; a
    // band nothing was drawn on is left out, and a band covers only the dots drawn on it.
    int bands = 0, last_line = -128;
    // A band takes four operators: the cursor, the image's begin, its data and its end. The bound
    // on at + 3 keeps the reads in the body inside the list, and the first operator that is not a
    // cursor ends the page's bands.
    for (; at + 3 < ops.size() && ops[at].code == kSetCursor; at += 4, ++bands) {
        const int line = static_cast<int>(pxl_number(ops[at], kPoint, 1));
        const int x = static_cast<int>(pxl_number(ops[at], kPoint, 0));
        // The last band holds only the rows that remain: 3508 rows make 27 bands of 128, and the
        // one at row 3456 has 52. On a page of 3300 rows the band at 3200 has 100.
        const int rows = std::min(128, height - line);
        const std::string band = std::string(which) + " band at " + std::to_string(line);
        EXPECT_EQ(line % 128, 0) << band;
        // Strictly rising rows rule out a band sent twice or out of order but allow gaps, since
        // blank bands are left out. last_line starts below row 0 so that a first band at 0 passes.
        EXPECT_GT(line, last_line) << band;
        last_line = line;
        const PxlOperator& image = ops[at + 1];
        const int band_width = static_cast<int>(pxl_number(image, kSourceWidth));
        EXPECT_GE(x, 0) << band;
        EXPECT_GT(band_width, 0) << band;
        EXPECT_LE(x + band_width, width) << band;
        EXPECT_EQ(image.code, kBeginImage) << band;
        EXPECT_EQ(pxl_number(image, kColorMapping), 0);
        EXPECT_EQ(pxl_number(image, kColorDepth), 2);
        EXPECT_EQ(pxl_number(image, kSourceHeight), rows) << band;
        // Source and destination sizes are equal because the image is already in the page's dots;
        // any difference would make the printer scale it.
        EXPECT_EQ(pxl_number(image, kDestinationSize, 0), band_width) << band;
        EXPECT_EQ(pxl_number(image, kDestinationSize, 1), rows) << band;
        const PxlOperator& read = ops[at + 2];
        EXPECT_EQ(read.code, kReadImage) << band;
        EXPECT_EQ(pxl_number(read, kStartLine), 0) << band;
        EXPECT_EQ(pxl_number(read, kBlockHeight), rows) << band;
        // Both ranges are half-open, so a band that ends exactly at the scene image's top, or
        // starts exactly at its bottom, does not count as touching it.
        const bool image_band = line + rows > kSceneImageTop && line < kSceneImageBottom;
        const double mode = pxl_number(read, kCompressMode);
        // Mode 2 is JPEG, expected wherever a band touches the scene's image. The others must be
        // lossless, 1 for run-length or 3 for delta rows, and the engine may choose between the
        // two.
        if (image_band)
            EXPECT_EQ(mode, 2) << band;
        else
            EXPECT_TRUE(mode == 1 || mode == 3) << band << ": compression " << mode;
        EXPECT_FALSE(read.data.empty());
        // The size is tested first so that the two reads stay inside the data. FF D8 is the marker
        // that opens a JPEG stream, so a band that merely continued an earlier image's stream
        // would fail.
        if (image_band && read.data.size() > 4) {
            EXPECT_EQ(read.data[0], 0xFF);  // a JPEG image of its own
            EXPECT_EQ(read.data[1], 0xD8);
        }
        EXPECT_EQ(ops[at + 3].code, kEndImage) << band;
    }
    EXPECT_GT(bands, 0) << which << ": the drawn scene sent no band";
    // The loop may also have stopped at the end of the list, so the index is tested before the
    // read; 0 then stands for no operator and fails the comparison.
    EXPECT_EQ(at < ops.size() ? ops[at].code : 0, kEndPage) << which;
    return at + 1;
}

}  // namespace

TEST_F(EngineJob, TheSpoolJobIsTheHeaderTheSessionThePagesItsEndAndTheTrailer)
{
    // The resolution of 300 fixes the numbers below: A4 is 2480 by 3508 dots and Letter 2550 by
    // 3300, and the session declares 300 units to the inch on both axes.
    const std::vector<PxlOperator> ops = operators_between(scene_job(300, kHeader, kTrailer), kHeader, kTrailer);

    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0].code, kBeginSession);
    EXPECT_EQ(pxl_number(ops[0], kMeasure), 0);
    EXPECT_EQ(pxl_number(ops[0], kUnitsPerMeasure, 0), 300);
    EXPECT_EQ(pxl_number(ops[0], kUnitsPerMeasure, 1), 300);
    EXPECT_EQ(ops[1].code, kOpenDataSource);
    EXPECT_EQ(pxl_number(ops[1], kSourceType), 0);
    EXPECT_EQ(pxl_number(ops[1], kDataOrg), 1);
    // Page checks start at 2, behind the two operators that open the session. Each call hands on
    // the index after its EndPage, so the size check below proves that nothing but the two closing
    // operators follows the second page.
    std::size_t at = expect_page(ops, 2, 2480, 3508, false, 2);
    at = expect_page(ops, at, 2550, 3300, true, 0);
    ASSERT_EQ(ops.size(), at + 2);
    EXPECT_EQ(ops[at].code, kCloseDataSource);
    EXPECT_EQ(ops[at + 1].code, kEndSession);
}

TEST_F(EngineJob, WithoutAHeaderTheFirstPageOpensTheSessionBehindAStreamHeaderOfItsOwn)
{
    ASSERT_NE(initialise(300), nullptr);
    // Called directly because start_job would also send a header, and this test needs the first
    // page to find no session open.
    ASSERT_EQ(hb.StartJob(engine_, 1), 0);
    ASSERT_EQ(start_page(page_records(200, 100, false, 255)), 0);
    // Read before the page is shown: starting the page is already enough to put the stream header
    // into the spool.
    EXPECT_EQ(spooled().substr(0, kOwnStreamHeader.size()), kOwnStreamHeader);
    show_and_end_page();
    const std::vector<PxlOperator> ops = operators_between(end_job(kTrailer), kOwnStreamHeader, kTrailer);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops.front().code, kBeginSession);
    EXPECT_EQ(ops.back().code, kEndSession);
}

TEST_F(EngineJob, AHeaderWithoutAStreamHeaderLineIsFollowedByTheEnginesOwn)
{
    const std::string pjl_only = "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n";
    ASSERT_NE(initialise(300), nullptr);
    start_job(pjl_only);
    EXPECT_NE(calls().find("note: the header brought no stream header line"), std::string::npos);
    // The expected prefix is the payload unchanged with the engine's line behind it. No page is
    // started, so the four operators also show that the header alone leads to a complete session.
    const std::vector<PxlOperator> ops = operators_between(end_job(kTrailer), pjl_only + kOwnStreamHeader, kTrailer);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].code, kBeginSession);
    EXPECT_EQ(ops[3].code, kEndSession);
}

TEST_F(EngineJob, AJobWithoutPagesIsItsHeaderAnEmptySessionAndItsTrailer)
{
    ASSERT_NE(initialise(300), nullptr);
    start_job(kHeader);
    const std::vector<PxlOperator> ops = operators_between(end_job(kTrailer), kHeader, kTrailer);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].code, kBeginSession);
    EXPECT_EQ(ops[1].code, kOpenDataSource);
    EXPECT_EQ(ops[2].code, kCloseDataSource);
    EXPECT_EQ(ops[3].code, kEndSession);
}

// A blank sheet side (its page record says so) takes its side of the sheet whether or not it
// is shown: ended unshown it still goes to the printer, once; any other page ended unshown
// prints nothing.
TEST_F(EngineJob, ABlankSheetSideReachesThePrinterOnceShownOrNot)
{
    // pages is how many pages the printer should get. Only a page that is neither blank-sided nor
    // shown gives 0, and a blank side that is shown must still give 1, not 2.
    const struct {
        const char* what;
        SHORT blank_side;
        bool shown;
        std::size_t pages;
    } cases[] = {
        {"blank side ended unshown", 1, false, 1},
        {"blank side shown", 1, true, 1},
        {"page ended unshown", 0, false, 0},
        {"page shown", 0, true, 1},
    };
    ASSERT_NE(initialise(300), nullptr);
    const std::vector<BYTE> trailer = job_block(kTrailer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases run on one engine and one spooler document, so the spool keeps growing.
        // The size noted here marks where this case's job begins.
        const std::size_t before = spooled().size();
        start_job(kHeader);
        PageRecords page = page_records(200, 300, true, 255);
        page.record.blank_side = c.blank_side;
        ASSERT_EQ(start_page(page), 0);
        if (c.shown) {
            ASSERT_EQ(hb.ShowPage(engine_), 0) << calls();
        }
        ASSERT_EQ(hb.EndPage(engine_, nullptr), 0) << calls();
        ASSERT_EQ(hb.SendJobTrailer(engine_, trailer.data()), 0) << calls();
        // The engine's own call is used instead of end_job, which would also finalize the engine
        // and end the document that the next case still needs.
        ASSERT_EQ(hb.EndJob(engine_), 0);
        const std::vector<PxlOperator> ops = operators_between(spooled().substr(before), kHeader, kTrailer);
        std::vector<BYTE> codes;
        for (const PxlOperator& op : ops) codes.push_back(op.code);
        const std::vector<BYTE> session = {kBeginSession, kOpenDataSource};
        std::vector<BYTE> expected = session;
        if (c.pages == 1) {
            // The sheet white: the page without a band, as paper is white without an image.
            expected.insert(expected.end(), {kBeginPage, kSetColorSpace, kEndPage});
        }
        expected.insert(expected.end(), {kCloseDataSource, kEndSession});
        // Comparing the whole list of codes catches a page sent twice as well as a missing one.
        // One page gives 41 48 43 6A 44 49 42 in hex; no page gives 41 48 49 42.
        EXPECT_EQ(codes, expected);
    }
}

TEST_F(EngineJob, AJobEndedWithoutItsTrailerStillClosesTheSession)
{
    ASSERT_NE(initialise(300), nullptr);
    start_job(kHeader);
    ASSERT_EQ(start_page(page_records(100, 100, true, 255)), 0);
    show_and_end_page();
    ASSERT_EQ(hb.EndJob(engine_), 0);
    // With no trailer sent, the spool must end in the session's closing operators, so the suffix
    // is empty and the scan runs to the last byte.
    const std::vector<PxlOperator> ops = operators_between(spooled(), kHeader, "");
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[ops.size() - 2].code, kCloseDataSource);
    EXPECT_EQ(ops.back().code, kEndSession);
}

// One instance may run several jobs in turn (a fax sends one per destination): each has its
// own header, session and trailer, and a job's end takes nothing of the next one's order.
TEST_F(EngineJob, AJobAfterAnEndedOneHasItsOwnHeaderSessionAndTrailer)
{
    ASSERT_NE(initialise(300), nullptr);
    const std::vector<BYTE> trailer = job_block(kTrailer);
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job);
        start_job(kHeader);
        ASSERT_EQ(start_page(page_records(100, 100, true, 255)), 0);
        show_and_end_page();
        ASSERT_EQ(hb.SendJobTrailer(engine_, trailer.data()), 0) << calls();
        // The refused second trailer must also leave no bytes behind, or the closing comparison
        // with kTrailer would fail. That the next round's trailer is accepted shows that EndJob
        // resets this once-a-job state.
        EXPECT_EQ(hb.SendJobTrailer(engine_, trailer.data()), -1) << "still once a job";
        ASSERT_EQ(hb.EndJob(engine_), 0);
    }
    const std::string spool = spooled();
    // Both jobs are given the same input, so each must fill exactly half of the spool. Any state
    // carried over that changed a byte, or made the total odd, breaks the comparison.
    const std::size_t half = spool.size() / 2;
    ASSERT_EQ(spool.substr(0, half), spool.substr(half)) << "the second job is the first one again";
    const std::vector<PxlOperator> ops = operators_between(spool.substr(0, half), kHeader, kTrailer);
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops.front().code, kBeginSession);
    EXPECT_EQ(ops.back().code, kEndSession);
}

TEST_F(EngineJob, AWriteTheSpoolerRefusesFailsTheCall)
{
    ASSERT_NE(initialise(300), nullptr);
    start_job(kHeader);
    ASSERT_EQ(start_page(page_records(100, 100, false, 255)), 0);
    // From here on the document takes no data. The page is already open, so ShowPage is the first
    // call that has to write to it.
    ASSERT_TRUE(AbortPrinter(printer_));
    EXPECT_EQ(hb.ShowPage(engine_), -1);
    EXPECT_NE(calls().find("HB_ShowPage()\nnote: the spooler took no data\n"), std::string::npos) << calls();
    // The page still ends with success after its failed ShowPage; the failure was reported by the
    // call that had to write, and the trailer below reports its own.
    EXPECT_EQ(hb.EndPage(engine_, nullptr), 0);
    const std::vector<BYTE> trailer = job_block(kTrailer);
    EXPECT_EQ(hb.SendJobTrailer(engine_, trailer.data()), -1);
    EXPECT_EQ(hb.Finalize(engine_), 0);

    void* second = initialise(300);
    ASSERT_NE(second, nullptr);
    // Starting a job succeeds even on the aborted document. The refusal shows at the header, the
    // first call here with bytes to send.
    ASSERT_EQ(hb.StartJob(second, 0), 0);
    const std::vector<BYTE> header = job_block(kHeader);
    EXPECT_EQ(hb.SendJobHeader(second, header.data()), -1);
}

TEST_F(EngineJob, CallsOutOfTheirOrderFailAndWriteNothing)
{
    ASSERT_NE(initialise(300), nullptr);
    const PageRecords page = page_records(100, 100, false, 255);
    const std::vector<BYTE> header = job_block(kHeader);
    EXPECT_EQ(start_page(page), -1);                                // before the job
    EXPECT_EQ(hb.SendJobHeader(engine_, header.data()), -1);        // before the job
    ASSERT_EQ(hb.StartJob(engine_, 0), 0);
    EXPECT_EQ(hb.StartJob(engine_, 0), -1);                         // twice
    EXPECT_EQ(hb.ShowPage(engine_), -1);                            // no page
    EXPECT_EQ(hb.EndPage(engine_, nullptr), -1);
    EXPECT_EQ(hb.DrawRectangle(engine_, 0, 0, 10, 10, 1), -1);      // drawing needs a page
    EXPECT_EQ(hb.MovePoint(engine_, 0, 0), -1);
    std::vector<BYTE> short_block = job_block(kHeader);
    // Flipping one bit of the block's first byte breaks the rule that its total is the payload
    // length plus 8. The untouched block in header is then accepted below, which shows that the
    // refusal did not use up the job's one header.
    short_block[0] ^= 1;                                            // total is not length + 8
    EXPECT_EQ(hb.SendJobHeader(engine_, short_block.data()), -1);
    // Checked before the first accepted header, so it covers all the refused calls above at once,
    // and the successful StartJob too.
    EXPECT_EQ(spooled(), "");
    ASSERT_EQ(hb.SendJobHeader(engine_, header.data()), 0);
    EXPECT_EQ(hb.SendJobHeader(engine_, header.data()), -1);        // twice
    ASSERT_EQ(start_page(page), 0);
    EXPECT_EQ(start_page(page), -1);                                // a page is open
    EXPECT_EQ(hb.SetColorParameter(engine_, nullptr), -1);
    // Only the record's size differs from a page that was accepted. The open page is ended before
    // this one is tried; otherwise the start would be refused for the page still open and the size
    // would go untested.
    PageRecords bad = page;
    bad.record.size = 47;
    show_and_end_page();
    EXPECT_EQ(start_page(bad), -1);
    const std::string before_trailer = spooled();
    const std::vector<BYTE> trailer = job_block("\x1b%-12345X@PJL EOJ\n");
    ASSERT_EQ(hb.SendJobTrailer(engine_, trailer.data()), 0);
    EXPECT_EQ(hb.SendJobTrailer(engine_, trailer.data()), -1);      // twice
    const std::string after_trailer = spooled();
    EXPECT_EQ(start_page(page), -1);                                // after the trailer
    EXPECT_EQ(hb.SendJobHeader(engine_, header.data()), -1);
    // Neither the second trailer nor the calls after it may add a byte. The last check makes sure
    // that the accepted trailer did write something.
    EXPECT_EQ(spooled(), after_trailer);
    EXPECT_GT(after_trailer.size(), before_trailer.size());
}

TEST_F(EngineJob, APaperOutsideTheJobsLimitsOpensNoPage)
{
    ASSERT_NE(initialise(300), nullptr);
    start_job(kHeader);
    EXPECT_EQ(start_page(page_records(0, 100, false, 255)), -1);
    EXPECT_EQ(start_page(page_records(100, -5, false, 255)), -1);
    EXPECT_EQ(start_page(page_records(records_.job.widest_page + 1, 100, false, 255)), -1);
    EXPECT_EQ(start_page(page_records(100, records_.job.longest_page + 1, false, 255)), -1);
    // The limits are inclusive: the widest page itself opens, and one dot more does not. This
    // accepted size comes last because an open page would make any later start fail for another
    // reason.
    EXPECT_EQ(start_page(page_records(records_.job.widest_page, 100, false, 255)), 0);
}

TEST_F(EngineJob, BeginPageNamesTheMediaTheTrayAndTheDuplexBinding)
{
    struct Case {
        const char* what;
        PageRecords page;
        WORD duplex;
        double media_size;       // -1: custom
        double orientation;
        double media_source;
        double duplex_mode;      // -1: simplex
        double duplex_side;      // -1: not given
    };
    // The record numbers the sides from 1, while the printer's attribute counts from 0: side 1 is
    // expected as 0 and side 2 as 1.
    PageRecords back = page_records(1748, 2480, false, 4);
    back.record.duplex_side = 2;
    PageRecords front = page_records(1748, 2480, false, 4);
    front.record.duplex_side = 1;
    // Some rows differ in one thing only. A4 turned keeps media size 2 and changes the orientation
    // to 1, while A4 dimensions under the custom paper kind must go out as a custom size although
    // the dots match A4. A page without a tray of its own is expected from source 1.
    const Case cases[] = {
        {"A4", a4_page(300, false), HB_DUPLEX_SIMPLEX, 2, 0, 1, -1, -1},
        {"Letter from tray 4", page_records(2550, 3300, false, 1, 4), HB_DUPLEX_SIMPLEX, 0, 0, 4, -1, -1},
        {"A4 turned", page_records(3508, 2480, false, 2), HB_DUPLEX_SIMPLEX, 2, 1, 1, -1, -1},
        {"A5 long-edge duplex, front", front, HB_DUPLEX_LONG_EDGE, 16, 0, 1, 1, 0},
        {"A5 long-edge duplex, back", back, HB_DUPLEX_LONG_EDGE, 16, 0, 1, 1, 1},
        {"Legal short-edge duplex", page_records(2550, 4200, false, 3), HB_DUPLEX_SHORT_EDGE, 1, 0, 1, 0, 0},
        {"A4 as custom", page_records(2480, 3508, false, HB_PAPER_CUSTOM), HB_DUPLEX_SIMPLEX, -1, 0, 1, -1, -1},
        {"no known size", page_records(1200, 1800, false, 7), HB_DUPLEX_SIMPLEX, -1, 0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh document, because end_job ends the one it used and answers its
        // whole spool.
        TearDown();
        SetUp();
        fill_records(&records_, printer_, 300);
        // The duplex setting belongs to the job record handed to Initialize, so it has to be in
        // place before that call. That is why the records are filled here by hand and not through
        // initialise.
        records_.job.duplex = c.duplex;
        engine_ = hb.Initialize(&records_.job, &records_.path, &records_.ints, records_.colour.get(),
                                &records_.debug, &records_.data);
        ASSERT_NE(engine_, nullptr);
        start_job(kHeader);
        ASSERT_EQ(start_page(c.page), 0);
        show_and_end_page();
        const std::vector<PxlOperator> ops = operators_between(end_job(kTrailer), kHeader, kTrailer);
        auto page = std::find_if(ops.begin(), ops.end(), [](const PxlOperator& op) { return op.code == kBeginPage; });
        ASSERT_NE(page, ops.end());
        EXPECT_EQ(pxl_number(*page, kMediaSize), c.media_size);
        EXPECT_EQ(pxl_number(*page, kOrientation), c.orientation);
        EXPECT_EQ(pxl_number(*page, kMediaSource), c.media_source);
        EXPECT_EQ(pxl_number(*page, kDuplexPageMode), c.duplex_mode);
        EXPECT_EQ(pxl_number(*page, kDuplexPageSide), c.duplex_side);
        // A page names either a simplex or a duplex mode, not both: a simplex page has 0 here, and
        // a duplex page lacks the attribute, which reads as -1.
        EXPECT_EQ(pxl_number(*page, kSimplexPageMode), c.duplex_mode < 0 ? 0 : -1);
        if (c.media_size < 0) {
            // Custom sizes go out in inches, unit 0: 1200 by 1800 dots at 300 to the inch are 4 by
            // 6. The tolerance allows for sizes that are no exact fraction, such as 2480 / 300.
            EXPECT_NEAR(pxl_number(*page, kCustomMediaSize, 0), c.page.extension.paper_width / 300.0, 1e-4);
            EXPECT_NEAR(pxl_number(*page, kCustomMediaSize, 1), c.page.extension.paper_height / 300.0, 1e-4);
            EXPECT_EQ(pxl_number(*page, kCustomMediaSizeUnits), 0);
        } else {
            EXPECT_EQ(pxl_number(*page, kCustomMediaSize), -1);
        }
    }
}

// Lossless coding never makes a band much longer than its rows: a solid colour's rows, whose
// bytes repeat only in pairs or not at all, take a header per 128 bytes at most, and as delta
// rows their first row and two bytes for each row after it.
TEST_F(EngineJob, LosslessBandsOfSolidColoursStayWithinAHeaderPer128BytesAndRepeatedRowsCostTwoBytes)
{
    struct Case {
        const char* what;
        bool gray;
        WORD kind;
        BYTE colour[3];
        bool delta_rows;  // whether delta rows are sure to be the shorter coding
    };
    const Case cases[] = {
        {"red", false, 4, {0, 0, 255}, true},
        {"yellow", false, 4, {0, 230, 250}, true},
        {"three different components", false, 4, {30, 20, 10}, true},
        {"gray ink", true, 3, {0x60}, false},
    };
    constexpr WORD kResolution = 300;
    ASSERT_NE(initialise(kResolution), nullptr);
    start_job(kHeader);
    for (const Case& c : cases) {
        ASSERT_EQ(solid_page(a4_page(kResolution, c.gray), c.kind, c.colour), 0) << c.what << calls();
        show_and_end_page();
    }
    const std::vector<PxlOperator> ops = operators_between(end_job(kTrailer), kHeader, kTrailer);
    std::size_t page = 0, bands = 0, row = 0, padded = 0;
    // Pages arrive in the order of the cases, so the count of BeginPage operators picks the case.
    // Reads are skipped before the first page and beyond the last case, which keeps the index page
    // - 1 inside the table.
    for (const PxlOperator& op : ops) {
        if (op.code == kBeginPage)
            ++page;
        if (op.code == kBeginImage && page > 0 && page <= std::size(cases)) {
            // Each run-length row is padded to a multiple of 4 bytes before it is coded.
            const std::size_t width = static_cast<std::size_t>(pxl_number(op, kSourceWidth));
            // The width is given only when the image begins, so the row's length is kept from
            // there for the read that follows: 3 bytes a dot in colour, 1 in gray.
            row = width * (cases[page - 1].gray ? 1 : 3);
            padded = (row + 3) / 4 * 4;
        }
        if (op.code != kReadImage || page == 0 || page > std::size(cases))
            continue;
        const Case& c = cases[page - 1];
        const std::size_t rows = static_cast<std::size_t>(pxl_number(op, kBlockHeight));
        const std::string band = std::string(c.what) + " band at " + std::to_string(pxl_number(op, kStartLine));
        const double mode = pxl_number(op, kCompressMode);
        if (c.delta_rows)
            EXPECT_EQ(mode, 3) << band;
        else
            EXPECT_TRUE(mode == 1 || mode == 3) << band;
        // The run-length bound allows one header byte for each started 128 bytes. A full A4 row of
        // 2480 colour dots is 7440 bytes, needs no padding and gets 59 headers, so 128 rows may
        // take 959872 bytes.
        EXPECT_LE(op.data.size(), rows * (padded + (padded + 127) / 128)) << band;
        // A delta row starts with a two-byte count, and each command byte brings up to eight new
        // bytes. The first row may cost 2 + 7440 + 930 bytes, while a row equal to the one above
        // is only its count, 0. A band of 128 such rows stays within 8626 bytes.
        if (mode == 3)
            EXPECT_LE(op.data.size(), 2 + row + (row + 7) / 8 + 2 * (rows - 1)) << band;
        ++bands;
    }
    EXPECT_EQ(page, std::size(cases));
    // A page filled edge to edge has no blank band to leave out, so each page must send all 28: 27
    // full bands and one of 52 rows, 112 for the four pages. This also proves that the size checks
    // in the loop really ran.
    EXPECT_EQ(bands, std::size(cases) * ((3508 + 127) / 128));
}
