// ShellExecuteW: a program started with its parameters and folder, documents and addresses
// only recorded, and the answers of a program that cannot be started.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/shell.h"
#include "platform/win32/process.h"
#include "platform/win32/state_dir.h"

namespace {

// Runs ShellExecuteW against a temporary state directory and then checks two records: the process
// starts kept by win32 and the calls kept by ui. Each test gets a new tree with one startable
// program and one work folder, and both records are emptied first, so the counts a test sees come
// from its own calls. A started program shows up in both records, a document or address only in
// the second.
class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = win32::create_temporary_directory("ui_shell");
        ASSERT_FALSE(dir.empty());
        win32::set_state_directory(dir);
        const std::filesystem::path tools = std::filesystem::path(dir) / "drives/c/Program Files/Tools";
        std::filesystem::create_directories(tools);
        // The copy is called status, without an extension, while the tests ask for status.exe
        // under c:\Program Files\Tools; the start succeeds only if that name leads to this file.
        std::filesystem::copy_file("/bin/true", tools / "status");
        std::filesystem::create_directories(std::filesystem::path(dir) / "drives/c/work");
        win32::clear_process_starts();
        ui::shell_calls_take();
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir);
    }
    // ShellExecuteW answers with an HINSTANCE that is a number and no real handle: above 32 means
    // success, the rest are error codes.
    static INT_PTR answer(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }
    std::string dir;
};

TEST_F(ShellExecute, AProgramIsStartedWithItsParametersInItsFolder)
{
    EXPECT_EQ(answer(ShellExecuteW(nullptr, nullptr, u"c:\\Program Files\\Tools\\status.exe", u"-u \"Office Colour\"",
                                   u"c:\\work", 5)),
              kShellExecuteDone);
    const std::vector<win32::ProcessStart> starts = win32::process_starts();
    ASSERT_EQ(starts.size(), 1u);
    // The path holds a space, so it is quoted; the parameters follow after one space with their
    // own quotes untouched.
    EXPECT_EQ(starts[0].command_line, u"\"c:\\Program Files\\Tools\\status.exe\" -u \"Office Colour\"");
    EXPECT_EQ(starts[0].directory, u"c:\\work");
    EXPECT_EQ(starts[0].error, 0u);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].started);
    EXPECT_EQ(calls[0].show, 5);
}

TEST_F(ShellExecute, DocumentsAndAddressesAreRecordedOnly)
{
    // No window stands behind this value; the test only looks for the same value in the record.
    HWND const owner = reinterpret_cast<HWND>(0x77);
    EXPECT_EQ(answer(ShellExecuteW(owner, u"open", u"http://192.0.2.7/", u"", u"", 5)), kShellExecuteDone);
    EXPECT_EQ(answer(ShellExecuteW(nullptr, u"open", u"c:\\manuals\\guide.pdf", nullptr, nullptr, 1)),
              kShellExecuteDone);
    EXPECT_TRUE(win32::process_starts().empty());
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].owner, owner);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"http://192.0.2.7/");
    EXPECT_FALSE(calls[0].started);
    EXPECT_EQ(calls[1].file, u"c:\\manuals\\guide.pdf");
}

TEST_F(ShellExecute, AProgramThatCannotStartAnswersAnError)
{
    // The second case names a program that does exist, so the folder alone makes it fail.
    const struct {
        const char16_t* file;
        const char16_t* directory;
        INT_PTR answer;
    } cases[] = {
        {u"c:\\Program Files\\Tools\\missing.exe", nullptr, SE_ERR_FNF},
        {u"c:\\Program Files\\Tools\\status.exe", u"c:\\nowhere", SE_ERR_PNF},
        {u"", nullptr, SE_ERR_FNF},
    };
    for (const auto& c : cases) {
        const INT_PTR got = answer(ShellExecuteW(nullptr, nullptr, c.file, nullptr, c.directory, 5));
        EXPECT_EQ(got, c.answer) << static_cast<int>(c.answer);
        // Callers commonly test just for more than 32, so each error has to stay within that
        // limit.
        EXPECT_LE(got, 32);
    }
    for (const ui::ShellCall& call : ui::shell_calls_take())
        EXPECT_FALSE(call.started);
}

}  // namespace
