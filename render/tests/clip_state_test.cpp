// The clip of the page and paths sent to the engine, read as the commands the channel writes in
// its file mode: what a mark's clip sends, what it spares, and how long runs are cut.
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "render/device/graphics_state.h"
#include "render/frontend/clip_state.h"
#include "render/tests/cached_recording.h"

namespace {

using gdi::testing::TestClip;
using gdi::testing::TestPath;
using render_test::be16;

// Sets clips and sends paths through a cache that records, then compares the exact bytes written.
// The clip state lives in the PDEV and outlasts a call, so the expectations of a test build on
// each other: what one mark sends depends on the clip the mark before it left. PageClip wraps
// path_SetClip and path_Send for this, while the last test checks path copies alone, without a
// device. Numbers in the commands are 16 bits, high byte first, which limits how much one call can
// carry.
std::string rect_clip(LONG l, LONG t, LONG r, LONG b)
{
    return "AB" + be16(l) + be16(t) + be16(r) + be16(b);
}

const std::string kReset = "AR";

class PageClip : public render_test::CachedRecording {
protected:
    // What setting `clip` for a mark of `bounds` writes, and whether it succeeded.
    std::string clip(CLIPOBJ* clip, const RECTL* bounds = nullptr, int* result = nullptr, const PathCopy* saved = nullptr)
    {
        // Without a `result` to fill, the helper itself expects success; a test that wants a
        // failure must pass one.
        int done = -1;
        std::string bytes = recorded([&] { done = path_SetClip(pdev_, clip, nullptr, bounds, saved); });
        if (result)
            *result = done;
        else
            EXPECT_EQ(done, 1);
        return bytes;
    }
    // What sending a path copy writes; `sent` gets path_Send's answer.
    std::string send(const std::vector<BYTE>& copy, DWORD subpaths, int* sent)
    {
        return recorded([&] { *sent = path_Send(cache_, nullptr, copy.data(), subpaths); });
    }
};

// A path copy of one run: its flags and `count` points along a line.
std::vector<BYTE> one_run(FLONG flags, DWORD count)
{
    std::vector<BYTE> copy(sizeof(PathCopyHeader) + count * sizeof(POINTFIX) + 8);
    // The points follow the 16-byte header. Coordinates are 28.4 fixed point, so i * 16 is whole
    // pixels; starting a new row after 1000 points keeps them small, with y reaching only 70 for
    // 70,001 points.
    auto* points = reinterpret_cast<POINTFIX*>(copy.data() + 16);
    for (DWORD i = 0; i < count; ++i)
        points[i] = POINTFIX{static_cast<FIX>((i % 1000) * 16), static_cast<FIX>((i / 1000) * 16)};
    *reinterpret_cast<PathCopyHeader*>(copy.data()) = PathCopyHeader{flags, count, points};
    // The header points into the vector's own heap block. Returning or moving the vector keeps
    // that block, but a duplicate would still point into the first one.
    return copy;
}

// Matches raw bytes, coordinates included, so a pair of data bytes that happens to spell the
// command would count as well.
std::size_t count_of(const std::string& bytes, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(PageClip, RectanglesAreSetOnlyWhereTheMarkNeedsThem)
{
    TestClip outer = TestClip::rect({100, 100, 500, 500});
    TestClip inner = TestClip::rect({200, 200, 300, 300});
    TestClip apart = TestClip::rect({600, 600, 700, 700});
    EXPECT_EQ(clip(outer.get()), kReset + rect_clip(100, 100, 500, 500)) << "the page's first mark resets";
    EXPECT_EQ(clip(outer.get()), "") << "the same rectangle again";
    EXPECT_EQ(clip(inner.get()), rect_clip(200, 200, 300, 300)) << "inside the current one: no reset";
    // This rectangle lies outside the current 200 to 300 one, and a new clip can only narrow what
    // is set, so the reset has to come first.
    EXPECT_EQ(clip(apart.get()), kReset + rect_clip(600, 600, 700, 700));
    const RECTL within{610, 610, 650, 650};
    TestClip around = TestClip::rect({0, 0, 1000, 1000});
    // The mark, 610 to 650, lies wholly within 0 to 1000, so no new clip is sent, but the 600 to
    // 700 clip still in force has to go.
    EXPECT_EQ(clip(around.get(), &within), kReset) << "a clip that cannot cut the mark is dropped";
    EXPECT_EQ(clip(nullptr), "") << "no clip set, none to reset";
    TestClip trivial = TestClip::trivial({0, 0, 10, 10});
    EXPECT_EQ(clip(trivial.get()), "");
}

TEST_F(PageClip, AComplexClipIsSentOnceUntilAPointMoves)
{
    TestClip region = TestClip::complex({{100, 100, 200, 150}, {120, 150, 300, 220}});
    const std::string first = clip(region.get());
    // rfind with position 0 asks whether the string starts with the text, without searching
    // further.
    ASSERT_EQ(first.rfind(kReset + "BA", 0), 0u) << "reset, then the path";
    EXPECT_EQ(first.substr(first.size() - 2), "AC");
    EXPECT_EQ(clip(region.get()), "") << "the same clip on the next mark";
    // Only one left edge differs, 120 against 121, so comparing sizes and counts would not tell
    // the two clips apart.
    TestClip moved = TestClip::complex({{100, 100, 200, 150}, {121, 150, 300, 220}});
    const std::string moved_once = clip(moved.get());
    EXPECT_EQ(moved_once.rfind(kReset + "BA", 0), 0u) << "equal size and count, one point moved";
    EXPECT_NE(moved_once, first);

    // A queued image's saved copy of the clip compares with the stored one too.
    PathCopy saved{};
    // The path belongs to the caller and is deleted once copied; the saved copy has memory of its
    // own, freed further down with GlobalFree.
    PATHOBJ* path = CLIPOBJ_ppoGetPath(moved.get());
    ASSERT_EQ(path_CopyPath(path, &saved.data, &saved.size, &saved.subpaths), PATH_COPY_MADE);
    EngDeletePath(path);
    CLIPOBJ copy = *moved.get();
    EXPECT_EQ(clip(&copy, nullptr, nullptr, &saved), "");
    path_ResetClipState(pdev_);
    const std::string again = clip(&copy, nullptr, nullptr, &saved);
    EXPECT_EQ(again.substr(again.size() - 2), "AC") << "after a page start it is sent from the copy";
    GlobalFree(saved.data);
    // Starts at 1 so that the 0 expected below must come from the call.
    int result = 1;
    PathCopy none{};
    EXPECT_EQ(clip(&copy, nullptr, &result, &none), "");
    EXPECT_EQ(result, 0) << "a saved complex clip without its copy";
}

TEST_F(PageClip, LongRunsAreCutToWhatOneCallCarries)
{
    // 66,666 curves after the begin point: 21,845 and then the rest.
    int sent = 0;
    const DWORD curves = 66666;
    // One begin point and three points a curve make 199,999 points. 21,845 curves are 65,535
    // points, the largest number 16 bits hold.
    std::string bytes = send(one_run(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 1 + 3 * curves), 1, &sent);
    ASSERT_EQ(sent, 1);
    const std::size_t first = bytes.find("Bu" + be16(21845));
    ASSERT_NE(first, std::string::npos);
    // 66,666 - 21,845 = 44,821 curves remain. The second command must follow directly after the
    // first one's 4 bytes of name and count and its 24 bytes a curve.
    EXPECT_EQ(bytes.find("Bu" + be16(44821)), first + 4 + 21845 * 24);
    EXPECT_EQ(count_of(bytes, "Bu"), 2u);

    // 70,000 line points: 65,535 and then 4,465.
    bytes = send(one_run(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 70001), 1, &sent);
    ASSERT_EQ(sent, 1);
    const std::size_t lines = bytes.find("BP" + be16(65535));
    ASSERT_NE(lines, std::string::npos);
    // A line point takes 4 bytes, two 16-bit coordinates, so the second piece starts 65,535 * 4
    // bytes after the first one's name and count.
    EXPECT_EQ(bytes.find("BP" + be16(4465)), lines + 4 + 65535 * 4);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "BC");

    // Four points after the begin point are no whole curves.
    SetLastError(0);
    // Four points leave one over after a curve of three. The last error was cleared just before,
    // so the code read below is this call's own.
    bytes = send(one_run(PD_BEGINSUBPATH | PD_BEZIERS, 5), 1, &sent);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(count_of(bytes, "Bu"), 0u);
}

TEST(PathCopy, ACopyHoldsEveryRunAndComparesPointByPoint)
{
    TestPath shape(3);
    shape.move_to(0, 0).line_to(160, 0).line_to(160, 160).line_to(0, 160).line_to(16, 16).close();
    BYTE* copy = nullptr;
    DWORD size = 0, subpaths = 0;
    ASSERT_EQ(path_CopyPath(shape.get(), &copy, &size, &subpaths), PATH_COPY_MADE);
    const std::vector<gdi::testing::PathChunk> chunks = gdi::testing::enumerate(shape.get());
    ASSERT_EQ(subpaths, chunks.size()) << "one header a run GDI hands out";
    // Counted in units of 8 bytes: two for a header, one for each of the five points. Two runs,
    // for example, would take (4 + 5) * 8 = 72 bytes.
    EXPECT_EQ(size, (2 * subpaths + 5) * 8);
    const auto* headers = reinterpret_cast<const PathCopyHeader*>(copy);
    for (DWORD i = 0; i < subpaths; ++i) {
        EXPECT_EQ(headers[i].flags, chunks[i].flags);
        EXPECT_EQ(std::vector<POINTFIX>(headers[i].first, headers[i].first + headers[i].points), chunks[i].points);
    }
    // A moved copy points into its own block.
    std::vector<BYTE> moved(size);
    // The headers hold absolute addresses, so a plain byte copy would go on reading the old block
    // and dangle once that is freed.
    path_RebaseCopy(moved.data(), copy, size, subpaths);
    EXPECT_TRUE(path_CopiesEqual(moved.data(), size, subpaths, copy, size, subpaths));
    EXPECT_EQ(reinterpret_cast<const BYTE*>(reinterpret_cast<const PathCopyHeader*>(moved.data())->first),
              moved.data() + 16 * subpaths);
    // Index 4 is the last of the five points, and 1 is a sixteenth of a pixel, the smallest move
    // there is.
    reinterpret_cast<POINTFIX*>(moved.data() + 16 * subpaths)[4].y += 1;
    EXPECT_FALSE(path_CopiesEqual(moved.data(), size, subpaths, copy, size, subpaths));
    GlobalFree(copy);

    TestPath empty;
    // `copy` still holds the address freed above; the call must overwrite it with null even when
    // there is nothing to copy.
    EXPECT_EQ(path_CopyPath(empty.get(), &copy, &size, &subpaths), PATH_COPY_EMPTY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
