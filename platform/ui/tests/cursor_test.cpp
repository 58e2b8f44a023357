// The cursor: SetCursor's record, and what the scripted mouse over a dialog's controls shows
// through WM_SETCURSOR: a subclassed control's own answer, its dialog's, or its class's cursor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/images.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kNameEdit = 1001;
constexpr int kRememberBox = 1002;
// Points of the client area of dialog 100 inside the edit and the check box.
constexpr POINT kOverNameEdit{100, 22};
constexpr POINT kOverRememberBox{100, 50};

constexpr WORD kHand = 32649, kArrow = 32512, kHelp = 32651;

TEST(Cursor, EachChangeIsRecordedById)
{
    ui::cursors_shown_take();
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_HAND));
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetCursor(before);
    const std::vector<WORD> shown = ui::cursors_shown_take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], kHand);
    EXPECT_EQ(shown[1], 32514);
    EXPECT_EQ(shown[2], ui::cursor_id(before));
    EXPECT_EQ(ui::cursor_id(nullptr), 0);
}

// A link picture's procedure: the hand when it can be clicked, as the pages' pictures do.
WNDPROC g_edit_proc = nullptr;
bool g_clickable = true;
LRESULT link_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_SETCURSOR && g_clickable) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CallWindowProcW(g_edit_proc, window, message, wparam, lparam);
}

// The dialog answers the cursor for its check box itself.
INT_PTR cursor_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        g_edit_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GetDlgItem(dialog, kNameEdit), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link_proc)));
        return TRUE;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wparam) == GetDlgItem(dialog, kRememberBox)) {
            SetCursor(LoadCursorW(nullptr, IDC_HELP));
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST(Cursor, TheMouseOverAControlShowsWhatItsWindowsAnswer)
{
    HMODULE module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    ui::cursors_shown_take();
    ui::Script user;
    std::vector<WORD> after_hover;
    auto take = [&after_hover](HWND) {
        const std::vector<WORD> shown = ui::cursors_shown_take();
        after_hover.push_back(shown.empty() ? 0 : shown.back());
        return std::string();
    };
    user.expect_dialog(100)
        .hover(kOverNameEdit.x, kOverNameEdit.y)
        .run(take)
        .run([](HWND) {
            g_clickable = false;
            return std::string();
        })
        .hover(kOverNameEdit.x, kOverNameEdit.y)
        .run(take)
        .hover(kOverRememberBox.x, kOverRememberBox.y)
        .run(take)
        .cancel();
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(100), nullptr, cursor_dialog, 0), IDCANCEL);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_THAT(after_hover, ElementsAre(kHand, kArrow, kHelp))
        << "the link's own hand, then its class's arrow, then the dialog's answer for its child";
    g_clickable = true;
    FreeLibrary(module);
}

}  // namespace
