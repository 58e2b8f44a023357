// The direct-fax temporary-file registers: one value per file and window, stale files cleaned, foreign paths kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_core/printer_data/fax_tempfiles.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "platform/ui/window.h"

namespace {

// Checks the register of temporary fax files kept under a user registry key. Registering stores
// one value for a pair of file and window, and the clean-up later walks the values and decides by
// file, age and window what to keep. The fixture redirects the registry and the files to a private
// state directory and opens a window that counts as live. Tests age the files by hand and then
// compare the number of values left with the files still on disk.
const char16_t* kKey = u"Software\\TestDriver\\DirectFax\\TempFile";

// A top-level window of the module, as a property sheet would be.
HWND open_window(HINSTANCE instance)
{
    return CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
}

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("fax_temp_state");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        WCHAR temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        temp_dir = temp;
        // The window gets the same instance that the tests pass when they register a file.
        sheet = open_window(reinterpret_cast<HINSTANCE>(0x4000));
    }
    void TearDown() override
    {
        DestroyWindow(sheet);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // A file in the temporary directory, its last write `age_days` ago.
    std::u16string make_file(const char16_t* name, int age_days)
    {
        std::u16string path = temp_dir + name;
        std::string native = win32::native_path(path);
        std::ofstream(native) << "fax";
        auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * age_days);
        // The clean-up judges age by the last write, so setting it back stands for days of
        // waiting.
        std::filesystem::last_write_time(native, when);
        return path;
    }
    bool on_disk(const std::u16string& path) { return std::filesystem::exists(win32::native_path(path)); }
    int values()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return 0;
        DWORD count = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return static_cast<int>(count);
    }
    std::string dir_;
    std::u16string temp_dir;
    HWND sheet = nullptr;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x4000);
};

// Registering the same pair again succeeds without adding a value, so callers may repeat the call
// freely. Another window on the same file gets a value of its own.
TEST_F(TempFiles, SameFileAndWindowIsRegisteredOnce)
{
    std::u16string path = make_file(u"dfax1.tmp", 0);
    ASSERT_TRUE(fax_RegisterTempFile(kKey, path.c_str(), sheet, instance));
    ASSERT_TRUE(fax_RegisterTempFile(kKey, path.c_str(), sheet, instance));
    EXPECT_EQ(values(), 1);
    std::u16string upper = temp_dir + u"DFAX1.TMP";
    ASSERT_TRUE(fax_RegisterTempFile(kKey, upper.c_str(), sheet, instance));  // paths compare without case
    EXPECT_EQ(values(), 1);
    HWND other = open_window(instance);
    ASSERT_TRUE(fax_RegisterTempFile(kKey, path.c_str(), other, instance));
    EXPECT_EQ(values(), 2);
    DestroyWindow(other);
}

// Four files cover the rules. The missing file loses its value although its window is open. The
// two-day-old file survives a closed window, and the 30-day-old one survives because its window is
// open. The eight-day-old file with a closed window loses both value and file.
TEST_F(TempFiles, CleanUpKeepsLiveAndYoungFilesAndDropsStaleOnes)
{
    std::u16string gone = make_file(u"gone.tmp", 0);
    std::u16string young = make_file(u"young.tmp", 2);
    std::u16string old_live = make_file(u"live.tmp", 30);
    std::u16string old_dead = make_file(u"dead.tmp", 8);
    HWND closed = open_window(instance);
    ASSERT_TRUE(fax_RegisterTempFile(kKey, gone.c_str(), sheet, instance));
    ASSERT_TRUE(fax_RegisterTempFile(kKey, young.c_str(), closed, instance));
    ASSERT_TRUE(fax_RegisterTempFile(kKey, old_live.c_str(), sheet, instance));
    ASSERT_TRUE(fax_RegisterTempFile(kKey, old_dead.c_str(), closed, instance));
    // The window is closed after the registrations, since these need it to exist, and before the
    // clean-up, which has to see it gone.
    DestroyWindow(closed);
    std::filesystem::remove(win32::native_path(gone));

    ASSERT_TRUE(fax_CleanTempFiles(kKey));
    EXPECT_EQ(values(), 2);
    EXPECT_TRUE(on_disk(young));
    EXPECT_TRUE(on_disk(old_live));
    EXPECT_FALSE(on_disk(old_dead));
    // A key that was never created is nothing to clean, and so a success.
    EXPECT_TRUE(fax_CleanTempFiles(u"Software\\Nothing\\Here"));
}

// The path is checked twice, when a file is registered and again when its value is cleaned up,
// because the registry can hold values that did not come through registration.
TEST_F(TempFiles, FilesOutsideTheTemporaryDirectoryAreNeverDeleted)
{
    EXPECT_FALSE(fax_RegisterTempFile(kKey, u"c:\\Users\\me\\report.doc", sheet, instance));
    // This path begins with the temporary directory but climbs out of it, so a comparison of the
    // beginning alone would accept it.
    std::u16string sub = temp_dir + u"..\\precious.txt";
    EXPECT_FALSE(fax_IsOwnTempFile(sub.c_str()));
    EXPECT_TRUE(fax_IsOwnTempFile((temp_dir + u"x.tmp").c_str()));

    // A value that names a foreign file (written by anyone into the user's key) loses its
    // value at the clean-up, while the file stays.
    std::u16string precious = u"c:\\precious.txt";
    std::string native = win32::native_path(precious);
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native) << "keep";
    // At 30 days and with no window in the record, the file is stale by age and window. Its
    // location is the one thing left that can spare it.
    std::filesystem::last_write_time(native, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    BYTE record[kFaxTempRecordBytes] = {};
    // The path sits at the start of the record, and the count covers its closing zero: two bytes
    // for each of size + 1 characters.
    std::memcpy(record, precious.c_str(), 2 * (precious.size() + 1));
    ASSERT_EQ(RegSetValueExW(key, u"DFaxInfo_1", 0, REG_BINARY, record, sizeof record), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(fax_CleanTempFiles(kKey));
    EXPECT_EQ(values(), 0);
    EXPECT_TRUE(std::filesystem::exists(native));
}

}  // namespace
