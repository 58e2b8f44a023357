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
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/monitors.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/pending_moves.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace {

// Runs the medium's setup program as a child process and judges it by its exit code, its printed
// lines and the files, registry keys and spooler records it leaves behind. The fixture replaces
// drive d: of a new state directory with a copy of the medium, and run() starts setup.exe there
// and returns a SetupRun. Test and program meet in that state directory, so queues, files and
// answers must be in place before run(). What the program stored is read in this process after
// set_state_directory is called again.
struct SetupRun {
    // Stays -1 when the program could not be started or did not exit normally; a real exit status
    // is 0 to 255, so the two cannot be confused.
    int exit_code = -1;
    std::string output;
};

class Medium : public InstallerFixture {
protected:
    void SetUp() override
    {
        InstallerFixture::SetUp();
        const char* bin = std::getenv("PACKAGE_BIN_DIR");
        // A fatal failure in SetUp keeps the test body from running, so the later getenv calls in
        // the tests need no null check of their own.
        ASSERT_NE(bin, nullptr);
        // The base SetUp has already written d:\setup.ini. The recursive copy has no overwrite
        // option and would throw on that file, so the drive is emptied first.
        std::filesystem::remove_all(state_ + "/drives/d");
        std::filesystem::copy(std::string(bin) + "/../medium", state_ + "/drives/d", std::filesystem::copy_options::recursive);
    }
    // setup.exe with its argument; `environment` adds variables of the program's own.
    SetupRun run(const std::string& argument, const std::string& environment = "")
    {
        // The single quotes keep the shell from eating the backslashes of a path such as
        // c:\work\answers.ini. An empty argument is left out altogether, not passed as an empty
        // string.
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
        // Lines longer than 511 characters arrive in pieces and are joined again here. Reading to
        // the end before pclose lets the program finish writing, however much it prints.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            result.output += buffer;
        // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
        // and WEXITSTATUS turns it back into 1.
        const int status = pclose(pipe);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

TEST_F(Medium, TheSetupProgramAcceptsOurQueueWithTheInfOfItsDriver)
{
    const SetupRun run = this->run("/l1033");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The whole text is compared, so an added, missing or reordered line fails too. Both queue
    // counts are 0 because the state directory starts without queues.
    EXPECT_EQ(run.output,
              "language 1033\n"
              "InitializePrinterInfo(d:\\setup.ini) = 1\n"
              "SetSetupMode(0) = 0\n"
              "GetInstallNumber = 1\n"
              "GetCreatePrinterName(0) = 1 \"QUARN QX-M470\"\n"
              "  queue \"QUARN QX-M470\" from d:\\Driver\\x64\\dorvkz.inf\n"
              "InstallPrinterDriver = 0x00000000\n"
              "GetPrinterNumber(HB) = 0\n"
              "GetExistPrinterNumber(HB) = 0\n"
              "FreeINFFile = 1\n");
}

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

// The closing backslash lets file names be appended directly. The prefix check on the dependent
// files is case-sensitive, so the spelling must match the stored paths exactly.
constexpr const char16_t* kDriverFolder = u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\";
constexpr const char* kOurMonitor = "Status Monitor Language Monitor for QUARN QX-M470";

TEST_F(Medium, TheSetupProgramInstallsOurDriverFromTheMedium)
{
    const SetupRun run = this->run("");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("InstallPrinterDriver = 0x00000000\n"), std::string::npos) << run.output;
    win32::set_state_directory(state_);  // what the setup program stored, read afresh
    const std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(u"QUARN QX-M470", u"Windows x64");
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->version, 3u);
    EXPECT_EQ(driver->driver_path, std::u16string(kDriverFolder) + u"dorvkzim.dll");
    EXPECT_EQ(driver->data_file, std::u16string(kDriverFolder) + u"DVC5200.DDD");
    EXPECT_EQ(driver->config_file, std::u16string(kDriverFolder) + u"dorvkziu.dll");
    EXPECT_EQ(driver->monitor_name, win32::utf8_to_wide(kOurMonitor));
    EXPECT_EQ(driver->dependent_files.size(), 12u);
    // rfind with position 0 tries the prefix only at the start: it gives 0 when the path lies in
    // the driver folder and npos otherwise.
    for (const std::u16string& file : driver->dependent_files) {
        EXPECT_EQ(file.rfind(kDriverFolder, 0), 0u) << win32::wide_to_utf8(file);
        EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << win32::wide_to_utf8(file);
    }
    // The compressed module expanded, the others as built.
    const std::string bin = std::getenv("PACKAGE_BIN_DIR");
    const std::string installed = state_ + "/drives/c/Windows/System32/Spool/Drivers/x64/3/";
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binaries, as
    // EXPECT_EQ would.
    EXPECT_TRUE(file_bytes(installed + "dorvkzim.dll") == file_bytes(bin + "/dorvkzim.so"));
    EXPECT_TRUE(file_bytes(installed + "dorvkziu.dll") == file_bytes(bin + "/dorvkziu.so"));
    // The module belongs in the version subfolder "3"; no copy may be left one level above it.
    EXPECT_EQ(file_bytes(state_ + "/drives/c/Windows/System32/Spool/Drivers/x64/dorvkziu.dll"), "<missing>");
    // A copied module finds the platform libraries by its run path.
    HMODULE module = LoadLibraryW(driver->config_file.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "DrvConvertDevMode"), nullptr);
    FreeLibrary(module);
    // The language monitor registered, its file in the system folder.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("System\\CurrentControlSet\\Control\\Print\\Monitors\\" + std::string(kOurMonitor)).c_str(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    char monitor_file[260] = {};
    // One byte less than the zeroed buffer, so the text stays terminated even if the stored value
    // has no closing zero.
    DWORD size = sizeof monitor_file - 1;
    EXPECT_EQ(RegQueryValueExA(key, "Driver", nullptr, nullptr, reinterpret_cast<LPBYTE>(monitor_file), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(monitor_file, "dorvkzil.dll");
    EXPECT_TRUE(file_bytes(state_ + "/drives/c/Windows/System32/dorvkzil.dll") == file_bytes(bin + "/dorvkzil.so"));
    // The colour profile in the colour folder, as in the driver folder.
    const std::string profile = file_bytes(bin + "/DVC52VLX.ICC");
    EXPECT_TRUE(file_bytes(state_ + "/drives/c/Windows/System32/Spool/Drivers/Color/DVC52VLX.ICC") == profile);
    EXPECT_TRUE(file_bytes(installed + "DVC52VLX.ICC") == profile);
    // No target was in use, so nothing may be left for a restart. The next test covers the
    // opposite case.
    EXPECT_TRUE(win32::pending_moves().empty());
}

TEST_F(Medium, ADriverFileInUseIsReplacedAtTheRestart)
{
    write_file("c/Windows/System32/Spool/Drivers/x64/3/dorvkziu.dll", "an older module");
    // Share mode 0 refuses every other open while the handle lives, so the handle must stay open
    // for the whole run of the setup program.
    HANDLE held = CreateFileW((std::u16string(kDriverFolder) + u"dorvkziu.dll").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const SetupRun run = this->run("");
    CloseHandle(held);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // A replacement put off to the restart has its own result, 0x10000000, and still counts as
    // success: the exit code is 0, unlike with 0x80000100 further down.
    EXPECT_NE(run.output.find("InstallPrinterDriver = 0x10000000\n"), std::string::npos) << run.output;
    const std::string installed = state_ + "/drives/c/Windows/System32/Spool/Drivers/x64/3/dorvkziu.dll";
    EXPECT_EQ(file_bytes(installed), "an older module");
    win32::set_state_directory(state_);
    // Plays the restart in this process: the move recorded by the setup program is carried out,
    // and only then does the new module take the old one's place.
    EXPECT_EQ(win32::perform_restart_moves(), 0);
    EXPECT_TRUE(file_bytes(installed) == file_bytes(std::string(std::getenv("PACKAGE_BIN_DIR")) + "/dorvkziu.so"));
}

TEST_F(Medium, TheQueuesOfTheMachineAndItsSystemReachTheSetupProgram)
{
    // The queue's name differs from the model's, so the count of 1 below can only come from the
    // driver's name. The second queue, with another driver, must not be counted.
    add_queue(u"Colour", u"QUARN QX-M470");
    add_queue(u"Other", u"Another driver");
    SetupRun run = this->run("");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("GetPrinterNumber(HB) = 1\n"), std::string::npos) << run.output;
    // The queue's driver is not in the spooler: its version cannot be compared.
    EXPECT_NE(run.output.find("GetExistPrinterNumber(HB) = -1\n"), std::string::npos) << run.output;

    // A 32-bit system runs the program natively: drivers of the "x863" keys, which the medium lacks.
    run = this->run("", std::string(win32::kWindowsVersionVariable) + "='6.2.9200 system=32'");
    // The state directory still holds what the first run installed; the run fails all the same,
    // because no INF is named for this system.
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("queue \"QUARN QX-M470\" from (no INF named)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("InstallPrinterDriver = 0x80000100  (failed)\n"), std::string::npos) << run.output;
}

TEST_F(Medium, ASetupIniWithoutItsPrinterListFailsTheRun)
{
    write_file("c/work/setup.ini", "[Setting]\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    // Calls picks the library calls and their order, so no driver installation is attempted here.
    // PdlType=5 is the type the output shows as HB.
    write_file("c/work/answers.ini", "[Setup]\r\nSetupIni=c:\\work\\setup.ini\r\nDevices=D\r\nPrinters=P\r\n"
                                     "Calls=InitializePrinterInfo,GetInstallNumber,GetPrinterNumber,FreeINFFile\r\n"
                                     "[D]\r\nModel=QX-M470\r\n[P]\r\nPdlType=5\r\nName=Q\r\nSelected=1\r\n");
    const SetupRun run = this->run("c:\\work\\answers.ini");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    // Initializing succeeds without the Printer list; the calls that need it fail. FreeINFFile
    // still runs after those failures, and the exit code reports them.
    EXPECT_EQ(run.output,
              "InitializePrinterInfo(c:\\work\\setup.ini) = 1\n"
              "GetInstallNumber = 0  (failed)\n"
              "GetPrinterNumber(HB) = -1  (failed)\n"
              "FreeINFFile = 1\n");
}

TEST_F(Medium, UnusableAnswersEndTheProgramBeforeTheLibrary)
{
    // SetupIni is present, so this file passes the check that stops the missing one and fails at
    // PortKind instead.
    write_file("c/work/answers.ini", "[Setup]\r\nSetupIni=setup.ini\r\nDevices=D\r\n[D]\r\nPortKind=one\r\n");
    struct Case {
        const char* arguments;
        int exit_code;
        const char* output;
    };
    // Exit code 2 stands for unusable answers, apart from the 1 of a failed library call. The
    // single expected line also shows that no call was reported.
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
    // Returns the tool's exit code. The command line sits in a non-const string because
    // CreateProcessA takes a writable buffer.
    auto expand = [](const std::string& source, const std::string& target) {
        std::string line = "EXPAND \"" + source + "\" \"" + target + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &info));
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
        // Neither 0 nor 1, so a code that could not be read fails both comparisons below.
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
    // Shows that the medium's file is really compressed and not just a renamed copy.
    EXPECT_GT(bytes(expanded).size(), bytes(packed).size());
    // Times are kept to the 100 ns of a FILETIME.
    // Floored, not truncated: the file clock's epoch lies ahead, so its counts are negative.
    auto filetime_ticks = [](const std::string& path) {
        using ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
        // A time 150 ns before the epoch is -1.5 ticks: floor gives -2, while a plain cast would
        // give -1.
        return std::chrono::floor<ticks>(std::filesystem::last_write_time(path).time_since_epoch()).count();
    };
    EXPECT_EQ(filetime_ticks(expanded), filetime_ticks(packed));

    const std::string whole = bytes(packed);
    // Cutting the last 1000 bytes leaves the start of the file intact, so the damage lies in the
    // data. The temporary stream closes at the end of the statement, before the tool reads the
    // file.
    std::ofstream(state_ + "/drives/d/Driver/x64/damaged.dl_", std::ios::binary) << whole.substr(0, whole.size() - 1000);
    EXPECT_EQ(expand("d:\\Driver\\x64\\damaged.dl_", "c:\\Target\\dorvkzim.dll"), 1u);
    EXPECT_TRUE(bytes(expanded) == bytes(cross)) << "the target as it was";
}

}  // namespace
