// The page life cycle: initialisation, activation, leaving, apply and reset of a dialog.
#include "driver_ui/sheet/page_life_cycle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/page_rules.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/registry.h"
#include "settings_items/item_types.h"

namespace {

// Carries a property sheet dialog from its initialisation to its apply or reset. InitPageCommon
// stores the sheet record with the window and builds the control and setting states, which
// activation then fills with values, current links and rule results. Apply and reset broadcast to
// the controls and free those states; apply also marks the tab's control table, so that the next
// activation builds them again. The work that concerns the whole sheet is guarded by sheet_done:
// the first dialog to finish it sets the flag, and activation clears it.
constexpr int kTipWidth = 256;
constexpr DWORD kPaperSizeFields = 0xC;  // DM_PAPERLENGTH | DM_PAPERWIDTH

// Answers of the optional extension's check.
constexpr int EXTENSION_ACCEPTS = 1;
constexpr int EXTENSION_REFUSES = 4;
constexpr LONG_PTR APPLY_REFUSED = 2;

// A null record gives a null state, so a caller that has tested the state may use the record as
// well.
SheetState* state_of(const SheetRecord* record)
{
    return record != nullptr ? record->state : nullptr;
}

// A notification of the framework's own, sent by the sheet to the page.
PSHNOTIFY notification(const MsgContext* context, UINT code, LPARAM param)
{
    // Returned by value: a caller that passes its address on as an LPARAM must keep the copy alive
    // until the message has been handled.
    return PSHNOTIFY{{context != nullptr ? MsgCtxGetParent(context) : nullptr, 0, code}, param};
}

// The PSHNOTIFY lParam of the notification being handled, 0 for another message.
LPARAM notify_param(UINT message, LPARAM lparam)
{
    // The message is tested before the cast, because the lparam of another message need not point
    // to a PSHNOTIFY.
    if (message != WM_NOTIFY || lparam == 0)
        return 0;
    return reinterpret_cast<const PSHNOTIFY*>(lparam)->lParam;
}

// The display name of the setting without its line feeds, as a caption; empty when none.
std::u16string caption_of(DddContext* model, WORD func_id)
{
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    WORD status = 0;
    std::u16string caption;
    // The name is copied into the caption before the record is freed, so nothing here needs it to
    // outlive the record.
    if (ddd_GetSettingRecord(model, func_id, nullptr, nullptr, &name, &record, &status) && name != nullptr)
        caption = name;
    // Tested apart from the call's success, so a record handed out by a failed call is freed too.
    if (record != nullptr)
        ddd_FreeRecord(record);
    // Line feeds are dropped, not replaced: "Paper\nSize" becomes "PaperSize".
    caption.erase(std::remove(caption.begin(), caption.end(), u'\n'), caption.end());
    return caption;
}

// Tells the host the sheet's result through its callback, with its first page.
void report_result(SheetState* state)
{
    if (state->host_callback == nullptr || state->page_handles == nullptr || state->page_count <= 0)
        return;
    // The result is 1 (CPSUI_OK) for reset too, since ResetPage calls this only when an earlier
    // apply has set result_set.
    state->host_callback(state->host_handle, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(state->page_handles[0]), 1);
}

// The optional extension's check of the apply. It is not available here, so its data leave the
// settings: FuncID 1339 is cleared and the extra block is the initial one again.
LONG_PTR check_extension(SheetRecord* record)
{
    SheetState* state = record->state;
    const WCHAR* model_name = nullptr;
    WORD type = 0;
    LONG length = 0;
    // A text value arrives as a pointer held in the value bytes, so it is copied out below with
    // memcpy; 8 bytes hold a pointer of either platform width.
    alignas(8) BYTE value[8] = {};
    if (dm_GetValue(FUNC_MODEL_NAME, record->current.devmode, record->current.settings, &type, &length, value) ==
            ITEM_DONE &&
        type == VALUE_WTEXT)
        std::memcpy(&model_name, value, sizeof model_name);
    // -1 is neither of the two named answers, so without a printer or model name the code goes on
    // to clear the extension's data.
    int answer = -1;
    if (state->printer_name != nullptr && model_name != nullptr) {
        // Only 0 leads to the query, whose answer then replaces it; any other value is itself
        // taken as the answer.
        answer = ext_Unavailable();
        if (answer == 0) {
            ExtResult* result = nullptr;
            int code = 0;
            answer = ext_Query(state->printer_name, const_cast<WCHAR*>(model_name), &result, &code);
            ext_FreeResult(result);
            ext_Unavailable2();
        }
    }
    // Accepting keeps both FuncID 1339 and the current extra block as they are.
    if (answer == EXTENSION_ACCEPTS)
        return 0;
    // Refusing changes nothing either; ApplyPage then returns before any of its other sheet-wide
    // work.
    if (answer == EXTENSION_REFUSES)
        return APPLY_REFUSED;
    const LONG off = 0;
    dm_SetValue(FUNC_EXTENSION_DATA, record->current.devmode, record->current.settings, VALUE_BOOL, sizeof off, &off);
    void* extra = nullptr;
    // The current settings get a copy of their own, so the initial block stays intact for another
    // apply.
    if (record->initial.extra != nullptr && record->initial.extra_size > 0) {
        extra = std::malloc(record->initial.extra_size);
        if (extra != nullptr)
            std::memcpy(extra, record->initial.extra, record->initial.extra_size);
    }
    std::free(record->current.extra);
    record->current.extra = extra;
    // The size follows the pointer: without an initial block, or when the allocation failed, the
    // pair is null and 0.
    record->current.extra_size = extra != nullptr ? record->initial.extra_size : 0;
    return 0;
}

// The favourite the user last picked is forgotten with every apply.
void forget_favorite_position(SheetState* state)
{
    HKEY key = nullptr;
    if (!usr_OpenUserKey(state->printer, state->model, u"Favorite", &key))
        return;
    // The result is not looked at, since a value that does not exist is already forgotten.
    RegDeleteValueW(key, u"SelPosition");
    RegCloseKey(key);
}

// The notification the dialog was sent, broadcast to its controls with the code given, then the
// controls' states freed; answers the broadcast's answer.
LONG_PTR broadcast_and_free(MsgContext* context, UINT code, UINT message, WPARAM wparam, LPARAM lparam,
                            const CtrlInfo* ctrls, int count)
{
    // Only the code is set anew; the lParam of the incoming notification is carried over, so the
    // controls' handlers can still tell OK from Apply.
    PSHNOTIFY told = notification(context, code, notify_param(message, lparam));
    const LONG_PTR answer =
        BroadcastToCtrls(context, WM_NOTIFY, wparam, reinterpret_cast<LPARAM>(&told), ctrls, count, 0);
    // The states go only after the broadcast, whose handlers may still look them up, and the
    // answer is saved across the freeing.
    FreeCtrlStates(context, ctrls, count);
    return answer;
}

}  // namespace

LONG_PTR InitPageCommon(HWND window, UINT message, WPARAM wparam, LPARAM lparam, SheetRecord* record, int tab_id,
                        MsgContext* context, const CtrlInfo** ctrls, int* count, SHORT window_type)
{
    if (record == nullptr)
        return 0;
    // Stored before anything else is set up, because the later steps get the record back from the
    // window through GetPageData.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    SheetState* state = record->state;
    if (state != nullptr && state->pending_caption_id != 0) {
        const std::u16string caption = caption_of(state->model, state->pending_caption_id);
        if (!caption.empty())
            SetWindowTextW(window, caption.c_str());
    }
    // The caption id serves one dialog only; left standing, it would also name the next one.
    SetPendingCaptionId(state, 0);
    const CtrlInfo* own_ctrls = nullptr;
    int own_count = 0;
    // The table goes to the caller's ctrls and count before the steps that can return early, so
    // both are filled even when the states cannot be built.
    GetTabCtrls(window, tab_id, &own_ctrls, &own_count);
    if (ctrls != nullptr)
        *ctrls = own_ctrls;
    if (count != nullptr)
        *count = own_count;
    // A main page is a child of the sheet, so its parent is the sheet window; other window types
    // take the one kept in the record.
    if (context != nullptr)
        InitMsgContext(context, message, window,
                       window_type == WINDOW_MAIN_PAGE ? GetParent(window) : record->sheet_window, tab_id, window_type);
    PrepareSettingWarnings(window, record);
    // Created only when none is stored for this window type, so pages of one type share the first
    // page's tooltip window.
    if (state != nullptr && GetSheetWindow(state, window_type) == nullptr)
        SetSheetWindow(state, window_type, CreateTipWindow(window, kTipWidth));
    if (own_ctrls == nullptr || own_count <= 0)
        return 0;
    // Without states the WM_INITDIALOG broadcast is left out, so no control's handler runs on a
    // half-built page.
    if (!InitCtrlStates(window, context, record, own_ctrls, own_count))
        return 0;
    return BroadcastToCtrls(context, WM_INITDIALOG, wparam, lparam, own_ctrls, own_count, 0);
}

int InitCtrlStates(HWND window, MsgContext* context, SheetRecord* record, const CtrlInfo* ctrls, int count)
{
    if (context == nullptr || record == nullptr || record->runtime == nullptr || ctrls == nullptr)
        return 0;
    // The lists this call takes: a failure gives back exactly these and no other page's.
    std::vector<WORD> taken;
    // Both loops test this flag, so the first failure ends the walk and everything after it is
    // skipped.
    bool good = true;
    for (int c = 0; good && c < count; ++c) {
        const CtrlInfo& ctrl = ctrls[c];
        for (int i = 0; good && i < ctrl.link_count && ctrl.links != nullptr; ++i) {
            const WORD func_id = ctrl.links[i].func_id;
            // Runs once for each link, so a control with three links comes here three times, and a
            // control without links gets no state.
            good = CreateCtrlState(window, &ctrl, record->runtime->ctrl_states) >= 0;
            OptionList* list = nullptr;
            // 0 means that a list was taken and has to be given back; -1 is a failure; any other
            // answer goes on with nothing to give back.
            const int got = good ? GetOptionList(window, GetResourceInstance(), MsgCtxGetModel(context), func_id, nullptr, &list)
                                 : -1;
            if (got == 0)
                taken.push_back(func_id);
            // The setting state is sized by the option count, with 0 for a missing list or a
            // negative count. eval_setting_states later uses that size as a bound.
            good = good && got != -1 &&
                   CreateSettingState(window, func_id, list != nullptr ? std::max<LONG>(0, list->count) : 0) >= 0;
        }
    }
    if (good)
        return 1;
    // A setting linked twice was taken twice and stands here twice, so takes and releases balance.
    for (WORD func_id : taken)
        ReleaseOptionList(window, func_id);
    // Unlike the lists, the states are freed over the whole table, including links the loop above
    // never reached.
    for (int c = 0; c < count; ++c) {
        for (int i = 0; i < ctrls[c].link_count && ctrls[c].links != nullptr; ++i)
            FreeSheetSettingState(ctrls[c].links[i].func_id, record->runtime->setting_states);
        FreeCtrlState(window, ctrls[c].ctrl_id, record->runtime->ctrl_states);
    }
    return 0;
}

void FreeCtrlStates(MsgContext* context, const CtrlInfo* ctrls, int count)
{
    // The record comes from the context's window, so this must run while the window still has its
    // record.
    SheetRecord* record = context != nullptr ? GetPageData(MsgCtxGetWindow(context)) : nullptr;
    if (record == nullptr || record->runtime == nullptr || ctrls == nullptr)
        return;
    HWND window = MsgCtxGetWindow(context);
    for (int c = 0; c < count; ++c) {
        const CtrlInfo& ctrl = ctrls[c];
        // A control that has no state took no lists: freeing a dialog twice gives nothing back twice.
        if (ctrl.link_count <= 0 || ctrl.links == nullptr || FindCtrlState(window, &ctrl) == nullptr)
            continue;
        for (int i = 0; i < ctrl.link_count; ++i) {
            ReleaseOptionList(window, ctrl.links[i].func_id);
            FreeSheetSettingState(ctrl.links[i].func_id, record->runtime->setting_states);
        }
        // Freed last, because the control's state is the mark that its lists are still held; once
        // it is gone, a second call passes the control over.
        FreeCtrlState(window, ctrl.ctrl_id, record->runtime->ctrl_states);
    }
}

LONG_PTR ActivatePage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                      const CtrlInfo* ctrls, int count)
{
    SheetRecord* record = GetPageData(window);
    SheetState* state = state_of(record);
    // Everything the later steps read is checked before the sheet state is touched, so a page
    // without a control table does not become the active tab.
    if (context == nullptr || MsgCtxGetModel(context) == nullptr || state == nullptr || MsgCtxGetDevmode(context) == nullptr ||
        MsgCtxGetSettingsBlock(context) == nullptr || MsgCtxGetTab(context) == kNoCtrlTable)
        return 0;
    state->active_tab = MsgCtxGetTab(context);
    // A page that refused to be left was never away, so it keeps the unit it was showing.
    if (wparam != kReactivation)
        ResetSheetUnit(state);
    state->skip_validation = 0;
    bool rebuilt = false;
    // ApplyPage sets needs_init after freeing the states. When the rebuild fails the flag stays
    // set, so the next activation tries again.
    if (CtrlTable* table = GetTabCtrlTableHeader(window, MsgCtxGetTab(context)); table != nullptr && table->needs_init) {
        if (!InitCtrlStates(window, context, record, ctrls, count))
            return 0;
        rebuilt = true;
        table->needs_init = 0;
    }
    // Opens the sheet-wide work for the next apply or reset; while the flag is set, both skip it.
    state->sheet_done = 0;
    // The paper size is corrected before the values are read below, so the controls get the
    // corrected settings.
    if (rebuilt) {
        const RuleContext rules{MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context)};
        rule_FixPaperSize(state->printer, &rules);
    }
    // The order matters: links are chosen by the availability of their settings, which the rules
    // may change. The second InitCtrlLinks therefore drops a current link that is no longer
    // selectable and picks another. The first failure skips the rest, and the controls are not
    // told of the activation.
    if (!ReadLinkValues(context, ctrls, count) || !InitCtrlLinks(context, ctrls, count) ||
        !EvalPageRules(context, ctrls, count, LINK_PASS_ACTIVATE, nullptr) || !InitCtrlLinks(context, ctrls, count))
        return 0;
    BroadcastToCtrls(context, message, wparam, lparam, ctrls, count, 0);
    ShowValueTexts(context, ctrls, count, 0);
    // Comes last, so that it also disables controls that the broadcast's handlers may have
    // enabled.
    if (state->editable == 0) {
        SlotArgs args{context, ctrls, count, MsgCtxGetWindowType(context)};
        ApplyReadOnlyState(window, message, wparam, lparam, MsgCtxGetTab(context), &args);
    }
    return 0;
}

LONG_PTR LeavePage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                   int count)
{
    if (context == nullptr || MsgCtxGetTab(context) == kNoCtrlTable)
        return 0;
    const LONG_PTR answer = BroadcastToCtrls(context, message, wparam, lparam, ctrls, count, 0);
    // Only 1 counts as a refusal; any other answer goes back to the caller without a new
    // activation.
    if (answer == 1) {
        // The page stays: it comes back as it would when shown.
        PSHNOTIFY again = notification(context, PSN_SETACTIVE, 0);
        // Its result is ignored: the refusal itself must reach the caller, or the page would be
        // left after all.
        ActivatePage(context, window, WM_NOTIFY, kReactivation, reinterpret_cast<LPARAM>(&again), ctrls, count);
    }
    return answer;
}

LONG_PTR ApplyPage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                   const CtrlInfo* ctrls, int count, SHORT window_type)
{
    SheetRecord* record = GetPageData(window);
    SheetState* state = state_of(record);
    if (context == nullptr || state == nullptr)
        return 0;
    // The main page keeps its tooltip window entry, because the sheet can stay open after an
    // apply.
    if (window_type != WINDOW_MAIN_PAGE)
        SetSheetWindow(state, window_type, nullptr);
    if (!state->sheet_done) {
        // The first dialog that applies does the work of the whole sheet.
        if (window_type == WINDOW_MAIN_PAGE) {
            LONG extension = 0;
            // The extension is asked only when FuncID 1339 can be read and is not 0. On a refusal
            // sheet_done stays 0, so the next attempt does this work from the start.
            if (dm_ReadNumber(FUNC_EXTENSION_DATA, record->current.devmode, record->current.settings, &extension) &&
                extension != 0 && check_extension(record) == APPLY_REFUSED)
                return APPLY_REFUSED;
            forget_favorite_position(state);
            FinalizeSettingsForApply(window, state, record->current.devmode, record->current.settings);
            // Remembered beyond this apply: a later cancel on a main page sees it and reports the
            // result again.
            state->result_set = 1;
            report_result(state);
            // PSN_APPLY carries 0 when Apply was pressed and a nonzero value for OK. A message
            // other than WM_NOTIFY also yields 0 and is treated like Apply.
            if (notify_param(message, lparam) == 0) {
                // Applied with the sheet staying open: a later cancel comes back to this.
                if (!CommitPageSettings(record))
                    return 0;
                state->result_set = 1;
            }
        } else {
            // A sub-dialog only tells the sheet that something changed; finalising and reporting
            // are left to a main page.
            NotifySheetChanged(MsgCtxGetParent(context));
        }
        // Set once the work is through; further pages of the same apply go straight to their own
        // broadcast.
        state->sheet_done = 1;
    }
    if (MsgCtxGetTab(context) == kNoCtrlTable)
        return 0;
    const LONG_PTR answer = broadcast_and_free(context, PSN_APPLY, message, wparam, lparam, ctrls, count);
    // The states were freed by the call above, so the table is marked in case the page is shown
    // again.
    if (CtrlTable* table = GetTabCtrlTableHeader(window, MsgCtxGetTab(context)))
        table->needs_init = 1;
    return answer;
}

LONG_PTR ResetPage(MsgContext* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                   const CtrlInfo* ctrls, int count, SHORT window_type)
{
    SheetRecord* record = GetPageData(window);
    SheetState* state = state_of(record);
    if (context == nullptr || state == nullptr)
        return 0;
    SetSheetWindow(state, window_type, nullptr);
    if (!state->sheet_done) {
        // Restored by the first dialog that resets; the others find sheet_done set and only tell
        // their controls.
        RestorePageSettings(record, 0);
        state->sheet_done = 1;
        // Without an earlier apply nothing is reported. After one, the restored settings are those
        // committed by that apply.
        if (window_type == WINDOW_MAIN_PAGE && state->result_set == 1)
            report_result(state);
    }
    if (MsgCtxGetTab(context) == kNoCtrlTable)
        return 0;
    // Sent whether or not this dialog did the restoring, and before the states are freed. Its
    // answer is dropped; only that of PSN_RESET is returned.
    BroadcastToCtrls(context, UIM_RESTORE, 0, 0, ctrls, count, 0);
    return broadcast_and_free(context, PSN_RESET, message, wparam, lparam, ctrls, count);
}

int FinalizeSettingsForApply(HWND, SheetState* state, void* devmode, void* settings)
{
    if (state == nullptr || state->model == nullptr)
        return 1;
    LONG paper = 0;
    if (!dm_ReadNumber(FUNC_DM_PAPER_SIZE, devmode, settings, &paper))
        return 0;
    // A user-defined size needs its length and width marked as valid in the DEVMODE fields: 0x3,
    // for example, becomes 0xF. The other bits stay as they were.
    if (paper == DMPAPER_USER) {
        LONG fields = 0;
        if (!dm_SetCustomSize(0, devmode, settings) || !dm_ReadNumber(FUNC_DM_FIELDS, devmode, settings, &fields) ||
            !dm_WriteNumber(FUNC_DM_FIELDS, devmode, settings, static_cast<LONG>(static_cast<DWORD>(fields) | kPaperSizeFields)))
            return 0;
    }
    // The chain stops at the first rule that fails, and changes made by the earlier ones stay.
    // `paper` is the number read at the start; for the user paper SyncPaperDimFields is left out,
    // as its length and width bits were set above.
    return FixPaperSelection(state->model, state->printer, devmode, settings) &&
                   SyncTTOptionPair(devmode, settings, FUNC_FONT_SUBSTITUTION) &&
                   UpdateAdjustRangeMask(devmode, settings) && FixDefaultSourceRule(devmode, settings) &&
                   SyncIcmMethod(devmode, settings) && FixColorSettings(devmode, settings) && SyncScaleField(devmode) &&
                   (paper == DMPAPER_USER || SyncPaperDimFields(devmode))
               ? 1
               : 0;
}
