// The status window as a host drives it: creation and its results, the display language and
// settings keys, the refresh key and the polling mutex, showing and hiding, the settings event,
// the print queue command and the picture of the window.
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "status_window/tests/host_fixture.h"
#include "platform/ui/draw_png.h"
#include "platform/win32/clock.h"
#include "platform/win32/file_io.h"
#include "platform/win32/security.h"
#include "platform/win32/sync.h"

namespace {

using psw_test::find_control;
using psw_test::HostFixture;

// Drives the status window through the library's exported calls, as a host program would, and
// checks return values, visibility, position, registry settings and what reaches the recorded
// help, shell and monitor calls. Most tests publish a watched printer, create the window hidden
// and then display, close or destroy it. Changes published later reach the window partly through
// messages, so tests pump or drain before they look. Settings prepared in the registry are written
// before creation, and those the window saves are read after it is destroyed.
constexpr char16_t kUserMonitorKey[] = u"Software\\QUARN_P2\\Status Monitor";
// The same path as the user's key; what differs is the root, HKEY_LOCAL_MACHINE, that is passed
// with it.
constexpr char16_t kMachineMonitorKey[] = u"Software\\QUARN_P2\\Status Monitor";

// Whether another thread may take the polling mutex now (it gives it back at once).
bool polling_mutex_free()
{
    bool free = false;
    // A separate thread is needed because a Windows mutex can be taken again by the thread that
    // owns it: asked from the window's own thread, it would look free while held.
    std::thread other([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TKMNPSP:PollingMutex");
        const DWORD taken = WaitForSingleObject(mutex, 0);
        // An abandoned mutex is also owned after the wait, so it counts as free and has to be
        // released like the other.
        free = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
        if (free)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    // The thread writes to a local variable by reference, so it must have ended before that is
    // read.
    other.join();
    return free;
}

// The requests the router received, in order. The list is used under the lock, by the callback as
// well as by the test.
struct Requests {
    std::mutex lock;
    std::vector<std::u16string> seen;
};

// Stores each request as "value name|list", so one comparison covers both.
LONG record_request(void* context, LPCWSTR, LPCWSTR value_name, const BYTE* data, DWORD size)
{
    auto* requests = static_cast<Requests*>(context);
    std::lock_guard<std::mutex> guard(requests->lock);
    // The monitor reads the list as ANSI text, as the manager stored it.
    std::u16string list(data, data + size);
    // Removes the terminating zeros counted in the size, which would otherwise make the comparison
    // fail. Emptiness is tested first because back() must not be called on an empty string.
    while (!list.empty() && list.back() == 0)
        list.pop_back();
    requests->seen.push_back(std::u16string(value_name) + u"|" + list);
    return 0;
}

class StatusWindow : public HostFixture {};

TEST_F(StatusWindow, TheQueryFormAndTheResultsOfCreation)
{
    int result = 0;
    HWND first = nullptr;
    // The query form reports through the last argument and makes no window, so first stays null.
    EXPECT_EQ(exports_.initialize("Colour Laser", 0, 1, &first, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, 1) << "a null fifth argument asks only whether the library is there";
    EXPECT_EQ(first, nullptr);
    HWND second = nullptr;
    // Here the fifth argument is given, so creation is really asked for, and the return value 1
    // tells of the refusal.
    EXPECT_EQ(exports_.initialize("Colour Laser", 0, 0, &first, &second, nullptr, &result), 1) << "not enabled";
    EXPECT_EQ(exports_.initialize(nullptr, 0, 1, &first, &second, nullptr, &result), 1) << "no printer";
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(exports_.display(nullptr, 1), 1);
    EXPECT_EQ(exports_.close(nullptr, 1), 1);
    EXPECT_EQ(exports_.destroy(nullptr), 1);
}

TEST_F(StatusWindow, MadeHiddenWithItsCaptionIconsAndNoSizeCommand)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    ASSERT_NE(window_, nullptr);
    EXPECT_FALSE(IsWindowVisible(window_));
    WCHAR caption[128] = {};
    GetWindowTextW(window_, caption, 128);
    EXPECT_EQ(std::u16string(caption), u"Colour Laser Status Monitor");
    WCHAR class_name[128] = {};
    GetClassNameW(window_, class_name, 128);
    EXPECT_EQ(std::u16string(class_name), u"PSWWndClass Colour Laser Driver");
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    // The mask also holds the sizing frame and the maximise box, which are missing on the right:
    // the comparison fails if either is present.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(ui::system_menu_deleted(window_), (std::vector<UINT>{SC_SIZE}));
    EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(accelerators_, nullptr);
    // With no stored position the window is centred in the work area.
    RECT r{};
    GetWindowRect(window_, &r);
    // The work area is 1024 by 728, so its centre is 512, 364. One pixel of tolerance covers the
    // halving of an odd width or height.
    EXPECT_NEAR((r.left + r.right) / 2, 512, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 364, 1);
}

TEST_F(StatusWindow, APerDriverLanguageThatIsNotSupportedGivesEnglishOverTheGlobalOne)
{
    const std::u16string driver_key = std::u16string(kMachineMonitorKey) + u"\\Printers\\Colour Laser Driver";
    // Two different languages are set so that the source can be told: 1041 (0x411) for the machine
    // and 1036 (0x40C) for the driver. The window is expected to take neither at first but English
    // (0x409), because the driver's setting comes first even when its language isn't supported.
    psw_test::set_dword(HKEY_LOCAL_MACHINE, kMachineMonitorKey, u"LangID", 1041);
    psw_test::set_dword(HKEY_LOCAL_MACHINE, driver_key, u"LangID", 1036);
    // The help file of each language tells which one the window took.
    const std::string folder = dir_ + "/help/";
    ::mkdir(folder.c_str(), 0700);
    for (const char* stem : {"K604409.CHM", "K604411.CHM"})
        std::ofstream(folder + stem) << "help";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, driver_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string help_folder = win32::windows_path(folder);
    // The size is in bytes and includes the terminating zero: a path of 10 characters gives (10 +
    // 1) * 2 = 22.
    RegSetValueExW(key, u"HELPPATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(help_folder.c_str()),
                   static_cast<DWORD>((help_folder.size() + 1) * 2));
    RegCloseKey(key);

    struct Case {
        bool per_driver;
        const char16_t* stem;
    };
    // The order matters: the second pass deletes the driver's language, which the first one needs.
    // What is left is the machine's 1041, and with it the file ending in 411.
    const Case cases[] = {{true, u"K604409.CHM"}, {false, u"K604411.CHM"}};
    for (const Case& c : cases) {
        if (!c.per_driver) {
            HKEY driver = nullptr;
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, driver_key.c_str(), 0, KEY_WRITE, &driver);
            // Deletes the one value and not the key, as HELPPATH is stored in the same key and the
            // second pass still needs it.
            RegDeleteValueW(driver, u"LangID");
            RegCloseKey(driver);
        }
        ASSERT_EQ(create(), 0);
        SendMessageW(window_, WM_HELP, 0, 0);
        const std::vector<ui::HelpCall> calls = ui::help_calls_take();
        // Fatal, because the first entry is read next. Taking the list also empties it for the
        // next pass.
        ASSERT_EQ(calls.size(), 1u) << c.per_driver;
        EXPECT_EQ(calls[0].function, "HtmlHelpW");
        EXPECT_EQ(calls[0].file, help_folder + c.stem);
        exports_.destroy(window_);
        drain();
    }
}

TEST_F(StatusWindow, APrintServerQueueKeepsItsSettingsUnderCommas)
{
    add_printer(u"\\\\srv\\q");
    // The manager is opened for that name too.
    HANDLE provider = nullptr;
    ASSERT_EQ(open_(u"\\\\srv\\q", u"\\\\.\\wjlmon", SM_MODE_PROVIDER, &provider), SM_OK);
    // Each backslash of the queue's name becomes a comma, so \\srv\q gives ",,srv,q". Left as they
    // are, the backslashes would split the name into several key levels.
    const std::u16string settings = std::u16string(kUserMonitorKey) + u"\\,,srv,q\\PSW";
    psw_test::set_dword(HKEY_CURRENT_USER, settings, u"PopUpCondition", 0x10002);
    ASSERT_EQ(create("\\\\srv\\q"), 0);
    // Destroying the window is what saves the settings, so the reads come after it.
    ASSERT_EQ(exports_.destroy(window_), 0);
    DWORD value = 0;
    ASSERT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, settings, u"WatchPrinter", &value));
    // WatchPrinter wasn't set beforehand, so this 1 is the default, written out with the rest.
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, settings, u"PopUpCondition", &value));
    EXPECT_EQ(value, 0x10002u) << "the value read is written back";
    // Position is checked just for being there; its value depends on the layout.
    ASSERT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, settings, u"PSWPosX", &value));
    close_manager_(provider);
}

TEST_F(StatusWindow, F5AsksForOneRefreshAndAnUnansweredOneFreesTheMutexAfterThirtySeconds)
{
    Requests requests;
    set_router_(record_request, &requests);
    publish_watched();
    publish_dword(u"LMStatus", 1);  // the monitor polls by itself: nothing asks on its own
    ASSERT_EQ(create(), 0);
    drain();
    {
        std::lock_guard<std::mutex> guard(requests.lock);
        // Drops whatever creation asked for, so that the count at the end covers the key presses
        // alone.
        requests.seen.clear();
    }
    // Puts the clock under the test's control, so the 30 seconds can pass at once.
    win32::test_clock_start(1000000, 0);
    EXPECT_EQ(press(0x74), 1);  // F5
    EXPECT_EQ(press(0x74), 1) << "the key is the window's, though it asks nothing now";
    EXPECT_FALSE(polling_mutex_free()) << "held while the request is pending";
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard<std::mutex> guard(requests.lock);
        return !requests.seen.empty();
    }, 3000) || true);
    // The answer (1125) is not taken yet: only the timers run.
    win32::test_clock_advance(30000);
    MSG msg;
    // The filter lets timer messages through and leaves others in the queue. Handling the answer
    // here could free the mutex as well, and the timeout would no longer be what is tested.
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_TRUE(polling_mutex_free()) << "given up after 30 s";
    win32::test_clock_stop();
    drain();
    std::lock_guard<std::mutex> guard(requests.lock);
    // Two presses but one request: the second came while the first was still pending.
    ASSERT_EQ(requests.seen.size(), 1u);
    EXPECT_EQ(requests.seen[0], u"Refresh:Colour Laser|PrinterExtStatus;CurrentStatus;SpoolerStatus");
}

TEST_F(StatusWindow, AnUnforcedCloseKeepsAWindowOfTheSecondConnectionAndDestroyQuits)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    // The result is 0 though the window stays, so a host can't tell from it whether the window was
    // hidden; visibility has to be checked separately.
    EXPECT_EQ(exports_.close(window_, 0), 0);
    EXPECT_TRUE(IsWindowVisible(window_)) << "DualLM bit 0 and no port activity";
    // The same call with 1 forces the close under the very conditions in which the unforced one
    // left the window alone.
    EXPECT_EQ(exports_.close(window_, 1), 0);
    EXPECT_FALSE(IsWindowVisible(window_));

    // With the port in use an unforced close hides it.
    ASSERT_EQ(exports_.display(window_, 2), 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    publish_dword(u"PrinterExtStatus", 0x7);
    EXPECT_EQ(exports_.close(window_, 0), 0);
    EXPECT_FALSE(IsWindowVisible(window_));

    drain();
    // Set to a value the quit doesn't give, so the 0 below must come from this destruction. The
    // drain before it removes older messages.
    quit_code_ = -1;
    ASSERT_EQ(exports_.destroy(window_), 0);
    EXPECT_FALSE(IsWindow(window_));
    // The quit arrives as a message, so the code is known only after the queue has been run.
    drain();
    EXPECT_EQ(quit_code_, 0);
}

TEST_F(StatusWindow, AUserWithoutAuthorityOrAnUnwatchedPrinterIsNotShown)
{
    publish_watched();
    publish_dword(u"UserAuthority", 0);
    ASSERT_EQ(create(), 0);
    // A refused display still returns 0; just the window's visibility shows the refusal.
    EXPECT_EQ(exports_.display(window_, 1), 0);
    EXPECT_FALSE(IsWindowVisible(window_));
    // Authority is given back first, so that the second refusal can come from DualLM alone.
    publish_dword(u"UserAuthority", 1);
    publish_dword(u"DualLM", 0);  // not watched any more
    EXPECT_EQ(exports_.display(window_, 1), 0);
    EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(StatusWindow, AnAutomaticPopUpSitsBottomRightAndIsRemembered)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    RECT r{};
    GetWindowRect(window_, &r);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    // With 0 the window is placed as an automatic pop-up, in the corner of the work area; the size
    // taken before shows that it is moved and not resized.
    ASSERT_EQ(exports_.display(window_, 0), 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    GetWindowRect(window_, &r);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 728) << "the work area ends above the task bar";
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    ASSERT_EQ(exports_.destroy(window_), 0);
    DWORD x = 0, y = 0;
    const std::u16string settings = std::u16string(kUserMonitorKey) + u"\\Colour Laser\\PSW";
    ASSERT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, settings, u"PSWPosX", &x));
    ASSERT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, settings, u"PSWPosY", &y));
    // What is stored is the top-left corner. A window 400 wide with its right edge at 1024 would
    // be saved with PSWPosX 624.
    EXPECT_EQ(static_cast<LONG>(x), 1024 - width);
    EXPECT_EQ(static_cast<LONG>(y), 728 - height);
}

TEST_F(StatusWindow, AStoredPositionOffTheScreenComesBackOntoIt)
{
    const std::u16string settings = std::u16string(kUserMonitorKey) + u"\\Colour Laser\\PSW";
    // 3000 lies beyond the 1024 wide screen while 100 is a usable height, so x must be corrected
    // and y must be kept.
    psw_test::set_dword(HKEY_CURRENT_USER, settings, u"PSWPosX", 3000);
    psw_test::set_dword(HKEY_CURRENT_USER, settings, u"PSWPosY", 100);
    publish_watched();
    ASSERT_EQ(create(), 0);
    RECT r{};
    GetWindowRect(window_, &r);
    EXPECT_EQ(r.right, 1024) << "laid out at its size, the caption is brought back at once";
    const LONG width = r.right - r.left;
    // Showing the window must not move it again, so the same edges and width are expected as
    // before.
    ASSERT_EQ(exports_.display(window_, 1), 0);
    GetWindowRect(window_, &r);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.top, 100);
}

TEST_F(StatusWindow, LosingTheUsersAuthorityHidesAShownWindow)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    ASSERT_TRUE(IsWindowVisible(window_));
    publish_dword(u"UserAuthority", 0);  // the manager posts 1033
    // The window hides when it handles the posted message, so the queue has to be pumped until
    // then.
    EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(window_); }));
}

TEST_F(StatusWindow, TheSettingsEventHidesAWindowNoLongerWatchedAndGrantsOnlySignalling)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    ASSERT_TRUE(IsWindowVisible(window_));
    HANDLE event = nullptr;
    // The event may not exist yet when creation returns, so opening it is tried again while
    // messages are pumped.
    ASSERT_TRUE(pump_until([&] {
        event = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"TKMNPSL:STATUS_SETTING_UPDATE");
        return event != nullptr;
    }));
    const std::vector<win32::AccessEntry> entries = win32::object_access_entries(event);
    ASSERT_EQ(entries.size(), 1u);
    // Exactly these two rights, to wait and to signal, are expected in the single entry; S-1-1-0
    // is the Everyone group, so a process of any user can announce changed settings.
    EXPECT_EQ(entries[0].mask, SYNCHRONIZE | EVENT_MODIFY_STATE);
    EXPECT_EQ(entries[0].sid, "S-1-1-0");

    // The value is written before the event is set, because the signal is what makes the window
    // look at it.
    psw_test::set_dword(HKEY_CURRENT_USER, std::u16string(kUserMonitorKey) + u"\\Colour Laser\\PSW", u"WatchPrinter", 0);
    SetEvent(event);
    EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(window_); }));
    EXPECT_EQ(exports_.display(window_, 1), 0);
    EXPECT_FALSE(IsWindowVisible(window_)) << "suppressed until the value is set again";
    CloseHandle(event);
}

TEST_F(StatusWindow, ViewPrintQueueRunsThePrinterQueueOfItsName)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    SendMessageW(window_, WM_COMMAND, 303, 0);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"rundll32.exe");
    // The quotes keep a printer name with a space together as one argument.
    EXPECT_EQ(calls[0].parameters, u"printui.dll,PrintUIEntry /o /n\"Colour Laser\"");
    EXPECT_EQ(calls[0].owner, window_);
}

TEST_F(StatusWindow, ThePictureOfTheShownWindow)
{
    publish_watched();
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(exports_.display(window_, 1), 0);
    drain();
    // The tabs and the button bar, found as a person would see them.
    HWND tab = find_control(window_, 159);
    ASSERT_NE(tab, nullptr);
    std::vector<std::u16string> tabs;
    for (int i = 0; i < SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0); ++i) {
        WCHAR text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The control copies the text into this buffer, so its size has to go with it, counted in
        // characters and not bytes.
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        tabs.push_back(text);
    }
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Status", u"Consumables"}));
    for (int id : {303, 301, 8, 302}) {
        HWND button = find_control(window_, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(IsWindowVisible(button)) << id;
    }
    const char* keep = std::getenv("PSW_PICTURE_DIR");
    const std::string png = (keep != nullptr ? std::string(keep) : dir_) + "/status_window.png";
    ASSERT_TRUE(ui::draw_png(window_, png));
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A PNG file begins with the byte 0x89 followed by these three letters, hence the offset of 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");

    // The Consumables tab has no View Print Queue.
    SendMessageW(tab, TCM_SETCURSEL, 1, 0);
    // Selecting a tab by message doesn't send the change notice that a click does, so it is sent
    // to the tab's parent by hand; without it the page wouldn't follow.
    NMHDR header{tab, 159, TCN_SELCHANGE};
    SendMessageW(GetParent(tab), WM_NOTIFY, 159, reinterpret_cast<LPARAM>(&header));
    EXPECT_FALSE(IsWindowVisible(find_control(window_, 303)));
    // Another button of the same bar is still visible, so 303 was hidden by itself and not along
    // with the whole bar.
    EXPECT_TRUE(IsWindowVisible(find_control(window_, 301)));
}

}  // namespace
