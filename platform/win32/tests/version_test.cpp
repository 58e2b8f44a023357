// The injected Windows version as programs read it: both record forms of both version calls,
// the WOW64 test looked up in kernel32 by name, the redirection switch and the version text a
// child process takes from its environment.
#include <gtest/gtest.h>

#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/system_info.h"
#include "platform/win32/token.h"

namespace {

// Injects a Windows version through set_version and checks what the version calls then answer.
// Settings go in as a whole VersionSettings value, and the tests call set_version again after each
// change to it. The WOW64 test and the redirection switch are reached through GetProcAddress, the
// way a program finds them at run time. The environment text test injects nothing: it turns
// settings into text and parses that back.
class Version : public ::testing::Test {
protected:
    // The injected settings outlive a test, so the defaults are put back here; otherwise the next
    // test would start from this one's version.
    void TearDown() override { win32::set_version({}); }
};

TEST_F(Version, EachRecordFormAnswersItsFieldsAndTheExtendedOneCanBeRefusedAlone)
{
    win32::VersionSettings server;
    server.major = 5;
    server.minor = 2;
    server.build = 3790;
    server.product_type = VER_NT_SERVER;
    server.suite_mask = VER_SUITE_PERSONAL;
    server.service_pack_major = 2;
    win32::set_version(server);

    OSVERSIONINFOEXA ex{};
    // The size word selects the record form, so it is filled in before the call; the cast only
    // passes the larger record through the basic pointer type.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.dwMinorVersion, 2u);
    EXPECT_EQ(ex.dwBuildNumber, 3790u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    EXPECT_EQ(ex.wSuiteMask, VER_SUITE_PERSONAL);
    EXPECT_EQ(ex.wServicePackMajor, 2);
    OSVERSIONINFOEXW wide{};
    wide.dwOSVersionInfoSize = sizeof wide;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&wide)));
    EXPECT_EQ(wide.wProductType, VER_NT_SERVER);

    server.extended_readable = false;
    win32::set_version(server);
    // Clears any earlier error, so the code checked below has to come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&wide)));
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    ASSERT_TRUE(GetVersionExA(&basic)) << "the basic record is still answered";
    EXPECT_EQ(basic.dwBuildNumber, 3790u);

    // One byte more than the basic record matches neither form, so the call must fail although the
    // basic form is still readable.
    basic.dwOSVersionInfoSize = sizeof basic + 1;
    EXPECT_FALSE(GetVersionExA(&basic)) << "a size word that names no record";
    // This is the wider switch: with it off, even a correctly sized basic record is refused.
    server.readable = false;
    win32::set_version(server);
    basic.dwOSVersionInfoSize = sizeof basic;
    EXPECT_FALSE(GetVersionExA(&basic));
}

TEST_F(Version, OnlyA32BitProgramOnA64BitSystemRunsUnderWow64)
{
    HMODULE kernel32 = LoadLibraryA("kernel32");
    ASSERT_NE(kernel32, nullptr) << "a bare name means the .dll";
    using IsWow64 = BOOL (*)(HANDLE, BOOL*);
    auto is_wow64 = win32::proc_as<IsWow64>(GetProcAddress(kernel32, "IsWow64Process"));
    ASSERT_NE(is_wow64, nullptr);
    struct Case {
        bool system_64bit, program_32bit, wow64;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        win32::VersionSettings v;
        v.system_64bit = c.system_64bit;
        v.program_32bit = c.program_32bit;
        win32::set_version(v);
        // 7 is neither TRUE nor FALSE, so a call that succeeds without writing its result fails
        // the comparison.
        BOOL wow64 = 7;
        ASSERT_TRUE(is_wow64(GetCurrentProcess(), &wow64));
        EXPECT_EQ(wow64, c.wow64 ? TRUE : FALSE) << c.system_64bit << " " << c.program_32bit;
    }
    BOOL wow64 = FALSE;
    EXPECT_FALSE(is_wow64(reinterpret_cast<HANDLE>(0x1234), &wow64)) << "another process is not known here";
    EXPECT_FALSE(is_wow64(GetCurrentProcess(), nullptr));
    FreeLibrary(kernel32);
}

TEST_F(Version, RedirectionSwitchesAreRecordedInOrder)
{
    // Taking the record empties it, so switches left by earlier code cannot show up in the list
    // checked below.
    win32::wow64_redirection_take();
    HMODULE kernel32 = GetModuleHandleW(u"kernel32");
    using Switch = BOOLEAN (*)(BOOLEAN);
    auto enable = win32::proc_as<Switch>(GetProcAddress(kernel32, "Wow64EnableWow64FsRedirection"));
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable(0));
    EXPECT_TRUE(enable(1));
    EXPECT_EQ(win32::wow64_redirection_take(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(win32::wow64_redirection_take().empty());
}

TEST_F(Version, TheEnvironmentTextReadsBackAsTheSettingsItWasMadeFrom)
{
    win32::VersionSettings v;
    v.major = 4;
    v.minor = 10;
    // The high word is set too, so the round trip shows that the full 32-bit build number survives
    // and not just 2222.
    v.build = 0x045A0000 | 2222;
    v.platform = VER_PLATFORM_WIN32_WINDOWS;
    v.product_type = VER_NT_SERVER;
    v.suite_mask = 0x200;
    v.service_pack_major = 1;
    v.extended_readable = false;
    v.system_64bit = false;
    v.program_32bit = true;
    win32::VersionSettings back;
    ASSERT_TRUE(win32::parse_version_text(win32::version_text(v), back)) << win32::version_text(v);
    EXPECT_EQ(win32::version_text(back), win32::version_text(v));
    EXPECT_EQ(back.build, v.build);
    EXPECT_FALSE(back.system_64bit);
    EXPECT_TRUE(back.program_32bit);

    // The target still holds the values parsed above, yet its build must come out as 9200: parsing
    // starts from the defaults, not from what the target held.
    ASSERT_TRUE(win32::parse_version_text("6.0,product=3", back));
    EXPECT_EQ(back.major, 6u);
    EXPECT_EQ(back.minor, 0u);
    EXPECT_EQ(back.build, 9200u) << "a word not given keeps its default";
    EXPECT_EQ(back.product_type, VER_NT_SERVER);
    ASSERT_TRUE(win32::parse_version_text("unreadable", back));
    EXPECT_FALSE(back.readable);

    // Among these are a missing minor number, a minor that is no number, too many parts, an
    // unknown key, a key without a value and a key without a version before it.
    const char* refused[] = {"", "6", "6.x", "6.2.1.4", "6.2 system=16", "6.2 colour=1", "6.2 product=", "product=3"};
    for (const char* text : refused) {
        win32::VersionSettings kept;
        // A marker that none of the texts contains; finding it afterwards shows that a refused
        // text leaves the target's major number alone.
        kept.major = 99;
        EXPECT_FALSE(win32::parse_version_text(text, kept)) << text;
        EXPECT_EQ(kept.major, 99u) << text;
    }
}

}  // namespace
