// The document and page entries over a PDEV of our printer whose spool job the engine writes:
// what reaches the engine for empty, blank, 2-up and aborted documents, the sheet sides counted,
// the page entries' flags, the reset's refusals, and the escapes of the user-interface module's
// hand-over as they are stored.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "driver_core/job_header/setting_ids.h"
#include "platform/spooler/tests/state_faults.h"
#include "render/compose/job_sequence.h"
#include "render/compose/page_marks.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/paper_frames.h"
#include "render/setting_ids.h"
#include "render/tests/driver_document_fixture.h"

namespace {

using namespace render_test;

// Works directly on the PDEV behind the surface, so the state between two driver calls can be
// read.
class Sequenced : public DriverDocument {
protected:
    // `pages` pages that no mark reaches.
    void blank_pages(int pages)
    {
        // A failed ASSERT in here leaves only this helper, not the test that called it. The caller
        // goes on to its own checks.
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(DrvStartPage(&surface_));
            ASSERT_TRUE(DrvSendPage(&surface_)) << engine_calls();
        }
    }
};

TEST_F(Sequenced, ADocumentWithoutPagesOrWithSkippedBlankPagesSendsNothing)
{
    // Both rounds use the same PDEV. The first has no pages and leaves skipping off; the second
    // has three pages, all of them skipped.
    for (int pages : {0, 3}) {
        SCOPED_TRACE(pages);
        set(FUNC_SKIP_BLANK_PAGES, pages ? 1 : 0);
        ASSERT_TRUE(start_doc()) << engine_calls();
        blank_pages(pages);
        // Checked before the document ends, to show that the skipped pages were not sent at all.
        EXPECT_EQ(pdev_->job.state.pages_sent, 0);
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
        EXPECT_EQ(pdev_->channel, nullptr) << "the channel and its engine are gone";
        EXPECT_EQ(pdev_->objects.graphics_state, nullptr);
        EXPECT_EQ(pdev_->job.state.flags, 0u);
        EXPECT_EQ(GetModuleHandleW(u"dvhbre.dll"), nullptr) << "the engine is finalised and unloaded";
        EXPECT_EQ(spooled(), "") << "no start-job, header or trailer";
        // Both flags must be down again, because the next round starts a new document on this
        // PDEV.
        EXPECT_EQ(pdev_->flags & (FE_DOCUMENT_STARTED | FE_PAGES_BEGUN), 0u);
    }
}

TEST_F(Sequenced, TwoUpPagesShareSheetSides)
{
    set(FUNC_PAGES_PER_SHEET, 2);
    // The sides are half the pages, rounded up: three pages need (3 + 1) / 2 = 2.
    for (const auto& [pages, sides] : {std::pair{4, 2}, std::pair{3, 2}, std::pair{1, 1}}) {
        SCOPED_TRACE(pages);
        ASSERT_TRUE(start_doc()) << engine_calls();
        blank_pages(pages);
        // Sides ended so far, taken while the document is open. The escape has to give this same
        // number, without a side that is still being filled.
        const WORD ended = pdev_->job.state.sheet_sides;
        LONG count = -1;
        ASSERT_EQ(escape(PRVESC_QUERY_SHEET_COUNT, nullptr, 0, &count, sizeof count), 1);
        EXPECT_EQ(count, ended);
        // Called directly instead of through DrvEndDoc, so that the final counts can be read
        // before the document is taken down.
        ASSERT_EQ(job_EndDocument(pdev_), 0);
        EXPECT_EQ(pdev_->job.state.sheet_sides, sides) << "the last side ended by the document's end";
        // Counts the pages of the document and not the sides: three pages 2-up give 3 here and 2
        // sides.
        EXPECT_EQ(pdev_->job.state.pages_sent, pages);
        DrvEndDoc(&surface_, 0);
    }
}

TEST_F(Sequenced, StartPageTwiceDoesNothingAndAFailedStartRefusesPagesAndText)
{
    ASSERT_TRUE(start_doc());
    ASSERT_TRUE(DrvStartPage(&surface_));
    const DWORD flags = pdev_->flags;
    // A marker set by hand. If the second start went through its work again and rewrote the flags,
    // the comparison below would show it.
    pdev_->flags |= FE_CARRIED_OVER;
    ASSERT_TRUE(DrvStartPage(&surface_));
    EXPECT_EQ(pdev_->flags, flags | FE_CARRIED_OVER) << "the second start changed nothing";
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));

    // A plan that cannot be built (a layout value beyond booklet) fails the start, and the rest
    // of the document with it.
    set(FUNC_SPECIAL_LAYOUT, 9);
    EXPECT_FALSE(start_doc());
    EXPECT_TRUE(pdev_->flags & FE_JOB_FAILED);
    EXPECT_FALSE(DrvStartPage(&surface_));
    // Zeroed objects just fill the parameters: the call has to be refused because the job has
    // failed, before there is anything to draw.
    STROBJ text{};
    FONTOBJ font{};
    BRUSHOBJ fore{};
    EXPECT_FALSE(DrvTextOut(&surface_, &text, &font, nullptr, nullptr, nullptr, &fore, nullptr, nullptr, 0));
    DrvEndDoc(&surface_, 0);
}

TEST_F(Sequenced, AnAbortSendsNoTrailerAndTearsTheEngineDown)
{
    ASSERT_TRUE(start_doc());
    blank_pages(2);
    ASSERT_TRUE(DrvEndDoc(&surface_, ED_ABORTDOC));
    EXPECT_TRUE(pdev_->job.state.flags & JOB_ABORTED);
    // After an abort, the channel object stays although its engine is gone, whereas a normal end
    // removes both. Here it goes only with the surface, at DrvDisableSurface.
    ASSERT_NE(pdev_->channel, nullptr);
    EXPECT_EQ(pdev_->channel->engine, nullptr) << "torn down at the abort";
    EXPECT_FALSE(chan_IsOpen(pdev_->channel));
    const std::string spool = spooled();
    EXPECT_NE(spool.find("@PJL"), std::string::npos) << "the header of the started job";
    EXPECT_EQ(spool.find("@EOJO"), std::string::npos) << "no trailer";
    // With the engine torn down, a later page must be turned away with an error.
    EXPECT_EQ(job_SendPage(pdev_), -1) << "nothing more of an aborted document";
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev_));
    EXPECT_EQ(pdev_->channel, nullptr);
}

// A page whose spool write finds the disk full aborts the document: its end answers FALSE with
// the disk's error, so that GDI deletes the spool job rather than queue what is left of it.
TEST_F(Sequenced, ADocumentThatLostAPageToAFullDiskEndsInError)
{
    ASSERT_TRUE(start_doc());
    blank_pages(1);
    {
        // The limit is the size the spool file has now, so the next write that would make it
        // longer fails. It holds only within these braces.
        state_faults::FileSizeLimit limit(spooled().size());
        ASSERT_TRUE(DrvStartPage(&surface_));
        // Clears the error first, so that the disk-full error read below cannot be left over from
        // an earlier call.
        SetLastError(0);
        // The result is not checked, because what matters is the answer of DrvEndDoc, which must
        // still report the loss.
        DrvSendPage(&surface_);
        // The end is asked for without ED_ABORTDOC: the failure comes from the lost page and not
        // from the caller.
        EXPECT_FALSE(DrvEndDoc(&surface_, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    EXPECT_EQ(pdev_->flags & (FE_DOCUMENT_STARTED | FE_PAGES_BEGUN), 0u) << "the document is over all the same";
}

TEST_F(Sequenced, AResetIsRefusedWhileAPageIsSetUp)
{
    // The PDEV that would take over the document if the reset were accepted. The test owns it and
    // frees it at the end.
    PDEV* other = pdev_Create();
    ASSERT_NE(other, nullptr);
    pdev_Sign(other);
    ASSERT_TRUE(start_doc());
    ASSERT_TRUE(DrvStartPage(&surface_));
    const LONG origin[2] = {0, 0};
    // Setting the mark origin sets the page up, as the flag checked next confirms.
    ASSERT_EQ(escape(PRVESC_SET_MARK_ORIGIN, origin, sizeof origin), 1) << engine_calls();
    ASSERT_TRUE(pdev_->job.state.flags & JOB_PAGE_SET_UP);
    // The first argument is the PDEV that holds the document, the second the one meant to receive
    // it. After the refusal, the channel must still be with the first.
    EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev_), reinterpret_cast<DHPDEV>(other)));
    EXPECT_NE(pdev_->channel, nullptr) << "the document stays where it was";
    EXPECT_EQ(other->channel, nullptr);
    // The refusal must not harm the page that is set up: it can still be sent.
    ASSERT_TRUE(DrvSendPage(&surface_));
    DrvEndDoc(&surface_, 0);
    pdev_Free(other);
}

// The user-interface module's push after DrvStartDoc, between its two locks: every record kept.
TEST_F(Sequenced, TheHandOverAfterTheDocumentStartIsStored)
{
    ASSERT_TRUE(start_doc());
    std::vector<BYTE> devmode(kPrvDevmodeBytes);
    ASSERT_EQ(escape(PRVESC_GET_DEVMODE, nullptr, 0, devmode.data(), kPrvDevmodeBytes), 1);
    // Starts at a value that is not the expected answer, so the 0 below must have been written by
    // the escape.
    DWORD fax = 7;
    ASSERT_EQ(escape(PRVESC_QUERY_FAX, nullptr, 0, &fax, sizeof fax), 1);
    EXPECT_EQ(fax, 0u);
    const WORD begin = kPrvLockBegin, end = kPrvLockEnd, metric = 2;
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &begin, sizeof begin), 1);
    // Outside a page, the lock is answered with 1 but does not take hold. If it did, the records
    // that follow would not be stored.
    EXPECT_FALSE(pdev_->job.plan.settings_lock & kPrvFlagLocked) << "a document is open and no page";
    ASSERT_EQ(escape(PRVESC_SET_PAPER_REGION, &metric, sizeof metric), 1);
    WCHAR name[kPrvDocNameChars] = u"Quarterly report";
    ASSERT_EQ(escape(PRVESC_SET_DOC_NAME, name, sizeof name), 1);
    devmode[300] ^= 0;  // the image as read
    ASSERT_EQ(escape(PRVESC_SET_DEVMODE, devmode.data(), kPrvDevmodeBytes), 1);
    // A copy, so that the escape does not read its input from the very place it writes to.
    std::vector<BYTE> block(pdev_->settings_block, pdev_->settings_block + kPrvSettingsBlockBytes);
    ASSERT_EQ(escape(PRVESC_SET_SETTINGS_BLOCK, block.data(), kPrvSettingsBlockBytes), 1);
    JobTexts texts{};
    std::memcpy(texts.user, u"alice", 12);
    std::memcpy(texts.date, u"2024-01-02", 22);
    ASSERT_EQ(escape(PRVESC_SET_JOB_TEXTS, &texts, sizeof texts), 1);
    const PrvPageMarkState marks{1, 0, 0, 0};
    ASSERT_EQ(escape(PRVESC_SET_PAGEMARK_STATE, &marks, sizeof marks), 1);
    const DWORD no_file = 1;
    ASSERT_EQ(escape(PRVESC_SET_JOB_FILE_FLAG, &no_file, sizeof no_file), 1);
    // One prebuilt header of 32 bytes an entry.
    std::vector<BYTE> headers(sizeof(JobHeaderTable) + (32 + 8));
    // One entry of 32 bytes behind a head of 20 ends at 52, where the first of two 4-byte areas
    // starts; the second starts at 56. The whole table is therefore 60 bytes long.
    const JobHeaderTable head{1, 32, 20, 52, 56};
    std::memcpy(headers.data(), &head, sizeof head);
    // The length counts the five characters of the text. The text is copied without a terminator.
    const LONG length = 5;
    std::memcpy(headers.data() + 20, &length, 4);
    std::memcpy(headers.data() + 24, "@PJL\n", 5);
    ASSERT_EQ(escape(PRVESC_SET_JOB_HEADERS, headers.data(), static_cast<ULONG>(headers.size())), 1);
    JobIdentity identity{};
    std::memcpy(identity.user, u"alice", 12);
    ASSERT_EQ(escape(PRVESC_SET_JOB_IDENTITY, &identity, sizeof identity), 1);
    // Different lengths, so that a mix-up of the two blocks would show in the stored sizes.
    const BYTE job_block[3] = {1, 2, 3}, shared[5] = {9, 8, 7, 6, 5};
    ASSERT_EQ(escape(PRVESC_SET_JOB_BLOCK, job_block, sizeof job_block), 1);
    ASSERT_EQ(escape(PRVESC_SET_SHARED_BLOCK, shared, sizeof shared), 1);
    // Two words go in, and the second is the one kept as the copy count, as the check for 2 below
    // shows.
    const DWORD copies[2] = {4, 2};
    ASSERT_EQ(escape(PRVESC_SET_COPY_COUNT, copies, sizeof copies), 1);
    // Four bytes in front, two whole entries and 30 bytes that do not fill a third. The stored
    // length has to leave out those 30.
    std::vector<BYTE> table(4 + 2 * kPrvCopyEntryBytes + 30, 0x11);
    ASSERT_EQ(escape(PRVESC_SET_COPY_TABLE, table.data(), static_cast<ULONG>(table.size())), 1);
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &end, sizeof end), 1);

    EXPECT_EQ(std::u16string(pdev_->job.plan.document_name), u"Quarterly report");
    ASSERT_NE(pdev_->job_texts.text1, nullptr);
    EXPECT_EQ(std::memcmp(pdev_->job_texts.text1, u"alice", 12), 0);
    EXPECT_EQ(std::memcmp(pdev_->job_texts.record4, u"2024-01-02", 22), 0);
    EXPECT_EQ(pdev_->escapes.page_marks.enabled, 1u);
    EXPECT_EQ(pdev_->escapes.job_flag, 1u);
    EXPECT_EQ(pdev_->escapes.job_headers.count, 1u);
    EXPECT_EQ(pdev_->escapes.job_headers.entry_size, 32u);
    // The head is not counted: the entry's 32 bytes and the two areas of 4 make 40.
    EXPECT_EQ(pdev_->escapes.job_headers.entries.length, 40u);
    ASSERT_NE(pdev_->escapes.job_identity, nullptr);
    EXPECT_EQ(std::memcmp(pdev_->escapes.job_identity, &identity, sizeof identity), 0);
    EXPECT_EQ(pdev_->escapes.job_block.length, 3u);
    EXPECT_EQ(pdev_->escapes.shared_block.length, 5u);
    EXPECT_EQ(pdev_->escapes.copy_count, 2u);
    EXPECT_EQ(pdev_->escapes.copy_table.length, 4 + 2 * kPrvCopyEntryBytes) << "whole entries only";
    // Compared as a whole and not bit by bit, so a locked flag left standing would fail as well.
    EXPECT_EQ(pdev_->job.plan.settings_lock, kPrvFlagDelivered);
    DWORD size = 0;
    // The block is read in two steps, first its size and then its data. The second needs a buffer
    // of exactly that size: 4 bytes for a block of 5 are refused.
    const WORD ask_size = kPrvSharedBlockSize, ask_data = kPrvSharedBlockData;
    ASSERT_EQ(escape(PRVESC_GET_SHARED_BLOCK, &ask_size, 2, &size, sizeof size), 1);
    EXPECT_EQ(size, 5u);
    BYTE got[5] = {};
    EXPECT_EQ(escape(PRVESC_GET_SHARED_BLOCK, &ask_data, 2, got, 4), -1) << "another size";
    ASSERT_EQ(escape(PRVESC_GET_SHARED_BLOCK, &ask_data, 2, got, 5), 1);
    EXPECT_EQ(std::memcmp(got, shared, 5), 0);

    // The document's end releases what belongs to it.
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    EXPECT_EQ(pdev_->job_texts.text1, nullptr);
    EXPECT_EQ(pdev_->escapes.job_headers.entries.data, nullptr);
    EXPECT_EQ(pdev_->escapes.job_block.data, nullptr);
}

// The frame a stamped page reports is its imageable area moved inward by the page's margins in
// its cell (here those of the page frame the user-interface module sent: 10, 20, 30 and 40 mm
// left, right, top and bottom); a landscape page lies turned, so its left takes the bottom
// margin, its top the left one, its right the top one and its bottom the right one. The frame
// asked for at the document's end, with no stamp due, is the area unmoved.
TEST_F(Sequenced, AStampedPagesFrameIsItsAreaMovedInByItsMargins)
{
    // An inch is 254 tenths of a millimetre, so at 600 dpi a tenth is about 2.36 dots. A margin of
    // 100 tenths, or 10 mm, moves an edge by about 236 dots.
    constexpr double kPixelsPerTenth = 600.0 / 254.0;
    const struct {
        const char* what;
        LONG orientation, pages_per_sheet;
        double left, top, right, bottom;  // tenths of a millimetre inward
    } cases[] = {
        {"portrait", 1, 1, 100, 300, 200, 400},
        {"portrait, 2 pages per sheet", 1, 2, 100, 300, 200, 400},
        {"landscape", 2, 1, 400, 100, 300, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_text(FUNC_STAMP_NAME, u"Draft");
        set_text(FUNC_STAMP_TEXT, u"DRAFT");
        set(FUNC_STAMP_REPEAT, 0);
        set(FUNC_USER_MARGINS, 1);
        set(FUNC_DM_ORIENTATION, c.orientation);
        set(FUNC_PAGES_PER_SHEET, c.pages_per_sheet);
        // SetUp has already resolved the frames once, so they are resolved again after the
        // orientation and the layout have changed.
        resolve_frames();
        ASSERT_TRUE(start_doc()) << engine_calls();
        // The values come in the order left, right, top, bottom, while a frame has left, top,
        // right, bottom. This is why the portrait cases list 100, 300, 200, 400.
        const PrvPageFrameRequest margins{9, {100, 200, 300, 400}};  // A4
        ASSERT_EQ(escape(PRVESC_SET_PAGE_FRAME, &margins, sizeof margins), 1);
        ASSERT_TRUE(DrvStartPage(&surface_));
        PrvPageFrame next{}, stamped{};
        // The frame for the document's end serves as the yardstick: no stamp is due there, so it
        // is the area before any margin is applied.
        const DWORD next_page = kPrvDocumentEnd, this_page = kPrvThisPage;
        ASSERT_EQ(escape(PRVESC_GET_PAGE_FRAME, &this_page, sizeof this_page, &stamped, sizeof stamped), 1);
        ASSERT_EQ(escape(PRVESC_GET_PAGE_FRAME, &next_page, sizeof next_page, &next, sizeof next), 1);
        EXPECT_EQ(next.pageOverlay, 0u);
        ASSERT_EQ(stamped.pageOverlay, 1u);
        // Left and top grow and right and bottom shrink, so each edge moves inward. One dot of
        // difference is allowed for rounding: in landscape, the left edge moves by 400 tenths,
        // which is 944.9 dots.
        EXPECT_NEAR(stamped.frameA[0], next.frameA[0] + c.left * kPixelsPerTenth, 1.0);
        EXPECT_NEAR(stamped.frameA[1], next.frameA[1] + c.top * kPixelsPerTenth, 1.0);
        EXPECT_NEAR(stamped.frameA[2], next.frameA[2] - c.right * kPixelsPerTenth, 1.0);
        EXPECT_NEAR(stamped.frameA[3], next.frameA[3] - c.bottom * kPixelsPerTenth, 1.0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stamped.frameB[i], next.frameB[i]) << "frame B stays, word " << i;
        ASSERT_TRUE(DrvSendPage(&surface_));
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    }
}

TEST_F(Sequenced, ALockInsideAPageHoldsAndBetweenPagesDoesNot)
{
    ASSERT_TRUE(start_doc());
    const WORD begin = kPrvLockBegin, end = kPrvLockEnd;
    // A pattern that is easy to recognise: if the locked PDEV took the block after all, byte 100
    // would read 0x5A.
    std::vector<BYTE> block(kPrvSettingsBlockBytes, 0x5A);
    ASSERT_TRUE(DrvStartPage(&surface_));
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &begin, sizeof begin), 1);
    // The answer is 1 although nothing is stored, so a caller cannot tell from the result that the
    // settings are locked. The shared block differs and answers -1.
    EXPECT_EQ(escape(PRVESC_SET_SETTINGS_BLOCK, block.data(), kPrvSettingsBlockBytes), 1);
    EXPECT_NE(pdev_->settings_block[100], 0x5A) << "locked: nothing stored";
    EXPECT_EQ(escape(PRVESC_SET_SHARED_BLOCK, block.data(), 8), -1) << "the block codes refuse";
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &end, sizeof end), 1);
    ASSERT_TRUE(DrvSendPage(&surface_));
    // The same escape as inside the page and the same answer; only the flag shows that the lock
    // has not taken hold this time.
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &begin, sizeof begin), 1);
    EXPECT_FALSE(pdev_->job.plan.settings_lock & kPrvFlagLocked) << "between pages";
    DrvEndDoc(&surface_, 0);
}

}  // namespace
