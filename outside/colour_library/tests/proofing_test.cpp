// The proofing transform: pixels through the library come out exactly as LittleCMS's own
// proofing transform of the same profile makes them, however the picture is cut in strips.
#include "outside/colour_library/tests/colour_library_fixture.h"

namespace {

using ColourLibraryProofing = ColourLibraryTest;

TEST_F(ColourLibraryProofing, RampMatchesLittleCmsWithTheInstalledProfile)
{
    const std::vector<BYTE> profile = installed_profile();
    const ULONGLONG engine = load(profile);
    ASSERT_NE(engine, 0u) << calls();
    const ReferenceProof reference(profile);
    ASSERT_NE(reference.transform, nullptr);

    // Every value in every channel, so the levels are left as they are; strips of 7 rows and
    // a picture of more pixels than one chunk.
    const Picture ramp = ramp_picture(40);
    const std::vector<BYTE> expected = reference.apply(ramp.pixels);
    ASSERT_NE(expected, ramp.pixels) << "the profile changes colours";
    for (DWORD mode : {VLX_MODE_LEVELS_AND_PROOF, VLX_MODE_PROOF_ONLY}) {
        std::vector<BYTE> converted;
        ASSERT_EQ(run_picture(engine, mode, ramp, 7, &converted), VLX_OK) << mode;
        EXPECT_EQ(converted, expected) << mode;
    }

    // Proof only keeps a narrow picture's levels: LittleCMS's result again.
    const Picture narrow = range_picture(300, 20, 70, 150);
    std::vector<BYTE> converted;
    ASSERT_EQ(run_picture(engine, VLX_MODE_PROOF_ONLY, narrow, 20, &converted), VLX_OK);
    EXPECT_EQ(converted, reference.apply(narrow.pixels));
}

TEST_F(ColourLibraryProofing, ConvertsIntoThePixelsThemselves)
{
    const std::vector<BYTE> profile = installed_profile();
    const ULONGLONG engine = load(profile);
    ASSERT_NE(engine, 0u);
    const Picture ramp = ramp_picture(20);
    ASSERT_EQ(vlx_.begin(engine, VLX_MODE_PROOF_ONLY), VLX_OK);
    ASSERT_EQ(vlx_.param(engine, ramp.pixels.data(), ramp.width, ramp.height), VLX_OK);
    ASSERT_EQ(vlx_.end(engine), VLX_OK);
    std::vector<BYTE> pixels = ramp.pixels;
    ASSERT_EQ(vlx_.convert(engine, pixels.data(), pixels.data(), ramp.width, ramp.height), VLX_OK);
    EXPECT_EQ(pixels, ReferenceProof(profile).apply(ramp.pixels));
}

}  // namespace
