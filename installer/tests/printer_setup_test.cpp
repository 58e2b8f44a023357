// The printer set-up lines: the row each flow takes, the exact lines, arguments that could
// change the line refused before anything starts, and the program's exit code counted.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "installer/base/os_code.h"
#include "installer/own_copy/printer_setup.h"
#include "platform/win32/process.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// A refused line is only recorded as a failure here, so the caller's comparison still runs, on
// whatever the call left in the string.
std::string line_for(LONG os_code, LONG platform_class, bool x64_flow, const char* inf, const char* driver)
{
    std::string line;
    EXPECT_TRUE(inst_PrinterSetupCommandLine(inst_PrinterSetupLineFor(os_code, platform_class, x64_flow), inf,
                                             driver, line));
    return line;
}

}  // namespace

TEST(PrinterSetupLines, EachFlowGetsItsExactLine)
{
    const char* inf = "c:\\Program Files\\QX\\model.inf";
    // Windows 2000 (OsCode 13, class 3): the older names and no "/K".
    EXPECT_EQ(line_for(13, PLATFORM_CLASS_NT_X86, false, inf, "QUARN QX-M470"),
              "rundll32.exe printui.dll,PrintUIEntry /ia /f \"c:\\Program Files\\QX\\model.inf\" /h \"intel\" /v "
              "\"windows 2000\" /m \"QUARN QX-M470\"");
    // Comparing two built lines pins OsCode 14 to the row of OsCode 13, whose exact text is
    // checked just above.
    EXPECT_EQ(line_for(14, PLATFORM_CLASS_NT_X86, false, inf, "D"),
              line_for(13, PLATFORM_CLASS_NT_X86, false, inf, "D"));
    // Class 2 (OsCode 12).
    EXPECT_EQ(line_for(12, PLATFORM_CLASS_NT_X86_V2, false, inf, "QUARN QX-M470"),
              "rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"c:\\Program Files\\QX\\model.inf\" /h \"Windows NT "
              "x86\" /v \"2\" /m \"QUARN QX-M470\"");
    EXPECT_EQ(line_for(16, PLATFORM_CLASS_NT_X86, false, "x.inf", "D"),
              "rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"x.inf\" /h \"Windows NT x86\" /v \"3\" /m \"D\"");
    // The x64 flow, and an additional x86 driver of 5.2 under WOW64 (class switched to 3).
    EXPECT_EQ(line_for(102, PLATFORM_CLASS_X64, true, "x.inf", "D"),
              "rundll32.exe printui.dll,PrintUIEntry /ia /K /f \"x.inf\" /h \"Windows x64\" /v \"3\" /m \"D\"");
    // OsCode 102 gives two different rows: the flow flag and the class decide, so class 3 outside
    // the x64 flow ends at the "Windows NT x86" line of OsCode 16.
    EXPECT_EQ(line_for(102, PLATFORM_CLASS_NT_X86, false, "x.inf", "D"),
              line_for(16, PLATFORM_CLASS_NT_X86, false, "x.inf", "D"));
}

TEST(PrinterSetupLines, ArgumentsReachTheProgramAsGiven)
{
    const PrinterSetupLine& row = inst_PrinterSetupLineFor(16, PLATFORM_CLASS_NT_X86, false);
    // The marker text shows that a refusal leaves the caller's string untouched, with no
    // half-built line in it.
    std::string line = "unchanged";
    // A quote inside an argument would end it early: the first name would turn /m "..." into /m
    // "QX" /x "y", which adds a switch. Each text is tried both as the driver name and as the INF
    // path, since both go between quotes.
    for (const char* driver : {"QX\" /x \"y", "QX\r\nM", "\""}) {
        EXPECT_FALSE(inst_PrinterSetupCommandLine(row, "x.inf", driver, line));
        EXPECT_FALSE(inst_PrinterSetupCommandLine(row, driver, "QX", line));
    }
    EXPECT_EQ(line, "unchanged");
    // A folder's closing backslash would otherwise quote the closing quote.
    ASSERT_TRUE(inst_PrinterSetupCommandLine(row, "d:\\medium\\", "QX \\\\M\\", line));
    std::vector<std::u16string> arguments = win32::split_command_line(win32::utf8_to_wide(line));
    // The split gives the program, the entry point, /ia, /K and then four switches, each followed
    // by its value: 2 + 2 + 8 = 12. The values of /f, /h and /m therefore stand at 5, 7 and 11.
    ASSERT_EQ(arguments.size(), 12u);
    EXPECT_EQ(arguments[5], u"d:\\medium\\");
    EXPECT_EQ(arguments[7], u"Windows NT x86");
    // Backslashes inside the name come through as given; only a run directly before the closing
    // quote needs doubling in the line.
    EXPECT_EQ(arguments[11], u"QX \\\\M\\");
}

namespace {

// Gives each test a state directory of its own, in which drives/d stands for drive d:, so
// "d:\driver\model.inf" is the small file that SetUp writes.
class PrinterSetupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("printer_setup_run");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        ASSERT_TRUE(win32::make_directories(state_ + "/drives/d/driver"));
        std::ofstream(state_ + "/drives/d/driver/model.inf") << "[Version]\r\n";
        // Starts recorded by earlier tests would otherwise be counted in this one.
        win32::clear_process_starts();
    }
    void TearDown() override
    {
        // The state directory is reset before its tree goes, so the setting does not outlast the
        // folder.
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    std::string state_;
};

}  // namespace

TEST_F(PrinterSetupRun, ARefusedLineStartsNothing)
{
    EXPECT_EQ(inst_RunPrinterSetup(inst_PrinterSetupLineFor(13, PLATFORM_CLASS_NT_X86, false), "d:\\driver\\model.inf",
                                   "QX\" /ia /f \"c:\\other.inf"),
              INSTALL_FAIL_ADD_DRIVER);
    // A refusal and a failed program return the same code, so only the empty list of starts proves
    // that the line was refused first.
    EXPECT_TRUE(win32::process_starts().empty());
}

TEST_F(PrinterSetupRun, TheProgramStartsByNameAndItsExitCodeCounts)
{
    // The program finds the INF but installs nothing yet: it ends non-zero.
    EXPECT_EQ(inst_RunPrinterSetup(inst_PrinterSetupLineFor(13, PLATFORM_CLASS_NT_X86, false), "d:\\driver\\model.inf",
                                   "QUARN QX-M470"),
              INSTALL_FAIL_ADD_DRIVER);
    EXPECT_EQ(inst_RunPrinterSetup(inst_PrinterSetupLineFor(12, PLATFORM_CLASS_NT_X86_V2, false),
                                   "d:\\driver\\missing.inf", "QUARN QX-M470"),
              INSTALL_FAIL_ADD_DRIVER);
    std::vector<win32::ProcessStart> starts = win32::process_starts();
    // Fatal, because the checks below index into the list. Both runs gave the same result code,
    // and two entries show that neither was refused beforehand.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].application, u"rundll32.exe");
    EXPECT_EQ(starts[0].command_line,
              u"rundll32.exe printui.dll,PrintUIEntry /ia /f \"d:\\driver\\model.inf\" /h \"intel\" /v \"windows "
              u"2000\" /m \"QUARN QX-M470\"");
    // Masked, so further creation flags would not fail the test.
    EXPECT_EQ(starts[0].flags & CREATE_NO_WINDOW, CREATE_NO_WINDOW);
    // The process itself was created without error; the failure returned above comes from how the
    // program ended.
    EXPECT_EQ(starts[0].error, 0u);
    // The program took both lines: the first reached the install, the second lacked its INF.
    std::ifstream log(state_ + "/printer_setup.log");
    std::string first, second;
    ASSERT_TRUE(std::getline(log, first));
    ASSERT_TRUE(std::getline(log, second));
    // The tabs on both sides make the number match as a whole field, so a 13 or 30 would not pass
    // as 3.
    EXPECT_NE(first.find("\t3\t"), std::string::npos) << first;
    EXPECT_NE(second.find("\t2\t"), std::string::npos) << second;
}
