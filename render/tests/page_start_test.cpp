// Page starts and device page steps on our printer's engine: the engine page records at 600 dpi
// byte for byte, a page start and the axis, show and end steps stored as blocks of a page being
// stored, or sent.
#include "render/compose/page_start.h"

#include "render/device/page_store.h"
#include "render/setting_ids.h"
#include "render/tests/composition_fixture.h"

namespace {

// Fills the engine's page records and runs the page steps, checking that they become blocks of a
// stored page or calls in the engine's log. The fixture places an A4 sheet on the device, and the
// tests change the placement or job state from there. Whether a step is stored depends on a page
// being open in the page store with that part selected; with the store closed the same call goes
// to the engine. Starting a page needs the job flags set first, and a stored page must be ended
// before its blocks are read back.
class PageStart : public render_test::Composition {
protected:
    void SetUp() override
    {
        Composition::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before pdev_ is used.
        if (HasFatalFailure())
            return;
        set(FUNC_OUTPUT_TRAY, 0);
        SheetPlacement& s = pdev_->job.placement;
        // Sizes are in tenths of a millimetre: 2100 by 2970 is A4, and margins of 50 leave 2000 by
        // 2870 printable.
        s.output_paper = OutputPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1};
        s.input_tray = 1;
        s.pages_per_sheet = 1;
        pdev_->job.state.page_start_kind = 2;
    }
    // Cuts the log down to what follows the last engine initialisation, so earlier engines' calls
    // cannot satisfy or spoil a search. A log without that call makes substr throw.
    std::string calls_of_this_engine()
    {
        const std::string calls = engine_calls();
        return calls.substr(calls.rfind("HB_Initialize"));
    }
    // The next block of the stored page `page`, its payload read.
    StoredBlockHeader next_block(std::string* payload)
    {
        // The header must be read first, since it gives the payload length. Reading exactly that
        // many bytes leaves any command bytes behind the payload in the segment, and a block
        // without payload empties the string.
        StoredBlockHeader header{};
        EXPECT_EQ(chan_ReadBlockHeader(channel(), &header), 0);
        payload->assign(header.length, '\0');
        if (header.length)
            EXPECT_EQ(chan_ReadRaw(channel(), header.length, payload->data()), header.length);
        return header;
    }
};

// The records of a colour page from tray byte 7 with margins of 5 mm, byte for byte.
struct ExpectedPage {
    SHORT kind;
    float printable_width, printable_height;
    DWORD custom_width, custom_height;  // 0 for a paper of the model
    SHORT width, height;                // the paper in dots, rounded
    float width_dots, height_dots;
};

// Both expected records start zeroed and are compared whole, so a field not set here must be zero
// in the engine's record as well.
void expect_records(const HbEngineState* engine, const ExpectedPage& e)
{
    HbPageRecord r{};
    r.size = 48;
    r.paper_kind = e.kind;
    // 50 tenths of a millimetre at 600 dpi: 50 * 600 / 254 = 118.11 dots.
    r.left_margin = r.top_margin = 118.110236f;
    r.custom_width = e.custom_width;
    r.custom_height = e.custom_height;
    r.custom = e.custom_width ? 2 : 0;
    r.media = 7;
    r.printable_width = e.printable_width;
    r.printable_height = e.printable_height;
    HbPageExtension x{};
    x.size = 20;
    x.colour = HB_PAGE_COLOUR;
    x.paper_width = e.width;
    x.paper_height = e.height;
    x.turn = 1;
    x.paper_width_dots = e.width_dots;
    x.paper_height_dots = e.height_dots;
    EXPECT_EQ(std::memcmp(&engine->page_record, &r, sizeof r), 0) << e.kind;
    EXPECT_EQ(std::memcmp(&engine->page_extension, &x, sizeof x), 0) << e.kind;
    // The engine state keeps its margins in tenths of a millimetre, while the page record above
    // holds the same margins in dots.
    EXPECT_EQ(engine->left_margin, 50);
    EXPECT_EQ(engine->top_margin, 50);
}

TEST_F(PageStart, EnginePageRecordsOfA4)
{
    const float no_size[2] = {0, 0};
    ASSERT_EQ(job_FillEnginePageRecord(pdev_, 2, 7, 9, no_size, 2), 0);
    // The paper is 2100 * 600 / 254 = 4960.63 dots wide, stored both as that float and rounded to
    // 4961. The printable width comes from 2000 and gives 4724.41.
    expect_records(engine(), {9, 4724.40945f, 6779.52756f, 0, 0, 4961, 7016, 4960.62992f, 7015.74803f});

    // A blank back side of a long-edge duplex in monochrome.
    pdev_->job.placement.duplex_kind = 2;
    // Side 1 of a duplex sheet is the back. In the simplex case above the duplex and blank fields
    // had to be zero, as the whole record was compared.
    pdev_->job.state.side = 1;
    ASSERT_EQ(job_FillEnginePageRecord(pdev_, 1, 7, 9, no_size, 0), 0);
    EXPECT_EQ(engine()->page_record.blank_side, 1);
    EXPECT_EQ(engine()->page_record.duplex_side, 2);
    EXPECT_EQ(engine()->page_extension.colour, HB_PAGE_MONOCHROME);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(engine()->color_block)[54], 4);
}

TEST_F(PageStart, EnginePageRecordsOfACustomSize)
{
    pdev_->job.placement.output_paper = OutputPaperRecord{256, 1000, 1480, 900, 1380, 50, 50, {}, 50, 50, 50, 50, 1};
    // The size argument is in millimetres, the placement in tenths: 100.0 here and 1000 there are
    // the same width, 2362.2 dots.
    const float size[2] = {100.0f, 148.0f};
    ASSERT_EQ(job_FillEnginePageRecord(pdev_, 2, 7, 255, size, 2), 0);
    expect_records(engine(), {255, 2125.98425f, 3259.84252f, 1000, 1480, 2362, 3496, 2362.20472f, 3496.06299f});

    // Printed on the document's paper (267): its record gives the sizes.
    pdev_->job.placement.output_paper.paper_code = kOutputPaperOfDocument;
    pdev_->job.placement.document_paper = DocumentPaperRecord{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 1, 0};
    ASSERT_EQ(job_FillEnginePageRecord(pdev_, 2, 7, 9, size, 2), 0);
    // The output paper still says 1000 wide, which would give 2362; 4961 can come only from the
    // document paper's 2100.
    EXPECT_EQ(engine()->page_extension.paper_width, 4961);
}

TEST_F(PageStart, SentOrStoredByThePageStore)
{
    const float size[2] = {0, 0};
    // With no job flags set, both the page start and the show step refuse with -1.
    pdev_->job.state.flags = 0;
    EXPECT_EQ(job_StartPage(pdev_, 2, 7, 9, size), -1) << "before the job started";
    EXPECT_EQ(job_DeviceShowPage(pdev_), -1);
    pdev_->job.state.flags = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN;
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);

    // A page whose start, axis, show and end are its recorded parts.
    ASSERT_EQ(job_OpenPageStore(pdev_, 0, 4), 0);
    ASSERT_EQ(job_BeginStoredPage(pdev_, 0, 2, STORE_WHOLE_PAGE | STORE_PAGE_START | STORE_AXIS | STORE_SHOW_PAGE |
                                                  STORE_END_PAGE, 0, 0, 0),
              0);
    // The tray and the side are not arguments of the page start. They are taken from the job
    // state, and the decoded block below must give them back.
    pdev_->job.state.page_input_tray = 1;
    pdev_->job.state.side = 1;
    ASSERT_EQ(job_StartPage(pdev_, 2, 7, 9, size), 0);
    const Transform axis{{1, 0, 0, 1, 30, 40}};
    EXPECT_EQ(job_SetAxis(pdev_, &axis), 0);
    EXPECT_EQ(job_DeviceShowPage(pdev_), 0);
    EXPECT_EQ(job_DeviceEndPage(pdev_), 0);
    ASSERT_EQ(job_EndStoredPageIfOpen(pdev_), 0);
    EXPECT_EQ(calls_of_this_engine().find("HB_StartPage"), std::string::npos) << "nothing reached the engine";
    EXPECT_EQ(calls_of_this_engine().find("HB_SetAxis"), std::string::npos);
    float noted[6] = {};
    gs_GetAxis(pdev_->objects.graphics_state, noted);
    // Storing an axis updates the graphics state's cache just as sending one would, although the
    // engine never saw it.
    EXPECT_EQ(noted[4], 30.0f) << "the cache knows the stored axis";

    ASSERT_EQ(chan_OpenStoredPage(channel(), 0), 0);
    std::string payload;
    // No command bytes were written ahead of the page start, so its header can be read at once,
    // with no leading segment to drain.
    StoredBlockHeader header = next_block(&payload);
    ASSERT_EQ(header.kind, BLOCK_PAGE_START);
    // The decoder receives a pointer without a length, so the size is checked before it runs.
    ASSERT_EQ(payload.size(), kPageStartPayloadBytes);
    PageStartValues values{};
    job_DecodePageStart(reinterpret_cast<const BYTE*>(payload.data()), &values);
    EXPECT_EQ(values.colour_class, 2);
    EXPECT_EQ(values.media, 7);
    EXPECT_EQ(values.paper_kind, 9);
    EXPECT_EQ(std::memcmp(&values.output_paper, &pdev_->job.placement.output_paper, sizeof values.output_paper), 0);
    EXPECT_EQ(values.input_tray, 1);
    EXPECT_EQ(values.start_kind, 2u);
    EXPECT_EQ(values.side, 1);
    EXPECT_EQ(static_cast<BYTE>(payload[44]), 1) << "little-endian";
    header = next_block(&payload);
    EXPECT_EQ(header.kind, BLOCK_AXIS);
    // Six floats of four bytes; element 5 is the vertical shift, 40.
    ASSERT_EQ(payload.size(), 24u);
    EXPECT_EQ(geo_LoadTransform(reinterpret_cast<const BYTE*>(payload.data())).m[5], 40.0f);
    EXPECT_EQ(next_block(&payload).kind, BLOCK_SHOW_PAGE);
    EXPECT_EQ(next_block(&payload).kind, BLOCK_END_PAGE);
    EXPECT_EQ(payload.size(), 0u);

    // The same steps without a page being stored reach the engine.
    ASSERT_EQ(job_ClosePageStore(pdev_), 0);
    // The page store is closed now, so this call takes the other path and its name must turn up in
    // the log.
    ASSERT_EQ(job_StartPage(pdev_, 2, 7, 9, size), 0) << calls_of_this_engine();
    const Transform moved{{1, 0, 0, 1, 30, 50}};  // the stored one is known to the cache already
    EXPECT_EQ(job_SetAxis(pdev_, &moved), 0);
    EXPECT_EQ(job_DeviceShowPage(pdev_), 0) << calls_of_this_engine();
    EXPECT_EQ(job_DeviceEndPage(pdev_), 0);
    const std::string calls = calls_of_this_engine();
    EXPECT_NE(calls.find("HB_StartPage"), std::string::npos);
    EXPECT_NE(calls.find("HB_SetAxis(1,0,0,1,30,50)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("HB_ShowPage"), std::string::npos);
}

TEST_F(PageStart, TheAxisWaitsForTheSheetSide)
{
    const Transform axis{{1, 0, 0, 1, 30, 40}};
    // A call that comes too early still answers 0, so success does not mean the engine has
    // received the axis.
    EXPECT_EQ(job_SetAxis(pdev_, &axis), 0);
    EXPECT_EQ(calls_of_this_engine().find("HB_SetAxis"), std::string::npos) << "no sheet side begun";
    EXPECT_EQ(job_SetAxis(nullptr, &axis), -1);
}

}  // namespace
