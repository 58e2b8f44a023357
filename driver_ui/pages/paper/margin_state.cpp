// The margin editor's state: the model's smallest margins, the margins in force for each paper
// of the list, and the commit of a typed margin.
#include <cstdlib>
#include <new>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/ddd_types.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/margin_sides.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/paper/margin_editor.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/page_margins.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"

namespace {

// Keeps, for one page, a table of margins per paper and carries a typed margin from the edit
// control into it. CreateMarginEditState hangs the state on the page's sheet state, with one table
// built from the model's paper records and one holding the margins in force for each item of the
// paper combo's list. CommitMarginEdit checks a typed value against the limits and stores it
// through SetPaperMargin before it updates the table entry, the setting and the control. The
// number read from FUNC_MARGIN_PAPER picks the entry to work on, so a commit fails while no state
// exists or its table lacks that paper.
constexpr WORD kPaperRecordKind = 10;
constexpr WORD kSeedBaseInfo = 30;
constexpr int kMessageCaption = 265;
constexpr int kLimitChars = 32;

// The state owns its three buffers. A half-built state can be passed too: calloc left the unset
// pointers null, and free ignores null.
void free_state(MarginEditState* state)
{
    if (state == nullptr)
        return;
    std::free(state->model);
    std::free(state->edited);
    std::free(state->seed_base);
    std::free(state);
}

bool read_number(const MsgContext* context, WORD func_id, LONG* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_ReadNumber(func_id, devmode, settings, value);
}

const CtrlInfo* page_ctrl(const MsgContext* context, int ctrl_id)
{
    return FindCtrlInfo(MsgCtxGetWindow(context), MsgCtxGetTab(context), ctrl_id);
}

}  // namespace

// The pointer is borrowed from the sheet state. Creating a new state or freeing the current one
// ends its life, so fetch it again after either call.
MarginEditState* GetMarginEditState(HWND page)
{
    SheetState* sheet = GetPageSheetState(page);
    return sheet != nullptr ? sheet->margin_edit : nullptr;
}

// The result is all or nothing. On 1 the caller owns the table and releases it with free; on 0,
// once the arguments have passed, the count is zero and the pointer null. A model without paper
// records still gives 1, with an empty table.
int BuildMinMarginTable(DddContext* model, int orientation, DWORD* count, MarginEntry** entries)
{
    if (model == nullptr || count == nullptr || entries == nullptr)
        return 0;
    *count = 0;
    *entries = nullptr;
    MarginEntry* table = nullptr;
    DWORD n = 0;
    // Positions count from 1, and only DDD_ABSENT ends the walk normally. Any other code that is
    // not DDD_OK makes the whole build fail.
    for (WORD position = 1;; ++position) {
        DddRecord* record = nullptr;
        const WORD code =
            ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, kPaperRecordKind, position, &record);
        if (code == DDD_ABSENT)
            break;
        DddPair left_bottom{}, right_top{};
        bool good = code == DDD_OK && ddd_GetPaperMargins(record, &left_bottom, &right_top) == DDD_OK;
        MarginEntry entry{};
        if (good) {
            entry.paper = record->id;
            // The record's unprintable margins as the store keeps a rectangle (top, bottom,
            // right, left), turned for the orientation and taken to the entry's sides.
            LONG stored[4] = {right_top.height, left_bottom.height, right_top.width, left_bottom.width};
            LONG shown[4] = {};
            good = dma_RotateMarginRect(MARGIN_COPY_FIRST_INTO_SECOND, orientation, stored, shown) == 1;
            MarginStoreToEntry(shown, entry.side);
        }
        // The entry already holds copies of the id and margins, so the record is released on every
        // pass, before a bad one can leave the function.
        if (record != nullptr)
            ddd_FreeRecordByKind(&record, kPaperRecordKind);
        // A bad record skips the realloc, so one null test covers both failures. A failed realloc
        // leaves the old block allocated, which is why table is freed below and is not overwritten
        // first.
        auto* grown = good ? static_cast<MarginEntry*>(std::realloc(table, (n + 1) * sizeof(MarginEntry))) : nullptr;
        if (grown == nullptr) {
            std::free(table);
            return 0;
        }
        table = grown;
        table[n++] = entry;
    }
    *count = n;
    *entries = table;
    return 1;
}

// Returns 1 only with a complete state attached to the sheet. If an early check fails, the
// previous state stays in place; after a later failure the page has none.
int CreateMarginEditState(MsgContext* context, HWND page)
{
    SheetState* sheet = GetPageSheetState(page);
    DddContext* model = MsgCtxGetModel(context);
    const CtrlInfo* combo = page_ctrl(context, kMarginPaperCombo);
    const CtrlInfo* left = page_ctrl(context, kMarginEdits[0]);
    LONG orientation = 0, per_user = 0;
    if (sheet == nullptr || model == nullptr || combo == nullptr || left == nullptr ||
        !read_number(context, FUNC_DM_ORIENTATION, &orientation) || !read_number(context, kMarginsPerUser, &per_user))
        return 0;
    const OptionList* papers = GetCtrlCurOptionList(page, combo);
    if (papers == nullptr || papers->count < 0)
        return 0;
    FreeMarginEditState(page);
    auto* state = static_cast<MarginEditState*>(std::calloc(1, sizeof(MarginEditState)));
    if (state == nullptr)
        return 0;
    LONG low = 0, high = 0;
    LONG defaults[4] = {};
    bool good = BuildMinMarginTable(model, static_cast<int>(orientation), &state->model_count, &state->model) &&
                GetCtrlRange(context, left, &low, &high) &&
                mrg_GetDefaultMargins(defaults, static_cast<int>(orientation)) == 1;
    if (good) {
        // All four sides share the range of the left margin's edit control.
        for (int side = 0; side < 4; ++side) {
            state->minimum[side] = low;
            state->maximum[side] = high;
        }
        MarginStoreToEntry(defaults, state->defaults);
        state->seed_base = ddd_GetInfoStringPtr(&model->primary, kSeedBaseInfo, 0);
        state->edited_count = static_cast<DWORD>(papers->count);
        // At least one element is requested, because calloc may return null for a size of zero and
        // the check below would take that for a failure.
        state->edited = static_cast<MarginEntry*>(std::calloc(papers->count > 0 ? papers->count : 1, sizeof(MarginEntry)));
        good = state->seed_base != nullptr && state->edited != nullptr;
    }
    // The array is loaded once for all papers and freed after the loop, whether the loop succeeded
    // or not.
    MarginArray* array = good ? mrg_LoadMarginArray(sheet->printer) : nullptr;
    good = good && array != nullptr;
    for (DWORD i = 0; good && i < state->edited_count; ++i) {
        const OptionItem* item = OptionList_GetItemAt(papers, static_cast<LONG>(i));
        if (item == nullptr) {
            good = false;
            break;
        }
        const WORD paper = static_cast<WORD>(ValueAsLong(&item->value, papers->value_type));
        LONG margin[4] = {};
        good = mrg_GetMarginForPaper(sheet->printer, model, paper, margin, state->seed_base, array,
                                     per_user != 0 ? 1 : 0, static_cast<int>(orientation)) == 1;
        // This is written even if the margin lookup just failed; the loop then ends and the whole
        // state is freed, so the entry is never used.
        state->edited[i].paper = paper;
        MarginStoreToEntry(margin, state->edited[i].side);
    }
    if (array != nullptr)
        mrg_FreeMarginArray(array);
    if (!good) {
        free_state(state);
        return 0;
    }
    sheet->margin_edit = state;
    return 1;
}

// Clearing the pointer makes a second call harmless and makes GetMarginEditState report that there
// is no state.
void FreeMarginEditState(HWND page)
{
    SheetState* sheet = GetPageSheetState(page);
    if (sheet == nullptr)
        return;
    free_state(sheet->margin_edit);
    sheet->margin_edit = nullptr;
}

// A side from 0 to 3 writes that one setting, and 4 writes all of them: side 2 writes only
// values[2], to kMarginSideFuncIds[2]. If a write fails during 4, the sides before it stay
// written.
int WriteMarginFuncIDs(MsgContext* context, int side, const LONG values[4])
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (values == nullptr || side < 0 || side > 4 || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    for (int s = 0; s < 4; ++s)
        if ((side == 4 || side == s) && !dm_WriteNumber(kMarginSideFuncIds[s], devmode, settings, values[s]))
            return 0;
    return 1;
}

// The first entry with the current paper wins. On failure the index is left untouched, so callers
// must check the result before using it.
int FindMarginEntry(const MsgContext* context, const MarginEntry* entries, DWORD count, DWORD* index)
{
    LONG paper = 0;
    if (entries == nullptr || index == nullptr || !read_number(context, FUNC_MARGIN_PAPER, &paper))
        return 0;
    for (DWORD i = 0; i < count; ++i)
        if (entries[i].paper == static_cast<WORD>(paper)) {
            *index = i;
            return 1;
        }
    return 0;
}

// Copies from the table to the settings; the caller chooses which table. ReadBackMargin goes the
// other way, from a setting into the edited table.
int ShowEntryMargin(MsgContext* context, const MarginEntry* entries, DWORD count, WORD func_id)
{
    const int side = MarginSideOfFuncId(func_id);
    DWORD index = 0;
    if (side < 0 || !FindMarginEntry(context, entries, count, &index))
        return 0;
    return WriteMarginFuncIDs(context, side, entries[index].side);
}

int ReadBackMargin(MsgContext* context, WORD func_id, MarginEditState* state)
{
    const int side = MarginSideOfFuncId(func_id);
    DWORD index = 0;
    LONG value = 0;
    if (state == nullptr || side < 0 || !FindMarginEntry(context, state->edited, state->edited_count, &index) ||
        !read_number(context, func_id, &value))
        return 0;
    state->edited[index].side[side] = value;
    return 1;
}

// If a limit, the setting's name or the message can't be built, the function returns without
// showing anything.
void MarginRangeWarning(MsgContext* context, WORD func_id, LONG minimum, LONG maximum)
{
    HWND page = MsgCtxGetWindow(context);
    const SheetState* sheet = GetPageSheetState(page);
    HINSTANCE resources = GetResourceInstance();
    const int unit = sheet != nullptr && GetSheetUnit(sheet) == 1 ? MARGIN_UNIT_INCH : MARGIN_UNIT_MM;
    WCHAR low[kLimitChars] = {}, high[kLimitChars] = {};
    WCHAR name[RULE_TEXT_CHARS] = {};
    const RuleContext rules{MsgCtxGetModel(context), context != nullptr ? MsgCtxGetDevmode(context) : nullptr,
                            context != nullptr ? MsgCtxGetSettingsBlock(context) : nullptr};
    const DWORD units[2] = {0, 0};
    WCHAR* text = nullptr;
    if (!MarginLimitTexts(resources, func_id, unit, minimum, maximum, low, high, kLimitChars) ||
        !rule_GetDisplayText(0, resources, &rules, name, func_id, nullptr, units) ||
        !LoadFormatString(nullptr, &text, 0, kMarginRangeMessage, name, low, high))
        return;
    // The formatted text belongs to this function and is freed only after the message call has
    // finished with it.
    ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN, text);
    GlobalFree(text);
}

// True means the edit needs no more attention: it is disabled, unchanged or stored. False means a
// piece is missing, a step failed or the value was refused.
bool CommitMarginEdit(MsgContext* context, const CtrlInfo* ctrl)
{
    HWND page = MsgCtxGetWindow(context);
    MarginEditState* state = GetMarginEditState(page);
    EditDesc* edit = EditDescOf(ctrl);
    LinkState* link = ctrl != nullptr ? CtrlCurLink(page, ctrl) : nullptr;
    HWND window = ctrl != nullptr ? GetDlgItem(page, ctrl->ctrl_id) : nullptr;
    // This test comes before the one for missing pieces, so a disabled edit counts as done even
    // when the page has no margin state.
    if (window != nullptr && !IsWindowEnabled(window))
        return true;
    if (state == nullptr || edit == nullptr || link == nullptr || window == nullptr)
        return false;
    const WORD func_id = link->func_id;
    const int side = MarginSideOfFuncId(func_id);
    DWORD index = 0;
    if (side < 0 || !FindMarginEntry(context, state->edited, state->edited_count, &index))
        return false;
    MarginEntry& entry = state->edited[index];
    // A text that is no number reads as one past the range, and so is refused as out of range.
    LONG shown = 0;
    if (ReadEditValue(context, ctrl, &shown, nullptr, edit, 1) == EDIT_VALUE_FAILED)
        return false;
    // An unchanged text keeps the margin as it is, exactly.
    LONG kept_shown = entry.side[side];
    // The kept margin is converted for display and compared there. Converting the typed text back
    // instead could round, and an untouched margin would then look edited.
    if ((edit->flags & EDIT_LENGTH_UNITS) != 0)
        ToDisplayUnits(page, 2, func_id, link->value_type, entry.side[side], &kept_shown, edit);
    if (shown == kept_shown)
        return true;
    LONG value = shown;
    if ((edit->flags & EDIT_LENGTH_UNITS) != 0)
        ToDisplayUnits(page, 1, func_id, link->value_type, shown, &value, edit);
    // Both ends are allowed, and the test uses stored units, not displayed ones. With limits of 30
    // and 500, for example, 30 and 500 pass and 29 is refused.
    const bool in_range = value >= state->minimum[side] && value <= state->maximum[side];
    // The store is tried only for a value in range, and the entry changes only after it succeeds,
    // so a refused value leaves the old margin to fall back on.
    if (in_range && SetPaperMargin(context, entry.side, entry.paper, side, value, MARGIN_EDIT) == 1) {
        entry.side[side] = value;
        if (!WriteMarginFuncIDs(context, side, entry.side) || !RefreshCtrl(context, ctrl))
            return false;
        // The setting is read once more after the refresh, so that the entry and the setting
        // agree.
        ReadBackMargin(context, func_id, state);
        MsgCtxSetRefreshFlag(context, 1);
        return true;
    }
    // Refused: the margin kept is shown again, the user told why, and the edit keeps the focus.
    ShowEditValue(context, ctrl, edit);
    // A message box runs its own message loop and takes the focus, so other handlers can run while
    // it is open. The mark lets them see that this edit's message is already up.
    PendingEdit* pending = FindPendingEdit(context, ctrl);
    if (pending != nullptr)
        pending->message_shown = 1;
    // A value in range gets here only if SetPaperMargin refused it, so the message speaks of
    // storing and not of limits.
    if (in_range)
        ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kMarginNotStoredMessage, nullptr);
    else
        MarginRangeWarning(context, func_id, state->minimum[side], state->maximum[side]);
    // The pending edit is looked up again, since the record found earlier may be gone once the
    // message closes.
    if ((pending = FindPendingEdit(context, ctrl)) != nullptr)
        pending->message_shown = 0;
    // The focus is set after the message has closed, because the box would otherwise take it away
    // again.
    SetFocus(window);
    ReadBackMargin(context, func_id, state);
    return false;
}
