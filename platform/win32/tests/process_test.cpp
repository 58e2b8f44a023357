// Processes: the Windows rules of command-line splitting, programs started from Windows paths
// with their arguments, directory and state directory, process handles that are signalled at
// the end, and the errors of programs that cannot be started.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace {

// A command line and the arguments it must give, the program's name first.
struct SplitCase {
    const char16_t* line;
    std::vector<std::u16string> arguments;
};

TEST(CommandLine, SplitsByTheWindowsRules)
{
    // C++ escaping doubles each backslash here. The 2n row is really a\\"b c": two backslashes
    // give one, and the quote opens a quoted part that keeps the space. The row after it has three
    // before the quote, which give one backslash and a plain quote character.
    const SplitCase cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"  prog\t a  ", {u"prog", u"a"}},
        {u"\"c:\\Program Files\\x.exe\" /ID:5", {u"c:\\Program Files\\x.exe", u"/ID:5"}},
        {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
        {u"prog /PNAME:\"Office Colour /DUPLEX:1\"", {u"prog", u"/PNAME:Office Colour /DUPLEX:1"}},
        {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},     // 2n backslashes: n, and the quote toggles
        {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},      // 2n + 1: n and a literal quote
        {u"prog a\\b\\c", {u"prog", u"a\\b\\c"}},         // backslashes before no quote stay
        {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},          // "" inside quotes
        {u"prog \"\"", {u"prog", u""}},
        {u"c:\\dir\\prog\\ x", {u"c:\\dir\\prog\\", u"x"}},  // the program keeps its backslashes
        {u"", {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(win32::split_command_line(c.line), c.arguments) << win32::wide_to_utf8(c.line);
}

class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory stands for a whole machine, with its c: drive under drives/c.
        dir_ = win32::create_temporary_directory("process_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        // The record of starts outlives a single test; cleared, its size and indexes count this
        // test's starts alone.
        win32::clear_process_starts();
        // The program in the state directory's c: drive, under a Windows name.
        const std::filesystem::path bin = std::filesystem::path(dir_) / "drives/c/Program Files/Echo";
        std::filesystem::create_directories(bin);
        // The copy has no extension, so a test that asks for echo.exe also checks that the name is
        // matched without it.
        std::filesystem::copy_file(std::string(WIN32_TEST_HELPER_DIR) + "/args_echo", bin / "echo");
        std::filesystem::create_directories(std::filesystem::path(dir_) / "drives/c/work");
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // Runs a command line to its end; the program's report, one line each.
    std::vector<std::string> run(const char16_t* application, std::u16string line, const char16_t* directory = nullptr,
                                 DWORD* exit_code = nullptr)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // The command line is passed as a writable buffer, which is why run() takes the string by
        // value.
        EXPECT_TRUE(CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                                   &info))
            << GetLastError();
        // The report is complete only when the program has ended, so the wait comes before the
        // reading.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
        // The exit code has to be fetched while the process handle is still open.
        if (exit_code)
            GetExitCodeProcess(info.hProcess, exit_code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // The path is fixed, so the command line must name this same file as the program's first
        // argument; otherwise no lines come back.
        std::ifstream in(dir_ + "/drives/c/work/report.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::string dir_;
};

TEST_F(Process, TheEndOfTheProgramWakesAThreadAlreadyWaitingWithoutATimeOut)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::u16string line = u"sleep 0.3";
    // The 0.3 s give the thread below time to be inside its wait when the program ends.
    ASSERT_TRUE(CreateProcessW(u"\\bin\\sleep", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // The waiter is blocked before the program ends; left stuck, it must not hold the test.
    auto woken = std::make_shared<std::promise<DWORD>>();
    std::future<DWORD> answer = woken->get_future();
    // The thread is detached and may outlive the test, so it shares ownership of the promise and
    // has its own copy of the handle instead of referring to locals.
    std::thread([woken, process = info.hProcess] { woken->set_value(WaitForSingleObject(process, INFINITE)); }).detach();
    // A limit for the test alone: a wait that is never woken fails here instead of hanging the
    // run.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answer.get(), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST_F(Process, StartsTheProgramWithItsArgumentsAndTheStateDirectory)
{
    const std::string report = dir_ + "/drives/c/work/report.txt";  // the program is a native one
    DWORD code = 0;
    const std::vector<std::string> lines =
        run(u"c:\\Program Files\\Echo\\echo.exe",
            u"\"c:\\Program Files\\Echo\\echo.exe\" " + win32::utf8_to_wide(report) + u" \"/PNAME:a b\" /X",
            u"c:\\work", &code);
    // Four arguments, counting the program and the report path, then the cwd and state lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "c:\\Program Files\\Echo\\echo.exe");  // the first argument as given
    EXPECT_EQ(lines[2], "/PNAME:a b");
    EXPECT_EQ(lines[3], "/X");
    // The Windows directory c:\work arrives as the host directory it stands for.
    EXPECT_EQ(lines[4], "cwd=" + dir_ + "/drives/c/work");
    EXPECT_EQ(lines[5], "state=" + dir_);
    // args_echo answers 3 unless it got exactly one argument after its name; here it got three.
    EXPECT_EQ(code, 3u);
    const std::vector<win32::ProcessStart> starts = win32::process_starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].application, u"c:\\Program Files\\Echo\\echo.exe");
    EXPECT_EQ(starts[0].directory, u"c:\\work");
    EXPECT_EQ(starts[0].error, 0u);
}

TEST_F(Process, WithoutAnApplicationTheFirstArgumentIsTheProgram)
{
    const std::string report = dir_ + "/drives/c/work/report.txt";  // the program is a native one
    // args_echo never returns 9, so a code that was not filled in would show.
    DWORD code = 9;
    const std::vector<std::string> lines =
        run(nullptr, u"\"c:\\Program Files\\Echo\\echo\" " + win32::utf8_to_wide(report), nullptr, &code);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "c:\\Program Files\\Echo\\echo");
    EXPECT_EQ(code, 0u);
}

TEST_F(Process, ProgramsThatCannotStartFailWithTheirError)
{
    const std::string data = dir_ + "/drives/c/work/data.exe";
    std::ofstream(data) << "not a program";
    // Without execute permission the start is refused for access, before the contents matter.
    chmod(data.c_str(), 0600);
    struct Case {
        const char16_t* application;
        const char16_t* directory;
        DWORD flags;
        DWORD error;
    };
    // A directory given as the program counts as access denied, while a missing working directory
    // has an error of its own. The last row names a good program and fails on its flag alone.
    const Case cases[] = {
        {u"c:\\Program Files\\Echo\\missing.exe", nullptr, 0, ERROR_FILE_NOT_FOUND},
        {u"\\\\server\\share\\echo.exe", nullptr, 0, ERROR_FILE_NOT_FOUND},
        {u"c:\\work\\data.exe", nullptr, 0, ERROR_ACCESS_DENIED},
        {u"c:\\work", nullptr, 0, ERROR_ACCESS_DENIED},
        {u"c:\\Program Files\\Echo\\echo.exe", u"c:\\nowhere", 0, ERROR_DIRECTORY},
        {u"c:\\Program Files\\Echo\\echo.exe", nullptr, CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        std::u16string line = u"x";
        // Filled with ones, so that a null hProcess afterwards proves that the failed call cleared
        // it.
        PROCESS_INFORMATION info{reinterpret_cast<HANDLE>(1), reinterpret_cast<HANDLE>(1), 1, 1};
        // Reset for each case, so an error left by the one before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(c.application, line.data(), nullptr, nullptr, FALSE, c.flags, nullptr, c.directory,
                                    nullptr, &info));
        EXPECT_EQ(GetLastError(), c.error) << win32::wide_to_utf8(c.application);
        EXPECT_EQ(info.hProcess, nullptr);
    }
    // Failed starts are recorded too, in order: six cases give six entries, and index 2 is
    // data.exe.
    EXPECT_EQ(win32::process_starts().size(), std::size(cases));
    EXPECT_EQ(win32::process_starts()[2].error, ERROR_ACCESS_DENIED);
}

}  // namespace

namespace {

// A bare program name, as the installer starts "EXPAND": found case-blind with ".exe" added,
// here in the system folder; the ANSI call and WaitForInputIdle as the callers use them.
TEST_F(Process, ABareNameIsFoundCaseBlindInTheSystemFolder)
{
    const std::filesystem::path system = std::filesystem::path(dir_) / "drives/c/Windows/System32";
    std::filesystem::create_directories(system);
    // The file is echo_tool, in small letters and without extension, while the command line asks
    // for ECHO_TOOL.EXE.
    std::filesystem::copy_file(std::string(WIN32_TEST_HELPER_DIR) + "/args_echo", system / "echo_tool");
    const std::string report = dir_ + "/drives/c/work/report.txt";
    std::string line = "ECHO_TOOL.EXE " + report;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &info))
        << GetLastError();
    // 0 is the answer for a process ready for input; this one is a console program without a
    // window.
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 1000), 0u);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 9;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::ifstream in(report);
    std::string first;
    std::getline(in, first);
    // The program sees its name as it was typed, not the path where it was found.
    EXPECT_EQ(first, "ECHO_TOOL.EXE");
    // A null handle is a failure, not a process that is idle.
    EXPECT_EQ(WaitForInputIdle(nullptr, 0), WAIT_FAILED);

    std::string missing = "no_such_tool";
    // The name is in none of the searched places, and the error is the same as for a full path
    // that is missing.
    EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
