// The colour adjustment matrix and the ICC profile header check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "driver_core/settings/color_adjust.h"
#include "platform/win32/state_dir.h"

namespace {

// Checks the colour adjustment matrix, its use on pixels, and the header check of ICC profile
// files. Matrix entries and offsets are 16.16 fixed point, so 65536 stands for 1.0; the tests
// build a matrix from three settings and then run pixel bytes through it. The profile tests write
// small files into a temporary directory made for each test and compare the result code.
TEST(ColorAdjust, MatrixFromTheSettings)
{
    ColorAdjustMatrix m{};
    EXPECT_EQ(clr_BuildAdjustMatrix(nullptr, 0, 0, 0), -1);
    ASSERT_EQ(clr_BuildAdjustMatrix(&m, 100, 0, 0), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m[i], i % 4 == 0 ? 65536 : 0) << i;
    for (LONG o : m.offset)
        EXPECT_EQ(o, 50 * 65536);

    // Saturation -100 gives S = 0.5, 150 is held at 100 (S = 2).
    ASSERT_EQ(clr_BuildAdjustMatrix(&m, 0, -100, 0), 0);
    // 0.7 * 0.5 + 0.3 = 0.65, stored as 42598 after the fraction of 42598.4 is cut.
    EXPECT_EQ(m.m[0], static_cast<LONG>((0.7 * 0.5 + 0.3) * 65536));
    EXPECT_EQ(m.m[1], static_cast<LONG>(0.59 * (1 - 0.5) * 65536));
    ColorAdjustMatrix held{}, top{};
    clr_BuildAdjustMatrix(&held, 0, 150, 0);
    clr_BuildAdjustMatrix(&top, 0, 100, 0);
    EXPECT_EQ(std::memcmp(&held, &top, sizeof held), 0);
    EXPECT_EQ(top.m[4], static_cast<LONG>((0.41 * 2 + 0.59) * 65536));
    // The product is -19660.8 and must become -19660, not -19661, which rounding down or a plain
    // shift would give.
    EXPECT_EQ(top.m[3], static_cast<LONG>(0.3 * (1 - 2.0) * 65536)) << "negative entries truncate toward zero";

    ASSERT_EQ(clr_BuildAdjustMatrix(&m, 0, 0, 100), 0);
    // The factor 1.3 moves the offset to -0.3 * 255 = -76.5.
    EXPECT_EQ(m.offset[0], static_cast<LONG>((1 - 1.3) * 255 * 65536));
}

TEST(ColorAdjust, ApplyClampsAndKeepsTheByteOrder)
{
    ColorAdjustMatrix identity{};
    clr_BuildAdjustMatrix(&identity, 0, 0, 0);
    const BYTE pixels[] = {10, 20, 30, 0, 128, 255};
    BYTE out[6] = {};
    clr_ApplyMatrix(&identity, pixels, out, 2);
    EXPECT_EQ(std::memcmp(out, pixels, 6), 0);
    clr_ApplyMatrix(nullptr, pixels, out, 2);
    EXPECT_EQ(std::memcmp(out, pixels, 6), 0);

    ColorAdjustMatrix brighter{};
    clr_BuildAdjustMatrix(&brighter, 100, 0, 0);
    clr_ApplyMatrix(&brighter, pixels, out, 2);
    // A setting of 100 adds 50 to each channel: 10 becomes 60, 128 becomes 178, and 255 stays at
    // 255 instead of wrapping.
    const BYTE expected[] = {60, 70, 80, 50, 178, 255};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);

    // Strong saturation pushes a red pixel's other channels below zero and red above 255.
    ColorAdjustMatrix vivid{};
    clr_BuildAdjustMatrix(&vivid, 0, 100, 0);
    // Bytes run blue, green, red. With S = 2 red becomes 1.7 * 200 = 340 and is held at 255, while
    // green gets -0.3 * 200 = -60 and is held at 0.
    const BYTE red[] = {0, 0, 200};
    clr_ApplyMatrix(&vivid, red, out, 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
}

class IccProfile : public ::testing::Test {
protected:
    void SetUp() override { dir_ = win32::create_temporary_directory("icc_test"); }
    void TearDown() override
    {
        // The state directory is process-wide, so it is reset before the tree it may point to is
        // removed.
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Fills only the four header fields under test. All of them end by byte 40, so even the
    // 100-byte file carries them and fails for its length alone.
    std::string write(const char* device, const char* space, const char* connection, const char* magic, int size = 132)
    {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        auto put = [&](int at, const char* four) {
            if (at + 4 <= size)
                bytes.replace(static_cast<std::size_t>(at), 4, four, 4);
        };
        put(12, device);
        put(16, space);
        put(20, connection);
        put(36, magic);
        // The counter keeps names distinct, as HeaderRules writes all its files before checking
        // the first.
        const std::string path = dir_ + "/profile" + std::to_string(count_++) + ".icc";
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
    int count_ = 0;
};

TEST_F(IccProfile, HeaderRules)
{
    struct Case {
        std::string path;
        int result;
    };
    // Each failing case breaks one rule; a wrong device class and a wrong colour space share -6.
    const Case cases[] = {
        {write("mntr", "RGB ", "Lab ", "acsp"), 0},
        {write("scnr", "RGB ", "XYZ ", "acsp"), 0},
        {write("prtr", "RGB ", "Lab ", "acsp"), -6},
        {write("mntr", "CMYK", "Lab ", "acsp"), -6},
        {write("mntr", "RGB ", "Luv ", "acsp"), -7},
        {write("mntr", "RGB ", "Lab ", "nope"), -5},
        {write("mntr", "RGB ", "Lab ", "acsp", 100), -3},
        {dir_ + "/missing.icc", -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clr_CheckIccProfile(c.path.c_str()), c.result) << c.path;
    EXPECT_EQ(clr_CheckIccProfile(nullptr), -1);
}

// The user names a profile by its Windows path: a drive path is the platform's file of that
// drive under the state directory.
TEST_F(IccProfile, DrivePathsNameThePlatformsFiles)
{
    win32::set_state_directory(dir_);
    const std::string written = write("mntr", "RGB ", "XYZ ", "acsp");
    ASSERT_TRUE(win32::make_directories(dir_ + "/drives/c/colour"));
    ASSERT_EQ(std::rename(written.c_str(), (dir_ + "/drives/c/colour/monitor.icc").c_str()), 0);
    EXPECT_EQ(clr_CheckIccProfile("c:\\colour\\monitor.icc"), 0);
    // An upper-case drive letter is accepted too, and a file absent there gives the same -2 as a
    // missing plain path.
    EXPECT_EQ(clr_CheckIccProfile("C:\\colour\\other.icc"), -2);
}

}  // namespace
