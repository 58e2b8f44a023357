// The package functions' file queue: expanded copies, files in use, names that would leave
// their folder.
#include <gtest/gtest.h>

#include "platform/setup/file_queue.h"
#include "platform/setup/tests/setup_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/pending_moves.h"

namespace {

// Checks which names the queue accepts and what committing it does to the files on drive c:.
// Copies are first collected with setup_QueueCopy, which takes a source folder and name, then a
// target folder and name; setup_CommitQueue then works through them and reports success, the need
// for a restart and the file that failed. A replacement put off by a file in use takes effect in
// perform_restart_moves.
TEST(SetupFileNames, OnlyPlainNamesAreQueued)
{
    const struct {
        const char* name;
        bool plain;
    } cases[] = {{"x.dll", true},   {"dorvkz.inf", true}, {"", false},        {"..\\..\\x.dll", false},
                 {"c:\\x.dll", false}, {"sub\\x.dll", false}, {"a/b", false}, {"x..dll", false}};
    for (const auto& c : cases) {
        // A new queue for each name, so the count below is 2 when both calls accept it and 0 when
        // both refuse.
        SetupFileQueue queue;
        EXPECT_EQ(setup_QueueCopy(queue, "d:\\src", c.name, "c:\\dst", "ok.dll"), c.plain) << c.name;
        EXPECT_EQ(setup_QueueCopy(queue, "d:\\src", "ok.dll", "c:\\dst", c.name), c.plain) << c.name;
        EXPECT_EQ(queue.copies.size(), c.plain ? 2u : 0u) << c.name;
    }
}

using FileQueue = SetupFiles;

TEST_F(FileQueue, CompressedSourcesAreExpandedIntoMadeFolders)
{
    const std::string bytes = sample_bytes(5000);
    put("c:\\Work\\module.dll", bytes);
    compress("c:\\Work\\module.dll");
    // With the plain file gone, just module.dl_ is left, and the commit has to find it from the
    // queued name module.dll.
    std::filesystem::remove(native("c:\\Work\\module.dll"));
    put("c:\\Work\\data.txt", "plain");
    SetupFileQueue queue;
    ASSERT_TRUE(setup_QueueCopy(queue, "c:\\Work", "module.dll", "c:\\Out\\Sub", "module.dll"));
    ASSERT_TRUE(setup_QueueCopy(queue, "c:\\Work", "data.txt", "c:\\Out", "renamed.txt"));
    const SetupCommitResult result = setup_CommitQueue(queue);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.restart_needed);
    EXPECT_EQ(bytes_of("c:\\Out\\Sub\\module.dll"), bytes);
    EXPECT_EQ(bytes_of("c:\\Out\\renamed.txt"), "plain");
}

TEST_F(FileQueue, AFileInUseIsReplacedAtTheRestartAndAMissingSourceStopsTheQueue)
{
    put("c:\\Work\\a.dll", "new a");
    std::filesystem::create_directories(native("c:\\Out"));
    put("c:\\Out\\a.dll", "old a");
    // Share mode 0 denies other opens while the handle is held, which makes the target a file in
    // use during the commit.
    HANDLE held = CreateFileA("c:\\Out\\a.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SetupFileQueue queue;
    setup_QueueCopy(queue, "c:\\Work", "a.dll", "c:\\Out", "a.dll");
    setup_QueueCopy(queue, "c:\\Work", "missing.dll", "c:\\Out", "missing.dll");
    setup_QueueCopy(queue, "c:\\Work", "a.dll", "c:\\Out", "after.dll");
    const SetupCommitResult result = setup_CommitQueue(queue);
    // The handle must be closed before the target is read back and before the restart moves
    // replace it.
    CloseHandle(held);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.restart_needed);
    EXPECT_EQ(result.failed_file, "c:\\Out\\missing.dll");
    EXPECT_EQ(bytes_of("c:\\Out\\a.dll"), "old a");
    EXPECT_EQ(bytes_of("c:\\Out\\after.dll"), "<missing>") << "nothing after the failure";
    // The replacement of a.dll was recorded before the missing source stopped the queue, and it is
    // still carried out.
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_EQ(bytes_of("c:\\Out\\a.dll"), "new a");
}

}  // namespace
