// Fixture of the paper tab's tests: our printer's sheet with the paper tab and its dialogs
// registered as the sheet registers them, and a page of it (the tab, or a page of its nested
// sheet) opened on our printer's templates.
#pragma once

#include <cstdlib>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/paper/margin_editor.h"
#include "driver_ui/pages/paper/paper_tab.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/message_box.h"

namespace paper_test {

constexpr int kPaperTabTemplate = 566, kMarginTemplate = 2440, kLengthTemplate = 2770;
constexpr int kMarginTab = 28, kLengthTab = 29;
constexpr LONG kPaperA3 = 8, kPaperA4 = 9;
constexpr WORD kMarginInfoText = 30;

class PaperFixture : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A user-defined size as the custom-size dialog keeps one, that its margins fit.
        set_current(FUNC_FREE_WIDTH, 2100);
        set_current(FUNC_FREE_LENGTH, 2970);
    }
    void TearDown() override
    {
        std::free(seed_base);
        LayoutFixture::TearDown();
    }
    // The tab's dialogs registered, and one page of them opened as its sheet opens it.
    void open(int template_id, DLGPROC procedure, int tab_id)
    {
        std::vector<const WndInfo*> pages{&kTabPaper};
        for (DWORD i = 0; i < kTabPaper.page_info->sub_dialog_count; ++i)
            pages.push_back(kTabPaper.page_info->sub_dialogs[i]);
        use_pages(pages);
        page = open_page(template_id, procedure);
        ASSERT_NE(page, nullptr);
        tab = tab_id;
        activate();
        win32::message_box_take();
    }
    void open_margin_page() { open(kMarginTemplate, MarginPageProc, kMarginTab); }
    // A setting changed as the page's control changes it: the value applied and the page
    // refreshed.
    void change_on_page(int ctrl_id, LONG value)
    {
        const CtrlInfo* ctrl = FindCtrlInfo(page, tab, ctrl_id);
        ASSERT_NE(ctrl, nullptr) << ctrl_id;
        auto context = page_context(page, tab);
        ASSERT_EQ(ApplyCtrlNumber(context.get(), ctrl, value), 1) << ctrl_id << " = " << value;
        ASSERT_EQ(RefreshPage(context.get(), MsgCtxGetChanged(context.get())), 1);
    }
    // The edit given a text as typed, then left (its focus lost).
    void type_and_leave(int edit_id, const std::u16string& text)
    {
        HWND edit = GetDlgItem(page, edit_id);
        SetFocus(edit);
        SetWindowTextW(edit, text.c_str());
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(edit_id, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(edit_id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    }
    bool read_only(int id) const { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & ES_READONLY) != 0; }
    // The text of the registry base the user's margins are kept under.
    const WCHAR* margin_base()
    {
        if (seed_base == nullptr)
            seed_base = ddd_GetInfoStringPtr(&state->model->primary, kMarginInfoText, 0);
        return seed_base;
    }
    // The user's stored margins of a paper (top, bottom, right, left): 1, or the store's code.
    int user_margin(WORD paper, LONG stored[4])
    {
        return mrg_ReadUserMargin(state->printer, state->model, margin_base(), paper, stored);
    }

    int tab = 0;
    WCHAR* seed_base = nullptr;
};

}  // namespace paper_test
