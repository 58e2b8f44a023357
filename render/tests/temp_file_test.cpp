// Temporary files: their life with the register, names only from a candidate that takes one,
// failed writes retried where they belong or cancelled, and the stale-file cleanup.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "platform/win32/tests/held_elsewhere.h"
#include "render/base/file_access.h"
#include "render/base/temp_file.h"
#include "render/base/temp_names.h"
#include "render/base/temp_register.h"
#include "render/tests/full_disk.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::DriverDirectory;
using render_test::FullDisk;

constexpr char16_t kRegister[] = u"Software\\Tadi Brelt\\TQ KVR Printer Driver\\TempFile\\";

// The resource module for the boxes' texts, the test clock at a known local time, and the
// folders put back afterwards.
class TempFiles : public DriverDirectory {
protected:
    // After a failed ASSERT here gtest skips the test body but still runs TearDown, so the texts
    // can be null there. The clock starts before any file is made, because its time becomes the
    // registered value.
    void SetUp() override
    {
        DriverDirectory::SetUp();
        texts_ = render_test::load_resource_texts();
        ASSERT_NE(texts_, nullptr);
        // SYSTEMTIME takes the day of the week third: 1 is the Monday and 6 the day of the month,
        // so the register shows 05/06 and then 07:08:09.
        SYSTEMTIME when{2024, 5, 1, 6, 7, 8, 9, 0};
        win32::test_clock_start(1000, win32::filetime_from_system_time(when));
        tmpf_SetRegistryBase(kTempRegisterDefaultBase);
        // The result is dropped on purpose: boxes recorded earlier must not count in a test that
        // checks how many were shown.
        win32::message_box_take();
        // The 0 leaves the stale-file cleanup out, so that a test decides itself when it runs.
        ASSERT_EQ(tmpf_Init(&file_, 0, texts_), 0);
    }
    void TearDown() override
    {
        tmpf_Delete(&file_);
        // Answers that a test queued but did not use must not reply to a box of the next test.
        win32::message_box_script({});
        win32::message_box_take();
        win32::set_folder_path(CSIDL_WINDOWS, u"c:\\Windows");
        win32::set_folder_path(CSIDL_SYSTEM, u"c:\\Windows\\System32");
        // The test of the name candidates ends in a directory it has removed, so the process is
        // moved back to the root.
        SetCurrentDirectoryW(u"c:\\");
        win32::test_clock_stop();
        if (texts_)
            FreeLibrary(texts_);
        DriverDirectory::TearDown();
    }
    // lstat looks at a link itself and not at its target. The cleanup test needs this to see
    // whether the link TQP2A.tmp was left in place.
    static bool exists(const std::u16string& path)
    {
        struct stat st {};
        return lstat(win32::native_path(path).c_str(), &st) == 0;
    }
    // A backslash would split the path into nested registry keys. With slashes it stays one key
    // name: c:\Temp\TQP2.tmp becomes c:/Temp/TQP2.tmp below kRegister, so this finds keys only
    // while the default base is set.
    static std::u16string key_of(std::u16string path)
    {
        for (char16_t& c : path)
            if (c == u'\\')
                c = u'/';
        return kRegister + path;
    }
    // The key's default value, or "(none)" without the key.
    static std::u16string registered(const std::u16string& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_of(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"(none)";
        WCHAR value[64] = {};
        DWORD size = sizeof value;
        DWORD type = 0;
        // The null name selects the key's default value, and the size is given in bytes, not
        // characters. The type decides the answer: unless it comes back as REG_SZ, the result is
        // "(not text)".
        RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return type == REG_SZ ? value : u"(not text)";
    }
    // The handle is closed before the return, so nobody holds the new file. A failed ASSERT leaves
    // only this helper, not the test that called it.
    static void make_file(const std::u16string& path, const std::string& content = "left")
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << win32::wide_to_utf8(path);
        DWORD n = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr);
        CloseHandle(h);
    }
    // Reads through the native path instead of the Win32 calls. A file that cannot be opened gives
    // an empty string, which then fails the comparison with the expected bytes.
    static std::string content(const std::u16string& path)
    {
        std::ifstream in(win32::native_path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // file_ holds this same handle in its module field, which is why TearDown deletes the file
    // before it frees the library.
    HMODULE texts_ = nullptr;
    TempFile file_{};
};

TEST_F(TempFiles, AFileLivesRegisteredAndHeldUntilItIsDeleted)
{
    EXPECT_EQ(tmpf_IsOpen(&file_), -1);
    EXPECT_EQ(tmpf_Write(&file_, "x", 1), -1) << "no file before it is created";
    ASSERT_EQ(tmpf_Create(&file_), 0);
    // Copied, because the second creation below puts a new name into file_.path while the old one
    // still has to be checked.
    const std::u16string path = file_.path;
    EXPECT_EQ(path.rfind(u"c:\\Temp\\TQP", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), u".tmp");
    EXPECT_EQ(tmpf_IsOpen(&file_), 1);
    EXPECT_EQ(registered(path), u"[2024,05/06,07:08:09]");
    // Cleared so that the code checked below comes from this open. The open itself offers to share
    // reading and writing, so it is not refused for being unwilling to share with the writer.
    SetLastError(0);
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "nobody else opens a job's file";

    EXPECT_EQ(tmpf_Write(&file_, "hello world", 11), 11);
    EXPECT_EQ(tmpf_GetSize(&file_), 11u);
    // After 11 bytes have been written, 11 is the last valid position, the one tmpf_SeekEnd
    // returns, and 12 is refused.
    EXPECT_EQ(tmpf_Seek(&file_, 12), -1) << "never past the size";
    EXPECT_EQ(tmpf_Seek(&file_, 0), 0);
    // Replaces the "h" alone, which turns the content into "Jello world"; the last read in this
    // part starts at 0 to see it.
    EXPECT_EQ(tmpf_Write(&file_, "J", 1), 1);
    EXPECT_EQ(tmpf_GetSize(&file_), 11u) << "a write inside the file leaves its size";
    EXPECT_EQ(tmpf_Seek(&file_, 6), 6);
    char buffer[32] = {};
    // From position 6 of 11 only 5 bytes remain, so a request for 32 returns 5. The next read
    // returns 0 for the end of the file, as distinct from the -1 of a failure.
    EXPECT_EQ(tmpf_Read(&file_, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(tmpf_Read(&file_, buffer, sizeof buffer), 0);
    EXPECT_EQ(tmpf_SeekEnd(&file_), 11);
    EXPECT_EQ(tmpf_Seek(&file_, 0), 0);
    EXPECT_EQ(tmpf_Read(&file_, buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "Jello");

    // A second creation replaces the first file.
    ASSERT_EQ(tmpf_Create(&file_), 0);
    EXPECT_NE(std::u16string(file_.path), path);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(registered(path), u"(none)");
    EXPECT_EQ(tmpf_GetSize(&file_), 0u);

    const std::u16string second = file_.path;
    EXPECT_EQ(tmpf_Delete(&file_), 0);
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(registered(second), u"(none)");
    EXPECT_EQ(tmpf_IsOpen(&file_), -1);
    EXPECT_EQ(file_.module, texts_) << "the record keeps its texts for the next file";
    EXPECT_EQ(tmpf_Delete(&file_), 0) << "nothing left to delete";
    EXPECT_EQ(tmpf_Init(nullptr, 0, texts_), -1);
}

TEST_F(TempFiles, TheKeyOfAFileIsItsPathBelowTheBaseWithItsTime)
{
    // Registering works on the name alone: this test makes no file at the path.
    ASSERT_EQ(tmpf_Register(u"C:\\T\\TQP1.tmp"), 0);
    HKEY key = nullptr;
    // The key is spelled out instead of built with key_of, so the change to slashes is checked
    // independently of the helper.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Tadi Brelt\\TQ KVR Printer Driver\\TempFile\\C:/T/TQP1.tmp",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(registered(u"C:\\T\\TQP1.tmp"), u"[2024,05/06,07:08:09]");
    EXPECT_EQ(tmpf_Unregister(u"C:\\T\\TQP1.tmp"), 0);
    EXPECT_EQ(registered(u"C:\\T\\TQP1.tmp"), u"(none)");
    EXPECT_EQ(tmpf_Unregister(u"C:\\T\\TQP1.tmp"), -1);

    // The model's key as the base, its closing backslash added.
    tmpf_SetRegistryBase(u"Software\\QUARN\\QX-M470");
    ASSERT_EQ(tmpf_Register(u"c:\\Temp\\TQP2.tmp"), 0);
    // registered() looks only below the default base, so the key under the other base is opened
    // directly.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\QUARN\\QX-M470\\TempFile\\c:/Temp/TQP2.tmp", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // Without the right to write the machine's keys the file is still made, only unregistered.
    win32::registry_set_machine_writable(false);
    // The result is kept and the right given back before the ASSERT, because a failing ASSERT
    // returns at once and would leave the registry unwritable.
    const int created = tmpf_Create(&file_);
    win32::registry_set_machine_writable(true);
    ASSERT_EQ(created, 0);
    EXPECT_EQ(tmpf_Write(&file_, "usable", 6), 6);
}

// Which candidate gives the name: the temporary path, the Windows, the system and the current
// directory in turn; with none of them no file at all, and no fixed name in its place.
TEST_F(TempFiles, TheNameComesFromTheFirstCandidateThatTakesOne)
{
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Windows", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Windows\\System32", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Work", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Gone", nullptr));
    // A file where the temporary folder belongs makes that candidate fail.
    make_file(u"c:\\Temp");
    // An empty windows or system makes that candidate fail. made_in is the start expected of the
    // name, and null there means that no candidate may succeed.
    struct Case {
        const char* what;
        const char16_t* windows;
        const char16_t* system;
        const char16_t* current;
        const char16_t* made_in;
    } cases[] = {
        {"the Windows directory after the temporary path", u"c:\\Windows", u"c:\\Windows\\System32", u"c:\\Work",
         u"c:\\Windows\\TQP"},
        {"the system directory next", u"", u"c:\\Windows\\System32", u"c:\\Work", u"c:\\Windows\\System32\\TQP"},
        {"a system directory that takes no file", u"", u"c:\\Nowhere", u"c:\\Work", u"c:\\Work\\TQP"},
        {"the current directory last", u"", u"", u"c:\\Work", u"c:\\Work\\TQP"},
        {"none at all", u"", u"", u"c:\\Gone", nullptr},
    };
    for (const Case& c : cases) {
        win32::set_folder_path(CSIDL_WINDOWS, c.windows);
        win32::set_folder_path(CSIDL_SYSTEM, c.system);
        ASSERT_TRUE(SetCurrentDirectoryW(c.current));
        // Removed only after it has become the current directory, so that SetCurrentDirectoryW
        // succeeds and the last candidate still cannot take a file.
        if (!c.made_in) {
            ASSERT_TRUE(RemoveDirectoryW(c.current));
        }
        // Filled beforehand, so the failing case shows that the name is emptied and not merely
        // left alone.
        WCHAR name[MAX_PATH] = u"old";
        const int made = MakeDefaultTempFileName(name);
        // file_ still holds the file of the case before. In the last case the creation fails, and
        // tmpf_IsOpen must then say -1 instead of reporting that older file.
        const int created = tmpf_Create(&file_);
        if (c.made_in) {
            EXPECT_EQ(made, 0) << c.what;
            EXPECT_EQ(std::u16string(name).rfind(c.made_in, 0), 0u) << c.what << ": " << win32::wide_to_utf8(name);
            EXPECT_TRUE(exists(name)) << c.what << ": the name is held by its file";
            EXPECT_EQ(created, 0) << c.what;
        } else {
            EXPECT_EQ(made, -1);
            EXPECT_EQ(name[0], 0);
            EXPECT_EQ(created, -1);
            EXPECT_EQ(tmpf_IsOpen(&file_), -1);
            EXPECT_FALSE(exists(u"c:\\tqkvr.tmp"));
        }
    }
}

TEST_F(TempFiles, AFailedWriteAsksAndRetriesOnlyWhatIsMissingWhereItBelongs)
{
    ASSERT_EQ(tmpf_Create(&file_), 0);
    std::string data(100000, 0);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1793, cut to 1. A block written twice or in the wrong place therefore shows in the
    // comparison.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    // Makes the large write start at 4 instead of 0, so a retry has to go by the place of its own
    // write to reach the size of 4 + 100000 = 100004.
    ASSERT_EQ(tmpf_Write(&file_, "head", 4), 4);
    win32::message_box_script({IDOK});
    {
        // The full disk lasts only for this block. 65536 is less than the 100000 bytes wanted, so
        // the write meets the failure, and the single scripted OK must be enough to complete it.
        FullDisk disk(65536);
        EXPECT_EQ(tmpf_Write(&file_, data.data(), static_cast<DWORD>(data.size())), 100000);
    }
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printing");
    EXPECT_NE(boxes[0].text.find(u"disk space on C drive."), std::u16string::npos) << win32::wide_to_utf8(boxes[0].text);
    EXPECT_EQ(boxes[0].style, MB_SETFOREGROUND | MB_ICONINFORMATION | MB_OKCANCEL);
    EXPECT_EQ(tmpf_GetSize(&file_), 100004u);
    // The next part needs a file without "head", so that its content can be compared with data
    // alone.
    tmpf_Delete(&file_);

    // The same through a copy of the file's bytes: nothing written twice, nothing missing.
    ASSERT_EQ(tmpf_Create(&file_), 0);
    const std::u16string path = file_.path;
    win32::message_box_script({IDOK});
    {
        FullDisk disk(65536);
        ASSERT_EQ(tmpf_Write(&file_, data.data(), static_cast<DWORD>(data.size())), 100000);
    }
    // tmpf_Delete would remove the bytes to be compared, so only the handle is closed.
    // INVALID_HANDLE_VALUE marks it as gone, so that TearDown does not close it a second time.
    file_Close(file_.file);
    file_.file = INVALID_HANDLE_VALUE;
    // Comparing with true keeps gtest from printing two strings of 100000 bytes on a mismatch.
    EXPECT_EQ(content(path) == data, true) << "the file holds the bytes once, in order";
}

// A cancel makes the write answer -1, whatever part got through, and the record then refuses to
// read, seek and write. It keeps its path, which tmpf_Delete needs to remove the file.
TEST_F(TempFiles, ACancelledWriteLeavesTheFileInvalidUntilDeleted)
{
    ASSERT_EQ(tmpf_Create(&file_), 0);
    const std::string data(100000, 'd');
    win32::message_box_script({IDCANCEL});
    {
        FullDisk disk(65536);
        EXPECT_EQ(tmpf_Write(&file_, data.data(), static_cast<DWORD>(data.size())), -1);
    }
    EXPECT_EQ(tmpf_IsOpen(&file_), -1);
    char byte = 0;
    EXPECT_EQ(tmpf_Read(&file_, &byte, 1), -1);
    EXPECT_EQ(tmpf_Seek(&file_, 0), -1);
    EXPECT_EQ(tmpf_Write(&file_, "x", 1), -1);
    const std::u16string path = file_.path;
    EXPECT_EQ(tmpf_Delete(&file_), 0);
    EXPECT_FALSE(exists(path));

    // Without its texts the box says the same in its own words.
    TempFile bare{};
    tmpf_Init(&bare, 0, nullptr);
    // copy adds no terminator after these 16 characters; the zeroes already in bare.path end the
    // text.
    std::u16string(u"x:\\Temp\\TQP1.tmp").copy(bare.path, 16);
    win32::message_box_script({IDCANCEL});
    // 2 is the value of IDCANCEL, the scripted answer.
    EXPECT_EQ(tmpf_AskRetry(&bare), 2);
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    // The box of the cancelled write above has not been taken yet, so it comes first and the one
    // for bare second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, u"Error");
    // The drive letter comes from the path in upper case: x:\Temp gives X.
    EXPECT_EQ(boxes[1].text.rfind(u"Unable to write to print file. \nCheck that you have sufficient disk space on X drive.",
                                  0),
              0u);
}

TEST_F(TempFiles, TheCleanupDeletesOnlyItsOwnLeftFilesAndKeepsThoseOfRunningJobs)
{
    EXPECT_EQ(tmpf_CleanupStale(), -1) << "no register yet";
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Temp", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Data", nullptr));
    make_file(u"c:\\Data\\victim.txt", "precious");
    // The link has a name like the module's own, so only a look at the link itself tells it from a
    // real file. victim.txt is read again below to show that nothing reached it through the link.
    ASSERT_EQ(symlink(win32::native_path(u"c:\\Data\\victim.txt").c_str(),
                      win32::native_path(u"c:\\Temp\\TQP2A.tmp").c_str()),
              0);
    struct Case {
        const char* what;
        const char16_t* path;
        bool file;         // made before the cleanup
        // In this table only the file held elsewhere keeps its key, so a later cleanup can find it
        // again. The other keys go even where the file stays.
        bool key_kept;
        // True beside a false "file" means that the file is there by other means: the link made
        // above, or TQP14.tmp made below.
        bool file_kept;
    } cases[] = {
        {"a missing file", u"c:\\Temp\\TQP10.tmp", false, false, false},
        {"a file another job holds", u"c:\\Temp\\TQP11.tmp", true, true, true},
        {"a file left by a job that died", u"c:\\Temp\\TQP12.tmp", true, false, false},
        {"a name the module never makes", u"c:\\Temp\\notes.txt", true, false, true},
        {"a file outside the temporary directories", u"c:\\Data\\TQP13.tmp", true, false, true},
        {"a link in place of a file", u"c:\\Temp\\TQP2A.tmp", false, false, true},
        {"a way out of the temporary directory", u"c:\\Temp\\..\\Data\\TQP14.tmp", false, false, true},
    };
    // The registered path with ".." leads to this file, so a check of the path's beginning alone
    // would take it for one in the temporary directory.
    make_file(u"c:\\Data\\TQP14.tmp");
    for (const Case& c : cases) {
        if (c.file)
            make_file(c.path);
        ASSERT_EQ(tmpf_Register(c.path), 0) << c.what;
    }
    // A page store of this process counts as held as well.
    ASSERT_EQ(tmpf_Create(&file_), 0);
    {
        // The hold shares nothing and ends with the block, so the second cleanup below finds
        // TQP11.tmp free.
        win32_testing::HeldElsewhere job(u"c:\\Temp\\TQP11.tmp", GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(job.held());
        EXPECT_EQ(tmpf_CleanupStale(), 0);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(registered(c.path) != u"(none)", c.key_kept) << c.what;
        if (c.file || c.file_kept) {
            EXPECT_EQ(exists(c.path), c.file_kept) << c.what;
        }
    }
    EXPECT_EQ(content(u"c:\\Data\\victim.txt"), "precious");
    EXPECT_TRUE(exists(u"c:\\Data\\TQP14.tmp"));
    // file_ is open during the cleanup, so its key and its handle must both survive.
    EXPECT_NE(registered(file_.path), u"(none)");
    EXPECT_EQ(tmpf_IsOpen(&file_), 1);

    // Once that job has gone, the next document start deletes its file.
    EXPECT_EQ(tmpf_CleanupStale(), 0);
    EXPECT_FALSE(exists(u"c:\\Temp\\TQP11.tmp"));
    EXPECT_EQ(registered(u"c:\\Temp\\TQP11.tmp"), u"(none)");

    // tmpf_Init runs it when asked.
    make_file(u"c:\\Temp\\TQP15.tmp");
    ASSERT_EQ(tmpf_Register(u"c:\\Temp\\TQP15.tmp"), 0);
    TempFile other{};
    // The 1 asks for the cleanup. No file is ever created in this record, so nothing has to be
    // deleted after it.
    EXPECT_EQ(tmpf_Init(&other, 1, texts_), 0);
    EXPECT_FALSE(exists(u"c:\\Temp\\TQP15.tmp"));
}

}  // namespace
