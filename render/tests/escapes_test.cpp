// DrvEscape on a PDEV of our printer outside a document: the standard escapes, the query answers,
// the private escapes' sizes and lock, the document-state answers and the bounds of the records
// any application may send.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "render/frontend/drv_exports.h"
#include "render/setting_ids.h"
#include "render/tests/render_core_fixture.h"

namespace {

using namespace render_test;

constexpr ULONG QUERYESCSUPPORT = 8, SETCOPYCOUNT = 17, GETTECHNOLOGY = 20;

// Fixture for escapes sent to the PDEV of the base fixture. The tests send a record through the
// surface and then read pdev_ directly, because the answer alone does not show what was stored.
class Escapes : public OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        // DrvEscape is given a surface, not a PDEV, so this pointer is how a call finds pdev_. It
        // is copied here, after the base has been set up.
        surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    }
    // The driver answers a ULONG; the cast to LONG lets a refusal be compared with -1. The cast on
    // the input drops const only because DrvEscape takes a plain pointer.
    LONG escape(ULONG code, const void* in, ULONG in_size, void* out = nullptr, ULONG out_size = 0)
    {
        return static_cast<LONG>(DrvEscape(&surface_, code, in_size, const_cast<void*>(in), out_size, out));
    }
    LONG query(WORD code) { return escape(QUERYESCSUPPORT, &code, sizeof code); }
    SURFOBJ surface_{};
};

TEST_F(Escapes, QueriesAnswerFromTheEscapesTables)
{
    // An answer is more than yes or no: GETTECHNOLOGY gives 4209 and SETCOPYCOUNT gives 999, the
    // highest copy count that is stored. An unknown code such as 0x5040 gives 0.
    const struct {
        WORD code;
        LONG answer;
    } cases[] = {{4213, 0}, {4209, 1}, {4210, 0}, {GETTECHNOLOGY, 4209}, {SETCOPYCOUNT, 999},
                 {PRVESC_SET_DEVMODE, 1}, {PRVESC_SET_PAPER_REGION, 1}, {0x5040, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(query(c.code), c.answer) << c.code;
    // The answer follows the PDEV's present state, so the code that gave 0 above gives 1 once this
    // field is set.
    pdev_->escapes.page_marks.enabled = 1;
    EXPECT_EQ(query(4210), 1) << "a page-mark escape once page marks are on";
    set(FUNC_JOB_STORAGE, 1);
    // Job storage takes the copy count away: the query falls from 999 to 0, and the escape itself
    // is refused in the next test.
    EXPECT_EQ(query(SETCOPYCOUNT), 0);
    EXPECT_EQ(escape(QUERYESCSUPPORT, nullptr, 0), -1);
    // Called directly because the helper supplies surface_ on each call.
    EXPECT_EQ(DrvEscape(nullptr, GETTECHNOLOGY, 0, nullptr, 0, nullptr), static_cast<ULONG>(-1));
}

TEST_F(Escapes, CopyCountAndTechnology)
{
    // Copy counts are clamped, not refused: 0 becomes 1, 5000 becomes 999 and 3 stays 3. The
    // stored count goes both to the output and to the copies setting.
    const struct {
        DWORD asked;
        DWORD stored;
    } cases[] = {{0, 1}, {5000, 999}, {3, 3}};
    for (const auto& c : cases) {
        // Starts at 0, which no row expects, so a call that writes nothing fails.
        DWORD out = 0;
        ASSERT_EQ(escape(SETCOPYCOUNT, &c.asked, sizeof c.asked, &out, sizeof out), 1);
        EXPECT_EQ(out, c.stored) << c.asked;
        EXPECT_EQ(get(FUNC_DM_COPIES), static_cast<LONG>(c.stored));
    }
    set(FUNC_JOB_STORAGE, 1);
    const DWORD two = 2;
    EXPECT_EQ(escape(SETCOPYCOUNT, &two, sizeof two), -1);

    char technology[8] = {};
    const DWORD in = 0;
    ASSERT_EQ(escape(GETTECHNOLOGY, &in, sizeof in, technology, sizeof technology), 1);
    EXPECT_EQ(std::memcmp(technology, "KVR\0", 4), 0);
    // Three letters and their terminator need 4 bytes. Too small an output gives 0 here, not the
    // -1 of a refused record.
    EXPECT_EQ(escape(GETTECHNOLOGY, &in, sizeof in, technology, 3), 0) << "a short output";
}

TEST_F(Escapes, TheDevmodeOfTheWrongSizeOrLockedIsNotTaken)
{
    std::vector<BYTE> image(pdev_->settings_image, pdev_->settings_image + kPrvDevmodeBytes);
    // Flipping all bits of one byte makes the image differ from the stored one whatever that byte
    // held, so byte 600 shows whether the image was taken.
    image[600] ^= 0xFF;
    EXPECT_EQ(escape(PRVESC_SET_DEVMODE, image.data(), kPrvDevmodeBytes - 1), -1);
    std::vector<BYTE> out(kPrvDevmodeBytes);
    EXPECT_EQ(escape(PRVESC_GET_DEVMODE, nullptr, 0, out.data(), kPrvDevmodeBytes - 1), -1);
    // Outside a document the lock holds.
    const WORD begin = kPrvLockBegin;
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &begin, sizeof begin), 1);
    // A locked PDEV still answers 1 and drops the image, so the caller cannot tell from the
    // answer; the stored byte has to be checked.
    EXPECT_EQ(escape(PRVESC_SET_DEVMODE, image.data(), kPrvDevmodeBytes), 1);
    EXPECT_NE(pdev_->settings_image[600], image[600]) << "unchanged while locked";
    const WORD end = kPrvLockEnd;
    ASSERT_EQ(escape(PRVESC_LOCK_SETTINGS, &end, sizeof end), 1);
    EXPECT_EQ(escape(PRVESC_SET_DEVMODE, image.data(), kPrvDevmodeBytes), 1);
    EXPECT_EQ(pdev_->settings_image[600], image[600]);
    // A settings image of another format is refused.
    std::memset(image.data() + 220, 0, 4);
    // The lock has been released by now and the size is right, so the refusal comes from the four
    // cleared bytes.
    EXPECT_EQ(escape(PRVESC_SET_DEVMODE, image.data(), kPrvDevmodeBytes), -1);
    EXPECT_EQ(escape(PRVESC_LOCK_SETTINGS, &end, 1), -1) << "a short lock record";
}

TEST_F(Escapes, TheFourDocumentStateAnswers)
{
    // With neither mark set the query is refused. With exactly one set the word is 1, and with
    // both it is 0. The 9 is the value put in before the call.
    const struct {
        bool state_flag;
        bool open;
        LONG answer;
        DWORD word;
    } cases[] = {{false, false, -1, 9}, {false, true, 1, 1}, {true, false, 1, 1}, {true, true, 1, 0}};
    for (const auto& c : cases) {
        pdev_->document_state = c.state_flag ? 1 : 0;
        pdev_->flags = c.open ? FE_DOCUMENT_STARTED : 0;
        DWORD word = 9;
        EXPECT_EQ(escape(PRVESC_QUERY_DOC_OPEN, nullptr, 0, &word, sizeof word), c.answer) << c.state_flag << c.open;
        EXPECT_EQ(word, c.word) << c.state_flag << c.open << ": a refusal writes nothing";
    }
    EXPECT_EQ(escape(PRVESC_DOC_STATE, nullptr, 0), 1);
    EXPECT_EQ(pdev_->document_state, 1u);
}

// The entries of a header table start at byte 20 and its patch offsets follow the entries,
// whatever its three position fields say: they are not read.
TEST_F(Escapes, AHeaderTableIsKeptWhateverItsPositionFieldsSay)
{
    // The first row agrees with the real layout of the 60 bytes: 20 of header, one entry of 32,
    // then two offsets of 4 bytes at 52 and 56. The other rows contradict it and must give the
    // same result.
    const struct {
        DWORD entries_at, booklet_at, side2_at;
    } fields[] = {{20, 52, 56}, {24, 52, 56}, {0, 0, 0}, {20, 0xFFFFFFFF, 7}};
    for (const auto& f : fields) {
        const JobHeaderTable head{1, 32, f.entries_at, f.booklet_at, f.side2_at};
        std::vector<BYTE> bytes(60);
        std::memcpy(bytes.data(), &head, sizeof head);
        const LONG length = 4;
        // An entry opens with the 4-byte length of its text, and the text follows at once.
        std::memcpy(bytes.data() + 20, &length, 4);
        std::memcpy(bytes.data() + 24, "@PJL", 4);
        const DWORD offsets[2] = {11, 17};
        std::memcpy(bytes.data() + 52, offsets, sizeof offsets);
        const std::string what = std::to_string(f.entries_at) + " " + std::to_string(f.booklet_at) + " " +
                                 std::to_string(f.side2_at);
        ASSERT_EQ(escape(PRVESC_SET_JOB_HEADERS, bytes.data(), 60), 1) << what;
        const JobHeaderCopy& kept = pdev_->escapes.job_headers;
        EXPECT_EQ(kept.count, 1u) << what;
        EXPECT_EQ(kept.entry_size, 32u) << what;
        // 40 is the entry of 32 bytes plus its two 4-byte offsets; they are kept together as one
        // block without the header.
        ASSERT_EQ(kept.entries.length, 40u) << what;
        EXPECT_EQ(std::memcmp(kept.entries.data, bytes.data() + 20, 40), 0) << what;
    }
}

TEST_F(Escapes, RecordsAreReadWithinTheirInput)
{
    // A header table whose size overflows 32 bits, one longer than its input, an entry longer
    // than its stride, an entry of negative length.
    const struct {
        JobHeaderTable head;
        ULONG input;
        LONG entry_length;
    } tables[] = {
        {{0x10000000, 0x20, 20, 0, 0}, 64, 0},
        {{2, 32, 20, 84, 92}, 60, 4},
        {{1, 32, 20, 52, 56}, 60, 29},
        {{1, 32, 20, 52, 56}, 60, -1},
    };
    // 0x10000000 entries of 0x20 bytes make 0x200000000, whose low 32 bits are 0. Two entries of
    // 32 end at 84, past an input of 60. A text of 29 with its 4-byte length needs 33 of 32 bytes.
    for (const auto& t : tables) {
        // The buffer has 64 bytes even where the input is given as 60, so it is the stated size
        // that sets the limit.
        std::vector<BYTE> bytes(64);
        std::memcpy(bytes.data(), &t.head, sizeof t.head);
        std::memcpy(bytes.data() + 20, &t.entry_length, 4);
        EXPECT_EQ(escape(PRVESC_SET_JOB_HEADERS, bytes.data(), t.input), -1) << t.head.count << " " << t.input;
        EXPECT_EQ(pdev_->escapes.job_headers.entries.data, nullptr);
    }
    EXPECT_EQ(escape(PRVESC_SET_JOB_HEADERS, tables, 19), -1) << "under 20 bytes";

    // A name without a terminator is copied no further than its input.
    const WCHAR name[3] = {u'a', u'b', u'c'};
    // Five bytes hold two whole characters and half of a third, so "ab" is kept.
    ASSERT_EQ(escape(PRVESC_SET_DOC_NAME, name, 5), 1);
    EXPECT_EQ(std::u16string(pdev_->job.plan.document_name), u"ab");
    std::vector<WCHAR> long_name(400, u'x');
    ASSERT_EQ(escape(PRVESC_SET_DOC_NAME, long_name.data(), 800), 1);
    // An overlong name is cut to 260 characters and still accepted.
    EXPECT_EQ(std::u16string(pdev_->job.plan.document_name).size(), 260u);
    EXPECT_EQ(escape(PRVESC_SET_DOC_NAME, name, 0), -1);

    // The shared block's size is asked with exactly 4 bytes of output.
    const WORD size = kPrvSharedBlockSize;
    DWORD out[2] = {};
    EXPECT_EQ(escape(PRVESC_GET_SHARED_BLOCK, &size, sizeof size, out, 8), -1);
    EXPECT_EQ(escape(PRVESC_GET_SHARED_BLOCK, &size, sizeof size, out, 4), 1);
    EXPECT_EQ(escape(PRVESC_SET_COPY_TABLE, name, 3), -1);
    EXPECT_EQ(escape(PRVESC_GET_PAGE_FRAME, nullptr, 0, out, 8), -1) << "44 bytes or nothing";
    PrvPageFrame frame{};
    // A value other than 0 beforehand shows that the call really clears the frame.
    frame.pageOverlay = 5;
    ASSERT_EQ(escape(PRVESC_GET_PAGE_FRAME, nullptr, 0, &frame, sizeof frame), 1);
    EXPECT_EQ(frame.pageOverlay, 0u) << "all zero outside a document";
    EXPECT_EQ(escape(0x5040, nullptr, 0), 0) << "an unknown code";
}

TEST_F(Escapes, BlocksOfAnySizeAreBoundedBeforeTheyAreRead)
{
    // The size is the caller's word: one of 2 GiB over a buffer of 72 bytes is refused
    // before a byte is read or allocated, and the block held before stays.
    std::vector<BYTE> small(4 + kPrvCopyEntryBytes, 0x5A);
    // Pairs each escape with the record it fills, so one loop can check all three.
    const struct {
        ULONG code;
        HeldBlock EscapeRecords::*held;
    } codes[] = {
        {PRVESC_SET_JOB_BLOCK, &EscapeRecords::job_block},
        {PRVESC_SET_SHARED_BLOCK, &EscapeRecords::shared_block},
        {PRVESC_SET_COPY_TABLE, &EscapeRecords::copy_table},
    };
    for (const auto& c : codes) {
        ASSERT_EQ(escape(c.code, small.data(), 4 + kPrvCopyEntryBytes), 1) << c.code;
        // The address is kept as well as the length: a refused call must not free the old block or
        // replace it with a copy.
        const BYTE* before = (pdev_->escapes.*c.held).data;
        ASSERT_NE(before, nullptr) << c.code;
        // Just under 2 GiB, the largest ULONG (which is -1 when read as signed), and the first
        // size above the bound.
        for (ULONG size : {0x7FFFFFF0u, 0xFFFFFFFFu, kPrvLargestBlock + 1}) {
            EXPECT_EQ(escape(c.code, small.data(), size), -1) << c.code << " " << size;
            EXPECT_EQ((pdev_->escapes.*c.held).data, before) << c.code << " " << size;
            EXPECT_EQ((pdev_->escapes.*c.held).length, 4 + kPrvCopyEntryBytes) << c.code << " " << size;
        }
    }
    // The bound itself is a block still kept.
    std::vector<BYTE> largest(kPrvLargestBlock, 1);
    EXPECT_EQ(escape(PRVESC_SET_SHARED_BLOCK, largest.data(), kPrvLargestBlock), 1);
    EXPECT_EQ(pdev_->escapes.shared_block.length, kPrvLargestBlock);
}

TEST_F(Escapes, JobTextsThatAreNotThereWriteNothing)
{
    // The fill pattern is compared over the whole buffer, so even a partial write before the
    // refusal would show.
    std::vector<BYTE> out(sizeof(JobTexts), 0xCC);
    EXPECT_EQ(escape(PRVESC_GET_JOB_TEXTS, nullptr, 0, out.data(), static_cast<ULONG>(out.size())), -1);
    EXPECT_EQ(out, std::vector<BYTE>(sizeof(JobTexts), 0xCC));
}

}  // namespace
