// The installation medium as a user runs it: its setup program started as a process from drive
// d: of a fresh machine, loading the medium's prninst.dll and answering from its answers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/tests/install_fixture.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

struct SetupRun {
    int exit_code = -1;
    std::string output;
};

class Medium : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        const char* bin = std::getenv("PACKAGE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::filesystem::remove_all(state_ + "/drives/d");
        std::filesystem::copy(std::string(bin) + "/../medium", state_ + "/drives/d", std::filesystem::copy_options::recursive);
    }
    // setup.exe with its argument; `environment` adds variables of the program's own.
    SetupRun run(const std::string& argument, const std::string& environment = "")
    {
        const std::string arguments = argument.empty() ? "" : "'" + argument + "'";
        // The medium alone: no build folder to find the library in.
        const std::string command = "cd " + state_ + " && env -u PACKAGE_BIN_DIR -u " + win32::kWindowsVersionVariable +
                                    " PACKAGE_STATE_DIR=" + state_ + " " + environment + " " + state_ +
                                    "/drives/d/setup.exe " + arguments + " 2>&1";
        SetupRun result;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            result.output += buffer;
        const int status = pclose(pipe);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

TEST_F(Medium, TheSetupProgramAcceptsOurQueueWithTheInfOfItsDriver)
{
    const SetupRun run = this->run("/l1033");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output,
              "language 1033\n"
              "InitializePrinterInfo(d:\\setup.ini) = 1\n"
              "SetSetupMode(0) = 0\n"
              "GetInstallNumber = 1\n"
              "GetCreatePrinterName(0) = 1 \"QUARN QX-M470\"\n"
              "  queue \"QUARN QX-M470\" from d:\\Driver\\x64\\dorvkz.inf\n"
              "GetPrinterNumber(HB) = 0\n"
              "GetExistPrinterNumber(HB) = 0\n"
              "FreeINFFile = 1\n");
}

TEST_F(Medium, TheQueuesOfTheMachineAndItsSystemReachTheSetupProgram)
{
    add_queue(u"Colour", u"QUARN QX-M470");
    add_queue(u"Other", u"Another driver");
    SetupRun run = this->run("");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("GetPrinterNumber(HB) = 1\n"), std::string::npos) << run.output;
    // The queue's driver is not in the spooler: its version cannot be compared.
    EXPECT_NE(run.output.find("GetExistPrinterNumber(HB) = -1\n"), std::string::npos) << run.output;

    // A 32-bit system runs the program natively: drivers of the "x863" keys, which the medium lacks.
    run = this->run("", std::string(win32::kWindowsVersionVariable) + "='6.2.9200 system=32'");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("queue \"QUARN QX-M470\" from (no INF named)\n"), std::string::npos) << run.output;
}

TEST_F(Medium, ASetupIniWithoutItsPrinterListFailsTheRun)
{
    write_file("c/work/setup.ini", "[Setting]\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    write_file("c/work/answers.ini", "[Setup]\r\nSetupIni=c:\\work\\setup.ini\r\nDevices=D\r\nPrinters=P\r\n"
                                     "Calls=InitializePrinterInfo,GetInstallNumber,GetPrinterNumber,FreeINFFile\r\n"
                                     "[D]\r\nModel=QX-M470\r\n[P]\r\nPdlType=5\r\nName=Q\r\nSelected=1\r\n");
    const SetupRun run = this->run("c:\\work\\answers.ini");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output,
              "InitializePrinterInfo(c:\\work\\setup.ini) = 1\n"
              "GetInstallNumber = 0  (failed)\n"
              "GetPrinterNumber(HB) = -1  (failed)\n"
              "FreeINFFile = 1\n");
}

TEST_F(Medium, UnusableAnswersEndTheProgramBeforeTheLibrary)
{
    write_file("c/work/answers.ini", "[Setup]\r\nSetupIni=setup.ini\r\nDevices=D\r\n[D]\r\nPortKind=one\r\n");
    struct Case {
        const char* arguments;
        int exit_code;
        const char* output;
    };
    const Case cases[] = {
        {"c:\\work\\missing.ini", 2, "setup: no [Setup] SetupIni in c:\\work\\missing.ini\n"},
        {"c:\\work\\answers.ini", 2, "setup: [D] PortKind is not a number: one\n"},
    };
    for (const Case& c : cases) {
        const SetupRun run = this->run(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
        EXPECT_EQ(run.output, c.output) << c.arguments;
    }
}

}  // namespace

namespace {

// The system's expand tool on the medium's compressed driver module, as the installer starts
// it: the module's own bytes, the compressed file's time, exit 0; a damaged copy exits 1 and
// leaves the target as it was.
TEST_F(Medium, TheExpandToolExpandsTheMediumsCompressedModule)
{
    auto expand = [](const std::string& source, const std::string& target) {
        std::string line = "EXPAND \"" + source + "\" \"" + target + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &info));
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return code;
    };
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string packed = state_ + "/drives/d/Driver/x64/dorvkzim.dl_";
    const std::string cross = std::string(std::getenv("PACKAGE_BIN_DIR")) + "/dorvkzim.so";  // what was compressed
    win32::make_directories(state_ + "/drives/c/Target");
    EXPECT_EQ(expand("d:\\Driver\\x64\\dorvkzim.dl_", "c:\\Target\\dorvkzim.dll"), 0u);
    const std::string expanded = state_ + "/drives/c/Target/dorvkzim.dll";
    EXPECT_TRUE(bytes(expanded) == bytes(cross)) << "the module's own bytes";
    EXPECT_GT(bytes(expanded).size(), bytes(packed).size());
    // Times are kept to the 100 ns of a FILETIME.
    // Floored, not truncated: the file clock's epoch lies ahead, so its counts are negative.
    auto filetime_ticks = [](const std::string& path) {
        using ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
        return std::chrono::floor<ticks>(std::filesystem::last_write_time(path).time_since_epoch()).count();
    };
    EXPECT_EQ(filetime_ticks(expanded), filetime_ticks(packed));

    const std::string whole = bytes(packed);
    std::ofstream(state_ + "/drives/d/Driver/x64/damaged.dl_", std::ios::binary) << whole.substr(0, whole.size() - 1000);
    EXPECT_EQ(expand("d:\\Driver\\x64\\damaged.dl_", "c:\\Target\\dorvkzim.dll"), 1u);
    EXPECT_TRUE(bytes(expanded) == bytes(cross)) << "the target as it was";
}

}  // namespace
