// What tests of the rendering module rely on: the call log in the two-pass order, answers a
// test sets, and calls out of order or on engines the library never made, which fail cleanly.
#include "outside/colour_library/tests/colour_library_fixture.h"
#include "platform/win32/wide_string.h"

namespace {

using ColourLibraryCalls = ColourLibraryTest;

TEST_F(ColourLibraryCalls, LogShowsAFlushOfThreeStripsInOrder)
{
    const std::u16string path = write_profile("printer.icc", installed_profile());
    const ULONGLONG engine = vlx_.load(path.c_str());
    ASSERT_NE(engine, 0u);
    const Picture picture = range_picture(32, 12, 20, 230);
    ASSERT_EQ(vlx_.begin(engine, 1), VLX_OK);
    for (DWORD row = 0; row < 12; row += 4)
        ASSERT_EQ(vlx_.param(engine, picture.strip(row, 4).data(), 32, 4), VLX_OK);
    ASSERT_EQ(vlx_.end(engine), VLX_OK);
    std::vector<BYTE> work(32 * 4 * 3);
    for (DWORD row = 0; row < 12; row += 4)
        ASSERT_EQ(vlx_.convert(engine, picture.strip(row, 4).data(), work.data(), 32, 4), VLX_OK);
    EXPECT_EQ(vlx_.remove(engine), VLX_OK);
    EXPECT_EQ(vlx_.remove(engine), VLX_OK) << "a second delete is harmless";
    EXPECT_EQ(vlx_.free(engine), VLX_OK);
    EXPECT_EQ(engines_(), 0);

    EXPECT_EQ(calls(), "VLX_LoadVLX32(c:\\profiles\\printer.icc) = #1\n"
                       "VLX_CreateParam_Begin32(#1,1) = 0\n"
                       "VLX_CreateParam32(#1,32,4) = 0\n"
                       "VLX_CreateParam32(#1,32,4) = 0\n"
                       "VLX_CreateParam32(#1,32,4) = 0\n"
                       "VLX_CreateParam_End32(#1) = 0\n"
                       "VLX_ColorConvert32(#1,32,4) = 0\n"
                       "VLX_ColorConvert32(#1,32,4) = 0\n"
                       "VLX_ColorConvert32(#1,32,4) = 0\n"
                       "VLX_DeleteParam32(#1) = 0\n"
                       "VLX_DeleteParam32(#1) = 0\n"
                       "VLX_FreeVLX32(#1) = 0\n");
}

TEST_F(ColourLibraryCalls, TestSetsTheAnswerOfAnyCall)
{
    const ULONGLONG engine = load(installed_profile());
    ASSERT_NE(engine, 0u);
    const Picture picture = range_picture(16, 4, 64, 191);

    // The end answers 1 although the levels would change the picture.
    set_answer_("VLX_CreateParam_End32", 1, VLX_NOTHING_TO_CHANGE);
    EXPECT_EQ(run_picture(engine, 1, picture, 2, nullptr), VLX_NOTHING_TO_CHANGE);
    EXPECT_NE(calls().find("VLX_CreateParam_End32(#1) = 1\nnote: answer set by the test\n"), std::string::npos)
        << calls();
    EXPECT_EQ(run_picture(engine, 1, picture, 2, nullptr), VLX_OK) << "once only";

    // The second strip of the next picture fails, the first and third do not.
    reset_();
    set_answer_("VLX_CreateParam32", 2, 7);
    ASSERT_EQ(vlx_.begin(engine, 1), VLX_OK);
    EXPECT_EQ(vlx_.param(engine, picture.pixels.data(), 16, 4), VLX_OK);
    EXPECT_EQ(vlx_.param(engine, picture.pixels.data(), 16, 4), 7);
    EXPECT_EQ(vlx_.param(engine, picture.pixels.data(), 16, 4), VLX_OK);
    EXPECT_EQ(vlx_.remove(engine), VLX_OK);

    // A load set to answer 0 opens nothing; one set to answer a value no engine has hands
    // out that value, which every later call refuses.
    const std::u16string path = write_profile("printer.icc", installed_profile());
    set_answer_("VLX_LoadVLX32", 1, 0);
    set_answer_("VLX_LoadVLX32", 2, 0x1234);
    EXPECT_EQ(vlx_.load(path.c_str()), 0u);
    EXPECT_EQ(engines_(), 1);
    const ULONGLONG fake = vlx_.load(path.c_str());
    EXPECT_EQ(fake, 0x1234u);
    EXPECT_EQ(vlx_.begin(fake, 1), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.free(fake), VLX_BAD_ARGUMENT);
    EXPECT_NE(calls().find("VLX_LoadVLX32(c:\\profiles\\printer.icc) = 0x1234\nnote: answer set by the test\n"
                           "VLX_CreateParam_Begin32(0x1234,1) = -1\nnote: unknown engine\n"),
              std::string::npos)
        << calls();
}

TEST_F(ColourLibraryCalls, CallsOutOfOrderOrWithBadArgumentsFailCleanly)
{
    const ULONGLONG engine = load(installed_profile());
    ASSERT_NE(engine, 0u);
    const Picture picture = range_picture(16, 4, 0, 255);
    std::vector<BYTE> work(picture.pixels.size());
    const BYTE* pixels = picture.pixels.data();

    EXPECT_EQ(vlx_.param(engine, pixels, 16, 4), VLX_BAD_ORDER) << "before the begin";
    EXPECT_EQ(vlx_.end(engine), VLX_BAD_ORDER);
    EXPECT_EQ(vlx_.convert(engine, pixels, work.data(), 16, 4), VLX_BAD_ORDER);

    ASSERT_EQ(vlx_.begin(engine, 1), VLX_OK);
    EXPECT_EQ(vlx_.param(engine, nullptr, 16, 4), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.param(engine, pixels, kVlxMaxSide + 1, 1), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.param(engine, nullptr, 0, 4), VLX_OK) << "an empty strip adds nothing";
    EXPECT_EQ(vlx_.convert(engine, pixels, work.data(), 16, 4), VLX_BAD_ORDER) << "before the end";
    ASSERT_EQ(vlx_.param(engine, pixels, 16, 4), VLX_OK);
    // A flush that failed half-way leaves its picture behind: the next begin starts afresh.
    ASSERT_EQ(vlx_.begin(engine, 1), VLX_OK);
    ASSERT_EQ(vlx_.param(engine, pixels, 16, 4), VLX_OK);
    ASSERT_EQ(vlx_.end(engine), VLX_OK);
    EXPECT_EQ(vlx_.end(engine), VLX_BAD_ORDER) << "a second end";
    EXPECT_EQ(vlx_.param(engine, pixels, 16, 4), VLX_BAD_ORDER) << "after the end";
    EXPECT_EQ(vlx_.convert(engine, pixels, nullptr, 16, 4), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.convert(engine, pixels, work.data(), 16, 4), VLX_OK);
    EXPECT_EQ(vlx_.remove(engine), VLX_OK);
    EXPECT_EQ(vlx_.convert(engine, pixels, work.data(), 16, 4), VLX_BAD_ORDER) << "after the delete";

    // A freed engine is unknown from then on: every call refuses it, a second free too.
    ASSERT_EQ(vlx_.free(engine), VLX_OK);
    EXPECT_EQ(engines_(), 0);
    EXPECT_EQ(vlx_.free(engine), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.begin(engine, 1), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.param(engine, pixels, 16, 4), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.end(engine), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.convert(engine, pixels, work.data(), 16, 4), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.remove(engine), VLX_BAD_ARGUMENT);
    EXPECT_EQ(vlx_.free(0), VLX_BAD_ARGUMENT);
}

}  // namespace
