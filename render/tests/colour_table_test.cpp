// Colour tables: the output curve, white-point tables, profiles made to order (curves, refusals,
// sizes that do not fit their tags, lookup-table grids) and the RGB display profiles of the
// system converted side by side with LittleCMS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/state_dir.h"
#include "render/frontend/colour_helpers.h"
#include "render/frontend/colour_table.h"
#include "render/frontend/icc_profile.h"
#include "render/tests/icc_profile_builder.h"

// After the platform's types: LittleCMS defines TRUE and FALSE as macros.
#include <lcms2.h>

namespace {

using icc_test::Bytes;
using icc_test::Profile;

// sRGB decoding and the D50-adapted sRGB colorants, for profiles and references of the tests.
double srgb_decode(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
void linear_srgb_to_xyz_d50(double r, double g, double b, double out[3])
{
    out[0] = 0.4361 * r + 0.3851 * g + 0.1431 * b;
    out[1] = 0.2225 * r + 0.7169 * g + 0.0606 * b;
    out[2] = 0.0139 * r + 0.0971 * g + 0.7141 * b;
}

// A colour ramp in blue, green, red order: the three primaries, their mixtures and gray, each
// from 0 to 255, and some mixed colours.
std::vector<BYTE> colour_ramp()
{
    std::vector<BYTE> ramp;
    const int directions[7][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    for (const auto& d : directions)
        for (int v = 0; v < 256; v += 3)
            for (int c = 0; c < 3; ++c)
                ramp.push_back(static_cast<BYTE>(d[c] * v));
    for (int i = 0; i < 200; ++i)
        for (int c = 0; c < 3; ++c)
            ramp.push_back(static_cast<BYTE>((i * 37 + c * 91) % 256));
    return ramp;
}

// The largest difference of one component between our conversion and LittleCMS's of the profile
// to sRGB.
int largest_difference_to_lcms(const ColourTable& table, const std::string& path)
{
    const std::vector<BYTE> ramp = colour_ramp();
    const DWORD pixels = static_cast<DWORD>(ramp.size() / 3);
    std::vector<BYTE> ours(ramp.size()), theirs(ramp.size());
    icc_ConvertRun(&table, ramp.data(), ours.data(), pixels);
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!t)
        return 1000;
    cmsDoTransform(t, ramp.data(), theirs.data(), pixels);
    cmsDeleteTransform(t);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    int worst = 0;
    for (size_t i = 0; i < ramp.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - theirs[i]));
    return worst;
}

class Profiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("icc_profiles");
        ASSERT_FALSE(dir_.empty());
        icc_InitTable(&table_);
    }
    void TearDown() override
    {
        icc_FreeTable(&table_);
        win32::remove_directory_tree(dir_);
    }
    std::string write(const Bytes& bytes, const std::string& name = "test.icc")
    {
        const std::string path = dir_ + "/" + name;
        icc_test::write_file(path, bytes);
        return path;
    }
    int load(const Bytes& bytes) { return icc_LoadProfile(&table_, write(bytes).c_str()); }
    std::string dir_;
    ColourTable table_;
};

TEST(OutputCurve, EncodesTwelveBitLinearValuesAsSrgb)
{
    const BYTE* curve = icc_OutputCurve();
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[1], 1);
    EXPECT_EQ(curve[2], 2);
    EXPECT_EQ(curve[4095], 255);
    EXPECT_EQ(curve[819], 124) << "20 % linear";
    for (int i = 1; i < kOutputCurveEntries; ++i)
        ASSERT_LE(curve[i - 1], curve[i]);
}

TEST(WhitePointTable, EveryWhitePointAndGammaKeepsWhiteWhiteAndBlackBlack)
{
    for (LONG kelvin : {5000, 6500, 9300})
        for (LONG gamma : {10, 14, 18, 22, 26}) {
            ColourTable table;
            icc_InitTable(&table);
            ASSERT_EQ(icc_BuildWhitePointTable(&table, kelvin, gamma), 0);
            const BYTE in[6] = {255, 255, 255, 0, 0, 0};
            BYTE out[6];
            icc_ConvertRun(&table, in, out, 2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(out[i], 255) << kelvin << " K, gamma " << gamma;
                EXPECT_EQ(out[3 + i], 0) << kelvin << " K, gamma " << gamma;
            }
            EXPECT_EQ(table.white_adapted, kelvin == 6500 ? 0 : 1);
        }
}

TEST(WhitePointTable, SixtyFiveHundredAtGammaTwoPointTwoIsCloseToSrgb)
{
    ColourTable table;
    icc_InitTable(&table);
    ASSERT_EQ(icc_BuildWhitePointTable(&table, 6500, 22), 0);
    EXPECT_EQ(table.curves[0][255], 65535);
    const BYTE in[9] = {128, 128, 128, 0, 0, 255, 200, 100, 50};
    BYTE out[9];
    icc_ConvertRun(&table, in, out, 3);
    EXPECT_NEAR(out[0], 128, 2);
    EXPECT_NEAR(out[5], 255, 1) << "red stays red";
    EXPECT_NEAR(out[3], 0, 1);
    EXPECT_NEAR(out[6], 200, 3);
    EXPECT_NEAR(out[8], 46, 1) << "gamma 2.2 is darker than sRGB in the shadows";

    EXPECT_EQ(icc_BuildWhitePointTable(&table, 5500, 22), -1);
    EXPECT_EQ(table.mode, TABLE_NONE);
    EXPECT_EQ(icc_BuildWhitePointTable(&table, 6500, 20), -1);
    icc_ConvertRun(&table, in, out, 3);
    EXPECT_EQ(std::vector<BYTE>(out, out + 9), std::vector<BYTE>(in, in + 9)) << "a table of no mode copies";
    icc_ConvertRun(nullptr, in, out, 3);
    EXPECT_EQ(out[8], 50);
}

TEST_F(Profiles, CurveTagsBecomeInputCurves)
{
    struct Case {
        const char* what;
        std::vector<WORD> entries;
        int index;
        WORD value;
        int tolerance;  // for values that truncate a product of fractions
    } const cases[] = {
        {"a gamma of 0x0233 reaches 65535", {0x0233}, 255, 65535, 0},
        {"a gamma starts at 0", {0x0233}, 0, 0, 0},
        {"a gamma of 0x0233 in the middle", {0x0233}, 128, 14393, 1},
        {"a gamma of 1.0 is linear", {0x0100}, 51, 13107, 1},
        {"no entries is the identity", {}, 100, 25700, 0},
        {"two entries are interpolated", {0, 65535}, 51, 13107, 1},
        {"two entries keep the last", {1000, 2000}, 255, 2000, 0},
        {"four entries", {0, 300, 600, 900}, 85, 300, 0},
        {"1024 entries", std::vector<WORD>(1024, 4242), 128, 4242, 0},
    };
    for (const Case& c : cases) {
        Profile p = icc_test::srgb_like();
        p.tags[4].second = icc_test::curve(c.entries);
        ASSERT_EQ(load(p.bytes()), ICC_OK) << c.what;
        EXPECT_EQ(table_.mode, TABLE_MATRIX);
        EXPECT_NEAR(table_.curves[0][c.index], c.value, c.tolerance) << c.what;
    }
    std::vector<WORD> as_is(256);
    for (int i = 0; i < 256; ++i)
        as_is[i] = static_cast<WORD>(i * 3);
    Profile p = icc_test::srgb_like();
    p.tags[5].second = icc_test::curve(as_is);
    ASSERT_EQ(load(p.bytes()), ICC_OK);
    EXPECT_EQ(table_.curves[1][200], 600) << "256 entries are taken as they are";
}

TEST_F(Profiles, ProfilesOfAnotherKindOrWithoutTheirTagsAreRefused)
{
    struct Case {
        const char* what;
        void (*change)(Profile&);
        int result;
    } const cases[] = {
        {"no acsp", [](Profile& p) { p.signature = "xxxx"; }, ICC_NOT_A_PROFILE},
        {"CMYK", [](Profile& p) { p.space = "CMYK"; }, ICC_NOT_ACCEPTED},
        {"a monitor with a Lab connection space", [](Profile& p) { p.pcs = "Lab "; }, ICC_NOT_ACCEPTED},
        {"a printer profile", [](Profile& p) { p.profile_class = "prtr"; }, ICC_NOT_ACCEPTED},
        {"an unknown connection space", [](Profile& p) { p.pcs = "Luv "; }, ICC_NO_TABLE},
        {"no blue curve", [](Profile& p) { p.tags.pop_back(); }, ICC_NO_TABLE},
        {"no white point", [](Profile& p) { p.tags.erase(p.tags.begin() + 3); }, ICC_NO_TABLE},
        {"a parametric curve", [](Profile& p) { std::copy_n("para", 4, p.tags[4].second.begin()); }, ICC_NO_TABLE},
        {"colorants of no white",
         [](Profile& p) {
             for (int i = 0; i < 3; ++i)
                 p.tags[i].second = icc_test::xyz(0, 0, 0);
         },
         ICC_NO_TABLE},
        {"a scanner's lookup table of another type, and no matrix",
         [](Profile& p) {
             p.profile_class = "scnr";
             p.tags.erase(p.tags.begin());
             p.tag("A2B0", Bytes(64, 0));
         },
         ICC_NO_TABLE},
    };
    for (const Case& c : cases) {
        Profile p = icc_test::srgb_like();
        c.change(p);
        EXPECT_EQ(load(p.bytes()), c.result) << c.what;
        EXPECT_EQ(table_.mode, TABLE_NONE) << c.what;
    }
    EXPECT_EQ(icc_LoadProfile(&table_, (dir_ + "/none.icc").c_str()), ICC_CANNOT_OPEN);
    EXPECT_EQ(icc_LoadProfile(&table_, dir_.c_str()), ICC_CANNOT_OPEN) << "a directory";
}

// Outside input: sizes that do not fit their tag or the file are refused before anything is
// read or allocated from them.
TEST_F(Profiles, CountsAndSizesThatDoNotFitAreRefused)
{
    struct Case {
        const char* what;
        void (*change)(Bytes&);
        int result;
    } const cases[] = {
        {"shorter than the header", [](Bytes& b) { b.resize(100); }, ICC_READ_FAILED},
        {"a tag count past the file", [](Bytes& b) { b[128] = 0x10; }, ICC_READ_FAILED},
        {"a tag past the file end",
         [](Bytes& b) { b[132 + 4] = 0x7F; },  // the first tag's offset
         ICC_READ_FAILED},
        {"a tag size past the file end", [](Bytes& b) { b[132 + 8] = 0x40; }, ICC_READ_FAILED},
        {"a curve count past its tag",
         [](Bytes& b) {
             // rTRC is the fifth tag; its count is the third word of its data
             const std::uint32_t at = (b[132 + 48 + 4] << 24) | (b[132 + 48 + 5] << 16) | (b[132 + 48 + 6] << 8) |
                                      b[132 + 48 + 7];
             b[at + 8] = 0x40;
         },
         ICC_NO_TABLE},
        {"an XYZ tag cut short",
         [](Bytes& b) { b[132 + 11] = 12; },  // rXYZ's size
         ICC_NO_TABLE},
    };
    for (const Case& c : cases) {
        Bytes b = icc_test::srgb_like().bytes();
        c.change(b);
        EXPECT_EQ(load(b), c.result) << c.what;
        EXPECT_EQ(table_.mode, TABLE_NONE) << c.what;
    }
}

// A scanner profile whose lookup table holds the sRGB colours. A lut16 has input tables that
// decode sRGB, a grid of linear RGB to the connection space and identity output tables; a lut8,
// whose bytes would lose the shadows in a decoding table, takes the encoded values straight into
// a grid that decodes them at its nodes.
Profile srgb_scanner(bool lab, int points = 9, int entry_bytes = 2)
{
    const bool lut8 = entry_bytes == 1;
    auto decode = [lut8](int, double v) { return lut8 ? v : srgb_decode(v); };
    auto identity = [](int, double v) { return v; };
    // The table's values are 16-bit numbers, those of a lut8 its bytes x 256.
    const double top = lut8 ? 65280.0 : 65535.0;
    auto grid = [lab, lut8, top](double r, double g, double b, double out[3]) {
        double xyz[3];
        if (lut8)
            r = srgb_decode(r), g = srgb_decode(g), b = srgb_decode(b);
        linear_srgb_to_xyz_d50(r, g, b, xyz);
        if (!lab) {
            for (int i = 0; i < 3; ++i)
                out[i] = xyz[i] * 32768.0 / top;
            return;
        }
        const double white[3] = {0.9642, 1.0, 0.8249};
        double f[3];
        for (int i = 0; i < 3; ++i) {
            const double t = xyz[i] / white[i];
            f[i] = t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116;
        }
        out[0] = (116 * f[1] - 16) * 652.8 / top;
        out[1] = (500 * (f[0] - f[1]) + 128) * 256 / top;
        out[2] = (200 * (f[1] - f[2]) + 128) * 256 / top;
    };
    Profile p;
    p.profile_class = "scnr";
    p.pcs = lab ? "Lab " : "XYZ ";
    p.tag("wtpt", icc_test::xyz(0.9642, 1.0, 0.8249))
        .tag("A2B0", icc_test::lut(entry_bytes, points, 256, 2, decode, grid, identity));
    return p;
}

// The profiles hold sRGB itself, so the conversion should give back what it is given. A lut16
// grid in XYZ is linear in the decoded input and LittleCMS interpolates it as we do; one in Lab
// is not, so there the colours themselves are the reference (a grid of 17 points a side, whose
// nodes are ours). A lut8 holds a byte for each number: about one unit of a and b, which the
// steep start of the sRGB encoding turns into several levels of a channel near 0, so there the
// measure is the light of each channel.
TEST_F(Profiles, AScannersLookupTableBecomesAGridThatGivesItsColoursBack)
{
    struct Case {
        const char* what;
        bool lab;
        int points, entry_bytes;
        int levels;    // the largest difference of a channel, or -1 where light is the measure
        double light;  // the largest difference of a channel's linear light
        bool like_lcms;
    } const cases[] = {
        {"lut16, XYZ", false, 9, 2, 2, 0.005, true},
        {"lut16, Lab", true, 17, 2, 2, 0.005, false},
        {"lut8, Lab", true, 17, 1, -1, 0.03, false},
    };
    for (const Case& c : cases) {
        const std::string path = write(srgb_scanner(c.lab, c.points, c.entry_bytes).bytes(), "scanner.icc");
        ASSERT_EQ(icc_LoadProfile(&table_, path.c_str()), ICC_OK) << c.what;
        EXPECT_EQ(table_.mode, TABLE_GRID);
        ASSERT_NE(table_.grid, nullptr);
        const std::vector<BYTE> ramp = colour_ramp();
        std::vector<BYTE> out(ramp.size());
        icc_ConvertRun(&table_, ramp.data(), out.data(), static_cast<DWORD>(ramp.size() / 3));
        int levels = 0;
        double light = 0;
        for (size_t i = 0; i < ramp.size(); ++i) {
            levels = std::max(levels, std::abs(out[i] - ramp[i]));
            light = std::max(light, std::fabs(srgb_decode(out[i] / 255.0) - srgb_decode(ramp[i] / 255.0)));
        }
        if (c.levels >= 0) {
            EXPECT_LE(levels, c.levels) << c.what;
        }
        EXPECT_LE(light, c.light) << c.what;
        if (c.like_lcms) {
            EXPECT_LE(largest_difference_to_lcms(table_, path), 3) << c.what;
        }
    }
}

TEST_F(Profiles, LookupTablesThatDoNotFitTheirTagAreRefused)
{
    struct Case {
        const char* what;
        void (*change)(Bytes& lut);
        int result;
    } const cases[] = {
        {"one grid point", [](Bytes& l) { l[10] = 1; }, ICC_NO_TABLE},
        {"no grid points", [](Bytes& l) { l[10] = 0; }, ICC_NO_TABLE},
        {"a grid larger than the tag", [](Bytes& l) { l[10] = 200; }, ICC_NO_TABLE},
        {"input tables larger than the tag", [](Bytes& l) { l[48] = 0x0F; }, ICC_NO_TABLE},
        {"one input entry", [](Bytes& l) { l[48] = 0, l[49] = 1; }, ICC_NO_TABLE},
        {"four output channels", [](Bytes& l) { l[9] = 4; }, ICC_NO_TABLE},
        {"cut short", [](Bytes& l) { l.resize(l.size() - 2); }, ICC_NO_TABLE},
        {"a tag of one byte", [](Bytes& l) { l.resize(1); }, ICC_NO_TABLE},
    };
    for (const Case& c : cases) {
        Profile p = srgb_scanner(false, 5);
        c.change(p.tags[1].second);
        EXPECT_EQ(load(p.bytes()), c.result) << c.what;
        EXPECT_EQ(table_.mode, TABLE_NONE) << c.what;
        EXPECT_EQ(table_.grid, nullptr) << c.what;
    }
    // A scanner profile without a lookup table but with the matrix tags becomes a matrix.
    Profile p = icc_test::srgb_like();
    p.profile_class = "scnr";
    ASSERT_EQ(load(p.bytes()), ICC_OK);
    EXPECT_EQ(table_.mode, TABLE_MATRIX);
}

TEST_F(Profiles, ARefusedProfileLeavesNoTableBehind)
{
    ASSERT_EQ(load(srgb_scanner(false).bytes()), ICC_OK);
    ASSERT_NE(table_.grid, nullptr);
    Profile broken = icc_test::srgb_like();
    broken.space = "CMYK";
    EXPECT_EQ(load(broken.bytes()), ICC_NOT_ACCEPTED);
    EXPECT_EQ(table_.mode, TABLE_NONE);
    EXPECT_EQ(table_.grid, nullptr);
}

// RGB display profiles of the system, converted to sRGB as LittleCMS converts them: matrix
// profiles whose colorants are adapted to D50, with a D65 white point tag (version 2) or a D50
// one (version 4), and curves of one gamma, of 256 entries and of 1024 and 4096 entries
// resampled.
TEST(SystemProfiles, DisplayProfilesConvertARampWithinThreeLevelsOfLittleCms)
{
    for (const char* path : {"/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc",
                             "/usr/share/color/icc/LStar-RGB.icc", "/usr/share/color/icc/colord/Rec709.icc"}) {
        ColourTable table;
        icc_InitTable(&table);
        ASSERT_EQ(icc_LoadProfile(&table, path), ICC_OK) << path;
        EXPECT_EQ(table.mode, TABLE_MATRIX);
        EXPECT_LE(largest_difference_to_lcms(table, path), 3) << path;
        icc_FreeTable(&table);
    }
}

// Profiles of the system the reader does not take: parametric curves of version 4, a gray
// monitor, colour spaces and named colours in Lab.
TEST(SystemProfiles, ProfilesOfOtherKindsAreRefused)
{
    struct Case {
        const char* path;
        int result;
    } const cases[] = {
        {"/usr/share/color/icc/colord/sRGB.icc", ICC_NO_TABLE},
        {"/usr/share/color/icc/Gray.icc", ICC_NOT_ACCEPTED},
        {"/usr/share/color/icc/ITULab.icc", ICC_NOT_ACCEPTED},
        {"/usr/share/color/icc/colord/x11-colors.icc", ICC_NOT_ACCEPTED},
    };
    for (const Case& c : cases) {
        ColourTable table;
        icc_InitTable(&table);
        EXPECT_EQ(icc_LoadProfile(&table, c.path), c.result) << c.path;
        EXPECT_EQ(table.mode, TABLE_NONE) << c.path;
        icc_FreeTable(&table);
    }
}

TEST(ColourHelpers, MaskToWhiteAndInvertBytes)
{
    const BYTE triplets[9] = {255, 255, 255, 255, 254, 255, 0, 0, 0};
    BYTE out[9];
    clr_MaskToWhite(triplets, out, 3, 1);
    EXPECT_EQ(std::vector<BYTE>(out, out + 9), (std::vector<BYTE>{255, 255, 255, 0, 0, 0, 0, 0, 0}));
    BYTE bytes[4] = {0, 1, 128, 255};
    clr_InvertBytes(bytes, bytes, 2, 2);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{255, 254, 127, 0}));
}

}  // namespace
