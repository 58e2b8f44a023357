// Fixture of the property pages' tests: our printer's sheet with the tests' module (the
// resource module's source followed by stand-ins of the sub-dialogs the pages open) as the
// resource module, and the layout tab opened in one of its variants as the sheet opens it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_ui/module/tab_records.h"
#include "driver_ui/pages/layout/layout_tab.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "outside/resource_module/icons/option_pictures.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/ui.h"
#include "platform/win32/wide_string.h"

namespace layout_test {

// The templates of the layout tab's variants.
constexpr int kVariant1Template = 518, kVariant2Template = 3856, kVariant3Template = 580;
// The templates the buttons open.
constexpr int kPaperDialogTemplate = 3731, kOutputDialogTemplate = 3771, kUserSizeTemplate = 3790;

class LayoutFixture : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        if (!HasFatalFailure())
            use_resource_module(SHEET_TEST_DIALOGS_FILE);
    }
    void TearDown() override
    {
        // The sheet goes back to our printer before the fixture closes it.
        if (fixture_model != nullptr) {
            for (HWND window : windows)
                if (IsWindow(window))
                    DestroyWindow(window);
            windows.clear();
            state->model = context;
            state->printer = printer;
            ddd_CloseContext(fixture_model);
            ClosePrinter(fixture_printer);
        }
        PageFixture::TearDown();
    }
    // The sheet's printer becomes one of our model changed by `edit`, compiled into a folder of
    // its own; the settings stay our printer's.
    template <typename Edit>
    void use_model(const char* folder, Edit edit)
    {
        json model = model_source("dvc5200.json");
        edit(model);
        const std::u16string name = u"Fixture " + win32::utf8_to_wide(folder);
        install_model(folder, model_source("dvc_base.json"), model, name);
        if (fixture_model != nullptr) {  // a test that tries several models
            ddd_CloseContext(fixture_model);
            ClosePrinter(fixture_printer);
            fixture_model = nullptr;
        }
        fixture_printer = open(name.c_str());
        ASSERT_NE(fixture_printer, nullptr);
        fixture_model = ddd_OpenContext(fixture_printer);
        ASSERT_NE(fixture_model, nullptr);
        state->printer = fixture_printer;
        state->model = fixture_model;
        state->model_flags_loaded = 0;
        ASSERT_TRUE(LoadSheetModelFlags(state));
    }
    // The model's flags word 1 with the flag of the second word (32 to 63) added.
    static void add_flag(json& model, int flag)
    {
        json& words = model["info"]["39"];
        words[0] = words[0].get<DWORD>() | (1u << (flag - 32));
    }
    // The file becomes the resource module: the dialogs that buttons open come from it.
    void use_resource_module(const char* file)
    {
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        const std::filesystem::path driver = std::filesystem::path(state_) / "drives/c/driver";
        std::filesystem::copy_file(file, driver / "dorvkzir.xrs", std::filesystem::copy_options::overwrite_existing);
        LoadResourceModule();
        ASSERT_NE(GetResourceInstance(), nullptr);
    }
    // The tab's variant and its sub-dialogs registered as the sheet registers them, its page
    // opened and activated.
    void open_tab(const WndInfo* tab = &kTabMain)
    {
        std::vector<const WndInfo*> pages{tab};
        for (DWORD i = 0; i < tab->page_info->sub_dialog_count; ++i)
            pages.push_back(tab->page_info->sub_dialogs[i]);
        use_pages(pages);
        page = open_page(static_cast<int>(tab->page_info->head.template_id), tab->page_info->head.dialog_proc);
        ASSERT_NE(page, nullptr);
        activate();
    }
    // A setting changed as a control changes it: the value applied and the page refreshed.
    void change(int ctrl_id, LONG value)
    {
        const CtrlInfo* ctrl = FindCtrlInfo(page, 1, ctrl_id);
        ASSERT_NE(ctrl, nullptr) << ctrl_id;
        auto context = page_context(page, 1);
        ASSERT_EQ(ApplyCtrlNumber(context.get(), ctrl, value), 1) << ctrl_id << " = " << value;
        ASSERT_EQ(RefreshPage(context.get(), MsgCtxGetChanged(context.get())), 1);
    }
    void press(int id)
    {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // Runs what the page posted to itself.
    void run_posted()
    {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    std::u16string window_text(int id) const
    {
        WCHAR text[1024] = {};
        GetDlgItemTextW(page, id, text, 1024);
        return text;
    }
    bool visible(int id) const
    {
        HWND control = GetDlgItem(page, id);
        return control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    }

    HANDLE fixture_printer = nullptr;
    DddContext* fixture_model = nullptr;
};

// The number of the option picture a bitmap holds, read from its key; -1 for none.
inline int picture_number(HBITMAP bitmap)
{
    if (bitmap == nullptr)
        return -1;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF pixel = GetPixel(dc, 1, option_pictures::kKeyTop + 2);
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (pixel == CLR_INVALID || GetBValue(pixel) != 0xA0)
        return -1;
    return GetRValue(pixel) << 8 | GetGValue(pixel);
}

// The picture a provider gives for a page's control: its number, or -1 with the provider's
// answer in *answer.
template <typename Loader>
int provided_picture(Loader loader, HWND page, int ctrl_id, WORD* answer = nullptr)
{
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    const WORD got = loader(GetResourceInstance(), page, ctrl_id, &layers, &palette);
    if (answer != nullptr)
        *answer = got;
    const int number = got == PICTURE_OK && layers != nullptr ? picture_number(layers[0].bitmap) : -1;
    FreeGdiObjectArray(layers);
    if (palette != nullptr)
        DeleteObject(palette);
    return number;
}

}  // namespace layout_test
