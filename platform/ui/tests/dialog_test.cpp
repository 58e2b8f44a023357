// Dialogs from templates driven by the scripted user: the dialog manager's keys, results,
// unexpected windows, message boxes as windows, and pictures of what was shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/draw_png.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Opens dialogs from the test resource file and lets a Script play the user, then checks results,
// keyboard handling, faults, message boxes and pictures. The steps are queued before a dialog is
// opened and carried out inside its modal loop. sign_in_proc reports through a SignIn that the
// test owns and reads once the loop is over. The fixture loads the resources, provides a directory
// for pictures and empties the records of windows and boxes before each test.
constexpr int kSignIn = 100;
constexpr int kPage = 101;
constexpr int kName = 1001;
constexpr int kRemember = 1002;
constexpr int kHome = 1004;
constexpr int kOffice = 1005;

// What the sign-in dialog's procedure saw.
struct SignIn {
    std::u16string name;
    // Gains an entry each time the name edit loses the focus, which shows whether a scripted click
    // moves the focus as a real one would.
    std::vector<std::string> notes;
    HWND focus_at_start = nullptr;
};

// Ends with 7 when "remember" is ticked and 8 otherwise, after reading the name.
INT_PTR sign_in_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG stores the address handed to sign_in().
    auto* state = reinterpret_cast<SignIn*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        // The edit itself enforces the limit: "Pat Quinn, the third" is cut to its first 12
        // characters, "Pat Quinn, t".
        SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, 12, 0);
        return TRUE;
    case WM_USER + 1:
        // A dialog procedure's return value says only that the message was handled. The answer for
        // the sender goes into this slot, so SendMessageW gives 42 and not TRUE.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == kName && HIWORD(wparam) == EN_KILLFOCUS)
            state->notes.push_back("name left");
        if (LOWORD(wparam) == IDOK) {
            WCHAR name[64] = {};
            GetDlgItemTextW(dialog, kName, name, 64);
            state->name = name;
            // 7 and 8 are neither IDOK nor IDCANCEL, so the result shows that this line ended the
            // dialog and how the box stood.
            EndDialog(dialog, IsDlgButtonChecked(dialog, kRemember) == BST_CHECKED ? 7 : 8);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Counts the pixels darker than ink in a rectangle of a PNG.
int ink_in(const std::string& png, int x, int y, int w, int h)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    // A failed load still yields a surface object that must be destroyed. The -1 fails the tests
    // for no ink as well as those for more than some ink, so a missing picture cannot pass.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int count = 0;
    // The rectangle is clipped at the right and bottom edges of the picture; x and y must not be
    // negative.
    for (int row = y; row < y + h && row < cairo_image_surface_get_height(s); ++row)
        for (int col = x; col < x + w && col < cairo_image_surface_get_width(s); ++col) {
            // Rows are stride bytes apart, which may be more than 4 times the width. The three
            // colour bytes are tested alike, so their order does not matter.
            const unsigned char* p = data + row * stride + col * 4;
            count += p[0] < 64 && p[1] < 64 && p[2] < 64;
        }
    cairo_surface_destroy(s);
    return count;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        dir = win32::create_temporary_directory("ui_dialogs");
        // Both records outlive a test. Emptying them here keeps an earlier test's windows and
        // boxes out of the counts.
        ui::unexpected_windows_take();
        win32::message_box_take();
    }
    void TearDown() override
    {
        FreeLibrary(module);
        win32::remove_directory_tree(dir);
    }
    // Returns when the dialog has ended, so the caller's state may be a local variable.
    INT_PTR sign_in(SignIn& state, HWND owner = nullptr)
    {
        return DialogBoxParamW(module, MAKEINTRESOURCEW(kSignIn), owner, sign_in_proc,
                               reinterpret_cast<LPARAM>(&state));
    }
    HMODULE module = nullptr;
    std::string dir;
};

TEST_F(Dialogs, TheScriptedUserTypesTicksAndConfirms)
{
    const std::string before = dir + "/before.png", after = dir + "/after.png";
    SignIn state;
    // 99 is no check state, so a later BST_CHECKED must have been written by read_check.
    UINT office = 99;
    std::u16string shown;
    {
        ui::Script user;
        // The steps run in this order: the first picture is taken before typing, the reads and the
        // second picture after the clicks, and ok() closes the dialog last.
        user.expect_dialog(kSignIn)
            .png(before)
            .type(kName, u"Pat Quinn, the third")
            .click(kRemember)
            .click(kOffice)
            .read(kName, &shown)
            .read_check(kOffice, &office)
            .png(after)
            .ok();
        EXPECT_EQ(sign_in(state), 7);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(state.name, u"Pat Quinn, t") << "the edit's limit of 12 held";
    EXPECT_EQ(shown, u"Pat Quinn, t");
    EXPECT_EQ(office, BST_CHECKED);
    EXPECT_THAT(state.notes, ElementsAre("name left")) << "the click on the check box took the focus";

    // The pictures: the name edit and the check box are empty before and inked after. The
    // client area starts 3 pixels in and 25 down; the edit is at 75, 13 and the box at 75, 42.
    const int edit_x = 3 + 75 + 2, edit_y = 25 + 13 + 2, edit_w = 176, edit_h = 16;
    // The box comes to 80, 69. The extra 2 pixels step over the frame, which would otherwise count
    // as ink.
    const int box_x = 3 + 75 + 2, box_y = 25 + 42 + 2, box_w = 9, box_h = 12;
    EXPECT_EQ(ink_in(before, edit_x, edit_y, edit_w, edit_h), 0);
    EXPECT_GT(ink_in(after, edit_x, edit_y, edit_w, edit_h), 40);
    EXPECT_EQ(ink_in(before, box_x, box_y, box_w, box_h), 0);
    EXPECT_GT(ink_in(after, box_x, box_y, box_w, box_h), 5);
}

TEST_F(Dialogs, TheDialogManagerTabsAndAnswersEnterAndEsc)
{
    struct Case {
        const char* what;
        // Only queues steps on the window it is given; they run later, inside sign_in().
        std::function<void(ui::ScriptWindow&)> steps;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter in the edit presses the default button", [](ui::ScriptWindow& w) { w.ok(); }, 8},
        {"Esc cancels", [](ui::ScriptWindow& w) { w.cancel(); }, IDCANCEL},
        {"Enter on a focused push button presses it",
         [](ui::ScriptWindow& w) {
             // The focused Cancel button takes Enter ahead of the default OK, so ok() ends the
             // dialog with IDCANCEL.
             w.run([](HWND d) {
                  SetFocus(GetDlgItem(d, IDCANCEL));
                  return std::string();
              }).ok();
         },
         IDCANCEL},
        {"a disabled default button ignores Enter",
         [](ui::ScriptWindow& w) {
             // With OK disabled Enter does nothing and the dialog stays open. The cancel() that
             // follows ends it; had Enter worked, the result would be 8.
             w.run([](HWND d) {
                  EnableWindow(GetDlgItem(d, IDOK), FALSE);
                  return std::string();
              })
                 .ok()
                 .cancel();
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        ui::Script user;
        c.steps(user.expect_dialog(kSignIn));
        SignIn state;
        EXPECT_EQ(sign_in(state), c.result) << c.what;
        EXPECT_THAT(user.faults(), IsEmpty()) << c.what;
    }

    // Tab walks the tab stops in template order and comes round again.
    std::vector<int> stops;
    ui::Script user;
    auto& w = user.expect_dialog(kSignIn);
    for (int i = 0; i < 6; ++i)
        w.run([&stops](HWND d) {
            // The focus is noted before Tab is pressed, so six rounds give the starting control,
            // four further stops and the first one again. Tab is posted, not sent, because the
            // dialog manager handles it as the loop takes it from the queue.
            stops.push_back(GetDlgCtrlID(GetFocus()));
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
            return std::string();
        });
    // A step's text names what went wrong; an empty one means success.
    w.run([](HWND d) { return SendMessageW(d, WM_USER + 1, 0, 0) == 42 ? "" : "DWLP_MSGRESULT not answered"; });
    w.cancel();
    SignIn state;
    EXPECT_EQ(sign_in(state), IDCANCEL);
    EXPECT_THAT(stops, ElementsAre(kName, kRemember, kHome, IDOK, IDCANCEL, kName));
    EXPECT_THAT(user.faults(), IsEmpty());
}

TEST_F(Dialogs, AWindowNobodyAnswersEndsWithCancelAndIsAFault)
{
    SignIn state;
    EXPECT_EQ(sign_in(state), IDCANCEL) << "no Script: the loop does not wait";
    EXPECT_THAT(ui::unexpected_windows_take(), ElementsAre("unexpected window: dialog 100 \"Sign-in\""));

    ui::Script user;
    // An expectation that matches no window does not hold up the next one. The sign-in dialog
    // skips it and takes the second.
    user.expect_caption(u"Somewhere else").ok();
    user.expect_dialog(kSignIn).type(kName, u"x").click(9999);
    EXPECT_EQ(sign_in(state), IDCANCEL);
    // The missing control stops the steps, so the dialog is left open and closed with IDCANCEL.
    // The caption that never came is reported last.
    EXPECT_THAT(user.faults(),
                ElementsAre("dialog 100 \"Sign-in\": click 9999: no control 9999",
                            "window left open after its last step: dialog 100 \"Sign-in\"",
                            "expected window never appeared: caption \"Somewhere else\""));
    EXPECT_THAT(ui::unexpected_windows_take(), IsEmpty());
}

TEST_F(Dialogs, MessageBoxesAreWindowsTheScriptAnswers)
{
    HWND owner = CreateWindowExW(0, WC_STATIC, u"Owner", WS_POPUP | WS_CAPTION, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    const std::string picture = dir + "/box.png";
    bool owner_was_disabled = false;
    std::u16string text;
    {
        ui::Script user;
        user.expect_caption(u"Driver")
            .read(ui::kMessageBoxTextId, &text)
            .run([&](HWND box) {
                // Must be looked at while the box is open, since the owner is enabled again once
                // the box has been answered.
                owner_was_disabled = !IsWindowEnabled(owner);
                return std::string();
            })
            .png(picture)
            .click(IDNO);
        EXPECT_EQ(MessageBoxW(owner, u"Keep the settings?", u"Driver", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
        // The answers of the message box script still come first.
        win32::message_box_script({IDRETRY});
        // The scripted answer is used up before the Script is asked, so this box leaves no fault.
        EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Other", MB_RETRYCANCEL), IDRETRY);
        // A box nobody expects ends with IDCANCEL, and the test hears of it.
        EXPECT_EQ(MessageBoxW(nullptr, u"Surprise", u"Unplanned", MB_OK), IDCANCEL);
        EXPECT_THAT(user.faults(), ElementsAre("unexpected window: message box \"Unplanned\": \"Surprise\""));
    }
    EXPECT_EQ(text, u"Keep the settings?");
    EXPECT_TRUE(owner_was_disabled) << "a message box is modal to its owner";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_GT(ink_in(picture, 0, 0, 400, 200), 50) << "the text and buttons were drawn";
    // Without a Script a box is answered by Enter, as before boxes were windows.
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Driver", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // Driver, Other, Unplanned and the last Driver box, whichever way each was answered.
    EXPECT_EQ(win32::message_box_take().size(), 4u) << "every box is recorded";
    DestroyWindow(owner);
}

TEST_F(Dialogs, ABoxOpenedFromADialogIsAnsweredInItsOwnLoop)
{
    ui::Script user;
    // MessageBoxW does not return until the box is answered, so this step is still running when
    // the box's own loop has to find and play the expectation for "Check".
    user.expect_dialog(kSignIn).run([](HWND d) {
        const int answer = MessageBoxW(d, u"Sign in now?", u"Check", MB_OKCANCEL);
        return answer == IDOK ? std::string() : "box answered " + std::to_string(answer);
    }).cancel();
    user.expect_caption(u"Check").ok();
    SignIn state;
    EXPECT_EQ(sign_in(state), IDCANCEL);
    EXPECT_THAT(user.faults(), IsEmpty());
}

TEST_F(Dialogs, ModelessChildDialogsAndBadTemplates)
{
    HWND owner = CreateWindowExW(0, WC_STATIC, u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    // The procedure handles nothing, so what the page shows comes from the template and the dialog
    // manager alone.
    HWND page = CreateDialogParamW(module, MAKEINTRESOURCEW(kPage), owner,
                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), owner);
    EXPECT_TRUE(IsWindowVisible(page)) << "the template says WS_VISIBLE";
    RECT r{};
    // The owner sits at 0, 0 without a frame, so screen positions equal positions inside it.
    // Across, 4 units times 6 / 4 give 6 pixels; down, 40 times 13 / 8 give 65.
    GetWindowRect(page, &r);
    EXPECT_EQ(r.left, 6);  // 4 dialog units
    EXPECT_EQ(r.bottom - r.top, 65);  // 40 dialog units
    EXPECT_EQ(SendDlgItemMessageW(page, 1101, EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_TRUE(ui::draw_png(owner, dir + "/sheet.png"));
    // For a modeless dialog this hides the window but does not destroy it; the page goes with its
    // owner below.
    EndDialog(page, 1);
    EXPECT_FALSE(IsWindowVisible(page)) << "a modeless dialog is hidden at its end";
    DestroyWindow(owner);

    // Cleared so that the code read afterwards must come from the failed call.
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(555), nullptr, sign_in_proc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

    // A container whose dialog is damaged: refused before anything is made.
    win32::ResourceItem broken{5, 300, {'D', 'L', 'G', '1', 1, 2, 3}};
    const std::string bytes = win32::resource_table_build({broken});
    const std::string path = dir + "/broken.xrs";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    HMODULE bad = LoadLibraryExW(win32::windows_path(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(DialogBoxParamW(bad, MAKEINTRESOURCEW(300), nullptr, sign_in_proc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    FreeLibrary(bad);
}

TEST(DialogUnits, MapToPixelsWithBaseUnitsSixByThirteen)
{
    // Across, units are multiplied by 6 / 4, so 50 gives 75. Down, they are multiplied by 13 / 8,
    // so 8 gives 13 and 14 gives 22.75.
    RECT r{4, 8, 50, 14};
    ASSERT_TRUE(MapDialogRect(nullptr, &r));
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 23);  // 22.75 rounds up
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 6);
    EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 13);
}

}  // namespace
