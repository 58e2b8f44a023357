// Dialog 36, behind button 1356: the favourites as rows the user renames, comments, reorders
// and deletes. The rows are the dialog's working copy until OK; a deletion reaches the store at
// once, so that Cancel keeps it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/favorites/tree/settings_tree.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/tree_view.h"

using namespace favorites_detail;

namespace {

// Null when the dialog has no such control. FavoriteListHandler tests for that before it handles a
// message.
HWND list_of(HWND dialog)
{
    return GetDlgItem(dialog, kFavoriteListBox);
}

// A failed count is reported as 0, so the loops over the rows simply do not run.
int row_count(HWND dialog)
{
    const LRESULT n = SendMessageW(list_of(dialog), LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
}

// With no selection the result is -1, which row_at turns into null. Callers can therefore pass it
// on without a check of their own.
int selected_row(HWND dialog)
{
    const LRESULT at = SendMessageW(list_of(dialog), LB_GETCURSEL, 0, 0);
    return at == LB_ERR ? -1 : static_cast<int>(at);
}

// The pointer is borrowed: the row still belongs to the list. Null stands for a position outside
// the list, -1 included, and for an item whose data is 0.
FavoriteRow* row_at(HWND dialog, int position)
{
    if (position < 0 || position >= row_count(dialog))
        return nullptr;
    const LRESULT data = SendMessageW(list_of(dialog), LB_GETITEMDATA, static_cast<WPARAM>(position), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<FavoriteRow*>(data);
}

// Finds a favourite by its number because positions change as rows are moved and deleted. The
// result is -1 when no row has the number, and select_row takes that as no selection.
int row_of_number(HWND dialog, WORD number)
{
    for (int i = 0; i < row_count(dialog); ++i)
        if (row_at(dialog, i) != nullptr && row_at(dialog, i)->number == number)
            return i;
    return -1;
}

// The buffer has room for `chars` characters whatever the length of the text, because
// RowCommentHandler later writes longer comments into it in place. The caller frees it with
// std::free.
WCHAR* copy_text(const WCHAR* text, int chars)
{
    auto* copy = static_cast<WCHAR*>(std::calloc(static_cast<std::size_t>(chars), sizeof(WCHAR)));
    if (copy != nullptr)
        CopyFavoriteText(copy, chars, text);
    return copy;
}

// A row is a deep copy of the entry, so edits in the dialog leave the entry alone until
// ManageOkHandler rebuilds the entries. The entry must not be null. The result is null when either
// allocation fails, with nothing left allocated.
FavoriteRow* new_row(const FavoriteEntry* entry)
{
    auto* row = static_cast<FavoriteRow*>(std::calloc(1, sizeof(FavoriteRow)));
    if (row == nullptr)
        return nullptr;
    row->comment = copy_text(entry->comment, kFavoriteCommentChars);
    if (row->comment == nullptr) {
        std::free(row);
        return nullptr;
    }
    CopyFavoriteText(row->name, kFavoriteNameChars, entry->name);
    row->flag = entry->flag;
    row->number = entry->number;
    row->icon = entry->icon;
    return row;
}

// Counterpart of new_row: the comment is a separate allocation and goes first, while the name lies
// inside the row. Null is accepted, so failure paths can pass whatever they hold.
void free_row(FavoriteRow* row)
{
    if (row == nullptr)
        return;
    std::free(row->comment);
    std::free(row);
}

// The row put into the list at the position (its name the entry's text): true, or false.
bool put_row(HWND dialog, int position, FavoriteRow* row)
{
    HWND list = list_of(dialog);
    // LB_INSERTSTRING puts the item exactly where asked and does not sort, so the list keeps the
    // user's order. A position equal to the row count appends.
    const LRESULT at = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(position),
                                    reinterpret_cast<LPARAM>(row->name));
    // On failure the list has not taken the row, and the caller still owns it and must free it or
    // place it elsewhere.
    if (at == LB_ERR || at == LB_ERRSPACE)
        return false;
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
    return true;
}

// The row taken out of the list (it stays the caller's).
FavoriteRow* take_row(HWND dialog, int position)
{
    FavoriteRow* row = row_at(dialog, position);
    // LB_DELETESTRING removes the item, not the memory behind its data pointer. The caller must
    // put the row back or free it, because free_rows can no longer reach it.
    if (row != nullptr)
        SendMessageW(list_of(dialog), LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    return row;
}

void free_rows(HWND dialog)
{
    for (int i = 0; i < row_count(dialog); ++i) {
        free_row(row_at(dialog, i));
        // The items themselves stay until the list box is destroyed. Clearing the data makes
        // row_at return null for a later message, instead of a pointer to a freed row.
        SendMessageW(list_of(dialog), LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
}

// The selected row's name, comment and the controls it allows.
void show_selected(MsgContext* context, const FavoriteState* favorites)
{
    HWND dialog = MsgCtxGetWindow(context);
    const int selection = selected_row(dialog);
    // No selection gives a null row here, and SetManageEnabling then gets -1, which empties the
    // edits and disables their controls.
    const FavoriteRow* row = row_at(dialog, selection);
    if (row != nullptr) {
        ShowFavoriteSettings(context, dialog, MsgCtxGetModel(context), nullptr, row->number, kSettingsTree);
        // Setting the text can raise EN_CHANGE, whose handler writes into the selected row. The
        // selection must already be on this row, or its text would land in another one.
        SetDlgItemTextW(dialog, kRowNameEdit, row->name);
        SetDlgItemTextW(dialog, kRowCommentEdit, row->comment);
    }
    SetManageEnabling(dialog, row != nullptr ? row->flag : 0, row_count(dialog), row != nullptr ? selection : -1,
                      favorites->capacity);
}

void select_row(MsgContext* context, const FavoriteState* favorites, int position)
{
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the edits, the tree and the buttons have to be
    // refreshed by hand. An index of -1 clears the selection.
    SendMessageW(list_of(MsgCtxGetWindow(context)), LB_SETCURSEL,
                 position >= 0 ? static_cast<WPARAM>(position) : static_cast<WPARAM>(-1), 0);
    show_selected(context, favorites);
}

// Leaving a text by the Cancel button checks nothing.
bool leaving_by_cancel(const MsgContext* context)
{
    return focus_on(MsgCtxGetWindow(context), kDialogCancelButton);
}

// The comparison is exact, so names that differ in case count as different. The selected row is
// skipped, since otherwise every unchanged name would clash with itself. Presets are compared too.
bool name_taken_by_other_row(HWND dialog, int selection, const WCHAR* name)
{
    for (int i = 0; i < row_count(dialog); ++i)
        if (i != selection && row_at(dialog, i) != nullptr && std::u16string(row_at(dialog, i)->name) == name)
            return true;
    return false;
}

// The selected row is one whose name and comment the user may change.
FavoriteRow* editable_row(HWND dialog, int* selection)
{
    *selection = selected_row(dialog);
    // A flag of 0 marks a preset, which gives null just as no selection does. *selection is set in
    // both cases, so a valid position does not mean that the row may be edited.
    FavoriteRow* row = row_at(dialog, *selection);
    return row != nullptr && row->flag != 0 ? row : nullptr;
}

// The position a deleted entry had in the list as the dialog found it, from its position in
// the list now (the positions deleted before it are gone from that one).
int position_when_opened(const FavoriteState* favorites, int position)
{
    std::vector<int> removed(favorites->removed, favorites->removed + favorites->removed_count);
    // The positions must be tried in ascending order, because each step up can bring the next
    // removed one into reach. With 1 and 3 removed, present position 2 passes 1 and becomes 3,
    // then passes 3 and becomes 4. Trying 3 first would stop at 3.
    std::sort(removed.begin(), removed.end());
    for (int gone : removed)
        if (gone <= position)
            ++position;
    return position;
}

// The position is one in the list as the dialog found it, the numbering in which `removed` is
// kept. A present position would give wrong answers after the first deletion.
bool was_removed(const FavoriteState* favorites, LONG position)
{
    for (int i = 0; i < favorites->removed_count; ++i)
        if (favorites->removed[i] == position)
            return true;
    return false;
}

// Subtracting the result from an opening position gives the present one, provided that entry was
// not itself removed. With 1 and 3 removed, opening position 4 has two before it and is now 2. The
// order of `removed` does not matter.
LONG removed_before(const FavoriteState* favorites, LONG position)
{
    LONG n = 0;
    for (int i = 0; i < favorites->removed_count; ++i)
        if (favorites->removed[i] < position)
            ++n;
    return n;
}

ButtonAction kCloseWithOk = {BUTTON_OK, nullptr};
ButtonAction kCloseWithCancel = {BUTTON_CANCEL, nullptr};

}  // namespace

// WM_DESTROY reaches the dialog while its child windows still exist, so the list can still be
// asked for its rows. They are freed before the framework handles the message.
INT_PTR FavoriteManageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The rows are the list's item data: they go with the dialog however it ends.
    if (message == WM_DESTROY)
        free_rows(window);
    return FrameworkDialogProc<kManageDialogId, WINDOW_SUB_DIALOG>(window, message, wparam, lparam);
}

void SetManageEnabling(HWND dialog, DWORD flag, int row_count, int selection, int capacity)
{
    auto enable = [dialog](int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); };
    // An import needs a free place in the list, whether or not a row is selected. That is why this
    // is settled before the early return below.
    enable(kImportButton, row_count < capacity);
    if (selection < 0) {
        SetDlgItemTextW(dialog, kRowNameEdit, u"");
        SetDlgItemTextW(dialog, kRowCommentEdit, u"");
        for (int id : {kRowNameEdit, kRowNameLabel, kRowCommentEdit, kRowCommentLabel, kMoveUpButton,
                       kMoveDownButton, kDeleteButton, kExportButton})
            enable(id, false);
        // Without a selected favourite there are no settings to show, so the whole tree is
        // emptied.
        SendMessageW(GetDlgItem(dialog, kSettingsTree), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        return;
    }
    // Presets can be reordered, but not renamed, deleted or exported.
    const bool own = flag != 0;
    for (int id : {kRowNameEdit, kRowNameLabel, kRowCommentEdit, kRowCommentLabel, kDeleteButton, kExportButton})
        enable(id, own);
    // The first row cannot go up and the last cannot go down. With a single row, selection 0 of 1,
    // both buttons are off.
    enable(kMoveUpButton, selection > 0);
    enable(kMoveDownButton, selection < row_count - 1);
}

void SelectFavoriteRow(MsgContext* context, int position)
{
    FavoriteState* favorites = favorites_of(context);
    if (favorites != nullptr)
        select_row(context, favorites, position);
}

// Handlers call this before an action that moves or removes the selected row. False means the
// action must not go on, and the focus has then been sent to the comment edit.
bool CheckSelectedRowName(MsgContext* context)
{
    HWND dialog = MsgCtxGetWindow(context);
    int selection = -1;
    if (editable_row(dialog, &selection) == nullptr)
        return true;  // no row, or one whose name cannot change
    WCHAR text[kFavoriteNameLimit + 1] = {};
    // The size passed includes the closing zero, hence the limit plus one, matching the buffer.
    GetDlgItemTextW(dialog, kRowNameEdit, text, kFavoriteNameLimit + 1);
    if (FavoriteNameValid(text, kFavoriteStoredRules) && !name_taken_by_other_row(dialog, selection, text))
        return true;
    // The name edit's own check shows why when it loses the focus.
    SetFocus(GetDlgItem(dialog, kRowCommentEdit));
    return false;
}

LONG_PTR FavoriteListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (favorites == nullptr || list_of(dialog) == nullptr)
        return 0;
    switch (message) {
    case WM_INITDIALOG:
        for (int i = 0; i < FavoriteEntryCount(favorites); ++i) {
            FavoriteRow* row = new_row(FavoriteEntryAt(favorites, i));
            // Each row is appended, so the rows start in the order of the entries. If one cannot
            // be made or inserted, it is freed and the list keeps the rows already placed.
            if (row == nullptr || !put_row(dialog, row_count(dialog), row)) {
                free_row(row);
                break;
            }
        }
        SendMessageW(list_of(dialog), LB_SETCURSEL, static_cast<WPARAM>(favorites->manage_selection), 0);
        // Removed positions refer to the list as this opening found it, so those of an earlier
        // opening are forgotten. The array itself is kept and reused. If it cannot be allocated,
        // DeleteFavoriteHandler refuses to delete.
        favorites->removed_count = 0;
        if (favorites->removed == nullptr && favorites->capacity > 0)
            favorites->removed =
                static_cast<int*>(std::calloc(static_cast<std::size_t>(favorites->capacity), sizeof(int)));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wparam) == LBN_SELCHANGE)
            show_selected(context, favorites);
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // For an empty list box Windows sends an itemID of -1. The cast keeps it negative, row_at
        // returns null, and nothing is drawn.
        const FavoriteRow* row = item != nullptr ? row_at(dialog, static_cast<int>(item->itemID)) : nullptr;
        if (row == nullptr)
            return FALSE;
        WCHAR text[kFavoriteTextChars];
        // The cut is made in a local copy, because the row's name must keep its full length for
        // editing and saving.
        CopyFavoriteText(text, kFavoriteTextChars, row->name);
        cut_to_shown_bytes(text);
        return draw_favorite(context, ctrl, item, LIST_BOX, text, row->icon);
    }
    default:
        break;
    }
    // The first display happens here, not in WM_INITDIALOG, which only fills the list and sets the
    // selection.
    if (IsNotification(message, lparam, PSN_SETACTIVE))
        show_selected(context, favorites);
    return 0;
}

LONG_PTR RowNameHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo*, void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (favorites == nullptr)
        return 0;
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        SendDlgItemMessageW(dialog, kRowNameEdit, EM_LIMITTEXT, kFavoriteNameLimit, 0);
        return 0;
    }
    // The focus goes to the Cancel button so that leaving_by_cancel is true when the edit loses
    // the focus. Otherwise an unfinished name could bring up a message while the user is
    // cancelling.
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && MsgCtxGetAction(context) == BUTTON_CANCEL) {
        SetFocus(GetDlgItem(dialog, kDialogCancelButton));
        return 0;
    }
    int selection = -1;
    FavoriteRow* row = editable_row(dialog, &selection);
    // A preset or a missing selection gives a null row, so changes made to the edit by the
    // program, such as emptying it, write nowhere.
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE && row != nullptr) {
        GetDlgTextLimited(dialog, kRowNameEdit, kFavoriteNameLimit, row->name, nullptr, DLG_TEXT_EDIT);
        return 0;
    }
    const bool leaving = message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS;
    // The text is checked when the edit loses the focus and when OK broadcasts UIM_VALIDATE. The
    // two differ below in how they refuse it.
    if ((!leaving && message != UIM_VALIDATE) || row == nullptr || leaving_by_cancel(context))
        return 0;
    WCHAR text[kFavoriteNameLimit + 1] = {};
    GetDlgItemTextW(dialog, kRowNameEdit, text, kFavoriteNameLimit + 1);
    const bool taken = name_taken_by_other_row(dialog, selection, text);
    if (!taken && FavoriteNameValid(text, kFavoriteStoredRules)) {
        if (std::u16string(text) != row->name) {
            // The row is put back renamed where it was, and stays selected.
            CopyFavoriteText(row->name, kFavoriteNameChars, text);
            take_row(dialog, selection);
            // The row has already left the list, so if it cannot be put back it must be freed
            // here.
            if (!put_row(dialog, selection, row))
                free_row(row);
            SendMessageW(list_of(dialog), LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
        }
        return 0;
    }
    // During validation no box is shown from here. If the name edit has the focus, moving it away
    // raises EN_KILLFOCUS, and that pass shows the message. The 1 makes ManageOkHandler stop.
    if (message == UIM_VALIDATE) {
        SetFocus(GetDlgItem(dialog, kRowCommentEdit));
        return 1;
    }
    if (taken)
        ShowNameTakenMessage(dialog, kFavoriteTerm, text);
    else
        ShowTextRulesMessage(dialog, false);
    SetDlgItemTextW(dialog, kRowNameEdit, row->name);
    SetFocus(GetDlgItem(dialog, kRowNameEdit));
    return 0;
}

// Works like RowNameHandler with two differences: comments need not be unique, and the list does
// not show them, so the row can be changed without being taken out and put back.
LONG_PTR RowCommentHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo*, void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (favorites == nullptr)
        return 0;
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        SendDlgItemMessageW(dialog, kRowCommentEdit, EM_LIMITTEXT, kFavoriteCommentLimit, 0);
        return 0;
    }
    int selection = -1;
    FavoriteRow* row = editable_row(dialog, &selection);
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE && row != nullptr) {
        GetDlgTextLimited(dialog, kRowCommentEdit, kFavoriteCommentLimit, row->comment, nullptr, DLG_TEXT_EDIT);
        return 0;
    }
    const bool leaving = message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS;
    if ((!leaving && message != UIM_VALIDATE) || row == nullptr || leaving_by_cancel(context))
        return 0;
    std::vector<WCHAR> text(kFavoriteCommentLimit + 1, 0);
    GetDlgItemTextW(dialog, kRowCommentEdit, text.data(), kFavoriteCommentLimit + 1);
    if (FavoriteCommentValid(text.data())) {
        CopyFavoriteText(row->comment, kFavoriteCommentChars, text.data());
        return 0;
    }
    ShowTextRulesMessage(dialog, true);
    SetDlgItemTextW(dialog, kRowCommentEdit, row->comment);
    // The 1 stops ManageOkHandler, which closes nothing while a control objects. For a mere loss
    // of focus the answer carries no refusal.
    return message == UIM_VALIDATE ? 1 : 0;
}

namespace {

// The selected row moved one place (-1 up, 1 down) when it stays inside the list.
LONG_PTR move_row(MsgContext* context, int step)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (favorites == nullptr || !CheckSelectedRowName(context))
        return 0;
    const int from = selected_row(dialog);
    const int to = from + step;
    // The test of `from` is needed on its own: with no selection it is -1, and a step down would
    // make `to` a valid-looking 0.
    if (from < 0 || to < 0 || to >= row_count(dialog))
        return 0;
    // The row is taken out first, so `to` is a position in the shortened list and is where the row
    // ends up. In a list of 5, moving 3 down leaves 4 rows, and inserting at 4 appends it as the
    // last.
    FavoriteRow* row = take_row(dialog, from);
    if (row == nullptr || !put_row(dialog, to, row)) {
        // At this point the row is in no list, so a failed insertion has to free it.
        free_row(row);
        return 0;
    }
    select_row(context, favorites, to);
    // At an end the button that can no longer move it gives the focus to the other one.
    if (to == 0)
        SetFocus(GetDlgItem(dialog, kMoveDownButton));
    else if (to == row_count(dialog) - 1)
        SetFocus(GetDlgItem(dialog, kMoveUpButton));
    return 0;
}

}  // namespace

LONG_PTR MoveFavoriteUpHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return message == WM_COMMAND ? move_row(context, -1) : 0;
}

LONG_PTR MoveFavoriteDownHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return message == WM_COMMAND ? move_row(context, 1) : 0;
}

LONG_PTR DeleteFavoriteHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (message != WM_COMMAND || favorites == nullptr || !CheckSelectedRowName(context))
        return 0;
    const int selection = selected_row(dialog);
    const FavoriteRow* row = row_at(dialog, selection);
    if (row == nullptr)
        return 0;
    // The button is normally off for presets. This catches a command that arrives all the same and
    // turns the button off again.
    if (row->flag == 0) {
        EnableWindow(GetDlgItem(dialog, kDeleteButton), FALSE);
        return 0;
    }
    WCHAR term[kTermChars];
    load_term(kFavoriteTerm, term, kTermChars);
    WCHAR* text = nullptr;
    LoadFormatString(nullptr, &text, 0, kDeleteMessage, term);
    // show_text frees the text and copes with a null one, so it must not be used after this call.
    if (show_text(dialog, MB_OKCANCEL | MB_ICONINFORMATION, text, kDeleteMessage) != IDOK)
        return 0;
    std::vector<WORD> list;
    // This is the position among the entries, which can differ from the row's position, since
    // moving rows leaves the entries in their order until OK.
    const int entry = FindFavoriteNumber(favorites, row->number);
    // Everything that could prevent the deletion is tested before the index is changed, including
    // room to record the position. Without that record, OK and Cancel could not work out the
    // selection.
    if (!read_index(context, favorites, &list) || entry < 0 || favorites->removed == nullptr ||
        favorites->removed_count >= favorites->capacity)
        return 0;
    RemoveIndexNumber(list.data(), favorites->capacity, row->number);
    // The favourite's own key stays; only the list forgets it.
    if (!write_index(context, favorites, list))
        return 0;
    favorites->removed[favorites->removed_count++] = position_when_opened(favorites, entry);
    RemoveFavoriteEntry(favorites, entry);
    // `row` points to freed memory from here on. Its number was needed for the lookup and the
    // index above, so this comes last.
    free_row(take_row(dialog, selection));
    // The selection goes to the reference favourite. If it has no row, the -1 leaves nothing
    // selected and the controls are disabled.
    select_row(context, favorites, row_of_number(dialog, kReferenceFavorite));
    return 0;
}

// The order is validation, position, favourites, index, entries, and then closing. Each failure
// returns before RunButtonAction, so the dialog does not close through this handler unless all
// steps succeeded.
LONG_PTR ManageOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    FavoriteState* favorites = favorites_of(context);
    SheetState* state = sheet_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    if (message != WM_COMMAND || favorites == nullptr || state == nullptr)
        return 0;
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    GetTabCtrls(dialog, MsgCtxGetTab(context), &ctrls, &count);
    // Each control gets UIM_VALIDATE, and a nonzero answer from the name or comment handler ends
    // the OK here, before anything is written.
    if (BroadcastToCtrls(context, UIM_VALIDATE, 0, 0, ctrls, count, 0) != 0)
        return 0;
    // The sheet's selection follows its favourite to the row that now holds it.
    LONG position = 0;
    if (!read_position(context, &position))
        return 0;
    LONG selection = position;
    const int reference = row_of_number(dialog, kReferenceFavorite);
    // Three numberings meet here: the stored position is from the opening list, the entries lack
    // the deleted ones, and the rows also have the user's new order. With 1 removed, position 3 is
    // entry 2, and its number then finds the row.
    if (was_removed(favorites, position)) {
        if (reference >= 0)
            selection = reference;
    } else if (const FavoriteEntry* entry =
                   FavoriteEntryAt(favorites, static_cast<int>(position - removed_before(favorites, position)))) {
        const int row = row_of_number(dialog, entry->number);
        if (row >= 0)
            selection = row;
    } else if (!ddd_IsModelClass34(&state->model->primary)) {
        // A position past the list falls back to the reference favourite, so that OK can end.
        selection = reference >= 0 ? reference : 0;
    }
    if (!write_position(context, selection))
        return 0;
    // Slots past the last row stay 0, and write_index needs the list at its full capacity.
    std::vector<WORD> list(static_cast<std::size_t>(favorites->capacity), 0);
    const int rows = row_count(dialog);
    for (int i = 0; i < rows; ++i) {
        const FavoriteRow* row = row_at(dialog, i);
        // Names and comments of all rows are written, changed or not, since rows carry no mark of
        // a change.
        if (row == nullptr ||
            !fav_WriteFavorite(state->printer, state->model, row->number, nullptr, row->name, row->comment, nullptr))
            return 0;
        if (i < favorites->capacity)
            list[static_cast<std::size_t>(i)] = row->number;
    }
    if (!write_index(context, favorites, list))
        return 0;
    // The entries are rebuilt from the rows and so take on their order and texts. This waits until
    // the store has been written, so that a failed write leaves them as they were.
    ClearFavoriteEntries(favorites);
    for (int i = 0; i < rows; ++i) {
        // Needs no null test: the loop above has returned if any row was missing, and the list has
        // not changed since.
        const FavoriteRow* row = row_at(dialog, i);
        FavoriteEntry* entry = NewFavoriteEntry(row->name, row->comment, row->flag, row->number, row->icon);
        if (entry == nullptr || !AppendFavoriteEntry(favorites, entry)) {
            // An entry that could not be appended belongs to nobody, so it is freed here.
            FreeFavoriteEntry(entry);
            return 0;
        }
    }
    return RunButtonAction(context, message, wparam, lparam, ctrl, &kCloseWithOk);
}

LONG_PTR ManageCancelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void*)
{
    FavoriteState* favorites = favorites_of(context);
    if (message != WM_COMMAND || favorites == nullptr)
        return 0;
    // The store already lacks what was deleted: the selection moves as the list did.
    LONG position = 0;
    // If the position cannot be read, the dialog still closes and no position is written.
    const bool read = read_position(context, &position);
    LONG selection = position;
    if (read && was_removed(favorites, position)) {
        // The entries are searched, not the rows: they keep the order from before the dialog, less
        // the deletions, while any new order of the rows is being discarded.
        const int reference = FindFavoriteNumber(favorites, kReferenceFavorite);
        selection = reference >= 0 ? reference : 0;
    } else if (read) {
        // With positions 1 and 3 removed, a selection of 4 becomes 2 and still means the same
        // favourite.
        selection = position - removed_before(favorites, position);
    }
    const LONG_PTR answer = RunButtonAction(context, message, wparam, lparam, ctrl, &kCloseWithCancel);
    if (read && selection != position)
        write_position(context, selection);
    return answer;
}
