// Windows paths mapped under the state directory, and back.
#include <gtest/gtest.h>

#include "platform/win32/state_dir.h"

namespace {

// Checks the translation between Windows paths and native ones in both directions. The fixture
// makes a temporary directory and sets it as the state directory before a test, then unsets it
// before deleting the tree. Expected drive paths are therefore built from dir_ at run time.
class StatePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("state_dir_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    std::string dir_;
};

TEST_F(StatePaths, DrivePathsLieBelowTheDriveRootAndNeverClimbOut)
{
    struct Case {
        std::u16string windows;
        std::string native;  // "@" stands for the state directory
    };
    // Surplus ".." steps stop at the drive root, so d:\a\..\..\..\etc\passwd ends in
    // drives/d/etc/passwd. A rooted path without a drive maps to the native root, and a relative
    // one keeps its leading "..". An empty result means refusal: server shares, drive-relative
    // paths and empty input.
    const Case cases[] = {
        {u"c:\\DEBUG_LOG\\WIN2000\\x.txt", "@/drives/c/DEBUG_LOG/WIN2000/x.txt"},
        {u"C:/a//b\\", "@/drives/c/a/b"},
        {u"d:\\a\\..\\..\\..\\etc\\passwd", "@/drives/d/etc/passwd"},
        {u"c:\\", "@/drives/c"},
        {u"\\usr\\lib\\x.so", "/usr/lib/x.so"},
        {u"\\a\\..\\..\\b", "/b"},
        {u"sub\\file.txt", "sub/file.txt"},
        {u"..\\up", "../up"},
        {u"\\\\?\\c:\\x", "@/drives/c/x"},
        {u"\\\\server\\share\\x", ""},
        {u"c:relative", ""},
        {u"", ""},
    };
    for (const Case& c : cases) {
        std::string expected = c.native;
        if (!expected.empty() && expected[0] == '@')
            expected = dir_ + expected.substr(1);
        EXPECT_EQ(win32::native_path(c.windows), expected) << expected;
    }
}

TEST_F(StatePaths, WindowsFormMapsBack)
{
    EXPECT_EQ(win32::windows_path(dir_ + "/drives/c/DEBUG_LOG/x.txt"), u"c:\\DEBUG_LOG\\x.txt");
    EXPECT_EQ(win32::windows_path("/usr/lib/x.so"), u"\\usr\\lib\\x.so");
    EXPECT_EQ(win32::native_path(win32::windows_path("/usr/lib/x.so")), "/usr/lib/x.so");
}

}  // namespace
