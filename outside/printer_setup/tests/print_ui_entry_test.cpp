// The printer set-up program: the entry's options read into a request, and the program as a
// process with its exit codes and log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outside/printer_setup/print_ui_entry.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/handle.h"
#include "platform/win32/process.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"

using printer_setup::DriverRequest;

// Runs a table of argument lists through the parser alone; no process is started and the INF paths
// need not exist.
TEST(PrintUiEntry, ReadsTheInstallLineInEitherForm)
{
    // The defaults let a refused case give only its arguments and false; the expected values are
    // read for accepted cases only.
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
        const char* environment = "";
        unsigned version = 0;
        bool keep = false;
    } cases[] = {
        {{"printui.dll,PrintUIEntry", "/ia", "/K", "/f", "c:\\a b\\x.inf", "/h", "Windows NT x86", "/v", "2", "/m",
          "QX M"},
         true, "Windows NT x86", 2, true},
        {{"PRINTUI.DLL,printuientry", "/ia", "/f", "x.inf", "/h", "intel", "/v", "windows 2000", "/m", "QX"},
         true, "Windows NT x86", 3, false},
        {{"printui.dll,PrintUIEntry", "/ia", "/K", "/f", "x.inf", "/h", "windows x64", "/v", "3", "/m", "QX"},
         true, "Windows x64", 3, true},
        // The older names need the older form, and the spooler's names "/K".
        {{"printui.dll,PrintUIEntry", "/ia", "/K", "/f", "x.inf", "/h", "intel", "/v", "3", "/m", "QX"}, false},
        {{"printui.dll,PrintUIEntry", "/ia", "/f", "x.inf", "/h", "Windows NT x86", "/v", "3", "/m", "QX"}, false},
        // Options are told apart by case.
        {{"printui.dll,PrintUIEntry", "/ia", "/k", "/f", "x.inf", "/h", "intel", "/v", "3", "/m", "QX"}, false},
        {{"printui.dll,PrintUIEntry", "/ia", "/f", "x.inf", "/h", "intel", "/v", "windows 2000"}, false},
        {{"printui.dll,PrintUIEntry", "/ia", "/f", "x.inf", "/h", "intel", "/v", "windows 2000", "/m"}, false},
        {{"printui.dll,PrintUIEntry", "/f", "x.inf", "/h", "intel", "/v", "windows 2000", "/m", "QX"}, false},
        {{"shell32.dll,Control_RunDLL", "/ia"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // Brackets around each argument show where it begins and ends, so "QX M" is seen as one
        // argument in a failure message.
        std::ostringstream trace;
        for (const std::string& a : c.arguments)
            trace << '[' << a << ']';
        SCOPED_TRACE(trace.str());
        DriverRequest request;
        std::string reason;
        // A wrong verdict ends the whole test here, since the fields checked below mean nothing
        // after a refusal that was not expected.
        ASSERT_EQ(printer_setup::parse_entry_arguments(c.arguments, request, reason), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_EQ(request.environment, c.environment);
        EXPECT_EQ(request.version, c.version);
        EXPECT_EQ(request.keep_existing, c.keep);
        // Accepted cases put "/f" straight after the flags: with "/K" the path is at index 4
        // (entry, "/ia", "/K", "/f", path), without it at 3. The model must be the last argument,
        // as the next check takes the list's end. New accepted cases have to keep this order.
        EXPECT_EQ(request.inf_path, c.arguments[c.keep ? 4 : 3]);
        EXPECT_EQ(request.model, c.arguments.back());
    }
}

namespace {

// Gives each test a fresh state directory holding the files of drive d:, the driver store and the
// log. The program runs as a separate process, so tests judge it by its exit code and by what it
// left in that directory.
class PrinterSetupProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("printer_setup_test");
        // Stops the set-up before paths are built on an empty name, which would put them at the
        // root of the file system.
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        ASSERT_TRUE(win32::make_directories(state_ + "/drives/d/driver"));
        // Has a version section and no models, so the INF check passes and the failure comes from
        // the install step.
        std::ofstream(state_ + "/drives/d/driver/model.inf") << "[Version]\r\n";
        // A driver package: one driver for x64 and x86, its files beside its INF.
        std::ofstream(state_ + "/drives/d/driver/qx.inf")
            << "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
               "[Manufacturer]\r\nQX=Models,NTamd64,NTx86\r\n"
               "[Models.NTamd64]\r\n\"QX M\"=Install\r\n[Models.NTx86]\r\n\"QX M\"=Install\r\n"
               "[Install]\r\nCopyFiles=Files\r\nDataSection=Data\r\nDataFile=qx.ddd\r\n"
               "[Data]\r\nDriverFile=qxdrv.dll\r\nConfigFile=qxui.dll\r\n"
               "[Files]\r\nqxdrv.dll\r\nqxui.dll\r\nqx.ddd\r\n[DestinationDirs]\r\nFiles=66000\r\n";
        // These are the three files that the INF's [Files] section lists; the text in them is only
        // filler.
        for (const char* file : {"qxdrv.dll", "qxui.dll", "qx.ddd"})
            std::ofstream(state_ + "/drives/d/driver/" + file) << "bytes of " << file;
    }
    void TearDown() override
    {
        // The setting is changed before the tree is deleted, so this process no longer has the
        // removed directory as its state directory.
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    // The program's exit code for a line, or -1 when it did not start.
    static long run(const char* line)
    {
        // CreateProcessA takes the command line through a non-const pointer, so the literal is
        // copied into a string of its own.
        std::string text = line;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA("rundll32.exe", text.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &process))
            return -1;
        // The exit code is final only once the process has ended; the log and store are also
        // complete by then.
        WaitForSingleObject(process.hProcess, INFINITE);
        // Outside the program's own codes 0 to 3, so a failed query cannot pass for a real result.
        DWORD code = 99;
        GetExitCodeProcess(process.hProcess, &code);
        // CreateProcessA hands over two handles, and both have to be closed here.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<long>(code);
    }
    // The driver store as the program left it: set again, the state directory is read afresh.
    std::optional<spooler::DriverRecord> installed(const char16_t* name, const char16_t* environment) const
    {
        win32::set_state_directory(state_);
        return spooler::store_find_driver(name, environment);
    }
    // Lists the whole store, which lets a test show that failed runs installed nothing under any
    // name or environment.
    std::vector<spooler::DriverRecord> all_installed() const
    {
        win32::set_state_directory(state_);
        return spooler::store_drivers();
    }
    // Gives an empty list when there is no log, so tests assert the count before they index a
    // line.
    std::vector<std::string> log_lines() const
    {
        std::ifstream in(state_ + "/printer_setup.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string state_;
};

}  // namespace

// Causes each non-zero exit code once, in the order 2, 1, 3, and then reads the three log lines in
// that same order.
TEST_F(PrinterSetupProgram, EndsNonZeroAndLogsEachRun)
{
    EXPECT_EQ(run("rundll32.exe printui.dll,PrintUIEntry /ia /f \"d:\\driver\\missing.inf\" /h \"intel\" /v "
                  "\"windows 2000\" /m \"QX M\""),
              printer_setup::kExitNoInf);
    // The unknown option is met while the options are still being read, so it is reported ahead of
    // the missing "/f", "/h", "/v" and "/m".
    EXPECT_EQ(run("rundll32.exe printui.dll,PrintUIEntry /ia /x"), printer_setup::kExitUsage);
    // The INF is there, but it has no such driver.
    EXPECT_EQ(run("rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"d:\\driver\\model.inf\" /h \"Windows x64\" "
                  "/v \"3\" /m \"QX M\""),
              printer_setup::kExitInstallFailed);
    EXPECT_TRUE(all_installed().empty());
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The path was quoted on the command line but has no blank, so the log shows it bare, while
    // "windows 2000" and "QX M" keep their quotes. The reason after the last tab is left out of
    // the comparison.
    EXPECT_EQ(lines[0].rfind("rundll32.exe printui.dll,PrintUIEntry /ia /f d:\\driver\\missing.inf /h intel /v "
                             "\"windows 2000\" /m \"QX M\"\t2\t",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[1].find("\t1\tunknown option /x"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\t3\t"), std::string::npos) << lines[2];
}

// The three runs share one store and one log. The first two install the same model for the same
// environment, as version 3 and then version 2.
TEST_F(PrinterSetupProgram, InstallsTheNamedDriverForTheEnvironmentAndVersionAsked)
{
    struct Case {
        const char* line;
        const char16_t* environment;
        DWORD version;
        const char16_t* folder;
    } cases[] = {
        {"rundll32.exe printui.dll,PrintUIEntry /ia /f \"d:\\driver\\qx.inf\" /h \"intel\" /v \"windows 2000\" "
         "/m \"QX M\"",
         u"Windows NT x86", 3, u"c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\3\\"},
        {"rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"d:\\driver\\qx.inf\" /h \"Windows NT x86\" /v \"2\" "
         "/m \"QX M\"",
         u"Windows NT x86", 2, u"c:\\Windows\\System32\\Spool\\Drivers\\W32X86\\2\\"},
        {"rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"d:\\driver\\qx.inf\" /h \"Windows x64\" /v \"3\" "
         "/m \"QX M\"",
         u"Windows x64", 3, u"c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(run(c.line), printer_setup::kExitDone);
        // The lookup takes a name and an environment but no version, so it has to follow its own
        // run: after the second case the same lookup is expected to give version 2.
        const std::optional<spooler::DriverRecord> driver = installed(u"QX M", c.environment);
        ASSERT_TRUE(driver.has_value());
        EXPECT_EQ(driver->version, c.version);
        // The INF's DriverFile, ConfigFile and DataFile entries are each expected under the folder
        // of the environment and version asked for.
        EXPECT_EQ(driver->driver_path, std::u16string(c.folder) + u"qxdrv.dll");
        EXPECT_EQ(driver->config_file, std::u16string(c.folder) + u"qxui.dll");
        EXPECT_EQ(driver->data_file, std::u16string(c.folder) + u"qx.ddd");
    }
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("\t0\tdone"), std::string::npos) << line;
}

// Both lines parse and name an INF that exists, so the refusal comes from the install. The second
// pairs "Windows x64" with version 2: the parser looks each name up on its own and does not check
// that the two go together.
TEST_F(PrinterSetupProgram, ADriverTheInfLacksOrAVersionTheEnvironmentRefusesFails)
{
    EXPECT_EQ(run("rundll32.exe printui.dll,PrintUIEntry /ia /f \"d:\\driver\\qx.inf\" /h \"intel\" /v "
                  "\"windows 2000\" /m \"QX Other\""),
              printer_setup::kExitInstallFailed);
    EXPECT_EQ(run("rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"d:\\driver\\qx.inf\" /h \"Windows x64\" /v "
                  "\"2\" /m \"QX M\""),
              printer_setup::kExitInstallFailed);
    EXPECT_TRUE(all_installed().empty());
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    // The line said "intel" and "windows 2000"; the reason shows the canonical names that the
    // request carried, followed by the HRESULT as eight hex digits.
    EXPECT_NE(lines[0].find("\t3\tdriver QX Other not installed for Windows NT x86 version 3: 0x80070705"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\t3\tdriver QX M not installed for Windows x64 version 2: 0x80070057"), std::string::npos)
        << lines[1];
}
