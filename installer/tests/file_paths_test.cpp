// The copy engine's path rules and file tests.
#include <gtest/gtest.h>

#include "installer/base/os_code.h"
#include "installer/file_copy/copy_decision.h"
#include "installer/file_copy/file_paths.h"
#include "installer/tests/copy_fixture.h"
#include "platform/win32/file_io.h"

namespace {

TEST(FilePaths, JoiningFollowsTheDotAndDriveRules)
{
    struct Case {
        const char* folder;
        const char* relative;
        const char* joined;
    };
    // Each leading ".." takes one folder off the left side: from d:\a\b\c two of them remove c and
    // b and leave d:\a. Backslashes at the joint are merged into one, and a relative part with a
    // drive of its own replaces the folder.
    const Case cases[] = {
        {"d:\\setup", "Driver\\x64", "d:\\setup\\Driver\\x64"},
        {"d:\\setup\\", "\\Driver", "d:\\setup\\Driver"},
        {"d:\\setup", ".\\Driver", "d:\\setup\\Driver"},
        {"d:\\a\\b\\c", "..\\..\\Driver", "d:\\a\\Driver"},
        {"d:", "..\\Driver", "d:\\..\\Driver"},  // no folder left: the part goes on unchanged
        {"d:\\setup", "e:\\Driver", "e:\\Driver"},
        // A trail byte 0x5C of a double-byte name is no separator.
        {"d:\\\x83\x5C", "..\\x", "d:\\x"},
        {"d:\\\x83\x5C", "x", "d:\\\x83\x5C\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inst_JoinPath(c.folder, c.relative), c.joined) << c.folder << " + " << c.relative;

    std::string folder, file;
    inst_SplitPath("c:\\Windows\\System32\\dorvkzim.dll", folder, file);
    EXPECT_EQ(folder, "c:\\Windows\\System32");
    EXPECT_EQ(file, "dorvkzim.dll");
    // The last byte 0x5C belongs to the double-byte character before the dot. A plain search for
    // the last backslash would cut the name in two; the split has to fall on the one after the
    // drive.
    inst_SplitPath("c:\\\x83\x5C.dll", folder, file);
    EXPECT_EQ(folder, "c:");
    EXPECT_EQ(file, "\x83\x5C.dll");
    EXPECT_EQ(inst_CompressedName("dorvkzim.dll"), "dorvkzim.dl_");
}

TEST(FilePaths, TheVersionSubfolderOfEachClass)
{
    struct Case {
        LONG platform_class;
        const char* folder;
        const char* subfolder;
    };
    // Class 2 adds \2, classes 3 and 6 add \3, and class 0 leaves the folder alone. A folder
    // ending in "color", in either case, stays as it is, and a closing backslash is not doubled.
    const Case cases[] = {
        {PLATFORM_CLASS_NT_X86_V2, "c:\\drivers\\w32x86", "c:\\drivers\\w32x86\\2"},
        {PLATFORM_CLASS_NT_X86, "c:\\drivers\\w32x86", "c:\\drivers\\w32x86\\3"},
        {PLATFORM_CLASS_X64, "c:\\drivers\\x64\\", "c:\\drivers\\x64\\3"},
        {PLATFORM_CLASS_WIN40, "c:\\Windows\\System", "c:\\Windows\\System"},
        {PLATFORM_CLASS_NT_X86, "c:\\spool\\drivers\\color", "c:\\spool\\drivers\\color"},
        {PLATFORM_CLASS_NT_X86, "c:\\spool\\drivers\\COLOR", "c:\\spool\\drivers\\COLOR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inst_VersionSubfolder(c.platform_class, c.folder), c.subfolder) << c.folder;
}

TEST(FilePaths, DottedVersionsCompareFieldByField)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Fields compare as numbers, so 1.10 is above 1.9. Missing and empty fields count as 0, which
    // makes 1.2 equal to 1.2.0 and 1..2 equal to 1.0.2; a leading V and letters after a number
    // have no weight.
    const Case cases[] = {
        {"1,0,0,5", "1.0.0.4", 1}, {"1.2", "1.2.0", 0}, {"1.2", "1.2.1", -1}, {"1.10", "1.9", 1},
        {"1.0.0.0", "1.0.0.0", 0}, {"V1.0", "v1.0", 0},  {"", "0.0", 0},      {"2", "1.99.99", 1},
        {"1..2", "1.0.2", 0},      {"1.2a", "1.2", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inst_CompareVersions(c.a, c.b), c.result) << c.a << " : " << c.b;
        // Swapping the sides must turn the sign around, so each row also covers the opposite
        // order.
        EXPECT_EQ(inst_CompareVersions(c.b, c.a), -c.result) << c.b << " : " << c.a;
    }
}

using FileTests = CopyFixture;

TEST_F(FileTests, ExistenceNeedsTheExactNameOfAFile)
{
    put("c:\\Medium\\dorvkzim.dll", "x");
    EXPECT_TRUE(inst_FileExists("c:\\Medium\\DORVKZIM.DLL"));
    EXPECT_FALSE(inst_FileExists("c:\\Medium\\dorvkz*.dll")) << "a wildcard match is no such file";
    EXPECT_FALSE(inst_FileExists("c:\\Medium")) << "a folder is no file";
    // The path has 270 characters, more than MAX_PATH allows, and must be answered with false.
    EXPECT_FALSE(inst_FileExists("c:\\Medium\\" + std::string(260, 'a')));

    EXPECT_TRUE(inst_FolderExists("c:\\"));
    EXPECT_TRUE(inst_FolderExists("c:\\medium"));
    EXPECT_FALSE(inst_FolderExists("Medium")) << "relative";
    EXPECT_FALSE(inst_FolderExists("c:\\Missing"));
    // Several levels are asked for in one call, and the closing backslash must not count as
    // another, empty level.
    ASSERT_TRUE(inst_MakeFolderTree("c:\\Windows\\INF\\OTHER\\Quarn\\"));
    EXPECT_TRUE(exists("c:\\Windows\\INF\\OTHER\\Quarn"));
    EXPECT_TRUE(inst_MakeFolderTree("c:\\Windows\\INF\\OTHER")) << "existing folders are fine";
    EXPECT_FALSE(inst_MakeFolderTree("Windows\\INF"));
    put("c:\\Medium\\file", "a file in the way");
    // A file stands where a folder of the path is needed, so the tree cannot be completed.
    EXPECT_FALSE(inst_MakeFolderTree("c:\\Medium\\file\\sub"));
}

TEST_F(FileTests, AFileHeldOpenWithoutSharingIsInUse)
{
    put("c:\\Target\\3\\dorvkzim.dll", "installed");
    // A read-only file refuses to be opened for writing although nobody holds it. The test for use
    // must see past the attribute and leave it as it was.
    ASSERT_TRUE(SetFileAttributesA("c:\\Target\\3\\dorvkzim.dll", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(inst_IsWritable("c:\\Target\\3\\dorvkzim.dll"));
    EXPECT_NE(GetFileAttributesA("c:\\Target\\3\\dorvkzim.dll") & FILE_ATTRIBUTE_READONLY, 0u) << "attributes put back";
    // Share mode 0 refuses further opens of the file until the handle is closed, which is how a
    // file in use looks to the check.
    HANDLE held = CreateFileA("c:\\Target\\3\\dorvkzim.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(inst_IsWritable("c:\\Target\\3\\dorvkzim.dll"));
    CloseHandle(held);
    EXPECT_TRUE(inst_IsWritable("c:\\Target\\3\\dorvkzim.dll"));
    // A file that does not exist has no holder and can be written.
    EXPECT_TRUE(inst_IsWritable("c:\\Target\\3\\missing.dll"));

    // The file ends under its old name with its old content, so the call only proves that it can
    // be moved; a missing file counts as success.
    EXPECT_TRUE(inst_MoveAwayAndBack("c:\\Target\\3", "dorvkzim.dll"));
    EXPECT_EQ(bytes_of("c:\\Target\\3\\dorvkzim.dll"), "installed");
    EXPECT_TRUE(inst_MoveAwayAndBack("c:\\Target\\3", "missing.dll"));
    // The read-only attribute set at the start of the test is still on the file here.
    EXPECT_TRUE(inst_DeleteFile("c:\\Target\\3\\dorvkzim.dll")) << "read-only files are deleted too";
    EXPECT_FALSE(exists("c:\\Target\\3\\dorvkzim.dll"));
    EXPECT_TRUE(inst_DeleteFile("c:\\Target\\3\\dorvkzim.dll")) << "a missing file counts as deleted";
}

}  // namespace
