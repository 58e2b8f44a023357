// Fixture of the property-sheet framework's tests: our printer's settings in a sheet record
// with its sheet state, a host that records what the framework tells it, and page windows made
// from the tests' own templates.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/session/sheet_session.h"
#include "driver_ui/module/sheet_pages.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"

namespace sheet_test {

// What the host was told through its callback.
struct HostCall {
    UINT function;
    LPARAM first;
    LPARAM second;
};

inline std::vector<HostCall>& host_calls()
{
    static std::vector<HostCall> calls;
    return calls;
}

inline LONG_PTR record_host_call(HANDLE, UINT function, LPARAM first, LPARAM second)
{
    host_calls().push_back({function, first, second});
    return 1;
}

inline int set_result_calls()
{
    int n = 0;
    for (const HostCall& call : host_calls())
        n += call.function == CPSFUNC_SET_RESULT;
    return n;
}

// The template of the tests' pages.
constexpr int kLayoutPage = 9001;
constexpr int kFinishingPage = 9002;
constexpr int kThirdPage = 9003;

class SheetFixture : public shell_test::ShellServices {
protected:
    // A new sheet state and record of the fixture's printer and settings.
    void make_sheet()
    {
        state = static_cast<SheetState*>(std::calloc(1, sizeof(SheetState)));
        state->printer = printer;
        state->model = context;
        state->editable = 1;
        state->host_callback = record_host_call;
        state->page_handles = page_handles;
        state->page_count = 1;
        static const char16_t kName[] = u"Office Colour";
        state->printer_name = static_cast<WCHAR*>(std::malloc(sizeof kName));
        std::memcpy(state->printer_name, kName, sizeof kName);
        ASSERT_TRUE(LoadSheetModelFlags(state));
        SettingsCopy copy{devmode.data(), settings.data(), 0, nullptr};
        record = CreateSheetRecord(nullptr, state, &copy, nullptr);
        ASSERT_NE(record, nullptr);
    }
    void SetUp() override
    {
        ShellServices::SetUp();
        if (HasFatalFailure())
            return;
        load_settings(printer, context, devmode, settings);
        make_sheet();
        if (HasFatalFailure())
            return;
        dialogs = LoadLibraryExW(win32::windows_path(SHEET_TEST_DIALOGS_FILE).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(dialogs, nullptr);
        host_calls().clear();
    }
    // The sheet's windows destroyed, its record and state freed: what make_sheet made is gone.
    void free_sheet()
    {
        for (HWND window : windows)
            if (IsWindow(window))
                DestroyWindow(window);
        windows.clear();
        sheet_window = nullptr;
        FreeSheetRecord(&record);
        if (state != nullptr) {
            FreeSheetStateHoldings(state);
            std::free(state->printer_name);
            std::free(state);
            state = nullptr;
        }
    }
    void TearDown() override
    {
        free_sheet();
        if (dialogs != nullptr)
            FreeLibrary(dialogs);
        host_calls().clear();
        ShellServices::TearDown();
    }
    // The framework of a page list.
    void use_pages(std::vector<const WndInfo*> pages)
    {
        FreeSheetFramework(state->framework);
        state->framework = CreateSheetFramework(pages.data(), static_cast<int>(pages.size()));
        ASSERT_NE(state->framework, nullptr);
    }
    // A main-sheet page made from a template inside a window that stands for the sheet; it is
    // sent WM_INITDIALOG with its page record, as a sheet sends it.
    HWND open_page(int template_id, DLGPROC procedure)
    {
        if (sheet_window == nullptr) {
            sheet_window = CreateWindowExW(0, WC_DIALOG, u"sheet", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                           nullptr, nullptr);
            windows.push_back(sheet_window);
        }
        page_record = PROPSHEETPAGEW{};
        page_record.dwSize = sizeof page_record;
        page_record.lParam = reinterpret_cast<LPARAM>(record);
        HWND page = CreateDialogParamW(dialogs, MAKEINTRESOURCEW(template_id), sheet_window, procedure,
                                       reinterpret_cast<LPARAM>(&page_record));
        windows.push_back(page);
        return page;
    }
    // The sheet's notification, as the page's dialog procedure gets it.
    static LRESULT notify(HWND page, UINT code, LPARAM param = 0)
    {
        PSHNOTIFY n{{GetParent(page), 0, code}, param};
        return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    }
    // The pages of the list made as the sheet session makes them, shown in a sheet with the
    // caption "<caption> Properties"; answers PropertySheetW's answer.
    INT_PTR show_sheet(std::vector<const WndInfo*> list, const std::u16string& caption)
    {
        use_pages(list);
        int count = 0;
        PROPSHEETPAGEW* records = BuildPropSheetPages(list.data(), state, static_cast<int>(list.size()), &count);
        EXPECT_EQ(count, static_cast<int>(list.size()));
        std::vector<HPROPSHEETPAGE> pages;
        for (int i = 0; i < count; ++i) {
            records[i].dwFlags |= PSP_USECALLBACK;
            records[i].hInstance = dialogs;
            records[i].lParam = reinterpret_cast<LPARAM>(record);
            records[i].pfnCallback = allow_page;
            pages.push_back(CreatePropertySheetPageW(&records[i]));
            EXPECT_NE(pages.back(), nullptr);
        }
        std::free(records);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPTITLE;
        header.pszCaption = caption.c_str();
        header.nPages = static_cast<UINT>(pages.size());
        header.phpage = pages.data();
        return PropertySheetW(&header);
    }
    static UINT allow_page(HWND, UINT, PROPSHEETPAGEW*) { return 1; }
    // A message context of a main-sheet page, as the dispatcher makes one for a message.
    struct ContextFree {
        void operator()(MsgContext* context) const { FreeMsgContext(context); }
    };
    using ContextPtr = std::unique_ptr<MsgContext, ContextFree>;
    ContextPtr page_context(HWND page, int tab_id, UINT message = WM_COMMAND)
    {
        auto* context = static_cast<MsgContext*>(std::calloc(1, sizeof(MsgContext)));
        InitMsgContext(context, message, page, GetParent(page), tab_id, WINDOW_MAIN_PAGE);
        return ContextPtr(context);
    }
    LONG current(WORD func_id)
    {
        LONG value = -1;
        EXPECT_TRUE(dm_ReadNumber(func_id, record->current.devmode, record->current.settings, &value)) << func_id;
        return value;
    }
    void set_current(WORD func_id, LONG value)
    {
        ASSERT_TRUE(dm_WriteNumber(func_id, record->current.devmode, record->current.settings, value)) << func_id;
    }

    std::vector<BYTE> devmode, settings;
    SheetState* state = nullptr;
    SheetRecord* record = nullptr;
    HMODULE dialogs = nullptr;
    HANDLE page_handles[1] = {reinterpret_cast<HANDLE>(0x5150)};
    PROPSHEETPAGEW page_record{};
    HWND sheet_window = nullptr;
    std::vector<HWND> windows;
};

// The links of the tests' controls: settings evaluated at activation and refresh.
constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
inline const CtrlLink kCollateLink[] = {{FUNC_DM_COLLATE, kBothPasses}};
inline const CtrlLink kJobTypeLink[] = {{FUNC_JOB_TYPE, kBothPasses}};
inline const CtrlLink kOrientationLink[] = {{FUNC_DM_ORIENTATION, kBothPasses}};

// The fixture of one page: the framework of a test's table and its page opened on a template,
// with what the tests look at on it.
class PageFixture : public SheetFixture {
protected:
    void TearDown() override
    {
        if (context != nullptr && overrides_replaced)
            context->overrides = saved_overrides;
        SheetFixture::TearDown();
    }
    void open_one(const WndInfo* info, int template_id, DLGPROC procedure)
    {
        use_pages({info});
        page = open_page(template_id, procedure);
        ASSERT_NE(page, nullptr);
    }
    // The sheet's set-up and the page opened: false when either failed.
    bool set_up_page(const WndInfo* info, int template_id, DLGPROC procedure)
    {
        SheetFixture::SetUp();
        if (!HasFatalFailure())
            open_one(info, template_id, procedure);
        return !HasFatalFailure();
    }
    void activate() { ASSERT_EQ(notify(page, PSN_SETACTIVE), 0); }
    std::u16string text_of(int id) const
    {
        WCHAR text[128] = {};
        GetDlgItemTextW(page, id, text, 128);
        return text;
    }
    bool shown(int id) const { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    // The model configuration enforces the setting (with the value) until the test ends.
    void enforce(WORD func_id, LONG value = 0)
    {
        enforced = {func_id, value, DME_ENFORCED};
        overrides = {1, &enforced, 0, nullptr};
        if (!overrides_replaced)
            saved_overrides = context->overrides;
        overrides_replaced = true;
        context->overrides = &overrides;
    }
    void stop_enforcing()
    {
        if (overrides_replaced)
            context->overrides = saved_overrides;
        overrides_replaced = false;
    }

    HWND page = nullptr;
    ItemOverride enforced{};
    OverrideSet overrides{};
    OverrideSet* saved_overrides = nullptr;
    bool overrides_replaced = false;
};

}  // namespace sheet_test
