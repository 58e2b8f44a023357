// The ANSI profile functions: values, key lists and sections in bytes with the Windows cuts,
// whole sections written as given, the flush call and the Windows profile.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/code_page.h"
#include "platform/win32/profile.h"
#include "platform/win32/state_dir.h"

namespace {

// Runs the ANSI profile calls on INI files in a temporary state directory, where d:\setup.ini is
// the host file drives/d/setup.ini. SetUp writes one small file; the tests read it back through
// the profile calls, or change it and compare the raw bytes that read() returns. The state
// directory and the code page outlive the fixture object, so TearDown resets both before it
// deletes the tree.
class AnsiProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("profile_ansi_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        // Model2 is listed under Printer but has no key of its own, so a lookup of it falls back
        // to the default.
        write("[Setting]\r\nPrinter=Model1,Model2\r\nModel1=QX-M470\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    }
    void TearDown() override
    {
        win32::set_ansi_code_page(0);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    void write(const std::string& text)
    {
        win32::make_directories(dir_ + "/drives/d");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next profile call.
        std::ofstream(dir_ + "/drives/d/setup.ini", std::ios::binary) << text;
    }
    std::string read(const std::string& native) const
    {
        // A file that cannot be opened reads as an empty string here.
        std::ifstream in(dir_ + native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static constexpr const char* kIni = "d:\\setup.ini";
    std::string dir_;
};

TEST_F(AnsiProfile, ValuesListsAndTheirCutsCountBytes)
{
    char buf[64];
    EXPECT_EQ(GetPrivateProfileStringA("setting", "PRINTER", "", buf, sizeof buf, kIni), 13u);
    EXPECT_STREQ(buf, "Model1,Model2");
    EXPECT_EQ(GetPrivateProfileStringA("Setting", "Model2", " ", buf, sizeof buf, kIni), 0u)
        << "the default loses its trailing blanks";
    EXPECT_EQ(GetPrivateProfileStringA("Setting", "Printer", "", buf, 5, kIni), 4u) << "cut to size - 1";
    EXPECT_STREQ(buf, "Mode");

    // A null key lists the keys: "Printer" and "Model1" with a NUL each make 8 + 7 = 15. The
    // closing NUL is not counted, hence the 16 bytes compared below.
    EXPECT_EQ(GetPrivateProfileStringA("Setting", nullptr, "", buf, sizeof buf, kIni), 15u);
    EXPECT_EQ(std::string(buf, 16), std::string("Printer\0Model1\0\0", 16));
    // The full list needs 8 + 8 bytes and a closing NUL. In 12 bytes two go to the NULs at the
    // end, which leaves "Setting", its NUL and "QX".
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 12, kIni), 10u) << "a list is cut to size - 2";
    EXPECT_EQ(std::string(buf, 12), std::string("Setting\0QX\0\0", 12));
    EXPECT_EQ(GetPrivateProfileSectionA("QX-M470", buf, sizeof buf, kIni), 24u);
    EXPECT_EQ(std::string(buf, 25), std::string("PDL=HB\0HB=QUARN QX-M470\0\0", 25));
    EXPECT_EQ(GetPrivateProfileStringA("Setting", "Printer", "", nullptr, 8, kIni), 0u);
}

TEST_F(AnsiProfile, ACutNeverSplitsADoubleByteCharacter)
{
    // Set before the write, because the bytes are read in this code page: 0x83 is a lead byte in
    // 932.
    ASSERT_TRUE(win32::set_ansi_code_page(932));
    ASSERT_TRUE(WritePrivateProfileStringA("Names", "Queue", "A\x83\x76\x83\x8A", kIni));  // "A" and two katakana
    char buf[8];
    EXPECT_EQ(GetPrivateProfileStringA("Names", "Queue", "", buf, sizeof buf, kIni), 5u);
    EXPECT_STREQ(buf, "A\x83\x76\x83\x8A");
    // Five bytes leave room for four, and the fourth would be a lone 0x83, so the result stops at
    // three.
    EXPECT_EQ(GetPrivateProfileStringA("Names", "Queue", "", buf, 5, kIni), 3u) << "the second character would be cut";
    EXPECT_STREQ(buf, "A\x83\x76");
    EXPECT_EQ(GetPrivateProfileStringA("Names", "Queue", "", buf, 4, kIni), 3u);
}

TEST_F(AnsiProfile, ASectionIsWrittenAsGivenAndAMissingOneIsAdded)
{
    // The written \0 and the literal's own terminator form the double NUL that ends a section.
    const char rename[] = "NUL=c:\\Windows\\old.dll\0NUL=c:\\Windows\\older.dll\0c:\\Windows\\a.dll=c:\\Windows\\a.tmp\0";
    // Written by full path and read below by bare name, which must lead to the Windows folder.
    ASSERT_TRUE(WritePrivateProfileSectionA("rename", rename, "c:\\Windows\\WININIT.INI"));
    char buf[256];
    const DWORD n = GetPrivateProfileSectionA("rename", buf, sizeof buf, "WININIT.INI");
    EXPECT_EQ(std::string(buf, n), std::string(rename, sizeof rename - 1)) << "the same key twice stays";

    ASSERT_TRUE(WritePrivateProfileSectionA("QX-M470", "PDL=PCL\0", kIni));
    EXPECT_EQ(read("/drives/d/setup.ini"),
              "[Setting]\r\nPrinter=Model1,Model2\r\nModel1=QX-M470\r\n[QX-M470]\r\nPDL=PCL\r\n");
    // A null text removes the section together with its header line.
    ASSERT_TRUE(WritePrivateProfileSectionA("QX-M470", nullptr, kIni));
    EXPECT_EQ(read("/drives/d/setup.ini"), "[Setting]\r\nPrinter=Model1,Model2\r\nModel1=QX-M470\r\n");
}

TEST_F(AnsiProfile, TheFlushCallSucceedsAndChangesNothing)
{
    const std::string before = read("/drives/d/setup.ini");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"d:\\setup.ini"));
    EXPECT_EQ(read("/drives/d/setup.ini"), before);
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "Key", "value", kIni)) << "a key needs its section";
}

TEST_F(AnsiProfile, TheWindowsProfileIsWinIniInTheWindowsFolder)
{
    // An empty value stores "key=" and does not delete the key, as a null value would.
    ASSERT_TRUE(WriteProfileStringA("Ports", "IP_127.0.0.1", ""));
    ASSERT_TRUE(WriteProfileStringA("Ports", "LPT1:", ""));
    EXPECT_EQ(read("/drives/c/Windows/win.ini"), "[Ports]\r\nIP_127.0.0.1=\r\nLPT1:=\r\n");
    char buf[64];
    // The names have 12 and 5 characters; with a NUL each that is 13 + 6 = 19.
    EXPECT_EQ(GetProfileStringA("Ports", nullptr, "", buf, sizeof buf), 19u);
    EXPECT_EQ(std::string(buf, 20), std::string("IP_127.0.0.1\0LPT1:\0\0", 20));
}

}  // namespace
