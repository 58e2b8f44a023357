// The page store: pages stored with their blocks linked, read back segment by segment, their
// slots, and the job layer's page-store states.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "render/device/page_store.h"
#include "render/tests/recording_fixture.h"

namespace {

using render_test::Recording;

// Writes pages into the channel's page store, reads them back and checks the links between blocks,
// the fixed-size slot kept for each page and the job layer's state bits. A page is begun, filled
// with command bytes and blocks, then ended; afterwards it is opened and read as segments, each
// drained before the next header can be read. Storing and reading exclude each other, and pages
// are stored in consecutive order from the first number given. The last test drives the same store
// through the job functions, which add the paper and attribute records to the slot.
class PageStore : public Recording {
protected:
    // The bytes climb from the seed and repeat after 50, so a lost, shifted or foreign byte makes
    // a comparison fail.
    std::string stream(std::size_t n, char seed) const
    {
        std::string bytes(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>(seed + i % 50);
        return bytes;
    }
    // Reads the current segment to its end.
    std::string segment() const
    {
        std::string bytes;
        // 37 divides none of the longer segments evenly: 100 bytes arrive as 37, 37 and 26, so the
        // last read of a segment is a short one.
        char piece[37];
        int got;
        while ((got = chan_ReadBlockData(channel(), sizeof piece, piece)) > 0)
            bytes.append(piece, static_cast<std::size_t>(got));
        // A result of 0 is the normal end of a segment. A negative one is turned into a text that
        // matches no expected segment, so a read error cannot pass for a short segment.
        return got == 0 ? bytes : "(read failed)";
    }
    // Store paths are in Windows form and must be converted before the host's stat can find the
    // file.
    static bool exists(const std::u16string& path)
    {
        struct stat st {};
        return stat(win32::native_path(path).c_str(), &st) == 0;
    }
};

TEST_F(PageStore, BlocksAreLinkedForwardAndEachSegmentRunsToTheNextHeader)
{
    ASSERT_EQ(chan_BeginRecording(channel(), 0, kPageSlotBytes, 4), 0);
    ASSERT_EQ(chan_BeginPage(channel(), 0), 0);
    EXPECT_EQ(channel()->mode, CHAN_PAGE_STORE);
    const float axis[6] = {1, 0, 0, 1, 0, 0};
    // Headers at 100, 160 and 400: the buffered command bytes go out before each block.
    ASSERT_EQ(chan_Write(channel(), 100, stream(100, 'a').data()), 100);
    // The second header's place gives the header size: 160 - 100 = 60 is 8 bytes of header, 24 of
    // payload and the 28 command bytes that follow.
    ASSERT_EQ(chan_WriteBlock(channel(), BLOCK_AXIS, sizeof axis, axis), 0);
    ASSERT_EQ(chan_Write(channel(), 28, stream(28, 'b').data()), 28);
    ASSERT_EQ(chan_WriteBlock(channel(), BLOCK_SHOW_PAGE, 0, nullptr), 0);
    ASSERT_EQ(chan_Write(channel(), 232, stream(232, 'c').data()), 232);
    ASSERT_EQ(chan_WriteBlock(channel(), BLOCK_END_PAGE, 0, nullptr), 0);
    ASSERT_EQ(chan_Write(channel(), 3, "end"), 3);
    ASSERT_EQ(chan_EndPage(channel()), 0);
    EXPECT_EQ(channel()->mode, CHAN_SPOOLER);
    EXPECT_EQ(channel()->pages_stored, 1);

    const std::string page = stored_page(0);
    // The last header is at 400, so 8 bytes of header and the 3 of "end" make 411.
    ASSERT_EQ(page.size(), 411u);
    struct Expected {
        std::size_t at;
        WORD kind;
        // The link is the distance from this header to the next one, not a file position: 160 +
        // 240 = 400. The last block has 0.
        LONG next;
    };
    for (const Expected& e : {Expected{100, BLOCK_AXIS, 60}, Expected{160, BLOCK_SHOW_PAGE, 240},
                              Expected{400, BLOCK_END_PAGE, 0}}) {
        StoredBlockHeader header;
        std::memcpy(&header, page.data() + e.at, sizeof header);
        EXPECT_EQ(header.kind, e.kind) << e.at;
        EXPECT_EQ(header.next, e.next) << e.at;
    }

    // Reading: the bytes before the first block, then block by block its payload with the
    // command bytes written after it, then the end of the page.
    ASSERT_EQ(chan_OpenStoredPage(channel(), 0), 0);
    StoredBlockHeader header;
    // A refused header read changes nothing; the leading segment is still there in full for the
    // next line.
    EXPECT_EQ(chan_ReadBlockHeader(channel(), &header), -1) << "the segment before the first block is not read yet";
    EXPECT_EQ(segment(), stream(100, 'a'));
    ASSERT_EQ(chan_ReadBlockHeader(channel(), &header), 0);
    EXPECT_EQ(header.kind, BLOCK_AXIS);
    EXPECT_EQ(header.length, sizeof axis);
    // The header is consumed already, leaving 24 bytes of payload and 28 command bytes. Payload
    // and following commands count as one segment.
    EXPECT_EQ(chan_BlockDataLeft(channel()), 52u);
    float read_axis[6];
    ASSERT_EQ(chan_ReadRaw(channel(), sizeof read_axis, read_axis), static_cast<int>(sizeof read_axis));
    EXPECT_EQ(std::memcmp(read_axis, axis, sizeof axis), 0);
    // 28 bytes are left, so a raw read of 29 is refused as a whole and not shortened. It takes
    // nothing, as the next line still reads all 28.
    EXPECT_EQ(chan_ReadRaw(channel(), 29, read_axis), -1) << "past the segment";
    EXPECT_EQ(segment(), stream(28, 'b'));
    ASSERT_EQ(chan_ReadBlockHeader(channel(), &header), 0);
    // This block has no payload, so its segment consists of the command bytes alone.
    EXPECT_EQ(segment(), stream(232, 'c'));
    ASSERT_EQ(chan_ReadBlockHeader(channel(), &header), 0);
    EXPECT_EQ(header.kind, BLOCK_END_PAGE);
    // Moving back by 0 right after the header is allowed and leaves the position alone.
    ASSERT_EQ(chan_UnreadBlockData(channel(), 0), 0);
    EXPECT_EQ(segment(), "end") << "the last block's segment runs to the end of the page";
    ASSERT_EQ(chan_UnreadBlockData(channel(), 2), 0);
    EXPECT_EQ(segment(), "nd") << "bytes moved back over are read again";
    // Asking for a header after the last segment reports the page's end and also finishes the
    // reading, which is why the data read below fails.
    EXPECT_EQ(chan_ReadBlockHeader(channel(), &header), STORE_PAGE_END);
    EXPECT_EQ(chan_ReadBlockData(channel(), 4, read_axis), -1) << "the block store is idle again";
}

TEST_F(PageStore, PagesFollowEachOtherAndKeepTheirSlotsAsTheTablesGrow)
{
    // Numbering starts at 5 and room is asked for two pages; storing five makes the tables grow
    // while earlier slots must survive.
    ASSERT_EQ(chan_BeginRecording(channel(), 5, kPageSlotBytes, 2), 0);
    EXPECT_EQ(chan_BeginPage(channel(), 6), -1) << "page 5 comes first";
    for (WORD page = 5; page < 10; ++page) {
        ASSERT_EQ(chan_BeginPage(channel(), page), 0) << page;
        BYTE slot[kPageSlotBytes];
        // Filling the slot with the page number lets the checks on its first and last byte tell
        // one page's slot from another's.
        std::memset(slot, page, sizeof slot);
        ASSERT_EQ(chan_PutPageSlot(channel(), page, sizeof slot, slot), 0) << "the page being stored has its slot";
        // A slot can be written for the page being stored but not for the one after it, and its
        // size must match the size given at the start exactly.
        EXPECT_EQ(chan_PutPageSlot(channel(), page + 1, sizeof slot, slot), -1);
        EXPECT_EQ(chan_PutPageSlot(channel(), page, sizeof slot - 1, slot), -1) << "another slot size";
        const std::string text = "page " + std::to_string(page);
        ASSERT_EQ(chan_Write(channel(), static_cast<DWORD>(text.size()), text.data()), static_cast<int>(text.size()));
        ASSERT_EQ(chan_EndPage(channel()), 0);
    }
    EXPECT_GE(arr_Capacity(&channel()->page_slots), 5);
    for (WORD page = 5; page < 10; ++page) {
        BYTE slot[kPageSlotBytes];
        ASSERT_EQ(chan_GetPageSlot(channel(), page, sizeof slot, slot), 0);
        EXPECT_EQ(slot[0], page);
        EXPECT_EQ(slot[kPageSlotBytes - 1], page);
        // A page without blocks reads as one segment.
        ASSERT_EQ(chan_OpenStoredPage(channel(), page), 0);
        EXPECT_EQ(segment(), "page " + std::to_string(page));
        StoredBlockHeader header;
        // Reaching the end here releases the reader; without it the next turn of the loop could
        // not open its page.
        EXPECT_EQ(chan_ReadBlockHeader(channel(), &header), STORE_PAGE_END);
    }
    // 4 and 10 lie just outside the stored pages 5 to 9.
    EXPECT_EQ(chan_OpenStoredPage(channel(), 4), -1);
    EXPECT_EQ(chan_OpenStoredPage(channel(), 10), -1);
    // Page 7 is deliberately left unfinished, so that both calls below meet a reader that is still
    // busy.
    ASSERT_EQ(chan_OpenStoredPage(channel(), 7), 0);
    EXPECT_EQ(chan_OpenStoredPage(channel(), 8), -1) << "one page is read at a time";
    EXPECT_EQ(chan_BeginPage(channel(), 10), -1) << "no page is stored while one is read";
}

TEST_F(PageStore, TheJobLayerOpensStoresAndClosesInItsStates)
{
    EXPECT_EQ(job_OpenPageStore(pdev_, 0, 4), -1) << "the job has not started";
    pdev_->job.state.flags |= JOB_STARTED;
    ASSERT_EQ(job_OpenPageStore(pdev_, 3, 4), 0);
    EXPECT_EQ(pdev_->job.state.page_store, STORE_OPEN);
    EXPECT_EQ(pdev_->job.state.first_recorded_page, 3);
    EXPECT_EQ(job_OpenPageStore(pdev_, 3, 4), -1) << "already open";
    // The path is copied now because the file is looked for again after the store has closed.
    const std::u16string file = channel()->page_store.path;
    EXPECT_TRUE(exists(file));

    // These part masks are refused without opening a page: the valid call after the loop can still
    // begin page 3.
    for (DWORD parts : {0x0u, 0x40u, 0x41u})
        EXPECT_EQ(job_BeginStoredPage(pdev_, 3, 2, parts, 1, 5, 0), -1) << parts;
    ASSERT_EQ(job_BeginStoredPage(pdev_, 3, 2, STORE_WHOLE_PAGE | STORE_PAGE_START, 1, 5, 7), 0);
    // The requested parts are kept in the same state word as the open bits, and ending the page
    // clears them, leaving STORE_OPEN.
    EXPECT_EQ(pdev_->job.state.page_store, STORE_OPEN | STORE_PAGE_OPEN | STORE_WHOLE_PAGE | STORE_PAGE_START);
    EXPECT_EQ(job_BeginStoredPage(pdev_, 4, 2, STORE_WHOLE_PAGE, 1, 5, 7), -1) << "a page is open";
    EXPECT_EQ(job_ClosePageStore(pdev_), -1) << "not while a page is open";
    pdev_->job.placement.document_paper.paper_code = 9;
    pdev_->job.placement.document_paper.landscape = 1;
    ASSERT_EQ(job_PutPageSlot(pdev_, 3), 0);
    // This is set after the slot was written above, yet the slot read below holds 2, so ending the
    // page writes the attributes again.
    pdev_->job.state.page_attributes.colours_found = 2;
    ASSERT_EQ(job_EndStoredPageIfOpen(pdev_), 0);
    EXPECT_EQ(pdev_->job.state.page_store, STORE_OPEN);
    EXPECT_EQ(pdev_->job.state.recorded_pages, 1);
    // A second end succeeds and leaves the count at 1, so callers need not check first whether a
    // page is open.
    EXPECT_EQ(job_EndStoredPageIfOpen(pdev_), 0) << "nothing open, nothing done";
    EXPECT_EQ(pdev_->job.state.recorded_pages, 1);

    // The slot: paper record, page attributes, colour kind.
    BYTE slot[kPageSlotBytes];
    // In the slot the paper record starts at byte 0, the attributes at 36 and the colour kind at
    // 112. These offsets are fixed here by hand, so a change of layout must be made in both
    // places.
    ASSERT_EQ(chan_GetPageSlot(channel(), 3, sizeof slot, slot), 0);
    DocumentPaperRecord paper;
    std::memcpy(&paper, slot, sizeof paper);
    EXPECT_EQ(paper.paper_code, 9);
    EXPECT_EQ(paper.landscape, 1u);
    PageAttributeRecord attributes;
    std::memcpy(&attributes, slot + 36, sizeof attributes);
    // The last three arguments given when the page was begun, 1, 5 and 7, come back as these three
    // fields.
    EXPECT_EQ(attributes.analyse_colours, 1u);
    EXPECT_EQ(attributes.colour_limit, 5);
    EXPECT_EQ(attributes.option, 7u);
    EXPECT_EQ(attributes.colours_found, 2);
    DWORD colour_kind;
    std::memcpy(&colour_kind, slot + 112, sizeof colour_kind);
    EXPECT_EQ(colour_kind, 2u);
    // The copy starts zeroed, so the paper code 9 can only have come out of the slot.
    SheetPlacement copy{};
    ASSERT_EQ(job_GetPageSlot(pdev_, 3, &copy), 0);
    EXPECT_EQ(copy.document_paper.paper_code, 9);
    EXPECT_EQ(job_GetPageSlot(pdev_, 4, &copy), -1) << "no such page";

    ASSERT_EQ(job_ClosePageStore(pdev_), 0);
    EXPECT_EQ(pdev_->job.state.page_store, 0u);
    EXPECT_FALSE(exists(file)) << "the store's file goes with it";
    EXPECT_EQ(job_ClosePageStore(pdev_), 0) << "closed already";
}

}  // namespace
