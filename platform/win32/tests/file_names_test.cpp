// Names found case-blind, the ANSI file calls, attributes and times, and the moves that
// wait for a restart (the NT list and WININIT.INI).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/pending_moves.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"

namespace {

// These tests cover names that differ from the stored ones only in case, the ANSI variants of the
// file calls, attributes and times, and moves put off until a restart. The write and read helpers
// go through the same ANSI calls, while std::filesystem looks below the state directory to see
// which case was really stored. Delayed moves are recorded in the registry or in WININIT.INI and
// take effect when perform_restart_moves plays the restart. The fixture gives each test an empty
// state directory with the folder c:\Work.
class FileNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("file_names_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        ASSERT_TRUE(CreateDirectoryA("c:\\Work", nullptr));
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Replaces the whole content of the file, creating it if needed. The handle shares nothing, so
    // the file must not be open elsewhere.
    static void write(const char* name, const std::string& bytes)
    {
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name << " " << GetLastError();
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Returns at most 256 bytes. A file that cannot be opened yields a marker text instead of an
    // empty string, which would look like an empty file.
    static std::string read(const char* name)
    {
        HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        char buffer[256];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }
    std::string dir_;
};

TEST_F(FileNames, AnExistingNameIsFoundWhateverItsCaseAndANewOneKeepsItsCase)
{
    write("c:\\Work\\dorvkzim.dll", "module");
    // Opening, testing, finding and deleting by another case all reach the stored file.
    EXPECT_EQ(read("C:\\WORK\\DORVKZIM.DLL"), "module");
    EXPECT_NE(GetFileAttributesA("c:\\work\\DorvKzim.Dll"), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("c:\\WORK\\DORVKZIM.DLL", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "dorvkzim.dll");  // the name as stored
    FindClose(find);
    write("C:\\WORK\\DORVKZIM.DLL", "replaced");
    // The write through capitals must have reached the stored file; a second entry spelled in
    // capitals would mean that a new one was created.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/drives/c/Work/DORVKZIM.DLL"));
    EXPECT_EQ(read("c:\\work\\dorvkzim.dll"), "replaced");

    // A created name keeps the case it was given, also below a folder found case-blind.
    ASSERT_TRUE(CreateDirectoryA("c:\\WORK\\Driver", nullptr));
    // The folder is found as Driver although it is written DRIVER here, while the new file keeps
    // the spelling New.Txt.
    write("c:\\work\\DRIVER\\New.Txt", "new");
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/drives/c/Work/Driver/New.Txt"));
    // The source is found whatever its case, and the target takes the case given in the call.
    EXPECT_TRUE(MoveFileA("c:\\work\\driver\\new.txt", "c:\\Work\\Driver\\Moved.TXT"));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/drives/c/Work/Driver/Moved.TXT"));
    EXPECT_TRUE(DeleteFileA("C:\\work\\DORVKZIM.dll"));
    EXPECT_EQ(GetFileAttributesA("c:\\Work\\dorvkzim.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileNames, AnsiPathAnswersFollowTheSizeRule)
{
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    EXPECT_STREQ(buffer, "c:\\Temp\\");
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(GetTempPathA(4, buffer), 9u);  // too small: the size needed with the terminator

    char name[MAX_PATH];
    const UINT number = GetTempFileNameA("c:\\Work", "$$$", 0, name);
    ASSERT_NE(number, 0u);
    EXPECT_EQ(std::string(name).rfind("c:\\Work\\$$$", 0), 0u) << name;
    EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // the call made the file

    // Short names are the long ones; the buffer may be the path itself.
    char path[MAX_PATH] = "c:\\Work";
    EXPECT_EQ(GetShortPathNameA(path, path, MAX_PATH), 7u);
    EXPECT_STREQ(path, "c:\\Work");
    EXPECT_EQ(GetShortPathNameA("c:\\Work\\missing", path, MAX_PATH), 0u);

    EXPECT_EQ(GetWindowsDirectoryA(buffer, MAX_PATH), 10u);
    EXPECT_STREQ(buffer, "c:\\Windows");
    // Five characters are too few, so the result is the size needed with the terminator, not a
    // length written.
    EXPECT_EQ(GetSystemDirectoryA(buffer, 5), 20u);
}

TEST_F(FileNames, ReadOnlyAttributeAndLastWriteTime)
{
    write("c:\\Work\\a.ini", "x");
    ASSERT_TRUE(SetFileAttributesA("c:\\Work\\a.ini", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesA("c:\\Work\\a.ini") & FILE_ATTRIBUTE_READONLY, 0u);
    if (geteuid() != 0) {  // root writes whatever the rights say
        EXPECT_EQ(CreateFileA("c:\\Work\\a.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
    }
    // Setting the normal attribute takes the read-only one away again, which the later open for
    // writing depends on.
    ASSERT_TRUE(SetFileAttributesA("c:\\Work\\a.ini", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("c:\\Work\\a.ini") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(SetFileAttributesA("c:\\Work\\missing.ini", FILE_ATTRIBUTE_NORMAL));

    // The low half comes first, then the high half.
    const FILETIME shipped = {0x12345600, 0x01D00000};  // 2014
    HANDLE file = CreateFileA("c:\\Work\\a.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The two null pointers leave the creation and access times alone.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &shipped));
    CloseHandle(file);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("c:\\Work\\a.ini", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(CompareFileTime(&found.ftLastWriteTime, &shipped), 0);
    // The high half decides first: earlier has the largest possible low half and still compares as
    // smaller, later has a low half of 0 and still compares as larger.
    const FILETIME later = {0, 0x01D00001}, earlier = {0xFFFFFFFF, 0x01CFFFFF};
    EXPECT_EQ(CompareFileTime(&later, &shipped), 1);
    EXPECT_EQ(CompareFileTime(&earlier, &shipped), -1);
}

TEST_F(FileNames, DelayedMovesWaitForTheRestartInTheSessionManagersList)
{
    write("c:\\Work\\in_use.dll", "old");
    write("c:\\Work\\$$$1.tmp", "new");
    write("c:\\Work\\gone.dll", "gone");
    // The order of these calls is the order of the restart: the old file is deleted first, then
    // the new one takes its name.
    ASSERT_TRUE(MoveFileExA("c:\\Work\\in_use.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA("c:\\Work\\$$$1.tmp", "c:\\Work\\in_use.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA("c:\\Work\\gone.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(read("c:\\Work\\in_use.dll"), "old");  // nothing moves before the restart

    // The value as Windows keeps it: pairs, an empty target deleting its source.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Without a buffer the call only reports the size in bytes. Halved, it gives the number of
    // 16-bit characters to reserve for the second call.
    ASSERT_EQ(RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::u16string data(size / 2, u'\0');
    RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // The lengths are given because the text contains zeros, at which a plain literal would end.
    // The first pair is 22 characters, its zero and an empty target: 24. The last has 20
    // characters and three zeros, the third of which closes the list.
    const std::u16string expected = std::u16string(u"\\??\\c:\\Work\\in_use.dll\0\0", 24) +
                                    std::u16string(u"\\??\\c:\\Work\\$$$1.tmp\0\\??\\c:\\Work\\in_use.dll\0", 44) +
                                    std::u16string(u"\\??\\c:\\Work\\gone.dll\0\0\0", 23);
    EXPECT_EQ(data, expected);

    // The result 0 goes with all three moves being done, and the list is empty afterwards, so a
    // further restart would not repeat them.
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(read("c:\\Work\\in_use.dll"), "new");
    EXPECT_EQ(GetFileAttributesA("c:\\Work\\$$$1.tmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("c:\\Work\\gone.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(win32::pending_moves().empty());
}

TEST_F(FileNames, TheRestartDoesTheRenameLinesOfWininit)
{
    write("c:\\Work\\old.drv", "old");
    write("c:\\Work\\$$$2.tmp", "new");
    write("c:\\Work\\stale.tmp", "stale");
    // The key is the target and the value the source, the reverse of the argument order of
    // MoveFileExA. The key nul in the next call means that the source is deleted.
    ASSERT_TRUE(WritePrivateProfileStringA("rename", "c:\\Work\\old.drv", "c:\\Work\\$$$2.tmp", "WININIT.INI"));
    ASSERT_TRUE(WritePrivateProfileStringA("rename", "nul", "c:\\Work\\stale.tmp", "WININIT.INI"));
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(read("c:\\Work\\old.drv"), "new");
    EXPECT_EQ(GetFileAttributesA("c:\\Work\\stale.tmp"), INVALID_FILE_ATTRIBUTES);
    char section[64];
    // The section was written under a bare file name and is read here by its full path in the
    // Windows folder. It is empty because the restart has used up its lines.
    EXPECT_EQ(GetPrivateProfileSectionA("rename", section, sizeof section, "c:\\Windows\\WININIT.INI"), 0u);
}

TEST_F(FileNames, AMoveWithoutReplacingRefusesAnExistingTarget)
{
    write("c:\\Work\\a", "a");
    write("c:\\Work\\b", "b");
    // The target is written B but stored as b. It still counts as existing, so the move is refused
    // until replacing is allowed.
    EXPECT_FALSE(MoveFileExA("c:\\Work\\a", "c:\\Work\\B", MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA("c:\\Work\\a", "c:\\Work\\B", MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read("c:\\Work\\b"), "a");
}

}  // namespace
