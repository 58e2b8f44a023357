// Job header and trailer blocks on our printer's engine: the PCL XL line by protocol version, the
// trailer without and with the job-information comment, prebuilt headers of several destinations
// patched at their own offsets, headers written here, the patches themselves.
#include "render/compose/job_blocks.h"

#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/heap.h"
#include "render/compose/job_pjl.h"
#include "render/setting_ids.h"
#include "render/tests/composition_fixture.h"
#include "render/tests/model_variant.h"

namespace {

// The nine bytes, an escape and eight characters, that leave the current printer language and put
// the printer back into PJL.
const std::string kUel = "\x1b%-12345X";

// Runs the block builder on the engine of the composition fixture and reads the blocks back from
// the engine's own slots, so the tests see the bytes as they were stored there.
class JobBlocks : public render_test::Composition {
protected:
    // A new engine for another job of the document: the old one with its blocks torn down.
    void fresh_engine()
    {
        // Taken down in the reverse of the order of setup: the graphics state goes before the
        // channel, and the new one is made only once the channel is up again.
        gs_Destroy(pdev_->objects.graphics_state);
        hbl_Teardown(channel());
        ASSERT_EQ(hbl_Setup(pdev_), 0);
        pdev_->objects.graphics_state = gs_Create(pdev_, 0);
        // The job is started here, so a test can build its header straight after this call.
        ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    }
    // The destination picks the entry of the header table; it matters only when a table is set.
    int build(int kind, WORD destination = 0) { return job_BuildJobBlock(pdev_, kind, destination); }
    std::string header() { return payload(engine()->job_header); }
    std::string trailer() { return payload(engine()->job_trailer); }
    // The table of the private escape: entries of `stride` bytes, each its length and its text,
    // then the booklet offsets and the side-2 offsets of every entry.
    void set_table(const std::vector<std::string>& texts, DWORD stride, const std::vector<DWORD>& booklet,
                   const std::vector<DWORD>& side2)
    {
        const DWORD n = static_cast<DWORD>(texts.size());
        // Each entry adds two offsets of four bytes. Two entries of 200 bytes give 416 bytes, with
        // the booklet offsets at 400 and the side-2 offsets at 408.
        const DWORD bytes = n * stride + 8 * n;
        // Taken from the heap of the device and handed over to it with the table below.
        // Zero-filled, so the rest of an entry behind its text is zero.
        auto* data = static_cast<BYTE*>(HeapAlloc(pdev_->heap, HEAP_ZERO_MEMORY, bytes));
        for (DWORD i = 0; i < n; ++i) {
            // The length takes the first four bytes of the entry, which leaves stride - 4 for the
            // text. Offsets count from the start of the text, not of the entry.
            store32(data + i * stride, static_cast<DWORD>(texts[i].size()));
            std::memcpy(data + i * stride + 4, texts[i].data(), texts[i].size());
            store32(data + n * stride + 4 * i, booklet[i]);
            store32(data + n * stride + 4 * n + 4 * i, side2[i]);
        }
        pdev_->escapes.job_headers = JobHeaderCopy{n, stride, HeldBlock{data, bytes}};
    }
};

TEST_F(JobBlocks, PclXlLineFollowsTheProtocolVersion)
{
    BYTE line[48] = {};
    set(FUNC_PROTOCOL_VERSION, 0x3010000);
    // Version 0x3010000 is written as 1.0.0 and 0x3000000 as 0.0.0. The later 0x4000000 does not
    // go higher: it stays at 1.0.0.
    ASSERT_EQ(job_BuildPclXlHeader(pdev_, line), 29);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 29), ") HP-PCL XL;2;0;TQVGL2-1.0.0\n");
    set(FUNC_PROTOCOL_VERSION, 0x3000000);
    ASSERT_EQ(job_BuildPclXlHeader(pdev_, line), 29);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 29), ") HP-PCL XL;2;0;TQVGL2-0.0.0\n");
    set(FUNC_PROTOCOL_VERSION, 0x4000000);
    job_BuildPclXlHeader(pdev_, line);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 29), ") HP-PCL XL;2;0;TQVGL2-1.0.0\n") << "limited";
    // With this output kind the builder returns a length of 0, so there is no line to append.
    engine()->int_block->words[HB_OUTPUT_KIND_WORD] = 3;
    EXPECT_EQ(job_BuildPclXlHeader(pdev_, line), 0) << "an engine that writes no PCL XL";
}

TEST_F(JobBlocks, TrailerWithoutJobInformation)
{
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    ASSERT_EQ(build(JOB_BLOCK_TRAILER), 0) << engine_calls();
    const BYTE* block = engine()->job_trailer;
    ASSERT_NE(block, nullptr);
    // The block opens with two 32-bit counts: the whole size, 8 + 15 = 23, and the size of the
    // payload, 15. The payload is the nine-byte escape sequence and six bytes of text.
    EXPECT_EQ(load32(block), 23u);
    EXPECT_EQ(load32(block + 4), 15u);
    EXPECT_EQ(trailer(), "\x1b\x25\x2d\x31\x32\x33\x34\x35\x58@EOJO\n");
}

TEST_F(JobBlocks, TrailerWithJobInformation)
{
    pdev_->job.plan.trailer_with_job_info = 1;
    pdev_->job.placement.output_paper.width = 2100;
    pdev_->job.placement.output_paper.height = 2970;
    pdev_->job.state.page_start_kind = 2;
    for (int i = 0; i < 30; ++i)  // more than one piece of the writer
        ASSERT_EQ(jic_AddPage(pdev_, 0), 0);
    // Filled after the pages are added, since the values include the page count.
    ASSERT_EQ(jic_FillJobValues(pdev_), 0);
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    ASSERT_EQ(build(JOB_BLOCK_TRAILER), 0) << engine_calls();
    // The comment's own text, as two more passes of its writer give it.
    std::string comment;
    BYTE piece[jic_BufferSize];
    // The writer starts again from the first line once a pass is complete, which is why the text
    // can be fetched here after the trailer has used it. It clears more with the last piece.
    for (int more = 1; more;)
        comment.append(reinterpret_cast<char*>(piece), static_cast<size_t>(jic_Write(pdev_, piece, &more)));
    EXPECT_GT(comment.size(), 2 * jic_BufferSize);
    EXPECT_EQ(trailer(), kUel + comment + "@PJL EOJ\n");
}

// The two entries hold the same placeholders in opposite order behind texts of different length. A
// patch made with the offsets of the other entry would land in the middle of another line.
TEST_F(JobBlocks, PrebuiltHeadersArePatchedAtTheirOwnOffsets)
{
    const std::string side2_line = "@PJL SET ZQRSIDE2START=    0\n";
    // Blanks that the booklet value overwrites in place. @BKTP=12 takes 8 of the 20, so 12 remain
    // and the length of the header does not change.
    const std::string placeholder = std::string(20, ' ') + "\n";
    const std::string first = "@PJL JOB NAME=\"one\"\n" + side2_line + placeholder;
    const std::string second = "@PJL COMMENT A\n@PJL JOB NAME=\"two\"\n" + placeholder + side2_line;
    set_table({first, second}, 200, {static_cast<DWORD>(first.find(placeholder)), static_cast<DWORD>(second.find(placeholder))},
              {static_cast<DWORD>(first.find(side2_line)), static_cast<DWORD>(second.find(side2_line))});
    JobPlan& plan = pdev_->job.plan;
    plan.manual_duplex = 1;
    plan.booklet_attribute = 1;
    // 22 pages fill six booklet sheets of four pages, which is 12 sides. Both patches below show
    // this number, the side-2 line right-aligned in five columns.
    pdev_->job.state.recorded_pages = 22;
    const std::string line = ") HP-PCL XL;2;0;TQVGL2-0.0.0\n";
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    ASSERT_EQ(build(JOB_BLOCK_HEADER, 0), 0) << engine_calls();
    EXPECT_EQ(header(), "@PJL JOB NAME=\"one\"\n@PJL SET ZQRSIDE2START=   12\n@BKTP=12" + std::string(12, ' ') + "\n" + line);
    // The next header needs an engine whose job has none yet.
    fresh_engine();
    ASSERT_EQ(build(JOB_BLOCK_HEADER, 1), 0) << engine_calls();
    EXPECT_EQ(header(), "@PJL COMMENT A\n@PJL JOB NAME=\"two\"\n@BKTP=12" + std::string(12, ' ') +
                            "\n@PJL SET ZQRSIDE2START=   12\n" + line);
    EXPECT_EQ(build(JOB_BLOCK_HEADER, 2), -1) << "a destination past the table's count";

    // Manual duplex cancelled by a paper change: the header says so.
    plan.manual_duplex = 0;
    // With manual_duplex off, this bit makes the side-2 patch write -1 in the same five columns.
    pdev_->job.state.replay_passes = 0x100;
    fresh_engine();
    ASSERT_EQ(build(JOB_BLOCK_HEADER, 0), 0);
    EXPECT_NE(header().find("@PJL SET ZQRSIDE2START=   -1\n"), std::string::npos) << header();

    // A header built before any page is recorded: no sheet sides yet, not 32768.
    pdev_->job.state.recorded_pages = 0;
    fresh_engine();
    ASSERT_EQ(build(JOB_BLOCK_HEADER, 0), 0);
    // The blank after the digit belongs to the check: it tells a lone 0 from a longer number.
    EXPECT_NE(header().find("@BKTP=0 "), std::string::npos) << header();
}

TEST_F(JobBlocks, ATableEntryMustFitItsStrideAndAPatchItsEntry)
{
    const std::string text = "@PJL JOB\n" + std::string(20, ' ') + "\n";
    // The text has 9 + 20 + 1 = 30 bytes, so the offset is 26. The seven bytes of @BKTP=4 would
    // end at 33; the patch is left out and the build still succeeds with the text unchanged.
    set_table({text}, 64, {static_cast<DWORD>(text.size() - 4)}, {0});
    pdev_->job.plan.booklet_attribute = 1;
    pdev_->job.state.recorded_pages = 8;
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    ASSERT_EQ(build(JOB_BLOCK_HEADER), 0);
    EXPECT_EQ(header().substr(0, text.size()), text) << "@BKTP=4 would end past the entry: not written";
    // One more than fits: a stride of 64 leaves 60 bytes behind the length field.
    store32(pdev_->escapes.job_headers.entries.data, 61);
    fresh_engine();
    EXPECT_EQ(build(JOB_BLOCK_HEADER), -1) << "a length past the stride less 4";
    pdev_->escapes.job_headers.entries.length = 64;
    // The entry length is valid again, so only the size of the table can fail: one entry and its
    // two offsets need 64 + 8 = 72 bytes, and 64 are declared.
    store32(pdev_->escapes.job_headers.entries.data, 10);
    EXPECT_EQ(build(JOB_BLOCK_HEADER), -1) << "a table too short for its offsets";
}

TEST_F(JobBlocks, AHeaderWrittenHereEndsWithTheLanguageAndTheStreamLine)
{
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    // The count of live blocks on the channel; a finished header adds exactly one, so nothing used
    // while building it stays behind.
    const LONG before = channel()->allocations;
    ASSERT_EQ(build(JOB_BLOCK_HEADER), 0) << engine_calls();
    const std::string h = header();
    EXPECT_EQ(h.rfind(kUel, 0), 0u);
    const std::string tail = "@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;TQVGL2-0.0.0\n";
    ASSERT_GE(h.size(), tail.size());
    EXPECT_EQ(h.substr(h.size() - tail.size()), tail);
    EXPECT_EQ(channel()->allocations, before + 1);
    const std::string calls = engine_calls();
    // The search starts at the last HB_Initialize in the call log, so an entry from an earlier
    // engine cannot fail it.
    EXPECT_EQ(calls.find("the engine writes one", calls.rfind("HB_Initialize")), std::string::npos)
        << "the engine takes our stream line";
}

TEST_F(JobBlocks, ANewBlockTakesTheSlotOfTheLast)
{
    ASSERT_EQ(gs_StartJob(pdev_->objects.graphics_state, 2, 1, 0, 1, 0), 0);
    const LONG before = channel()->allocations;
    // The results are not checked because the second call fails in the engine. Its block still
    // replaces the first, so the count rises by one and not by two.
    build(JOB_BLOCK_TRAILER);
    build(JOB_BLOCK_TRAILER);  // the engine refuses a second trailer, but the block is kept
    EXPECT_EQ(channel()->allocations, before + 1) << "the first trailer was given back";
}

// Calls the patch functions directly on plain memory, with no engine or header table between.
class HeaderPatches : public render_test::OnOurPrinter {};

TEST_F(HeaderPatches, SideTwoStartAndBookletValue)
{
    BYTE text[64];
    // The dots show which bytes a patch touches: every byte before and after the written text must
    // still be a dot.
    std::memset(text, '.', sizeof text);
    // The arguments are the value and the offset. 28 bytes are written from offset 3, with no line
    // end, since that belongs to the text being patched.
    EXPECT_EQ(pjl_PatchSide2Start(12, 3, text, sizeof text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 34), "...@PJL SET ZQRSIDE2START=   12...");
    std::memset(text, '.', sizeof text);
    pjl_PatchSide2Start(12, 0, text, sizeof text);
    EXPECT_EQ(text[0], '.') << "offset 0: no placeholder";
    pjl_PatchBookletAttribute(pdev_->model, 14, 1, text, sizeof text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 10), ".@BKTP=14.");
    // This bit of the model data selects the long form of the booklet value, a full PJL line with
    // the value in quotes. It is added with OR, so the other bits of the entry stay as they are.
    DddContext* variant = render_test::open_model_variant(driver_, [](render_test::json& m) {
        m["info"]["26"] = m["info"]["26"].get<long long>() | 0x40000;
    });
    ASSERT_NE(variant, nullptr);
    std::memset(text, '.', sizeof text);
    pjl_PatchBookletAttribute(variant, 14, 1, text, sizeof text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 29), ".@PJL SET JOBATTR=\"@BKTP=14\".");
    // The variant was opened by this test, not by the fixture, so it is closed here.
    ddd_CloseContext(variant);
    // 15 is the short trailer. Below, the escape sequence and @PJL EOJ with its line end have nine
    // bytes each, the two ends that enclose the job comment.
    EXPECT_EQ(pjl_GetTrailerSize(), 15);
    EXPECT_EQ(pjl_GetUelSize() + pjl_GetEndSize(), 18);
}

}  // namespace
