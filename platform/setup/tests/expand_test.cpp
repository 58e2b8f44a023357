// The expand tool as the installer starts it: `EXPAND "<source>" "<target>"`, found by its
// bare name, exit 0 with the original bytes and the compressed file's time, exit 1 with the
// target left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/setup/tests/setup_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

// Runs the expand tool as a separate process and checks its exit code, the target's bytes and
// time, and the folder it wrote to. The cases put or compress files below the fixture's drive c:,
// call run, then read the results back with bytes_of, write_time and leftovers. The target folder
// has to exist before leftovers is called, since iterating a missing directory throws.
class ExpandTool : public SetupFiles {
protected:
    DWORD run(const std::string& source, const std::string& target)
    {
        // Both paths are quoted so that a blank in one would not split it. The line is a local
        // string because CreateProcessA takes a writable command line.
        std::string line = "EXPAND \"" + source + "\" \"" + target + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &info))
            << GetLastError();
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
        // Neither of the expected codes 0 and 1, so a code that was not fetched cannot pass for a
        // result.
        DWORD code = 99;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return code;
    }
    // Takes the time from the directory entry, so the file itself is not opened.
    FILETIME write_time(const std::string& name)
    {
        WIN32_FIND_DATAA found{};
        HANDLE find = FindFirstFileA(name.c_str(), &found);
        EXPECT_NE(find, INVALID_HANDLE_VALUE) << name;
        FindClose(find);
        return found.ftLastWriteTime;
    }
    // Counts the names that begin with "$$$"; rfind with position 0 matches at the start alone.
    int leftovers()
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(native("c:\\Work\\Target")))
            n += entry.path().filename().string().rfind("$$$", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(ExpandTool, ExpandsToTheOriginalBytesWithTheShippedTime)
{
    const std::string original = sample_bytes(30000);
    put("c:\\Work\\dorvkzim.dll", original);
    const std::string packed = compress("c:\\Work\\dorvkzim.dll");
    // 400 days back, so a target stamped with the current time cannot compare equal by chance.
    std::filesystem::last_write_time(native(packed), std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    std::filesystem::create_directories(native("c:\\Work\\Target"));
    put("c:\\Work\\Target\\dorvkzim.dll", "installed before");
    EXPECT_EQ(run(packed, "c:\\Work\\Target\\dorvkzim.dll"), 0u);
    EXPECT_EQ(bytes_of("c:\\Work\\Target\\dorvkzim.dll"), original);
    const FILETIME shipped = write_time(packed), made = write_time("c:\\Work\\Target\\dorvkzim.dll");
    EXPECT_EQ(CompareFileTime(&made, &shipped), 0);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(ExpandTool, ADamagedFileFailsAndLeavesTheTargetAsItWas)
{
    put("c:\\Work\\dorvkzim.dll", sample_bytes(30000));
    const std::string packed = compress("c:\\Work\\dorvkzim.dll");
    const std::string whole = bytes_of(packed);
    // Drops the last 100 bytes and keeps the start, so the file still begins as a compressed one.
    put(packed, whole.substr(0, whole.size() - 100));
    std::filesystem::create_directories(native("c:\\Work\\Target"));
    put("c:\\Work\\Target\\dorvkzim.dll", "installed before");
    EXPECT_EQ(run(packed, "c:\\Work\\Target\\dorvkzim.dll"), 1u);
    EXPECT_EQ(bytes_of("c:\\Work\\Target\\dorvkzim.dll"), "installed before");
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(run("c:\\Work\\missing.dl_", "c:\\Work\\Target\\x.dll"), 1u);
    EXPECT_EQ(run(packed, "c:\\Work\\NoFolder\\x.dll"), 1u);
}

}  // namespace
