// Codes 4 and 5: a modal sub-dialog or a nested property sheet on a copy of the page's
// settings. The copy comes back into the page whatever the dialog answered: a cancelled
// sub-dialog has already put its copy back with its own reset.
#include <cstdlib>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/property_sheet.h"

namespace {

// Counts the terminator, so a caption has at most 127 characters.
constexpr int kCaptionChars = 128;
constexpr int kDroppedPage = 39;                         // left out on models with flag 57
constexpr DWORD kNoSecondPageFlag = 0xFFFF0000u + 57;
constexpr int kWizardFirst = 56, kWizardLast = 58;       // dialog ids of wizard pages
constexpr int kItemDone = 0;

// Only the low 16 bits of the field are the template's resource id: 0x100C8 gives 200.
WORD template_of(const PageInfoHead* head)
{
    return static_cast<WORD>(head->template_id & 0xFFFF);
}

// The rules asked whether the button's setting lets the dialog open: 1 go on, 0 stop with 0,
// 10 stop with 1.
int check_button_setting(MsgContext* context, SheetState* state, WORD func_id)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    ChangeList* record = rule_CreateChangeList();
    if (record == nullptr)
        return 0;
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // A failed read is no error here, because a button's virtual setting has no value. The rules
    // are still asked about it, with type 0; only the confirmation is skipped.
    const bool readable = dm_GetValue(func_id, devmode, settings, &type, &length, &value) == kItemDone;
    int answer = 1;
    if (rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), devmode, settings, nullptr,
                          func_id, type, nullptr, record, nullptr, 0) != RULE_OK) {
        answer = 0;
    } else if (readable) {
        // A setting of its own (a button's virtual one is never read) goes through the policy.
        WORD* changed = nullptr;
        WORD outcome = ConfirmSettingChange(MsgCtxGetWindow(context), state->printer, EDIT_SEARCH_CURRENT,
                                            MsgCtxGetModel(context), devmode, settings, func_id, type, &value,
                                            &changed, record);
        // The list of changed settings is not needed, but it is the caller's to free.
        std::free(changed);
        // Runs whatever the user answered, and a failure here overrides that answer, even a stop.
        if (rule_ReapplyLinkedRules(MsgCtxGetModel(context), devmode, settings) == 0)
            outcome = POLICY_ERROR;
        // Any outcome other than a stop or an error lets the dialog open.
        answer = outcome == RULE_STOPPED ? RULE_STOPPED : outcome == POLICY_ERROR ? 0 : 1;
    }
    rule_FreeChangeList(record);
    return answer;
}

// The caption of a nested sheet: the setting's model-data name, else the title string.
bool sheet_caption(MsgContext* context, const SubDialogSpec* spec, WCHAR* caption)
{
    // An empty caption stands for failure, so a lookup that finds nothing needs no handling of its
    // own.
    caption[0] = 0;
    // A setting, once given, is the sole source: if the model data has no name for it, the title
    // string is not tried.
    if (spec->title_func_id != 0) {
        const WCHAR* name = nullptr;
        DddRecord* record = nullptr;
        WORD status = 0;
        if (ddd_GetSettingRecord(MsgCtxGetModel(context), spec->title_func_id, nullptr, nullptr, &name, &record,
                                 &status) &&
            name != nullptr) {
            int n = 0;
            for (; n < kCaptionChars - 1 && name[n] != 0; ++n)
                caption[n] = name[n];
            caption[n] = 0;
        }
        // Freed whether or not a name was found, and only after the name has been copied.
        if (record != nullptr)
            ddd_FreeRecord(record);
    } else if (spec->title_id != kNoControl) {
        LoadStringW(GetResourceInstance(), static_cast<UINT>(spec->title_id), caption, kCaptionChars);
    }
    return caption[0] != 0;
}

}  // namespace

int OpenSubSheet(MsgContext* context, const SubDialogSpec* spec, SheetRecord* record)
{
    WCHAR caption[kCaptionChars];
    SheetState* state = GetPageSheetState(MsgCtxGetWindow(context));
    // The caption is fetched before any page is built; without one the sheet is not opened.
    if (spec == nullptr || state == nullptr || !sheet_caption(context, spec, caption))
        return ACTION_FAILED;
    HINSTANCE resources = GetResourceInstance();
    std::vector<PROPSHEETPAGEW> pages;
    bool wizard = false;
    UINT start = 0;
    for (int i = 0; i < spec->page_count; ++i) {
        const PageInfoHead* head = PageInfoAt(spec->pages, i);
        // Skipped before anything is counted, so that the start index fits the pages really shown.
        if (head->dialog_id == kDroppedPage && SheetHasModelFlag(state, kNoSecondPageFlag))
            continue;
        // A single wizard page turns the whole sheet into a wizard.
        wizard = wizard || (head->dialog_id >= kWizardFirst && head->dialog_id <= kWizardLast);
        // The index is the number of pages kept so far. If the second of three pages is dropped
        // and the third is the one to start on, `start` is 1, not 2. Without a match the sheet
        // starts on its first page.
        if (template_of(head) == spec->check_id && spec->check_id != kNoControl)
            start = static_cast<UINT>(pages.size());
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_HASHELP;
        page.hInstance = resources;
        page.pszTemplate = MAKEINTRESOURCEW(template_of(head));
        page.pfnDlgProc = head->dialog_proc;
        // All pages share one record and so edit the same copy of the settings. A page procedure
        // receives a pointer to its PROPSHEETPAGEW in WM_INITDIALOG and finds the record in its
        // lParam.
        page.lParam = reinterpret_cast<LPARAM>(record);
        pages.push_back(page);
    }
    if (pages.empty())
        return ACTION_FAILED;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // PSH_PROPSHEETPAGE says that ppsp is an array of structures, not of handles. The sheet is
    // modal, so the vector and the caption outlive its use of them.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | (wizard ? PSH_WIZARD : 0);
    header.hwndParent = MsgCtxGetWindow(context);
    header.hInstance = resources;
    header.pszCaption = caption;
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = start;
    header.ppsp = pages.data();
    const INT_PTR answer = PropertySheetW(&header);
    // 1 is OK and 0 Cancel; everything else, -1 included, counts as a failure.
    return answer == 1 ? ACTION_DONE : answer == 0 ? ACTION_DECLINED : ACTION_FAILED;
}

int OpenSubDialog(MsgContext* context, LONG code, const SubDialogSpec* spec)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    SheetRecord* record = GetPageData(page);
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    if (spec == nullptr || state == nullptr || record == nullptr ||
        !GetTabCtrls(page, MsgCtxGetTab(context), &ctrls, &count))
        return 0;
    // A sub-dialog that names no setting of its own opens without asking the rules.
    if (spec->page_count == 1 && spec->check_id != kNoControl) {
        const int check = check_button_setting(context, state, static_cast<WORD>(spec->check_id));
        // A stop by the rules answers 1, like a dialog that ran, while an error answers 0; neither
        // opens anything.
        if (check != 1)
            return check == RULE_STOPPED ? 1 : 0;
    }
    // For a nested sheet too, the first page must exist and have a template, or nothing is opened.
    const PageInfoHead* first = PageInfoAt(spec->pages, 0);
    if (first == nullptr || spec->page_count < 1 || template_of(first) == 0)
        return 0;
    if (first->title_func_id != 0)
        SetPendingCaptionId(state, static_cast<WORD>(first->title_func_id));
    // The dialog works on this record, made from the page's settings copy, and not on the page's
    // own. It is owned here and must be freed on each way out.
    SheetRecord* sub = CreateSheetRecord(record->sheet_window, state, MsgCtxGetSettingsCopy(context), nullptr);
    if (sub == nullptr)
        return 0;
    // The page is left as if the user were changing tabs. If it refuses, the dialog is not opened,
    // and the answer is still 1.
    PSHNOTIFY leave{{MsgCtxGetParent(context), 0, PSN_KILLACTIVE}, 0};
    if (LeavePage(context, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave), ctrls, count) != 0) {
        FreeSheetRecord(&sub);
        return 1;
    }
    INT_PTR answer = 0;
    // Here the dialog procedure gets the record itself as the lParam of WM_INITDIALOG, not wrapped
    // in a page structure as in a nested sheet.
    if (code == BUTTON_SUB_DIALOG)
        answer = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(template_of(first)), page,
                                 first->dialog_proc, reinterpret_cast<LPARAM>(sub));
    else
        answer = OpenSubSheet(context, spec, sub);
    MsgCtxSetSheetDone(context, 0);
    // The page's own initial and committed copies stay its own, so that Cancel of the sheet
    // still takes back what the sub-dialog changed.
    const bool copied = CopySettings(&record->current, &sub->current) != 0;
    // Only after the copy above, which reads from this record.
    FreeSheetRecord(&sub);
    if (!copied)
        return 0;
    // The counterpart of the PSN_KILLACTIVE above: the page was left, so it must be activated
    // again, also after a cancelled or failed dialog, and it then works with the settings copied
    // back.
    PSHNOTIFY shown{{MsgCtxGetParent(context), 0, PSN_SETACTIVE}, 0};
    ActivatePage(context, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown), ctrls, count);
    // Both ways of opening report failure as -1. OK and Cancel alike give 1, since the result only
    // tells that the dialog ran.
    return answer == -1 ? ACTION_FAILED : 1;
}
