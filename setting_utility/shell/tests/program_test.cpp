// The utility run as its program runs it: as a process, and through its entry with a scripted
// user who answers its windows.
#include <gmock/gmock.h>

#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/help.h"
#include "platform/win32/atom.h"
#include "setting_utility/shell/main_dialog.h"
#include "setting_utility/shell/utility_ids.h"
#include "utility_fixture.h"

// Tests the utility from outside and from inside. The process tests spawn the built program and
// look only at its exit code. The others call UtilityMain in the test's own process with a
// ui::Script set up beforehand, since the call returns only when the main window has closed.
// Script steps copy what they see into locals while the window exists, and the checks follow after
// the run. Most runs end with a cancel on the dialog and an OK on the exit question, so a script
// needs an expectation for both.
extern char** environ;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char16_t kCaption[] = u"Printer Setting Utility";

// Runs K731ZZZ with the arguments; its exit code, or -1.
int run_program(const std::vector<std::string>& args)
{
    // Without the variable the program is looked for in the current directory.
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    const std::string program = std::string(bin != nullptr ? bin : ".") + "/K731ZZZ";
    // posix_spawn wants non-const pointers and a null at the end. The strings belong to program
    // and args, which both outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit code and counts as -1, so a crash can't pass for the
    // expected 0.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(UtilityProcess, WithoutAPrinterItEndsAtOnceWithZero)
{
    // The child gets no /P: switch in either call; the second shows that a tab and a page alone
    // don't keep it running.
    EXPECT_EQ(run_program({}), 0);
    EXPECT_EQ(run_program({"/T:1", "/D:107"}), 0);
}

// The main dialog object behind a window of the run.
CMainDlg* main_dialog(HWND window)
{
    // FromHandlePermanent finds only windows that this process has attached to a CWnd, so this
    // works for runs through UtilityMain and not for a spawned program. The result is null for a
    // window of another class, and the pointer must not be kept after the dialog has closed.
    return dynamic_cast<CMainDlg*>(CWnd::FromHandlePermanent(window));
}

std::u16string window_text(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST(MainWindowSize, WidthScalesAboveNinetySixDotsAndHeightIsTheWorkAreasAtMost)
{
    struct Case {
        int dpi, work_height, width, height;
    };
    // Up to 96 dpi the size stays 770 by 600. Above it both sides grow by dpi/100, rounded down:
    // at 144 dpi 770 * 1.44 = 1108.8 gives 1108, and 600 * 1.44 = 864. A work area lower than that
    // limits the height, as 500 does in the third case.
    const Case cases[] = {{96, 728, 770, 600}, {72, 728, 770, 600}, {96, 500, 770, 500},
                          {120, 728, 924, 720}, {144, 1000, 1108, 864}};
    for (const Case& c : cases) {
        const SIZE size = CMainDlg::WindowSize(c.dpi, c.work_height);
        EXPECT_EQ(size.cx, c.width) << c.dpi;
        EXPECT_EQ(size.cy, c.height) << c.dpi << " " << c.work_height;
    }
}

// The machine with two queues of the same driver, one on a USB port and one on a TCP/IP port known
// only by host name, so that titles and port kinds can be told apart.
class UtilityRun : public UtilityMachine {
protected:
    void SetUp() override
    {
        UtilityMachine::SetUp();
        add_port(u"USB003", u"USB Monitor");
        add_port(u"IP_localhost", u"TCPMON.DLL", u"", u"localhost");
        add_printer(u"My Queue", u"USB003");
        add_printer(u"Colour Laser", u"IP_localhost");
    }
    // Runs the entry in this process, which lets the script drive its windows and the tests read
    // its message boxes and dialog object.
    int run(const std::u16string& line) { return UtilityMain(module_, line.c_str()); }
};

TEST_F(UtilityRun, ALowerCaseSwitchOpensTheQueueAsTyped)
{
    std::u16string title;
    {
        ui::Script user;
        // The steps run in order once the dialog is up. The title has to be copied here because
        // the window is gone when run() returns.
        user.expect_dialog(utility::kTemplateMain)
            .run([&](HWND window) {
                title = window_text(window);
                return std::string();
            })
            .cancel();
        // Cancelling the dialog raises the exit question; OK lets the run end.
        user.expect_caption(kCaption).ok();
        EXPECT_EQ(run(u"/p:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(title, u"My Queue - USB003");
}

TEST_F(UtilityRun, ASwitchAfterTheNameIsPartOfItAndNoSuchQueueIsSaid)
{
    // No dialog is expected here, so a scripted answer for the one message box is enough to let
    // the run return.
    win32::message_box_script({IDOK});
    // The queue looked up is "q /T:1" as a whole, which matches neither printer of the fixture.
    EXPECT_EQ(run(u"/P:q /T:1"), 0);
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Supported printers are not installed in the system.");
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The mask 0xF0 keeps the icon bits of the style and drops the button bits.
    EXPECT_EQ(boxes[0].style & 0xF0, MB_ICONWARNING);
}

TEST_F(UtilityRun, TheMainWindowHasItsClassSizeAndTabsAndEscapeAsksFirst)
{
    const std::string picture = dir_ + "/main_dialog.png";
    std::u16string window_class, title;
    RECT frame{}, taller{}, shorter{};
    std::vector<std::u16string> tabs;
    int port_kind = -1;
    {
        ui::Script user;
        user.expect_dialog(utility::kTemplateMain)
            .run([&](HWND window) {
                WCHAR name[64] = {};
                GetClassNameW(window, name, 64);
                window_class = name;
                title = window_text(window);
                GetWindowRect(window, &frame);
                HWND tab_control = GetDlgItem(window, utility::kControlTabs);
                // The controls belong to this process, so the buffer's address can travel in the
                // message and is filled before SendMessageW returns.
                for (int i = 0; i < SendMessageW(tab_control, TCM_GETITEMCOUNT, 0, 0); ++i) {
                    WCHAR text[64] = {};
                    TCITEMW item{TCIF_TEXT, 0, 0, text, 64, 0, 0};
                    SendMessageW(tab_control, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                    tabs.push_back(text);
                }
                // Read from the live dialog, since its printer context can't be reached through
                // the window after the run.
                port_kind = main_dialog(window)->Printer().portKind;
                return std::string();
            })
            .png(picture)
            .run([&](HWND window) {
                // The width is fixed; the height runs from 600 to the work area's.
                SetWindowPos(window, nullptr, 0, 0, 700, 900, SWP_NOMOVE | SWP_NOZORDER);
                GetWindowRect(window, &taller);
                SetWindowPos(window, nullptr, 0, 0, 900, 300, SWP_NOMOVE | SWP_NOZORDER);
                GetWindowRect(window, &shorter);
                return std::string();
            })
            .cancel();
        user.expect_caption(kCaption).ok();
        EXPECT_EQ(run(u"/P:Colour Laser"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(window_class, u"TKMNToolBoxWndClass");
    // The host name may resolve to either loopback address, depending on the resolver.
    EXPECT_TRUE(title == u"Colour Laser - 127.0.0.1" || title == u"Colour Laser - ::1")
        << "the host name's numeric address: " << win32::wide_to_utf8(title);
    EXPECT_EQ(port_kind, kPortStandardTcpIp);
    EXPECT_EQ(frame.right - frame.left, 770);
    EXPECT_EQ(frame.bottom - frame.top, 600) << "the 728-pixel work area allows all 600";
    // The screen is 1024 pixels wide, so the left edge is at (1024 - 770) / 2 = 127.
    EXPECT_EQ(frame.left, (1024 - 770) / 2) << "centred";
    EXPECT_THAT(tabs, ElementsAre(u"Printer Settings Report", u"Printer Maintenance", u"Diagnosis"));
    EXPECT_EQ(taller.right - taller.left, 770);
    EXPECT_EQ(taller.bottom - taller.top, 728);
    EXPECT_EQ(shorter.right - shorter.left, 770);
    EXPECT_EQ(shorter.bottom - shorter.top, 600);
    // Boxes answered by the script are recorded as well, so exactly one box means that nothing
    // else was reported during the run.
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to exit Printer Setting Utility?");
    EXPECT_EQ(boxes[0].caption, kCaption);
    // The mask 0xF keeps the button set of the style.
    EXPECT_EQ(boxes[0].style & 0xF, static_cast<UINT>(MB_OKCANCEL));
    cairo_surface_t* png = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The picture has the size of the whole window frame, as measured above.
    EXPECT_EQ(cairo_image_surface_get_width(png), 770);
    EXPECT_EQ(cairo_image_surface_get_height(png), 600);
    cairo_surface_destroy(png);
}

TEST_F(UtilityRun, CancellingTheQuestionKeepsTheWindowAndEnterDoesNotClose)
{
    int boxes_before_end = 0;
    {
        ui::Script user;
        user.expect_dialog(utility::kTemplateMain)
            .ok()  // Enter: nothing
            .cancel()
            .run([&](HWND) {
                // Taking the records here counts only the boxes raised so far: none from Enter and
                // one from the first cancel. The step can run at all only because the window is
                // still there.
                boxes_before_end = static_cast<int>(win32::message_box_take().size());
                return std::string();
            })
            .cancel();
        // One expectation for each cancel of the dialog, in order: the first question is declined
        // and the second accepted.
        user.expect_caption(kCaption).cancel();
        user.expect_caption(kCaption).ok();
        EXPECT_EQ(run(u"/P:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(boxes_before_end, 1) << "the first question was answered Cancel and the window stayed";
}

TEST_F(UtilityRun, WhileATestRunsTheWindowStaysAndTabsDoNotChange)
{
    int selected_during_test = -1;
    {
        ui::Script user;
        user.expect_dialog(utility::kTemplateMain)
            .run([&](HWND window) {
                // Set directly in the printer context, so the guards can be tested without a real
                // printer test.
                main_dialog(window)->Printer().testRunning = 1;
                return std::string();
            })
            .pick_tab(2)
            .run([&](HWND window) {
                // Tab 2 was picked in the step before; the selection still has to be 0.
                selected_during_test =
                    static_cast<int>(SendDlgItemMessageW(window, utility::kControlTabs, TCM_GETCURSEL, 0, 0));
                return std::string();
            })
            .cancel()
            .run([&](HWND window) {
                // Must be cleared before the last cancel, or the window would refuse to close
                // again and the run would not end.
                main_dialog(window)->Printer().testRunning = 0;
                return std::string();
            })
            .cancel();
        user.expect_caption(kCaption).ok();  // 5438, the tab change
        user.expect_caption(kCaption).ok();  // 5439, the close
        user.expect_caption(kCaption).ok();  // 5441
        EXPECT_EQ(run(u"/P:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(selected_during_test, 0);
    std::vector<std::u16string> texts;
    for (const auto& box : win32::message_box_take())
        texts.push_back(box.text);
    // The order matters: the refused tab change, the refused close, then the ordinary exit
    // question once the flag is down.
    EXPECT_THAT(texts, ElementsAre(u"The operation is not possible while the test is running.",
                                   u"The Printer Setting Utility cannot be closed while the test is running.",
                                   u"Are you sure you want to exit Printer Setting Utility?"));
}

TEST_F(UtilityRun, ASecondInstanceIsAnsweredAndItsTabIsTaken)
{
    LRESULT same = -1, other = -1, without_tab = -1;
    int tab_after = -1, tab_unchanged = -1, page = 0;
    {
        ui::Script user;
        user.expect_dialog(utility::kTemplateMain)
            .run([&](HWND window) {
                // Speaks to the window as a second instance would: the text travels as a global
                // atom in wParam. SendMessageW returns after the window has handled the message,
                // so the atom can be deleted right behind it.
                auto send_atom = [&](UINT message, const char16_t* text) {
                    const ATOM atom = GlobalAddAtomW(text);
                    const LRESULT answer = SendMessageW(window, message, atom, 0);
                    GlobalDeleteAtom(atom);
                    return answer;
                };
                same = send_atom(utility::WM_QUERY_PRINTER, u"MY QUEUE");
                other = send_atom(utility::WM_QUERY_PRINTER, u"Colour Laser");
                // This command line has a page but no /T:, so even /D:118 must have no effect.
                without_tab = send_atom(utility::WM_HANDOVER_COMMANDLINE, u"/P:My Queue /D:118");
                tab_unchanged =
                    static_cast<int>(SendDlgItemMessageW(window, utility::kControlTabs, TCM_GETCURSEL, 0, 0));
                // Lower-case switches with a tab and a page: tab 2 is selected at once and page
                // 118 is left for PageToSelect to report.
                send_atom(utility::WM_HANDOVER_COMMANDLINE, u"/g:QUARN QX-M470 /t:2 /d:118");
                tab_after = static_cast<int>(SendDlgItemMessageW(window, utility::kControlTabs, TCM_GETCURSEL, 0, 0));
                page = main_dialog(window)->PageToSelect();
                return std::string();
            })
            .cancel();
        user.expect_caption(kCaption).ok();
        EXPECT_EQ(run(u"/P:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(same, 1) << "the printer's name, ignoring case";
    EXPECT_EQ(other, 0);
    EXPECT_EQ(without_tab, 0);
    EXPECT_EQ(tab_unchanged, 0) << "no /T:, nothing happens";
    EXPECT_EQ(tab_after, 2) << "Diagnosis";
    EXPECT_EQ(page, 118) << "Environment Sensor Info";
}

TEST_F(UtilityRun, HelpOpensTheLanguagesFileOrSaysItIsMissing)
{
    const std::string folder = dir_ + "/help";
    std::filesystem::create_directories(folder);
    // Only the file for 1041 exists, which lets the second run below meet a missing one.
    std::ofstream(folder + "/K731411.CHM") << "help";
    set_machine_value(model_key(), u"LangID", 1041);
    // The trailing backslash belongs to the value, as the file name is expected directly behind
    // it.
    set_machine_text(model_key(), u"HELPPATH", win32::windows_path(folder) + u"\\");
    // Drops earlier help calls, so that the count of two below covers this run alone.
    ui::help_calls_take();
    {
        ui::Script user;
        // Two ways to the same help: F1 on the tab control and a click on the link, each making a
        // call of its own.
        user.expect_dialog(utility::kTemplateMain).press_f1(utility::kControlTabs).click(utility::kControlHelpLink).cancel();
        user.expect_caption(kCaption).ok();
        EXPECT_EQ(run(u"/P:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    const std::vector<ui::HelpCall> calls = ui::help_calls_take();
    ASSERT_EQ(calls.size(), 2u) << "F1 and the link";
    EXPECT_EQ(calls[0].function, "HtmlHelpW");
    EXPECT_EQ(calls[0].file, win32::windows_path(folder) + u"\\K731411.CHM");
    EXPECT_EQ(calls[0].caller, nullptr);

    // In 1033 the file is K731409.CHM, which is not there.
    set_machine_value(model_key(), u"LangID", 1036);
    // Clears the first run's exit question, so that boxes[0] below is the first box of the second
    // run. The help path set above still applies; only the language has changed.
    win32::message_box_take();
    {
        ui::Script user;
        user.expect_dialog(utility::kTemplateMain).click(utility::kControlHelpLink).cancel();
        user.expect_caption(kCaption).ok();  // 5442
        user.expect_caption(kCaption).ok();  // 5441
        EXPECT_EQ(run(u"/P:My Queue"), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_THAT(ui::help_calls_take(), IsEmpty());
    const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, u"Cannot find file.");
}

}  // namespace
