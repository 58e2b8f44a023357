// The margin editor's page: its rows' handlers, its procedure and its apply.
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/margin_sides.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/paper/margin_editor.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/user_size/unit_labels.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_margins.h"
#include "driver_ui/sheet/page_rules.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/scroll_controls.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kMarginPage = 28;
constexpr int kMessageCaption = 265;
// The row handlers answer 0 for success and 1 for failure, the reverse of the helpers they call,
// where 1 or true means success.
constexpr LONG_PTR kDone = 0, kFailed = 1;

// False when the context has no settings or the number cannot be read, so callers test the result
// before they trust the value.
bool read_number(const MsgContext* context, WORD func_id, LONG* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_ReadNumber(func_id, devmode, settings, value);
}

// A setting that cannot be read counts as off: the edits are then read-only and the up-downs
// disabled.
bool margins_kept(const MsgContext* context)
{
    LONG on = 0;
    return read_number(context, FUNC_CUSTOM_MARGINS, &on) && on == kMarginsOn;
}

int unit_of(HWND page)
{
    // A page without a sheet state falls back to unit 0, so the labels can still be set.
    const SheetState* sheet = GetPageSheetState(page);
    return sheet != nullptr ? GetSheetUnit(sheet) : 0;
}

int relabel_units(HWND page) { return SetUnitLabels(page, unit_of(page), kMarginUnitLabels); }

// Edits, up-downs and margin entries share one side index, which makes the position in the array
// the link between them: edit 1676 is found at 1, and kMarginSpins[1] is its up-down 1677. An ID
// that is not in the array gives -1.
int side_of_ctrl(const int (&ids)[4], int ctrl_id)
{
    for (int side = 0; side < 4; ++side)
        if (ids[side] == ctrl_id)
            return side;
    return -1;
}

// The FuncID of a margin edit or up-down: its current link's.
WORD margin_func_id(HWND page, const CtrlInfo* ctrl)
{
    const WORD func_id = ctrl != nullptr ? GetCtrlCurFuncId(page, ctrl) : 0;
    // A link to a setting that is not a margin becomes 0, so callers have a single value to test
    // before they use the FuncID as a side.
    return MarginSideOfFuncId(func_id) >= 0 ? func_id : 0;
}

// Shows the edit's margin: the kept one with custom margins, else 0 for edge-to-edge printing,
// else the paper's smallest.
void show_margin(MsgContext* context, const CtrlInfo* ctrl, MarginEditState* state)
{
    HWND page = MsgCtxGetWindow(context);
    const WORD func_id = margin_func_id(page, ctrl);
    LONG edge = 0;
    if (state == nullptr || func_id == 0)
        return;
    // Each branch first writes the margin into the setting, and the refresh below then shows the
    // setting. The edit therefore never shows an entry directly, and a new source for the margin
    // has to go through the setting as well.
    if (margins_kept(context)) {
        ShowEntryMargin(context, state->edited, state->edited_count, func_id);
    } else if (read_number(context, FUNC_EDGE_TO_EDGE, &edge) && edge == 1) {
        // Although all four zeros are passed, just the side of this edit is written; the other
        // edits write theirs when they are shown themselves.
        WriteMarginFuncIDs(context, MarginSideOfFuncId(func_id), state->zeros);
    } else {
        ShowEntryMargin(context, state->model, state->model_count, func_id);
    }
    RefreshCtrl(context, ctrl);
    // The up-down works on the same setting, so it is refreshed along with its edit. A control
    // that is not one of the four edits has no side, and the step is skipped.
    const int side = side_of_ctrl(kMarginEdits, ctrl->ctrl_id);
    if (const CtrlInfo* spin = side >= 0 ? FindCtrlInfo(page, MsgCtxGetTab(context), kMarginSpins[side]) : nullptr)
        RefreshCtrl(context, spin);
}

}  // namespace

// ---- The rows ------------------------------------------------------------------------------------

LONG_PTR MarginPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    HWND page = MsgCtxGetWindow(context);
    // The state comes first because the other rows read their margins from it. If it cannot be
    // made, the labels are not tried and the row reports failure.
    if (message == WM_INITDIALOG)
        return CreateMarginEditState(context, page) && relabel_units(page) ? kDone : kFailed;
    // The unit belongs to the sheet and not to this page, so the labels are set again at each
    // activation in case it has changed in the meantime.
    if (IsNotification(message, lparam, PSN_SETACTIVE))
        relabel_units(page);
    else if (IsNotification(message, lparam, PSN_RESET) || IsNotification(message, lparam, PSN_APPLY))
        FreeMarginEditState(page);
    return kDone;
}

LONG_PTR MarginEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    MarginEditState* state = GetMarginEditState(page);
    if (ctrl == nullptr)
        return kDone;
    if (IsShowMessage(message, lparam)) {
        // The order matters: the margin is written into the setting, the kind's default then does
        // its own showing, and the enabled and read-only looks are set last so that the default
        // cannot undo them.
        show_margin(context, ctrl, state);
        const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
        // The kind's look leaves the edit writable: only kept margins are edited.
        HWND edit = GetDlgItem(page, ctrl->ctrl_id);
        EnableWindow(edit, TRUE);
        // Read-only rather than disabled: the number can still be selected and copied while no
        // margins are kept.
        SendMessageW(edit, EM_SETREADONLY, margins_kept(context) ? FALSE : TRUE, 0);
        return answer;
    }
    const bool leaving = IsNotification(message, lparam, PSN_KILLACTIVE);
    // A typed margin is committed at three moments: on an explicit validation, when the page is
    // about to lose its activation, and when the edit loses the focus. Everything else stays with
    // the kind's default.
    const bool commit_message =
        message == UIM_VALIDATE || leaving || (message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS);
    if (!commit_message)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    // Validation checks the edit in any case, while the other two need a pending edit that is
    // neither being stepped nor already showing a message. A message box takes the focus from the
    // edit, and the resulting EN_KILLFOCUS would otherwise start a second check on the same text.
    const bool wanted = margins_kept(context) &&
                        (message == UIM_VALIDATE ||
                         (pending != nullptr && pending->spinning == 0 && pending->message_shown == 0));
    // Nothing to commit counts as committed, so an untouched edit or one without kept margins does
    // not hold the user on the page.
    const bool committed = !wanted || CommitMarginEdit(context, ctrl);
    // The pending edit is given up just when the page is left with its margin accepted; after a
    // refusal it stays, so the typed text can still be corrected.
    if (leaving && committed)
        DropPendingEdit(context, ctrl);
    return committed ? kDone : kFailed;
}

LONG_PTR MarginSpinHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* sheet = GetPageSheetState(page);
    if (ctrl == nullptr)
        return kDone;
    if (IsShowMessage(message, lparam)) {
        const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
        // Set after the kind's default, which would otherwise have the last word on whether the
        // arrows work.
        EnableWindow(GetDlgItem(page, ctrl->ctrl_id), margins_kept(context) ? TRUE : FALSE);
        return answer;
    }
    if (message != WM_VSCROLL)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The release of the arrow ends the click: a refused step of the next one warns again.
    if (LOWORD(wparam) == SB_ENDSCROLL) {
        if (sheet != nullptr)
            sheet->margin_step_warned = 0;
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    }
    // An up-down reports each new position as SB_THUMBPOSITION, so just that code is a step. Other
    // scroll codes, and steps while no margins are kept, end here without reaching the kind's
    // default.
    if (LOWORD(wparam) != SB_THUMBPOSITION || !margins_kept(context))
        return kDone;
    // The step itself is the kind's; the margin edit's check (MarginStepCheck) asks the paper.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The default changes the setting alone. Copying it back into the edited entry is what makes
    // the step last: without this, the next show would write the old entry over it, and the apply
    // would store the old margin.
    if (const WORD func_id = margin_func_id(page, ctrl))
        ReadBackMargin(context, func_id, GetMarginEditState(page));
    return answer;
}

int MarginStepCheck(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc*, void* value, void*)
{
    if (message != WM_VSCROLL)
        return 1;
    HWND page = MsgCtxGetWindow(context);
    MarginEditState* state = GetMarginEditState(page);
    SheetState* sheet = GetPageSheetState(page);
    const WORD func_id = margin_func_id(page, ctrl);
    DWORD index = 0;
    // -1 tells the engine that the step could not be judged at all, as opposed to 1 for going on
    // and 2 for a refused step.
    if (state == nullptr || sheet == nullptr || value == nullptr || func_id == 0 ||
        !FindMarginEntry(context, state->edited, state->edited_count, &index))
        return -1;
    const MarginEntry& entry = state->edited[index];
    const LONG stepped = *static_cast<const LONG*>(value);
    // The paper is asked about the new value of one side together with the four margins now in
    // force. The entry is const here and keeps its old value; an accepted step reaches it later,
    // through ReadBackMargin in MarginSpinHandler.
    if (SetPaperMargin(context, entry.side, entry.paper, MarginSideOfFuncId(func_id), stepped, MARGIN_EDIT) == 1)
        return 1;
    // Held down, the arrow steps again and again: one warning for the click.
    if (sheet->margin_step_warned == 0) {
        // Set before the box opens, because a message box runs its own message loop and further
        // steps can arrive while it is up.
        sheet->margin_step_warned = 1;
        ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kMarginNotStoredMessage, nullptr);
    }
    // The step is refused whether or not the warning was shown this time.
    return 2;
}

LONG_PTR MarginPaperHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    if (ctrl != nullptr && IsNotification(message, lparam, PSN_SETACTIVE)) {
        // The margins shown first are those of the document's paper.
        LONG paper = 0;
        void* devmode = nullptr;
        void* settings = nullptr;
        // The document's paper size is read and just the editor's own paper is written, so
        // choosing another paper here for its margins does not start from a stale choice and this
        // copy leaves the document's paper as it was.
        if (MsgCtxGetSettings(context, &devmode, &settings) && dm_ReadNumber(FUNC_DM_PAPER_SIZE, devmode, settings, &paper) &&
            dm_WriteNumber(FUNC_MARGIN_PAPER, devmode, settings, paper)) {
            RefreshCtrl(context, ctrl);
            InitCtrlLinks(context, ctrl, 1);
        }
    }
    // The default runs for the activation too, and also when the paper could not be copied.
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR MarginUnitHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // The radio handler goes first so that the sheet already has the new unit when relabel_units
    // reads it; the other way round the labels would show the previous one.
    const LONG_PTR answer = UnitRadioHandler(context, message, wparam, lparam, ctrl, descriptor);
    if (message == WM_COMMAND || message == UIM_REFRESH)
        return relabel_units(MsgCtxGetWindow(context)) ? answer : kFailed;
    return answer;
}

int MarginIconFor(int ctrl_id, LONG orientation, LONG options, int* icon)
{
    // Portrait and landscape, by side.
    static const struct {
        // The rows go by control ID, not by side index: 1662 is the right margin and 1663 the top
        // one, the pair that kMarginIcons holds the other way round.
        int ctrl_id;
        int icons[2];
    } kIcons[] = {{1661, {876, 900}}, {1662, {882, 881}}, {1663, {884, 883}}, {1664, {880, 879}}};
    // The orientation test also guards the index below, as just 1 and 2 map to the two icons. For
    // example, control 1663 in orientation 2 takes icons[1], which is 883. When the answer is 1,
    // the icon is left unwritten.
    if (icon == nullptr || options > 2 || (orientation != 1 && orientation != 2))
        return 1;
    for (const auto& row : kIcons)
        if (row.ctrl_id == ctrl_id) {
            *icon = row.icons[orientation - 1];
            return 0;
        }
    return 1;
}

int MarginIconChooser(MsgContext* context, WORD, int ctrl_id, int* icon)
{
    LONG orientation = 0;
    const OptionItem* items = nullptr;
    // The option data is fetched just to see that the orientation has any; the items themselves
    // are not used.
    if (!read_number(context, FUNC_DM_ORIENTATION, &orientation) ||
        !CtxGetOptionData(context, FUNC_DM_ORIENTATION, &items))
        return 1;
    const OptionList* list = CtxFindOptionList(context, FUNC_DM_ORIENTATION);
    // A missing list is passed on as 0 options, which MarginIconFor accepts because it refuses
    // just more than two.
    return MarginIconFor(ctrl_id, orientation, list != nullptr ? list->count : 0, icon);
}

LONG_PTR MarginIconHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void*)
{
    // The chooser takes the place of the row's descriptor, which is ignored. The cast hides its
    // type from the compiler, so its signature has to stay the one IconItemHandler calls.
    return IconItemHandler(context, message, wparam, lparam, ctrl, reinterpret_cast<void*>(MarginIconChooser));
}

LONG_PTR MarginDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor)
{
    // The button's own action runs first, and unless it reports ACTION_DONE the entries stay as
    // they are.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    MarginEditState* state = GetMarginEditState(MsgCtxGetWindow(context));
    if (message != WM_COMMAND || state == nullptr || MsgCtxGetActionResult(context) != ACTION_DONE)
        return answer;
    // Every paper goes back to the default margins, and the store is reset at the apply.
    state->reset_requested = 1;
    for (DWORD i = 0; i < state->edited_count; ++i)
        for (int side = 0; side < 4; ++side)
            state->edited[i].side[side] = state->defaults[side];
    // The entries changed in memory but the edits still show the old numbers; the flag asks for
    // them to be shown again.
    MsgCtxSetRefreshFlag(context, 1);
    return answer;
}

// ---- The page ------------------------------------------------------------------------------------

INT_PTR MarginPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A sheet that ends without an apply or a reset still gives the state back.
    if (message == WM_DESTROY)
        FreeMarginEditState(window);
    // MarginApply takes the apply slot in place of the framework's handler and calls OnPageApply
    // itself, so the framework's part still runs after the margins are stored.
    return RunFrameworkPage(window, message, wparam, lparam, kMarginPage, WINDOW_NESTED_PAGE,
                            {{SLOT_APPLY, MarginApply}});
}

namespace {

// The margins kept for every paper of the list stored per user or in the printer's array: 1, or 0.
bool store_margins(SheetState* sheet, DddContext* model, const MarginEditState* state, int per_user, int orientation)
{
    if (per_user) {
        // Per user, each paper is written on its own and the first one refused ends the loop.
        for (DWORD i = 0; i < state->edited_count; ++i) {
            LONG rect[4] = {};
            MarginEntryToStore(state->edited[i].side, rect);
            if (mrg_WriteUserMargin(sheet->printer, model, state->seed_base, state->edited[i].paper, rect,
                                    orientation) != 1)
                return false;
        }
        return true;
    }
    // For the printer, the array is loaded once, changed in memory and saved as a whole, so a
    // paper that cannot be put into it means that nothing is saved.
    MarginArray* array = mrg_LoadMarginArray(sheet->printer);
    bool good = array != nullptr;
    // The flag in the condition covers an array that failed to load as well as a refused paper;
    // either way the loop ends and the save below is skipped.
    for (DWORD i = 0; good && i < state->edited_count; ++i) {
        LONG rect[4] = {};
        MarginEntryToStore(state->edited[i].side, rect);
        good = mrg_PutMargin(array, state->edited[i].paper, rect, orientation) == 1;
    }
    good = good && mrg_SaveMarginArray(sheet->printer, array) == 1;
    // The array is freed here whether or not the save went well, which is why the failures above
    // set the flag and do not return.
    if (array != nullptr)
        mrg_FreeMarginArray(array);
    return good;
}

}  // namespace

LONG_PTR MarginApply(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    MarginEditState* state = GetMarginEditState(window);
    SheetState* sheet = GetPageSheetState(window);
    MsgContext* context = args != nullptr ? args->context : nullptr;
    // Without a state or a context there are no margins to store, and the page is applied like any
    // other.
    if (!IsNotification(message, lparam, PSN_APPLY) || state == nullptr || sheet == nullptr || context == nullptr)
        return OnPageApply(window, message, wparam, lparam, tab_id, args);
    const SheetRecord* record = GetPageData(window);
    // The class is taken from the sheet's own window where it is known; the page's window stands
    // in for it otherwise.
    HWND host = record != nullptr && record->sheet_window != nullptr ? record->sheet_window : window;
    const int per_user = ClassifyHostWindow(host, sheet->printer_name, sheet->kind_flags) != 0 ? 1 : 0;
    DddContext* model = MsgCtxGetModel(context);
    LONG orientation = 0;
    // From here each step runs just if the ones before it succeeded, and a single failure leads to
    // the refusal below. The orientation is needed even when no margins are kept, so failing to
    // read it refuses the apply too.
    bool good = read_number(context, FUNC_DM_ORIENTATION, &orientation);
    // The reset has to come before the storing, or it would wipe the entries just written. It also
    // runs when margins are no longer kept, and the store is then left at its defaults.
    if (good && state->reset_requested)
        good = mrg_ResetMargins(sheet->printer, model, per_user, state->seed_base) == 1;
    if (good && margins_kept(context)) {
        // The choice between user and printer is recorded just after the margins have gone to that
        // place, so the setting does not point at a store that was not written.
        good = store_margins(sheet, model, state, per_user, static_cast<int>(orientation)) &&
               dm_WriteNumber(kMarginsPerUser, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), per_user);
    }
    if (!good) {
        // Nothing is applied half-way without a word: the sheet stays on this page.
        ShowResourceMessage(window, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kMarginNotStoredMessage,
                            nullptr);
        // A property sheet reads the answer from DWLP_MSGRESULT and looks there just because the
        // procedure returns nonzero, so both lines are needed to keep it open. The reset request
        // is still set, and the next apply starts with the reset again.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID);
        return 1;
    }
    // Cleared before the framework's apply, not after it: MarginPageHandler frees the state on
    // PSN_APPLY, so the state must not be touched once OnPageApply has been called.
    state->reset_requested = 0;
    return OnPageApply(window, message, wparam, lparam, tab_id, args);
}
