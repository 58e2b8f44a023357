// The profile is outside input: whatever lies at the path, VLX_LoadVLX32 either makes an
// engine that works or answers 0 with its reason in the log, and keeps nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "outside/colour_library/tests/colour_library_fixture.h"

namespace {

using ColourLibraryProfiles = ColourLibraryTest;

void put_u32(std::vector<BYTE>* bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<BYTE>(value >> (24 - 8 * i));
}

TEST_F(ColourLibraryProfiles, DamagedOrWrongProfilesAreRefused)
{
    const std::vector<BYTE> good = installed_profile();
    ASSERT_GT(good.size(), 1000u);
    auto changed = [&good](auto change) {
        std::vector<BYTE> bytes = good;
        change(&bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "too short"},
        {"shorter than a header", std::vector<BYTE>(good.begin(), good.begin() + 100), "too short"},
        {"cut after the tag table", std::vector<BYTE>(good.begin(), good.begin() + 400), "LittleCMS"},
        {"no profile signature", changed([](auto* b) { std::memcpy(b->data() + 36, "xxxx", 4); }), "LittleCMS"},
        {"a tag count past the end", changed([](auto* b) { put_u32(b, 128, 0x0FFFFFFF); }), "LittleCMS"},
        {"every tag beyond the file", changed([](auto* b) {
             const std::uint32_t tags = (*b)[128] << 24 | (*b)[129] << 16 | (*b)[130] << 8 | (*b)[131];
             for (std::uint32_t t = 0; t < tags; ++t)
                 put_u32(b, 132 + 12 * t + 4, 0x7FFFFF00);
         }),
         "LittleCMS"},
        {"a monitor profile", srgb_profile_as(cmsSigDisplayClass), "not a printer profile"},
        {"an abstract profile", srgb_profile_as(cmsSigAbstractClass), "not a printer profile"},
        {"a device link", srgb_profile_as(cmsSigLinkClass), "not a printer profile"},
        {"random bytes", std::vector<BYTE>(4096, 0xA5), "LittleCMS"},
    };
    for (const Case& c : cases) {
        reset_();
        EXPECT_EQ(load(c.bytes), 0u) << c.what;
        EXPECT_NE(calls().find(std::string("= 0\nnote: ")), std::string::npos) << c.what << ": " << calls();
        EXPECT_NE(calls().find(c.reason), std::string::npos) << c.what << ": " << calls();
        EXPECT_EQ(engines_(), 0) << c.what;
    }
}

TEST_F(ColourLibraryProfiles, PathsThatHoldNoProfileAreRefused)
{
    const std::string profiles = dir_ + "/drives/c/profiles";
    ASSERT_EQ(mkfifo((profiles + "/pipe.icc").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((profiles + "/folder.icc").c_str(), 0700), 0);
    // Opened as a regular file only, so a link as the last part is refused like a pipe.
    ASSERT_EQ(symlink((driver_directory() + "/" + model_file_name("DVC5200.DDD", 1)).c_str(),
                      (profiles + "/link.icc").c_str()),
              0);
    // Larger than any profile: refused by its size alone, before anything is read.
    write_profile("huge.icc", installed_profile());
    ASSERT_EQ(truncate((profiles + "/huge.icc").c_str(), off_t{kVlxMaxProfileBytes} + 1), 0);

    struct Case {
        const char16_t* path;
        const char* reason;
    } cases[] = {
        {u"c:\\profiles\\missing.icc", "cannot be opened"},
        {u"c:\\profiles\\pipe.icc", "cannot be opened"},
        {u"c:\\profiles\\folder.icc", "cannot be opened"},
        {u"c:\\profiles\\link.icc", "cannot be opened"},
        {u"c:\\profiles\\huge.icc", "too large"},
        {u"", "no profile path"},
        {nullptr, "no profile path"},
    };
    for (const Case& c : cases) {
        reset_();
        EXPECT_EQ(vlx_.load(c.path), 0u);
        EXPECT_NE(calls().find(c.reason), std::string::npos) << calls();
    }
    EXPECT_EQ(engines_(), 0);
}

// Bytes changed all over a real profile: each load either fails cleanly or gives an engine
// that converts a picture (the sanitizers watch both).
TEST_F(ColourLibraryProfiles, ChangedBytesNeverBreakTheLibrary)
{
    const std::vector<BYTE> good = installed_profile();
    const Picture ramp = ramp_picture(4);
    constexpr int kRounds = 32;
    std::uint32_t seed = 12345;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BYTE> bytes = good;
        // Most changes fall in the header and the tag table, where a profile is held together.
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t span = (k % 2 == 0) ? std::min<std::size_t>(bytes.size(), 512) : bytes.size();
            bytes[(seed >> 8) % span] = static_cast<BYTE>(seed >> 24);
        }
        const ULONGLONG engine = vlx_.load(write_profile("changed.icc", bytes).c_str());
        if (engine == 0)
            continue;
        std::vector<BYTE> out;
        EXPECT_GE(run_picture(engine, VLX_MODE_LEVELS_AND_PROOF, ramp, 2, &out), VLX_OK) << round;
        EXPECT_EQ(vlx_.free(engine), VLX_OK);
    }
    EXPECT_EQ(engines_(), 0);
}

}  // namespace
