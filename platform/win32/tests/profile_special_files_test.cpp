// Profile names that are no profile: a pipe, an endless device, an outsized file. Every call
// answers at once with its default and an error, and a write leaves the thing as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/profile.h"
#include "platform/win32/state_dir.h"

namespace {

class SpecialProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("profile_special_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        drive_ = dir_ + "/drives/c";
        std::filesystem::create_directories(drive_);
        ASSERT_EQ(mkfifo((drive_ + "/pipe.ini").c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", drive_ + "/zero.ini");
        // Sparse: a gigabyte that takes no room, and a profile far larger than any written.
        const int fd = open((drive_ + "/huge.ini").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
        close(fd);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Runs `call` and waits at most a few seconds; a reader stuck on the pipe is released
    // by a writer that comes and goes, so that a failing test still ends.
    template <typename Call>
    bool answers_at_once(Call call)
    {
        auto done = std::async(std::launch::async, call);
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return true;
        const int writer = open((drive_ + "/pipe.ini").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
        done.wait();
        return false;
    }
    std::string dir_, drive_;
};

TEST_F(SpecialProfile, ReadsAnswerTheirDefaultAtOnceAndWritesLeaveTheFileAlone)
{
    struct Case {
        const char16_t* path;
        const char* native;
        DWORD error;
    };
    const Case cases[] = {
        {u"c:\\pipe.ini", "/pipe.ini", ERROR_ACCESS_DENIED},
        {u"c:\\zero.ini", "/zero.ini", ERROR_ACCESS_DENIED},
        {u"c:\\huge.ini", "/huge.ini", ERROR_FILE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        const std::string what = c.native;
        struct stat before {};
        ASSERT_EQ(lstat((drive_ + c.native).c_str(), &before), 0) << what;
        WCHAR value[32] = {};
        DWORD got = 99, error = 0;
        EXPECT_TRUE(answers_at_once([&] {
            got = GetPrivateProfileStringW(u"Favorites", u"Count", u"none", value, 32, c.path);
            error = GetLastError();
        })) << what;
        EXPECT_EQ(got, 4u) << what;
        EXPECT_EQ(std::u16string(value), u"none") << what;
        EXPECT_EQ(error, c.error) << what;

        UINT number = 0;
        EXPECT_TRUE(answers_at_once([&] { number = GetPrivateProfileIntW(u"Favorites", u"Count", 7, c.path); }))
            << what;
        EXPECT_EQ(number, 7u) << what;

        WCHAR section[32] = {1};
        EXPECT_TRUE(answers_at_once([&] { got = GetPrivateProfileSectionW(u"Favorites", section, 32, c.path); }))
            << what;
        EXPECT_EQ(got, 0u) << what;

        BOOL written = TRUE;
        EXPECT_TRUE(answers_at_once([&] {
            written = WritePrivateProfileStringW(u"Favorites", u"Count", u"1", c.path);
            error = GetLastError();
        })) << what;
        EXPECT_FALSE(written) << what;
        EXPECT_EQ(error, c.error) << what;
        EXPECT_FALSE(WritePrivateProfileSectionW(u"Favorites", u"Count=1\0\0", c.path)) << what;
        struct stat after {};
        ASSERT_EQ(lstat((drive_ + c.native).c_str(), &after), 0) << what;
        EXPECT_EQ(after.st_ino, before.st_ino) << what << " was replaced";
        EXPECT_EQ(after.st_size, before.st_size) << what;
    }
}

}  // namespace
