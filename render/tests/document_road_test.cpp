// Documents printed through GDI on our printer and sent by the spooler host through the
// language monitor to the simulated printer: blank pages, an empty job with blank pages
// skipped, 2-up sheet sides with frames round their pages, an aborted document, a reset to
// another paper between pages and refused inside a set-up page, and the user-interface
// module's hand-over at the document's start.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "platform/gdi/draw/draw.h"
#include "platform/win32/module.h"
#include "render/setting_ids.h"
#include "render/tests/document_road_fixture.h"

namespace {

using namespace render_test;

// The universal exit sequence of PJL. The job header and the trailer both start with it, so a
// search from the front finds the header and a search from the back finds the trailer.
const std::string kUel = "\x1b%-12345X";
// The start of the PCL XL stream header. The closing parenthesis is the binding byte and announces
// binary data with the low byte first.
const std::string kStreamHeader = ") HP-PCL XL;";

// Compares whole lines, so callers pass the complete PJL command without its line break. A command
// that merely begins with the text does not count.
bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Puts the arguments into the order ExtEscape wants, each size in front of its pointer. Escapes
// that only store something leave out the last two arguments. A result of zero or below means that
// the escape was not carried out, so callers compare with PRVESC_DONE.
int escape(HDC dc, int code, const void* in, std::size_t in_size, void* out = nullptr, std::size_t out_size = 0)
{
    return ExtEscape(dc, code, static_cast<int>(in_size), static_cast<LPCSTR>(in), static_cast<int>(out_size),
                     static_cast<LPSTR>(out));
}

TEST_F(DocumentRoad, ThreeBlankPagesReachThePrinterAfterTheHeader)
{
    create();
    const int job = start_doc();
    ASSERT_GT(job, 0) << GetLastError();
    blank_pages(3);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    const std::string spool = spooled(static_cast<DWORD>(job));
    // With a start position of 0, rfind can match only at the very front, so this checks what the
    // spool data begins with and does not search the rest.
    ASSERT_EQ(spool.rfind(kUel + "@PJL", 0), 0u) << "the job header opens the job";
    const std::size_t stream = spool.find(kStreamHeader);
    ASSERT_NE(stream, std::string::npos);
    // A missing ENTER line fails here too: find then gives npos, which is larger than any position
    // in the data.
    EXPECT_LT(spool.find("@PJL ENTER LANGUAGE=PCLXL"), stream);
    // Searches from the back. If the job had no trailer, this would find the sequence at position
    // 0, which lies before the stream, and the next check would fail.
    const std::size_t trailer = spool.rfind(kUel);
    EXPECT_GT(trailer, stream) << "the trailer ends the job";
    EXPECT_EQ(spool.compare(trailer + kUel.size(), 4, "@EOJ"), 0);

    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    const std::vector<std::string> lines = printer_sim::pjl_commands(sim_);
    EXPECT_TRUE(has_line(lines, "@PJL SET JOBNAME=Three pages"));
    EXPECT_TRUE(has_line(lines, "@PJL ENTER LANGUAGE=PCLXL"));
    ASSERT_EQ(pages.size(), 3u);
    for (const printer_sim::DecodedPage& page : pages) {
        EXPECT_EQ(page.media_name, "A4");
        EXPECT_EQ(page.x_dpi, 600);
        EXPECT_EQ(page.colour, printer_sim::PageColour::rgb);
        EXPECT_TRUE(blank(page)) << "page " << page.number;
    }
}

TEST_F(DocumentRoad, SkippedBlankPagesLeaveAnEmptyJobClosedWithSuccess)
{
    set(FUNC_SKIP_BLANK_PAGES, 1);
    create();
    const int job = start_doc();
    ASSERT_GT(job, 0) << GetLastError();
    blank_pages(3);
    // Ending the document succeeds although not one byte was spooled. An error here would tell the
    // application that its print had failed.
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    ASSERT_EQ(jobs().size(), 1u) << "the job is queued, not deleted";
    EXPECT_EQ(spooled(static_cast<DWORD>(job)), "") << "no start-job, header or trailer";
    // The empty job still goes through the host, which has to finish it without an error. The
    // simulator must then have seen neither a page nor the switch to PCL XL.
    EXPECT_EQ(send_job(static_cast<DWORD>(job)), 0) << file_bytes(state_ + "/host.out");
    EXPECT_EQ(printer_sim::pages_decoded(sim_), 0u);
    EXPECT_FALSE(has_line(printer_sim::pjl_commands(sim_), "@PJL ENTER LANGUAGE=PCLXL"));
}

// The frames a sheet side shows round the slots of its pages: a line 2 dots wide whose middle
// lies 2 dots inside each edge of the slot.
bool framed(const std::vector<RECTL>& slots, int x, int y)
{
    // Right and bottom edges are exclusive. In a slot from 0 to 100, outer holds dots 1 to 98 and
    // inner holds 3 to 96, so the line covers dots 1, 2, 97 and 98.
    for (const RECTL& s : slots) {
        const bool outer = x >= s.left + 1 && x <= s.right - 2 && y >= s.top + 1 && y <= s.bottom - 2;
        const bool inner = x >= s.left + 3 && x <= s.right - 4 && y >= s.top + 3 && y <= s.bottom - 4;
        if (outer && !inner)
            return true;
    }
    // Each slot draws its own line, and touching slots do not share one. Around a common edge m,
    // rows m-3 and m-2 are dark for the upper slot, m+1 and m+2 for the lower one, and m-1 and m
    // stay white.
    return false;
}

TEST_F(DocumentRoad, TwoUpSheetSidesFrameTheSlotsOfTheirPages)
{
    set(FUNC_PAGES_PER_SHEET, 2);
    set(FUNC_PAGE_FRAMES, 1);
    set(FUNC_DM_DUPLEX, DMDUP_SIMPLEX);
    // This first DC only supplies the device measurements from which the expected slots are
    // computed. It is deleted before the loop, where each case creates its own.
    create();
    // The sheet side's printable area, halved into the two slots one above the other.
    const LONG left = GetDeviceCaps(dc_, PHYSICALOFFSETX), top = GetDeviceCaps(dc_, PHYSICALOFFSETY);
    const LONG right = left + GetDeviceCaps(dc_, HORZRES), bottom = top + GetDeviceCaps(dc_, VERTRES);
    // Whole-number division: if the printable height is odd, the lower slot gets the extra row.
    const LONG middle = top + GetDeviceCaps(dc_, VERTRES) / 2;
    const RECTL upper{left, top, right, middle}, lower{left, middle, right, bottom};
    DeleteDC(dc_);
    dc_ = nullptr;

    // Three pages fill one side and half of the next. The unused lower slot of the second side
    // must show no frame, which is why only the upper one is listed there.
    const struct {
        int pages;
        std::vector<std::vector<RECTL>> sides;
    } cases[] = {{4, {{upper, lower}, {upper, lower}}}, {3, {{upper, lower}, {upper}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        create();
        const int job = start_doc();
        ASSERT_GT(job, 0) << GetLastError();
        blank_pages(c.pages);
        ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
        DeleteDC(dc_);
        dc_ = nullptr;
        // The simulator keeps its pages from one case to the next, so the pages of this job are
        // those from this count onwards.
        const std::size_t before = printer_sim::pages_decoded(sim_);
        ASSERT_EQ(send_job(static_cast<DWORD>(job)), 0) << file_bytes(state_ + "/host.out");
        // The number of streams adds up over the cases too: one is awaited in the first case, two
        // in the second. The pages are read only after the wait.
        ASSERT_TRUE(printer_sim::wait_streams(sim_, &c == cases ? 1 : 2, 60000));
        const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(sim_);
        ASSERT_EQ(pages.size() - before, c.sides.size()) << "sheet sides";
        for (std::size_t side = 0; side < c.sides.size(); ++side) {
            const printer_sim::DecodedPage& page = pages[before + side];
            ASSERT_EQ(page.media_name, "A4");
            // Counts every wrong dot of the side but reports only the first three, because a
            // shifted frame would otherwise produce thousands of messages.
            int wrong = 0;
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x) {
                    // Three bytes a dot, of which the first is enough to tell black from white. In
                    // a page 100 dots wide, the dot at x 5, y 2 starts at byte (2 * 100 + 5) * 3 =
                    // 615.
                    const bool dark = page.pixels[(static_cast<std::size_t>(y) * page.width + x) * 3] < 128;
                    if (dark != framed(c.sides[side], x, y) && ++wrong <= 3)
                        ADD_FAILURE() << "side " << side << ": (" << x << ", " << y << ") " << (dark ? "dark" : "white");
                }
            EXPECT_EQ(wrong, 0) << "side " << side;
        }
    }
}

// Two-sided documents: page n carries a bar of n x 10000 dots, so each decoded side tells the
// page it carries, turned or not (0 for a blank side). Odd pages are fronts, even pages backs.
// In reverse order the pages come last first and an odd page count gives the last page a blank
// back, which comes first, so every sheet keeps its own two pages.
TEST_F(DocumentRoad, TwoSidedSheetsCarryTheirOwnPagesInEitherOrder)
{
    // In order, an odd page count leaves the last sheet without a further side: five pages give
    // five sides. In reverse order, the same five give six, because the blank back is printed as
    // well.
    const struct {
        const char* what;
        bool reverse;
        int pages;
        std::vector<int> sides;  // the page each decoded side carries, in the order printed
    } cases[] = {
        {"reverse order, five pages", true, 5, {0, 5, 4, 3, 2, 1}},
        {"reverse order, four pages", true, 4, {4, 3, 2, 1}},
        {"in order, five pages", false, 5, {1, 2, 3, 4, 5}},
    };
    set(FUNC_DM_DUPLEX, DMDUP_VERTICAL);
    // Raised once per case, since the simulator's stream count runs on over all three jobs.
    int streams = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(FUNC_REVERSE_ORDER, c.reverse ? 1 : 0);
        create();
        const int job = start_doc(u"Numbered pages");
        ASSERT_GT(job, 0) << GetLastError();
        for (int page = 1; page <= c.pages; ++page) {
            ASSERT_GT(StartPage(dc_), 0) << GetLastError();
            // The bar is 100 * page dots wide and 100 high, so page 5 has 500 * 100 = 50000 dark
            // dots. Counting dots works whichever way round the side lies.
            ASSERT_TRUE(PatBlt(dc_, 200, 200, 100 * page, 100, BLACKNESS));
            ASSERT_GT(EndPage(dc_), 0) << GetLastError();
        }
        ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
        DeleteDC(dc_);
        dc_ = nullptr;
        const std::size_t before = printer_sim::pages_decoded(sim_);
        ASSERT_EQ(send_job(static_cast<DWORD>(job)), 0) << file_bytes(state_ + "/host.out");
        ASSERT_TRUE(printer_sim::wait_streams(sim_, ++streams, 60000));
        const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(sim_);
        std::vector<int> carried;
        std::vector<bool> backs;
        for (std::size_t i = before; i < pages.size(); ++i) {
            const printer_sim::DecodedPage& page = pages[i];
            // Pixels take three bytes on a colour page and one otherwise. Stepping by this number
            // counts each dot once.
            const int components = page.colour == printer_sim::PageColour::rgb ? 3 : 1;
            long dark = 0;
            for (std::size_t at = 0; at < page.pixels.size(); at += components) dark += page.pixels[at] < 128;
            // Rounds to the nearest page number: 29000 dark dots give (29000 + 5000) / 10000 = 3,
            // and fewer than 5000 give 0, the blank side. Small differences at the bar's edges
            // therefore do not matter.
            carried.push_back(static_cast<int>((dark + 5000) / 10000));
            backs.push_back(page.back_side);
        }
        // Comparing the whole lists also catches a side too few or too many.
        EXPECT_EQ(carried, c.sides);
        std::vector<bool> expected_backs;
        // The blank side is listed as 0, and 0 % 2 is 0, so it is expected on a back just as the
        // even pages are.
        for (int page : c.sides) expected_backs.push_back(page % 2 == 0);
        EXPECT_EQ(backs, expected_backs) << "odd pages on fronts, even pages and the blank on backs";
    }
}

TEST_F(DocumentRoad, AnAbortAfterTwoPagesLeavesNoJobAndNoEngine)
{
    create();
    const int job = start_doc();
    ASSERT_GT(job, 0) << GetLastError();
    blank_pages(2);
    EXPECT_NE(GetModuleHandleW(u"dvhbre.dll"), nullptr) << "the engine is set up for the document";
    ASSERT_GT(AbortDoc(dc_), 0) << GetLastError();
    // Must be checked while the DC is still open. After DeleteDC, the module could be gone for
    // that reason alone.
    EXPECT_EQ(GetModuleHandleW(u"dvhbre.dll"), nullptr) << "torn down at the abort, the DC still open";
    EXPECT_TRUE(jobs().empty()) << "the spool job is gone";
    EXPECT_FALSE(std::ifstream(spooler::store_spool_file(static_cast<DWORD>(job))).good());
    EXPECT_LE(EndDoc(dc_), 0) << "no document is left to end";

    // The DC prints its next document whole.
    const int next = start_doc();
    // No create() comes before this start: the same DC is used again, so anything left over from
    // the aborted document would show in this one.
    ASSERT_GT(next, 0) << GetLastError();
    blank_pages(1);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(next), &pages);
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(DocumentRoad, AResetBetweenPagesChangesThePaperAndInsideASetUpPageIsRefused)
{
    create();
    const int job = start_doc();
    ASSERT_GT(job, 0) << GetLastError();
    blank_pages(1);
    // The paper is changed in a copy, so devmode_ itself keeps its paper size.
    std::vector<BYTE> letter = devmode_;
    ASSERT_TRUE(dm_WriteNumber(FUNC_DM_PAPER_SIZE, letter.data(), nullptr, kPaperLetter));
    // ResetDC answers with the same DC handle on success and with null when it refuses.
    ASSERT_EQ(ResetDCW(dc_, reinterpret_cast<DEVMODEW*>(letter.data())), dc_) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc_, PHYSICALWIDTH), 5100) << "8.5 inches at 600 dpi";
    // A mark sets the page up: its paper is decided, and a reset now is refused.
    ASSERT_GT(StartPage(dc_), 0);
    const LONG origin[2] = {0, 0};
    // This escape is what sets the page up. StartPage alone does not settle the paper.
    ASSERT_EQ(escape(dc_, PRVESC_SET_MARK_ORIGIN, origin, sizeof origin), PRVESC_DONE);
    EXPECT_EQ(ResetDCW(dc_, devmode()), nullptr);
    EXPECT_EQ(GetDeviceCaps(dc_, PHYSICALWIDTH), 5100) << "the DC keeps its device";
    ASSERT_GT(EndPage(dc_), 0) << GetLastError();
    blank_pages(1);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();

    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    // The first page was ended before the reset. The second is the page that was set up and the
    // third the blank one after it, and both must still have the new paper after the refused
    // reset.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].media_name, "A4");
    EXPECT_EQ(pages[1].media_name, "Letter");
    EXPECT_EQ(pages[2].media_name, "Letter");
}

// The records the user-interface module pushes after the document's start, sent by the
// application itself between the two locks, each answered done and each kept: read back where
// an escape reads it, and printed where the job shows it.
TEST_F(DocumentRoad, TheHandOverSequenceIsStoredWhole)
{
    create();
    const int job = start_doc(u"Report");
    ASSERT_GT(job, 0) << GetLastError();
    std::vector<BYTE> devmode(kPrvDevmodeBytes);
    ASSERT_EQ(escape(dc_, PRVESC_GET_DEVMODE, nullptr, 0, devmode.data(), devmode.size()), PRVESC_DONE);
    // Makes the image differ from the one the DC holds already. Without a change, reading it back
    // would prove nothing about the storing.
    ASSERT_TRUE(dm_WriteNumber(FUNC_DM_COPIES, devmode.data(), nullptr, 3));
    // OpenPrinterW takes a pointer to writable text, so the queue name is copied first.
    std::u16string name = kRoadQueue;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    std::vector<BYTE> settings(kPrvSettingsBlockBytes);
    DddContext* model = ddd_OpenContext(printer);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(LoadSettingsBlock(printer, settings.data(), model));
    // The context was opened on the printer handle, so it is closed before the handle.
    ddd_CloseContext(model);
    ClosePrinter(printer);
    JobTexts texts{};
    texts.present = 1;
    // Sizes are in bytes and include the terminator: five letters and a zero make 6 * 2 = 12, and
    // the sixteen characters of the title make 17 * 2 = 34.
    std::memcpy(texts.user, u"alice", 12);
    std::memcpy(texts.document, u"Quarterly report", 34);
    const PrvPageMarkState marks{1, 0, 0, 0};
    const std::string header = kUel + "@PJL SET JOBNAME=Handed over\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    // An entry holds a length of 4 bytes and then the text. The header has 66 bytes, so it fits
    // into the 124 that remain.
    const DWORD entry_size = 128;
    DWORD table_bytes = 0;
    ASSERT_TRUE(prv_JobHeaderTableBytes(1, entry_size, &table_bytes));
    std::vector<BYTE> table(table_bytes);
    // Offsets count from the start of the table: one entry of 128 bytes behind the head, then two
    // areas, the first of them 4 bytes long.
    const JobHeaderTable head{1, entry_size, sizeof(JobHeaderTable), sizeof(JobHeaderTable) + entry_size,
                              sizeof(JobHeaderTable) + entry_size + 4};
    std::memcpy(table.data(), &head, sizeof head);
    const LONG length = static_cast<LONG>(header.size());
    std::memcpy(table.data() + head.entriesAt, &length, 4);
    std::memcpy(table.data() + head.entriesAt + 4, header.data(), header.size());
    JobIdentity identity{};
    std::memcpy(identity.user, u"alice", 12);
    WCHAR document_name[kPrvDocNameChars] = u"Quarterly report";
    const WORD begin = kPrvLockBegin, end = kPrvLockEnd, metric = 2;
    const DWORD no_job_file = 1;

    // The entries point at the local variables above, which must stay alive until the loop has
    // run. The lock that begins the hand-over goes first and the one that ends it last.
    const struct {
        int code;
        const void* in;
        std::size_t size;
    } sequence[] = {
        {PRVESC_LOCK_SETTINGS, &begin, sizeof begin},
        {PRVESC_SET_PAPER_REGION, &metric, sizeof metric},
        {PRVESC_SET_DOC_NAME, document_name, sizeof document_name},
        {PRVESC_SET_DEVMODE, devmode.data(), devmode.size()},
        {PRVESC_SET_SETTINGS_BLOCK, settings.data(), settings.size()},
        {PRVESC_SET_JOB_TEXTS, &texts, sizeof texts},
        {PRVESC_SET_PAGEMARK_STATE, &marks, sizeof marks},
        {PRVESC_SET_JOB_FILE_FLAG, &no_job_file, sizeof no_job_file},
        {PRVESC_SET_JOB_HEADERS, table.data(), table.size()},
        {PRVESC_SET_JOB_IDENTITY, &identity, sizeof identity},
        {PRVESC_LOCK_SETTINGS, &end, sizeof end},
    };
    // A failed step does not stop the loop, so one run shows each code that was refused, printed
    // in hexadecimal.
    for (const auto& step : sequence)
        EXPECT_EQ(escape(dc_, step.code, step.in, step.size), PRVESC_DONE) << std::hex << step.code;

    std::vector<BYTE> kept(kPrvDevmodeBytes);
    ASSERT_EQ(escape(dc_, PRVESC_GET_DEVMODE, nullptr, 0, kept.data(), kept.size()), PRVESC_DONE);
    EXPECT_TRUE(kept == devmode) << "the settings image is the one handed over";
    PrvPageMarkState read_marks{};
    ASSERT_EQ(escape(dc_, PRVESC_GET_PAGEMARK_STATE, nullptr, 0, &read_marks, sizeof read_marks), PRVESC_DONE);
    EXPECT_EQ(read_marks.enable, 1u);

    blank_pages(1);
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    const std::vector<std::string> lines = printer_sim::pjl_commands(sim_);
    EXPECT_TRUE(has_line(lines, "@PJL SET JOBNAME=Handed over")) << "the prebuilt header, as handed";
    EXPECT_FALSE(has_line(lines, "@PJL SET JOBNAME=Report")) << "in place of the written one";
    // The image handed over asks for three copies, yet the page is decoded once: copies are not
    // sent as further pages.
    EXPECT_EQ(pages.size(), 1u);
}

}  // namespace
