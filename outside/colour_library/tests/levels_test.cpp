// The two passes: the first gathers the levels of the whole picture over all its strips, the
// end answers whether the second would change anything, and the second applies the levels
// before the proofing transform.
#include <algorithm>

#include "outside/colour_library/tests/colour_library_fixture.h"

namespace {

using ColourLibraryLevels = ColourLibraryTest;

// A picture whose strips each cover half the range: together they cover all of it.
Picture halves_picture()
{
    Picture top = range_picture(128, 8, 0, 127);
    const Picture bottom = range_picture(128, 8, 128, 255);
    top.pixels.insert(top.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
    top.height = 16;
    return top;
}

TEST_F(ColourLibraryLevels, EndAnswersWhetherTheSecondPassChangesAnything)
{
    const ULONGLONG installed = load(installed_profile());
    const ULONGLONG unchanging = load(srgb_profile_as(cmsSigOutputClass));
    ASSERT_NE(installed, 0u);
    ASSERT_NE(unchanging, 0u) << calls();

    struct Case {
        const char* what;
        bool installed_profile;
        DWORD mode;
        Picture picture;
        DWORD rows;
        int end;
    } cases[] = {
        {"full range, levels only", true, VLX_MODE_LEVELS_ONLY, ramp_picture(8), 8, VLX_NOTHING_TO_CHANGE},
        {"narrow range, levels only", true, VLX_MODE_LEVELS_ONLY, range_picture(64, 8, 64, 191), 8, VLX_OK},
        {"each strip narrow, the picture full", true, VLX_MODE_LEVELS_ONLY, halves_picture(), 8,
         VLX_NOTHING_TO_CHANGE},
        {"flat fill, too few levels to stretch", true, VLX_MODE_LEVELS_ONLY, range_picture(64, 8, 100, 140), 4,
         VLX_NOTHING_TO_CHANGE},
        {"full range through a profile that changes colours", true, VLX_MODE_LEVELS_AND_PROOF, ramp_picture(8), 3,
         VLX_OK},
        {"full range through a profile that changes none", false, VLX_MODE_LEVELS_AND_PROOF, ramp_picture(8), 3,
         VLX_NOTHING_TO_CHANGE},
        {"narrow range through a profile that changes none", false, VLX_MODE_LEVELS_AND_PROOF,
         range_picture(64, 8, 64, 191), 8, VLX_OK},
        {"narrow range, proof only, a profile that changes none", false, VLX_MODE_PROOF_ONLY,
         range_picture(64, 8, 64, 191), 8, VLX_NOTHING_TO_CHANGE},
        {"a mode not listed works as levels and proof", false, 77, range_picture(64, 8, 64, 191), 8, VLX_OK},
        {"no strips at all", true, VLX_MODE_LEVELS_AND_PROOF, Picture{}, 1, VLX_NOTHING_TO_CHANGE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_picture(c.installed_profile ? installed : unchanging, c.mode, c.picture, c.rows, nullptr), c.end)
            << c.what << "\n"
            << calls();
}

TEST_F(ColourLibraryLevels, SecondPassStretchesThePictureThenProofsIt)
{
    const std::vector<BYTE> profile = installed_profile();
    const ULONGLONG engine = load(profile);
    ASSERT_NE(engine, 0u);
    // Components 64..191, and a few stray ones (fewer than one in a thousand) at each end,
    // which do not hold the range open.
    Picture picture = range_picture(200, 30, 64, 191);
    picture.pixels[5] = 0;
    picture.pixels[1000] = 255;

    std::vector<BYTE> stretched;
    ASSERT_EQ(run_picture(engine, VLX_MODE_LEVELS_ONLY, picture, 7, &stretched), VLX_OK);
    ASSERT_EQ(stretched.size(), picture.pixels.size());
    // The same value always maps to the same value, in order, from 0 to 255.
    BYTE map[256] = {};
    bool seen[256] = {};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const BYTE v = picture.pixels[i];
        if (seen[v]) {
            ASSERT_EQ(stretched[i], map[v]) << int(v);
        }
        seen[v] = true;
        map[v] = stretched[i];
    }
    EXPECT_EQ(map[64], 0);
    EXPECT_EQ(map[191], 255);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[255], 255);
    EXPECT_NEAR(map[128], 128, 1);
    for (int v = 65; v <= 191; ++v)
        EXPECT_GT(map[v], map[v - 1]) << v;

    // Levels and proof: the stretched picture through LittleCMS's proof.
    std::vector<BYTE> both;
    ASSERT_EQ(run_picture(engine, VLX_MODE_LEVELS_AND_PROOF, picture, 11, &both), VLX_OK);
    EXPECT_EQ(both, ReferenceProof(profile).apply(stretched));
}

TEST_F(ColourLibraryLevels, EveryStripTakesTheLevelsOfTheWholePicture)
{
    const ULONGLONG engine = load(installed_profile());
    ASSERT_NE(engine, 0u);
    // The dark strip alone would stretch to the full range; with the bright strip beside it,
    // the picture spans 32..223 and the dark strip keeps its order within that.
    Picture picture = range_picture(128, 8, 32, 100);
    const Picture bright = range_picture(128, 8, 150, 223);
    picture.pixels.insert(picture.pixels.end(), bright.pixels.begin(), bright.pixels.end());
    picture.height = 16;

    std::vector<BYTE> out;
    ASSERT_EQ(run_picture(engine, VLX_MODE_LEVELS_ONLY, picture, 8, &out), VLX_OK);
    const std::size_t half = out.size() / 2;
    EXPECT_EQ(*std::min_element(out.begin(), out.begin() + half), 0);
    EXPECT_LT(*std::max_element(out.begin(), out.begin() + half), 128) << "the dark strip stays dark";
    EXPECT_GT(*std::min_element(out.begin() + half, out.end()), 128) << "the bright strip stays bright";
    EXPECT_EQ(*std::max_element(out.begin() + half, out.end()), 255);
}

}  // namespace
