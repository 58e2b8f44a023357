// The common property-sheet host as a driver meets it: found as "compstui.dll", calling the
// driver's callback through INIT, GET_INFO_HEADER, SET_RESULT and DESTROY, showing the pages
// the callback added under the header's caption, and failing cleanly when INIT does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/common_property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays the driver's part against CommonPropertySheetUIW and checks what the two say to each
// other. sheet_callback adds the pages and supplies the caption, page_proc reports a result when
// the pages are applied, and page_callback counts the pages released. They share the Driver that
// g_driver points to, which the fixture sets before each test and clears after it. A test adjusts
// the Driver first, queues a ui::Script if it expects a window, and then calls run(), which
// returns after the sheet is gone.
constexpr int kGeneral = 110;
constexpr int kFinishing = 111;
// The script clicks this box only after it has picked tab 1, the kFinishing page.
constexpr int kDuplexBox = 1110;

// The driver side of one sheet: what its callback does and what it was told.
struct Driver {
    HMODULE pages_module = nullptr;
    // Page 0 takes the kGeneral template and later ones take kFinishing, so 2 gives one of each.
    // With 0 the callback adds nothing.
    int pages = 2;
    // INIT answers -1 only after its pages were added, so the host is left with pages to clean up.
    bool fail_init = false;
    // PSUIHDRF_PROPTITLE makes the host append "Properties" to the caption, and
    // PSUIHDRF_NOAPPLYNOW removes the Apply button. With 0 the caption is the bare title and the
    // button is there.
    WORD header_flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
    LRESULT apply_result = CPSUI_OK;  // reported by the first page's apply
    std::vector<std::string> log;
    LPARAM init_param = 0;
    HWND header_owner = nullptr;
    HANDLE set_result_handle = nullptr;
    // Starts at -1, which neither ending gives: the host passes 1 after OK and 0 after Cancel.
    LPARAM destroy_param = -1;
    PROPSHEETUI_INFO* info = nullptr;  // while the sheet lives
    std::vector<LONG_PTR> host_pages;  // the host's handles of the pages
    int released = 0;
    // Never set back, so one Driver reports at most once, however often its pages are applied.
    bool reported = false;
};

Driver* g_driver = nullptr;

// PSPCB_RELEASE comes once for each page as it is destroyed, so released must reach the number of
// pages added, whether or not a sheet was shown. The returned 1 matters for PSPCB_CREATE, where 0
// would keep the page from being created.
UINT page_callback(HWND, UINT reason, PROPSHEETPAGEW*)
{
    if (reason == PSPCB_RELEASE)
        ++g_driver->released;
    return 1;
}

INT_PTR page_proc(HWND page, UINT message, WPARAM, LPARAM lparam)
{
    // lparam points to a notification header only for WM_NOTIFY, so the message has to be tested
    // before the code is read.
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lparam)->code != PSN_APPLY)
        return FALSE;
    // The driver tells the host its result once when its pages are applied, as the sheet
    // framework does.
    Driver& d = *g_driver;
    if (!d.host_pages.empty() && !d.reported) {
        d.reported = true;
        // The host knows the page by the value CPSFUNC_ADD_HPROPSHEETPAGE returned, not by its
        // HPROPSHEETPAGE. This call leads back into sheet_callback with
        // PROPSHEETUI_REASON_SET_RESULT.
        d.info->pfnComPropSheet(d.info->hComPropSheet, CPSFUNC_SET_RESULT, d.host_pages[0], d.apply_result);
    }
    // A dialog procedure gives its answer through DWLP_MSGRESULT and returns TRUE to say that it
    // is set. PSNRET_NOERROR lets the sheet close.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

// Logs each reason as it arrives, which lets the tests check the order: INIT, header, result,
// DESTROY. A positive return means go on and a negative one means failure. info is kept so that
// page_proc and scripted steps can call the host while the sheet is open.
LONG sheet_callback(PROPSHEETUI_INFO* info, LPARAM lparam)
{
    Driver& d = *g_driver;
    d.info = info;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        d.log.push_back("init");
        d.init_param = info->lParamInit;
        for (int i = 0; i < d.pages; ++i) {
            PROPSHEETPAGEW page{};
            page.dwSize = sizeof page;
            // Without PSP_USECALLBACK the pfnCallback below is ignored and released would stay at
            // 0.
            page.dwFlags = PSP_USECALLBACK;
            page.hInstance = d.pages_module;
            page.pszTemplate = MAKEINTRESOURCEW(i == 0 ? kGeneral : kFinishing);
            page.pfnDlgProc = page_proc;
            page.pfnCallback = page_callback;
            HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
            // Once added, the page is the host's to destroy. Zero means that it was refused, and
            // such a value must not enter host_pages.
            const LONG_PTR host = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                        reinterpret_cast<LPARAM>(handle), 0);
            if (host != 0)
                d.host_pages.push_back(host);
        }
        // UserData is the callback's own slot, kept by the host from call to call; the log entry
        // "header 77" proves that.
        info->UserData = 77;
        return d.fail_init ? -1 : 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
        d.log.push_back("header " + std::to_string(info->UserData));
        d.header_owner = header->hWndParent;
        header->Flags = d.header_flags;
        // The host reads the title after this call has returned, so the text must be static; it is
        // not const because pTitle points to writable characters.
        static char16_t title[] = u"Office Colour";
        header->pTitle = title;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lparam);
        d.log.push_back("result " + std::to_string(result->Result));
        d.set_result_handle = result->hSetResult;
        // The callback leaves the result here for the host to hand on; run() gets it back through
        // its DWORD.
        info->Result = static_cast<ULONG_PTR>(result->Result);
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        d.log.push_back("destroy");
        d.destroy_param = lparam;
        return 1;
    default:
        return -1;
    }
}

class CommonSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded as a data file, the module supplies its dialog templates without any of its code
        // being run. It has to stay loaded while pages refer to it.
        driver.pages_module =
            LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(driver.pages_module, nullptr);
        g_driver = &driver;
        // The driver binds the host by name, for the call only.
        host = LoadLibraryW(u"compstui.dll");
        ASSERT_NE(host, nullptr);
        show = win32::proc_as<decltype(&CommonPropertySheetUIW)>(GetProcAddress(host, "CommonPropertySheetUIW"));
        ASSERT_NE(show, nullptr);
        // This has to be a real window, because the sheet is owned by it and a test reads that
        // owner back with GetWindow.
        owner = CreateWindowExW(0, WC_STATIC, u"Application", WS_POPUP | WS_CAPTION, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        ui::common_sheet_records_take();
        ui::unexpected_windows_take();
    }
    // The sheet has ended by now, so the host and the templates can go. g_driver is cleared last,
    // so a callback during the clean-up would still find its Driver.
    void TearDown() override
    {
        DestroyWindow(owner);
        FreeLibrary(host);
        FreeLibrary(driver.pages_module);
        g_driver = nullptr;
    }
    // 0x5151 is an arbitrary value that must turn up again as lParamInit at INIT.
    LONG run(DWORD* result) { return show(owner, sheet_callback, 0x5151, result); }

    Driver driver;
    HMODULE host = nullptr;
    decltype(&CommonPropertySheetUIW) show = nullptr;
    HWND owner = nullptr;
};

TEST_F(CommonSheet, OkShowsThePagesAndHandsBackTheReportedResult)
{
    ui::Script user;
    // Starts at the opposite of the expected value, so the check fails if the scripted step never
    // ran.
    bool has_apply = true;
    HWND sheet_owner = nullptr;
    user.expect_caption(u"Office Colour Properties")
        .run([&](HWND sheet) {
            has_apply = GetDlgItem(sheet, kSheetApplyId) != nullptr;
            sheet_owner = GetWindow(sheet, GW_OWNER);
            return std::string();
        })
        .pick_tab(1)
        .ok();
    // 0xDEAD is neither CPSUI_OK nor CPSUI_CANCEL, so it shows whether the host wrote a result at
    // all.
    DWORD result = 0xDEAD;
    EXPECT_EQ(run(&result), 1);
    EXPECT_THAT(user.faults(), IsEmpty());
    // Two pages were applied but there is one result entry, because page_proc reports once; its 1
    // is CPSUI_OK.
    EXPECT_THAT(driver.log, ElementsAre("init", "header 77", "result 1", "destroy"));
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(driver.init_param, 0x5151);
    EXPECT_EQ(driver.header_owner, owner);
    EXPECT_EQ(sheet_owner, owner);
    EXPECT_FALSE(has_apply) << "PSUIHDRF_NOAPPLYNOW";
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(driver.set_result_handle), driver.host_pages[0]);
    EXPECT_EQ(driver.destroy_param, 1);
    EXPECT_EQ(driver.released, 2) << "the sheet releases the pages it took";

    const std::vector<ui::CommonSheetRecord> records = ui::common_sheet_records_take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pages_added, 2);
    EXPECT_EQ(records[0].caption, u"Office Colour Properties");
    EXPECT_THAT(records[0].results, ElementsAre(CPSUI_OK));
    EXPECT_EQ(records[0].owner, owner);
}

TEST_F(CommonSheet, ASheetClosedWithoutAResultIsReportedCancelled)
{
    driver.header_flags = 0;
    ui::Script user;
    bool has_apply = false;
    user.expect_caption(u"Office Colour")
        .run([&](HWND sheet) {
            has_apply = GetDlgItem(sheet, kSheetApplyId) != nullptr;
            return std::string();
        })
        .pick_tab(1)
        .click(kDuplexBox)
        .cancel();
    DWORD result = 0xDEAD;
    EXPECT_EQ(run(&result), 1);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_TRUE(has_apply);
    // No page was applied, so page_proc reported nothing. The host itself supplies result 0,
    // CPSUI_CANCEL, before it destroys the sheet.
    EXPECT_THAT(driver.log, ElementsAre("init", "header 77", "result 0", "destroy"));
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(driver.destroy_param, 0);
}

TEST_F(CommonSheet, AFailedInitShowsNothingAndDestroysTheAddedPages)
{
    driver.fail_init = true;
    DWORD result = 0xDEAD;
    EXPECT_EQ(run(&result), ERR_CPSUI_GETLASTERROR);
    // After a failed INIT the host skips the header and the result but still sends DESTROY, the
    // callback's chance to clean up.
    EXPECT_THAT(driver.log, ElementsAre("init", "destroy"));
    // Both pages were added before INIT failed, so the host must release them although no sheet
    // took them over.
    EXPECT_EQ(driver.released, 2);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_THAT(ui::unexpected_windows_take(), IsEmpty());
}

TEST_F(CommonSheet, ACallbackWithoutPagesGetsNoSheet)
{
    driver.pages = 0;
    DWORD result = 0xDEAD;
    EXPECT_EQ(run(&result), ERR_CPSUI_GETLASTERROR);
    // INIT succeeds here, so the header is still asked for; the lack of pages stops the host only
    // after that.
    EXPECT_THAT(driver.log, ElementsAre("init", "header 77", "destroy"));
    EXPECT_THAT(ui::unexpected_windows_take(), IsEmpty());
}

TEST_F(CommonSheet, TheHostRefusesWhatItDoesNotKnow)
{
    driver.pages = 1;
    ui::Script user;
    // None of the calls is expected to answer -1, so a step that never ran would be noticed.
    LONG_PTR foreign = -1, null_page = -1, count = -1, unknown = -1;
    user.expect_caption(u"Office Colour Properties")
        .run([&](HWND) {
            // The requests are made while the sheet is open, because the pointer to info is good
            // only for that time.
            PROPSHEETUI_INFO& info = *driver.info;
            // The address of a local is a nonzero value that the host cannot have given out as a
            // page handle.
            int other = 0;
            foreign = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(&other),
                                           CPSUI_OK);
            null_page = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, 0, 0);
            count = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0);
            unknown = info.pfnComPropSheet(info.hComPropSheet, 0x55, 0, 0);
            return std::string();
        })
        .cancel();
    DWORD result = 0xDEAD;
    EXPECT_EQ(run(&result), 1);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(foreign, 0) << "a handle of no page of this sheet";
    EXPECT_EQ(null_page, 0);
    // The refused null page must not be counted, which leaves the single page from INIT.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(unknown, 0);
    // The refused CPSUI_OK left no "result 1"; the entry seen comes from Cancel.
    EXPECT_THAT(driver.log, ElementsAre("init", "header 77", "result 0", "destroy"));
}

}  // namespace
