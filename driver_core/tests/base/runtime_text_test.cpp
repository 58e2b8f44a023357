// Base64, obscured strings, code pages, version tests, id map and utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/time.h>

#include "driver_core/base/keyed_list.h"
#include "driver_core/base/runtime_base64.h"
#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_dmaid.h"
#include "driver_core/base/runtime_utils.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "driver_core/ui_module/ui_services.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"

namespace {

using runtime_test::DriverDirectory;

TEST(Base64Decode, SkipsWhiteSpaceAndChecksItsArguments)
{
    BYTE out[32];
    int n = 0;
    // The capacity is judged by whole groups and not by the decoded length: 8 characters are two
    // groups, so 6 bytes are required although "hello" needs only 5.
    ASSERT_EQ(Base64Decode("aGVsbG8=", 8, out, &n, 6), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "hello");
    const char broken[] = "aGVs\r\nbG8=";  // 10 characters: 3 groups, 9 bytes of room
    ASSERT_EQ(Base64Decode(broken, 10, out, &n, 9), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "hello");
    // White space counts towards the required room. Ten characters round up to three groups, so 8
    // bytes are refused with -3 even though only 5 would be written.
    EXPECT_EQ(Base64Decode(broken, 10, out, &n, 8), -3);

    struct Case {
        const char* text;
        int length;
        int capacity;
        int result;
        int bytes;
    };
    const Case cases[] = {
        {"aGk", 3, 3, 0, 1},     // three characters give one byte
        {"aG", 2, 3, 0, 0},      // two give none
        {"aGk=", 4, 3, 0, 2},
        {"", 0, 3, -2, 0},
        {"aGk=", 4, 0, -2, 0},
        {"a*k=", 4, 3, -4, 0},   // outside the alphabet
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a successful call writes the count even when it decodes
        // nothing.
        n = -1;
        EXPECT_EQ(Base64Decode(c.text, c.length, out, &n, c.capacity), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(n, c.bytes) << c.text;
        }
    }
    EXPECT_EQ(Base64Decode(nullptr, 4, out, &n, 3), -1);
    // Five bytes fill two groups of four characters, and one more for the terminator makes 9.
    EXPECT_EQ(Base64EncodedSize(5), 9);
    EXPECT_EQ(Base64EncodedSize(-1), -10);
}

TEST(ObscuredStrings, RoundTripAndRefusals)
{
    WCHAR* stored = nullptr;
    // The first argument picks the direction: 1 obscures and 0 restores. The result is a new block
    // that the caller releases with FreeIfSet.
    ASSERT_EQ(TranscodeObscuredString(1, u"secret \u00e9", &stored), 1);
    ASSERT_NE(stored, nullptr);
    // The stored form has a length divisible by four, which the way back insists on; the five
    // characters at the end of this test are refused for that reason.
    EXPECT_EQ(std::u16string(stored).size() % 4, 0u);
    EXPECT_NE(std::u16string(stored), u"secret \u00e9");
    WCHAR* plain = nullptr;
    ASSERT_EQ(TranscodeObscuredString(0, stored, &plain), 1);
    EXPECT_EQ(std::u16string(plain), u"secret \u00e9");
    FreeIfSet(stored);
    FreeIfSet(plain);

    // A non-null start value proves that a refusal resets the pointer. Otherwise a caller that
    // frees the result afterwards would free garbage.
    WCHAR* out = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(TranscodeObscuredString(1, u"", &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TranscodeObscuredString(0, u"AAAAA", &out), 0) << "not a multiple of four";
}

TEST(CodePages, SizesCountBytesAndCharacters)
{
    // Code page 0 means the ANSI code page, so setting it to 932 makes the results below
    // independent of the host. In 932 each of the kana used here takes two bytes.
    win32::set_ansi_code_page(932);
    EXPECT_EQ(ValidCodePage(0), 932u);
    // An unknown number is treated like 0 and falls back to the ANSI code page.
    EXPECT_EQ(ValidCodePage(4242), 932u);
    EXPECT_EQ(ValidCodePage(CP_UTF8), static_cast<UINT>(CP_UTF8));
    EXPECT_EQ(ValidCodePage(1252), 1252u);

    // A null buffer with size 0 asks for the room needed, terminator included: 2 bytes for the
    // kana, 1 for the letter and 1 for the end.
    EXPECT_EQ(WideToCodePageBuf(0, u"\u3042a", nullptr, 0), 4);
    char buf[8];
    // When the room is too small the return value still tells the size needed, and the buffer
    // becomes an empty string instead of text cut in the middle of a character.
    EXPECT_EQ(WideToCodePageBuf(0, u"\u3042a", buf, 3), 4);
    EXPECT_STREQ(buf, "") << "too small: no text";
    EXPECT_EQ(WideToCodePageBuf(0, u"\u3042a", buf, 4), 4);
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // letter a is one.
    EXPECT_STREQ(buf, "\x82\xA0" "a");
    EXPECT_EQ(WideToCodePageBuf(0, u"a", buf, -1), 0);

    // The accented letter takes 2 bytes, the character beyond the basic plane 4 and the terminator
    // 1.
    EXPECT_EQ(WideToUtf8Buf(u"\u00e9\U0001F600", nullptr, 0), 7);
    EXPECT_EQ(WideToUtf8Buf(u"x", nullptr, 4), 0) << "a size without a buffer";

    int chars = 0;
    WCHAR* wide = MultiByteToWideAlloc(0, "\x82\xA0" "a", &chars);
    ASSERT_NE(wide, nullptr);
    // This count leaves out the terminator, although the block has room for it: two characters, at
    // least three units.
    EXPECT_EQ(chars, 2);
    EXPECT_EQ(std::u16string(wide), u"\u3042a");
    EXPECT_EQ(GlobalSize(wide) >= 3 * sizeof(WCHAR), true);
    FreeIfSet(wide);
    WCHAR out[4];
    EXPECT_EQ(CodePageToWideBuf(0, out, "\x82\xA0\x82\xA2", 4), 2);
    EXPECT_EQ(std::u16string(out), u"\u3042\u3044");

    int size = 0;
    char* utf8 = AnsiToUtf8("\x82\xA0", &size);
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "\xE3\x81\x82");
    // Unlike the character count above, this size includes the terminator: 3 bytes of text and 1
    // for the end.
    EXPECT_EQ(size, 4);
    FreeIfSet(utf8);
    // The setting is global, so later tests would otherwise inherit code page 932.
    win32::set_ansi_code_page(0);
}

TEST_F(DriverDirectory, VersionCodesAndCachedTests)
{
    struct Case {
        DWORD platform, major, minor;
        WORD code;
        int win98_or_nt5;
    };
    // The high byte of the code gives the platform family and the low byte the step within it, so
    // NT 3.51, 4.0 and 5.0 give 0x200, 0x201 and 0x202. Win32s has code 0 and still answers 1 to
    // the second test.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 3, 10, 0x100, 0}, {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x101, 0},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x102, 1}, {VER_PLATFORM_WIN32_NT, 3, 51, 0x200, 0},
        {VER_PLATFORM_WIN32_NT, 4, 0, 0x201, 0},       {VER_PLATFORM_WIN32_NT, 5, 0, 0x202, 1},
        {VER_PLATFORM_WIN32s, 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        win32::VersionSettings v;
        v.platform = c.platform;
        v.major = c.major;
        v.minor = c.minor;
        win32::set_version(v);
        // Starting from 0xFFFF shows that the code 0 of the last row was really written.
        WORD code = 0xFFFF, word = 0;
        EXPECT_EQ(GetPlatformVersionCode(&code), 1);
        EXPECT_EQ(code, c.code) << c.major << "." << c.minor;
        EXPECT_EQ(IsWin98OrNT5Plus(&word), c.win98_or_nt5) << c.major << "." << c.minor;
    }
    win32::VersionSettings broken;
    broken.readable = false;
    // When the version cannot be read, both functions return -1, which callers must keep apart
    // from the plain "no" of 0.
    win32::set_version(broken);
    WORD code = 0;
    EXPECT_EQ(GetPlatformVersionCode(&code), -1);
    EXPECT_EQ(IsWin98OrNT5Plus(&code), -1);
    EXPECT_EQ(GetPlatformVersionCode(nullptr), -1);

    win32::VersionSettings xp;
    xp.major = 5;
    xp.minor = 1;
    win32::set_version(xp);
    // These tests keep their first answer for the life of the process, so this part relies on none
    // of them having been asked earlier in the same run.
    EXPECT_EQ(IsXPOrLater(), 1);
    EXPECT_EQ(IsVistaOrLater(), 0);
    win32::set_version({});
    EXPECT_EQ(IsVistaOrLater(), 0) << "cached for the process";
    // First asked after the version was changed back to the default, so it reflects that version
    // and not the 5.1 set above.
    EXPECT_EQ(IsWin8OrLater(), 1);
    EXPECT_EQ(IsIEProtectedMode(), 0);
}

TEST(DmaidMap, OverridesForOldFavouritesAndNoScrambledItems)
{
    WORD func = 0;
    // The version argument decides whether an override applies: 449 maps to itself with the
    // override version and to 0x501 with 0x5003.
    ASSERT_EQ(MapDMAIDToFuncID(449, &func, kFavoritesOverrideVersion), 1);
    EXPECT_EQ(func, 449);
    ASSERT_EQ(MapDMAIDToFuncID(449, &func, 0x5003), 1);
    EXPECT_EQ(func, 0x501);
    ASSERT_EQ(MapDMAIDToFuncID(0x532, &func, kFavoritesOverrideVersion), 1);
    EXPECT_EQ(func, 0x532);
    for (WORD id = 0x9001; id <= 0x9008; ++id)
        EXPECT_EQ(MapDMAIDToFuncID(id, &func, 0), 0) << id;
    WORD dmaid = 0;
    // Checks the round trip only, function id to map id and back, without fixing the number in
    // between.
    ASSERT_EQ(MapFuncIDToDMAID(0x501, &dmaid), 1);
    ASSERT_EQ(MapDMAIDToFuncID(dmaid, &func, 0), 1);
    EXPECT_EQ(func, 0x501);
    EXPECT_EQ(MapFuncIDToDMAID(0xFFFF, &dmaid), 0);
}

TEST(RuntimeUtils, NumbersAndBoundedText)
{
    struct Case {
        const char16_t* text;
        int ok;
        DWORD value;
    };
    // The whole text has to be a number, so "3a" and a bare "0x" fail. The value is kept to 32
    // bits: 0x100000000 is accepted and its top bit drops out, leaving 0.
    const Case cases[] = {{u"257", 1, 257},   {u"0x101", 1, 257}, {u"0XfF", 1, 255}, {u"0x", 0, 0},
                          {u"3a", 0, 0},      {u"", 0, 0},        {u"-1", 0, 0},     {u"0x100000000", 1, 0}};
    for (const Case& c : cases) {
        DWORD v = 0;
        EXPECT_EQ(ParseDecOrHex(c.text, &v), c.ok) << static_cast<int>(c.text[0]);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    WCHAR buf[6] = u"ab";
    // The size is that of the whole buffer and not the room left: 6 units hold 5 characters and
    // the terminator, so only "cde" is added.
    WcsnCat(buf, 6, u"cdefgh");
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // With no terminator there is no end to append at. Nothing is added, and the last unit is
    // overwritten so that the buffer ends.
    WCHAR full[3] = {u'x', u'y', u'z'};
    WcsnCat(full, 3, u"q");
    EXPECT_EQ(full[2], 0) << "a buffer without a terminator gets one";
    EXPECT_EQ(WcsnLen(u"abcdef", 4), 4);
    EXPECT_EQ(StrnLen("ab", 4), 2);
    EXPECT_EQ(WideToInt(u" 42x"), 42);
    // Compared as signed numbers, 0xFFFFFFFF would be -1 and the answer would flip.
    EXPECT_EQ(UnsignedAtLeast(0xFFFFFFFF, 1), 1);

    void* block = GlobalAlloc(GPTR, 24);
    EXPECT_EQ(GetGlobalSize(block), 24u);
    int local = 0;
    // The address of a local variable is not a global block, so the size is 0.
    EXPECT_EQ(GetGlobalSize(&local), 0u);
    GlobalFree(block);
}

TEST_F(DriverDirectory, FileSizeAndAge)
{
    // The emulated drive C: lives under the fixture's state directory, so the file is made through
    // its host path and then read through its Windows path.
    const std::string path = state_ + "/drives/c/driver/old.bin";
    std::ofstream(path) << "12345";
    EXPECT_EQ(GetFileSizeByName(u"c:\\driver\\old.bin"), 5u);
    EXPECT_EQ(GetFileSizeByName(u"c:\\driver\\missing.bin"), 0u);
    EXPECT_EQ(IsFileOlderThan(u"c:\\driver\\old.bin", 3600), 0);
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    // Two hours back is well past the limit of 3600 seconds. utimes takes the access time first
    // and the modification time second, so both are set.
    times[0].tv_sec -= 7200;
    times[1] = times[0];
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    EXPECT_EQ(IsFileOlderThan(u"c:\\driver\\old.bin", 3600), 1);
    EXPECT_EQ(IsFileOlderThan(u"c:\\driver\\missing.bin", 0), 0);
    // From two hours ago, adding four hours and a minute lands 7260 seconds ahead of now. The age
    // is then negative, and treating it as unsigned would make the file look very old.
    times[0].tv_sec += 2 * 7200 + 60;
    times[1] = times[0];
    utimes(path.c_str(), times);
    EXPECT_EQ(IsFileOlderThan(u"c:\\driver\\old.bin", 0), 0) << "a time in the future";
    EXPECT_TRUE(DeleteFileByName(u"c:\\driver\\old.bin"));
}

}  // namespace
