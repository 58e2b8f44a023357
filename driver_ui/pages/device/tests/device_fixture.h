// Fixture of the printer-properties pages' tests: our printer's device sheet (tab 5 or its
// variant 46) on the property pages' test module, with the settings changed as controls change
// them.
#pragma once

#include <string>

#include "driver_ui/module/tab_lists.h"
#include "driver_ui/module/tab_records.h"
#include "driver_ui/pages/device/device_tab.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"

namespace device_test {

class DeviceFixture : public layout_test::LayoutFixture {
protected:
    // The model's first flag word (the masks) with `mask` added.
    static void add_mask(json& model, DWORD mask)
    {
        model["info"]["26"] = model["info"]["26"].get<DWORD>() | mask;
    }
    int tab() const { return tab_id; }
    void open_device_tab(const WndInfo* tab = &kTabDevice)
    {
        tab_id = static_cast<int>(tab->page_info->head.dialog_id);
        open_tab(tab);
    }
    // A setting changed through a control of the page: the value applied and the page refreshed.
    void change_number(int ctrl_id, LONG value)
    {
        const CtrlInfo* ctrl = FindCtrlInfo(page, tab_id, ctrl_id);
        ASSERT_NE(ctrl, nullptr) << ctrl_id;
        auto context = page_context(page, tab_id);
        ASSERT_EQ(ApplyCtrlNumber(context.get(), ctrl, value), 1) << ctrl_id << " = " << value;
        ASSERT_EQ(RefreshPage(context.get(), MsgCtxGetChanged(context.get())), 1);
    }
    // The FuncID a control is bound to now.
    WORD bound(int ctrl_id) const
    {
        const CtrlInfo* ctrl = FindCtrlInfo(page, tab_id, ctrl_id);
        return ctrl != nullptr ? GetCtrlCurFuncId(page, ctrl) : 0;
    }
    std::u16string current_text(WORD func_id)
    {
        std::u16string text;
        EXPECT_TRUE(dm_ReadText(func_id, record->current.devmode, record->current.settings, &text)) << func_id;
        return text;
    }
    void set_text(WORD func_id, const std::u16string& text)
    {
        ASSERT_TRUE(dm_WriteText(func_id, record->current.devmode, record->current.settings, text.c_str()))
            << func_id;
    }
    void type_into(int ctrl_id, const std::u16string& text)
    {
        SetDlgItemTextW(page, ctrl_id, text.c_str());
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(ctrl_id, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, ctrl_id)));
    }

    int tab_id = 5;
};

}  // namespace device_test
