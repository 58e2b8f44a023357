// Files with drive paths: dispositions, sharing, pointers, links, searches and temporary names.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/profile.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/tests/held_elsewhere.h"
#include "platform/win32/wide_string.h"

namespace {

// These tests run the Win32 file calls on drive paths that are mapped to a temporary state
// directory, and compare both the results and the last error. Some prepare or inspect the same
// files through POSIX calls, using native_path to get from the drive path to the real one. The
// fixture creates c:\work in a new state directory before each test and removes the whole tree
// afterwards, so no files pass from one test to the next. Where an error code is checked after a
// failure, it is read before another file call can replace it.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("file_io_test");
        // A fatal failure here keeps the test body from running, and the state directory is not
        // changed.
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        ASSERT_TRUE(CreateDirectoryW(u"c:\\work", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Opens with normal attributes plus the given flags and returns the handle unchecked,
    // INVALID_HANDLE_VALUE included. The caller closes it.
    static HANDLE open(const char16_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
    {
        return CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    }
    std::string dir_;
};

TEST_F(Files, DispositionsAndTheirErrors)
{
    struct Case {
        DWORD disposition;
        bool exists_before;
        bool opens;
        DWORD error;
    };
    // Each disposition is tried without and with an existing file. Two rows open and still report
    // ERROR_ALREADY_EXISTS: that is how a caller of CREATE_ALWAYS or OPEN_ALWAYS learns that the
    // file was there before.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS},      {CREATE_NEW, true, false, ERROR_FILE_EXISTS},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS},   {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {OPEN_EXISTING, true, true, ERROR_SUCCESS},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS},     {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
    };
    for (const Case& c : cases) {
        // Removes what the previous row left, so that exists_before alone decides whether the file
        // is there. The delete may fail when there is nothing to remove.
        DeleteFileW(u"c:\\work\\f.txt");
        if (c.exists_before)
            CloseHandle(open(u"c:\\work\\f.txt", GENERIC_WRITE, 0, CREATE_NEW));
        // A value that no row expects: the rows with ERROR_SUCCESS pass only if the open itself
        // resets the last error.
        SetLastError(12345);
        HANDLE h = open(u"c:\\work\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists_before;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.exists_before;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    SetLastError(0);
    // A missing folder gives ERROR_PATH_NOT_FOUND, unlike a missing file in an existing folder,
    // which gave ERROR_FILE_NOT_FOUND in the table.
    EXPECT_EQ(open(u"c:\\nowhere\\f.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A folder cannot be opened like a file, even for reading only.
    EXPECT_EQ(open(u"c:\\work", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, WritesAppendAtTheEndAndReadBack)
{
    // Both handles have to share reading and writing, or the second open would be refused while
    // the first is still held.
    HANDLE h = open(u"c:\\work\\log.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello ", 6, &n, nullptr));
    HANDLE second = open(u"c:\\work\\log.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    // Each handle has its own position, and the new one starts at 0. Without this move "world"
    // would overwrite "hello "; the result 6 is the new position.
    EXPECT_EQ(SetFilePointer(second, 0, nullptr, FILE_END), 6u);
    ASSERT_TRUE(WriteFile(second, "world", 5, &n, nullptr));
    CloseHandle(second);
    // Starts at 7 to show that the call writes the high half of the size, even when it is zero.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    // The position of h stands at 6, behind its own write, so it must go back to read the whole
    // text.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u) << "the end reads as success with no bytes";
    CloseHandle(h);
    // The handle is closed by now, so the write must fail on the handle itself.
    SetLastError(0);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, AWriteThatFailsPartWayReportsWhatItWrote)
{
    HANDLE h = open(u"c:\\work\\limited.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. It is
    // ignored before the limit is lowered, so that the write returns an error instead.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Of 150 bytes, 100 fit below the limit. The call must report failure and still give 100 as
    // the count, replacing the 7 that n starts with.
    const std::string bytes(150, 'x');
    DWORD n = 7;
    SetLastError(0);
    const BOOL wrote = WriteFile(h, bytes.data(), 150, &n, nullptr);
    // Limit and signal handling are restored before the checks, so that a failing check cannot
    // leave them changed for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(n, 100u) << "the bytes that reached the file";
    EXPECT_EQ(GetFileSize(h, nullptr), 100u);
    CloseHandle(h);
}

TEST_F(Files, ShareModesAndAccessAreEnforced)
{
    HANDLE exclusive = open(u"c:\\work\\x.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_EQ(open(u"c:\\WORK\\x.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE)
        << "names are case-sensitive here, the folder does not exist";
    // The newcomer would share everything, but the holder shares nothing, and that alone is enough
    // for a refusal.
    EXPECT_EQ(open(u"c:\\work\\x.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(exclusive);
    HANDLE reader = open(u"c:\\work\\x.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    // A handle opened for reading refuses writes with an access error, not a sharing one.
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
}

TEST_F(Files, ShareModesHoldAgainstHandlesOfOtherProcesses)
{
    constexpr DWORD kRead = FILE_SHARE_READ;
    constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // The held_ fields describe the handle in the other process, the rest the open tried against
    // it here.
    struct Case {
        const char* what;
        DWORD held_access, held_share;
        DWORD access, share, disposition;
        bool opens;
    };
    // Sharing has to agree in both directions. In the fifth row the holder shares everything, yet
    // the newcomer shares only reading while the holder may write, so it is refused. In the last
    // row the newcomer asks for no access, and the holder's share mode of 0 does not matter.
    const Case cases[] = {
        {"a writer sharing nothing keeps a reader out", GENERIC_WRITE, 0, GENERIC_READ, kAll, OPEN_EXISTING, false},
        {"and a creator, before it empties the file", GENERIC_WRITE, 0, GENERIC_WRITE, kAll, CREATE_ALWAYS, false},
        {"readers sharing reading meet", GENERIC_READ, kRead, GENERIC_READ, kRead, OPEN_EXISTING, true},
        {"a reader sharing reading keeps a writer out", GENERIC_READ, kRead, GENERIC_WRITE, kAll, OPEN_EXISTING,
         false},
        {"a reader is kept out by a writer it does not share with", GENERIC_READ | GENERIC_WRITE, kAll, GENERIC_READ,
         kRead, OPEN_EXISTING, false},
        {"writers sharing everything meet", GENERIC_READ | GENERIC_WRITE, kAll, GENERIC_WRITE, kAll, OPEN_EXISTING,
         true},
        {"an open without access is no party to sharing", GENERIC_WRITE, 0, 0, 0, OPEN_EXISTING, true},
    };
    for (const Case& c : cases) {
        // Each row starts from a new file of four bytes, so a change of size shows that the open
        // touched it.
        HANDLE made = open(u"c:\\work\\held.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(made, "kept", 4, &n, nullptr));
        CloseHandle(made);
        {
            // The inner block limits the life of the other handle; it has to be gone before the
            // exclusive open further down.
            win32_testing::HeldElsewhere other(u"c:\\work\\held.bin", c.held_access, c.held_share);
            ASSERT_TRUE(other.held()) << c.what;
            SetLastError(0);
            HANDLE h = open(u"c:\\work\\held.bin", c.access, c.share, c.disposition);
            EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
            else
                EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << c.what;
            struct stat st {};
            ASSERT_EQ(stat(win32::native_path(u"c:\\work\\held.bin").c_str(), &st), 0);
            // The size would be 0 only for a row that opens with CREATE_ALWAYS. The one such row
            // in the table is refused, so all rows expect 4: a refused open must not empty the
            // file first.
            EXPECT_EQ(st.st_size, c.opens && c.disposition == CREATE_ALWAYS ? 0 : 4) << c.what;
        }
        // The other process has closed its handle: nothing holds the file any more.
        HANDLE after = open(u"c:\\work\\held.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
        EXPECT_NE(after, INVALID_HANDLE_VALUE) << c.what;
        CloseHandle(after);
    }
}

TEST_F(Files, TheCurrentDirectoryAndShortNamesAreDrivePaths)
{
    WCHAR buffer[MAX_PATH];
    // Success returns the length without the terminator, 3 for c:\, while a call with no room
    // returns 4, which includes it.
    ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
    EXPECT_EQ(std::u16string(buffer), u"c:\\");
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), 4u) << "the size needed, with the terminator";

    SetLastError(0);
    // Three refusals with different errors: a folder that does not exist, a name without a drive,
    // and a path that names a file.
    EXPECT_FALSE(SetCurrentDirectoryW(u"c:\\nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryW(u"work"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    CloseHandle(open(u"c:\\work\\file.txt", GENERIC_WRITE, 0, CREATE_ALWAYS));
    EXPECT_FALSE(SetCurrentDirectoryW(u"c:\\work\\file.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // The trailing backslash is accepted but not kept: c:\work is returned with 7 characters.
    ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\work\\"));
    ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 7u);
    EXPECT_EQ(std::u16string(buffer), u"c:\\work");
    WCHAR name[MAX_PATH];
    // With 0 as the number the call picks one itself and creates the file, which the access check
    // below relies on.
    ASSERT_NE(GetTempFileNameW(buffer, u"TQP", 0, name), 0u);
    EXPECT_EQ(std::u16string(name).rfind(u"c:\\work\\TQP", 0), 0u);
    EXPECT_EQ(access(win32::native_path(name).c_str(), F_OK), 0) << "the name lies below the state directory";
    ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\"));

    // A short name is the long name unchanged here, so the length returned is that of the input.
    const std::u16string long_name = u"c:\\work\\A rather long folder name";
    ASSERT_TRUE(CreateDirectoryW(long_name.c_str(), nullptr));
    EXPECT_EQ(GetShortPathNameW(long_name.c_str(), buffer, MAX_PATH), long_name.size());
    EXPECT_EQ(std::u16string(buffer), long_name);
    // Five characters are too few, so the result is the length plus the terminator.
    EXPECT_EQ(GetShortPathNameW(long_name.c_str(), buffer, 5), long_name.size() + 1);
    std::u16string in_place = long_name;
    // Input and output are the same storage. The string is stretched to MAX_PATH for the room
    // announced below, and the added zeros end the name where it ended before.
    in_place.resize(MAX_PATH);
    EXPECT_EQ(GetShortPathNameW(in_place.c_str(), in_place.data(), MAX_PATH), long_name.size());
    SetLastError(0);
    EXPECT_EQ(GetShortPathNameW(u"c:\\work\\missing", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, ALinkIsRefusedWhenAsked)
{
    const std::string target = dir_ + "/elsewhere.txt";
    const std::string link = win32::native_path(u"c:\\work\\link.txt");
    // The link points to a file that does not exist. An open that followed it with OPEN_ALWAYS
    // would create that file, which the stat below would notice.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    SetLastError(0);
    EXPECT_EQ(open(u"c:\\work\\link.txt", GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    struct stat st {};
    EXPECT_NE(stat(target.c_str(), &st), 0) << "nothing was created through the link";
    // The attributes are those of the link itself; its target is missing and could not supply any.
    EXPECT_NE(GetFileAttributesW(u"c:\\work\\link.txt") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

// A FIFO, a link or a directory in place of the file never blocks the open and is never touched;
// a regular file is emptied by CREATE_ALWAYS only once it has proved regular.
TEST_F(Files, RegularFileOnlyRefusesEverythingElseWithoutWaiting)
{
    // The target lies directly in the state directory, outside c:\work, and holds four bytes that
    // must survive.
    const std::string target = dir_ + "/unrelated.txt";
    FILE* out = std::fopen(target.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("keep", out);
    std::fclose(out);
    // Nobody has the other end of this FIFO open, so an ordinary blocking open would hang the
    // test.
    ASSERT_EQ(mkfifo(win32::native_path(u"c:\\work\\fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), win32::native_path(u"c:\\work\\link").c_str()), 0);
    struct Case {
        const char16_t* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // The kind of object decides the error, not the disposition: a link gives
    // ERROR_CANT_ACCESS_FILE, a FIFO or a folder ERROR_ACCESS_DENIED.
    const Case cases[] = {
        {u"c:\\work\\fifo", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"c:\\work\\fifo", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"c:\\work\\link", GENERIC_READ, OPEN_EXISTING, ERROR_CANT_ACCESS_FILE},
        {u"c:\\work\\link", GENERIC_WRITE, CREATE_ALWAYS, ERROR_CANT_ACCESS_FILE},
        {u"c:\\work", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(open(c.name, c.access, 0, c.disposition, FILE_FLAG_REGULAR_FILE_ONLY), INVALID_HANDLE_VALUE)
            << win32::wide_to_utf8(c.name) << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << win32::wide_to_utf8(c.name) << " " << c.disposition;
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4) << "the link's target was not emptied";

    HANDLE h = open(u"c:\\work\\plain.dat", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_REGULAR_FILE_ONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "12345", 5, &n, nullptr));
    CloseHandle(h);
    // The second CREATE_ALWAYS meets the five bytes just written: it succeeds, reports that the
    // file existed and leaves it empty.
    h = open(u"c:\\work\\plain.dat", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_REGULAR_FILE_ONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
}

TEST_F(Files, SearchAndTemporaryNames)
{
    WCHAR temp_dir[MAX_PATH];
    ASSERT_EQ(GetTempPathW(MAX_PATH, temp_dir), 8u);
    EXPECT_EQ(std::u16string(temp_dir), u"c:\\Temp\\");
    WCHAR name[MAX_PATH];
    // Only three characters of the prefix are used, so DRVX gives names beginning with DRV. The
    // substring of 11 below is the folder's 8 characters plus these 3.
    const UINT number = GetTempFileNameW(temp_dir, u"DRVX", 0, name);
    ASSERT_NE(number, 0u);
    const std::u16string made = name;
    EXPECT_EQ(made.substr(0, 11), u"c:\\Temp\\DRV");
    EXPECT_EQ(made.substr(made.size() - 4), u".tmp");
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "the file is created";
    // The first file still exists, so a different number must come back. The two files made here
    // are the two that the search counts.
    EXPECT_NE(GetTempFileNameW(temp_dir, u"DRV", 0, name), number);

    WIN32_FIND_DATAW data;
    // The pattern differs in case from the stored names in both prefix and extension, and must
    // match them all the same.
    HANDLE find = FindFirstFileW(u"c:\\Temp\\drv*.TMP", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already delivered one entry, so the count starts at 1 and the loop adds
    // the others.
    int found = 1;
    while (FindNextFileW(find, &data))
        ++found;
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_EQ(found, 2);
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(FindFirstFileW(u"c:\\Temp\\none*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A path without wildcards finds the folder itself, not what is in it.
    ASSERT_NE(find = FindFirstFileW(u"c:\\Temp", &data), INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);
}

TEST_F(Files, ProfileReadsSectionsKeysAndLists)
{
    HANDLE h = open(u"c:\\work\\dorvkz.cfg", GENERIC_WRITE, 0, CREATE_ALWAYS);
    // The text is made awkward on purpose: a comment, blanks around a key and its value, one key
    // twice in different case, a quoted value, and the key Log in two sections.
    const char text[] = "; comment\r\n[LOG]\r\n Log = 0x3 \r\nLOGOUT.DDMID=257\r\nlogout.ddmid = \"0x101\"\r\n[Other]\r\nLog=9\r\n";
    DWORD n = 0;
    // sizeof counts the literal's terminator, which must not get into the file.
    WriteFile(h, text, sizeof text - 1, &n, nullptr);
    CloseHandle(h);
    const char16_t* file = u"c:\\work\\dorvkz.cfg";

    WCHAR buf[64];
    // Section and key are matched without regard to case, and the blanks around the value are
    // dropped, leaving the 3 characters of 0x3.
    EXPECT_EQ(GetPrivateProfileStringW(u"log", u"LOG", u"0", buf, 64, file), 3u);
    EXPECT_EQ(std::u16string(buf), u"0x3");
    // The default is trimmed at its end as well: six characters go in and four come back.
    EXPECT_EQ(GetPrivateProfileStringW(u"LOG", u"missing", u"dflt  ", buf, 64, file), 4u);
    EXPECT_EQ(std::u16string(buf), u"dflt");
    EXPECT_EQ(GetPrivateProfileStringW(u"LOG", u"Log", u"0", buf, 3, file), 2u) << "cut to size - 1";
    EXPECT_EQ(std::u16string(buf), u"0x");
    EXPECT_EQ(GetPrivateProfileIntW(u"Other", u"Log", 5, file), 9u);
    WritePrivateProfileStringW(u"Other", u"Long", u"12345678901234567890123", file);
    WritePrivateProfileStringW(u"Other", u"Negative", u"-12345678901234567890123", file);
    // The digits are taken modulo 2 to the 32nd, giving 1900168395. The negative number is its
    // complement: 4294967296 - 1900168395 = 2394798901.
    EXPECT_EQ(GetPrivateProfileIntW(u"Other", u"Long", 5, file), 1900168395u) << "digits past 32 bits wrap";
    EXPECT_EQ(GetPrivateProfileIntW(u"Other", u"Negative", 5, file), 2394798901u);

    const DWORD got = GetPrivateProfileSectionW(u"LOG", buf, 64, file);
    // Lines come back trimmed at the ends but otherwise as written, with their inner blanks,
    // quotes and the repeated key. With one zero each they take 10 + 17 + 23 = 50 characters.
    EXPECT_EQ(std::u16string(buf, got), std::u16string(u"Log = 0x3\0LOGOUT.DDMID=257\0logout.ddmid = \"0x101\"\0", 50));
    // A null section asks for the names of the sections: LOG and Other with a zero each make 4 + 6
    // = 10.
    const DWORD names = GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 64, file);
    EXPECT_EQ(std::u16string(buf, names), std::u16string(u"LOG\0Other\0", 10));
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 64, file), 10u);
    EXPECT_EQ(std::u16string(buf, 11), std::u16string(u"LOG\0Other\0\0", 11)) << "one more zero ends the list";
    // Two places are kept for the closing zeros, so of 7 characters 5 remain: LOG, its zero and
    // the O of Other.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 7, file), 5u) << "cut to size - 2";
    EXPECT_EQ(std::u16string(buf, 7), std::u16string(u"LOG\0O\0\0", 7));
    // A missing file counts as an empty list, and the buffer is emptied too, so nothing of the
    // previous answer remains.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 64, u"c:\\work\\missing.ini"), 0u);
    EXPECT_EQ(buf[0], 0);

    // The first write replaces the value of an existing key, the second has to add its section as
    // well.
    ASSERT_TRUE(WritePrivateProfileStringW(u"LOG", u"Log", u"0x1", file));
    ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"Key", u"v", file));
    EXPECT_EQ(GetPrivateProfileStringW(u"LOG", u"Log", u"", buf, 64, file), 3u);
    EXPECT_EQ(std::u16string(buf), u"0x1");
    // The key occurs twice and the first entry wins: 257 has 3 characters, where 0x101 would have
    // 5.
    EXPECT_EQ(GetPrivateProfileStringW(u"LOG", u"LOGOUT.DDMID", u"", buf, 64, file), 3u);
    EXPECT_EQ(GetPrivateProfileStringW(u"New", u"Key", u"", buf, 64, file), 1u);
    EXPECT_EQ(GetPrivateProfileStringW(u"LOG", u"Log", u"none", buf, 64, u"c:\\work\\absent.ini"), 4u);
}

}  // namespace
