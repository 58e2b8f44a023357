// Dialog 35, behind button 1355: the sheet's settings kept as a new favourite with a name and
// a comment; a name of one of the user's own favourites replaces that one, a preset's name is
// refused.
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

using namespace favorites_detail;

namespace {

// Leaving the dialog by its Cancel button checks nothing.
bool leaving_by_cancel(const MsgContext* context)
{
    return focus_on(MsgCtxGetWindow(context), kDialogCancelButton);
}

// The name typed in 1698: it must keep to the characters and differ from every preset's name.
// A refused one shows its box when the combo loses the focus and comes back as it was; when
// the dialog checks before it closes the focus goes to the comment, so that that box shows.
bool check_name(MsgContext* context, FavoriteState* favorites, bool closing)
{
    HWND dialog = MsgCtxGetWindow(context);
    WCHAR text[kFavoriteNameLimit + 1] = {};
    GetDlgItemTextW(dialog, kNewNameCombo, text, kFavoriteNameLimit + 1);
    const bool preset = IsPresetName(favorites, text);
    if (!preset && FavoriteNameValid(text, kFavoriteTypedRules)) {
        CopyFavoriteText(favorites->new_name, kFavoriteNameChars, text);
        return true;
    }
    if (closing) {
        SetFocus(GetDlgItem(dialog, kNewCommentEdit));
        return false;
    }
    if (preset)
        ShowNameTakenMessage(dialog, kNameTerm, text);
    else
        ShowTextRulesMessage(dialog, false);
    SetDlgItemTextW(dialog, kNewNameCombo, favorites->new_name);
    SetFocus(GetDlgItem(dialog, kNewNameCombo));
    return false;
}

// The comment typed in 1700; a refused one shows its box and comes back as it was.
bool check_comment(MsgContext* context, FavoriteState* favorites)
{
    HWND dialog = MsgCtxGetWindow(context);
    std::vector<WCHAR> text(kFavoriteCommentLimit + 1, 0);
    GetDlgItemTextW(dialog, kNewCommentEdit, text.data(), kFavoriteCommentLimit + 1);
    if (FavoriteCommentValid(text.data())) {
        CopyFavoriteText(favorites->new_comment, kFavoriteCommentChars, text.data());
        return true;
    }
    ShowTextRulesMessage(dialog, true);
    SetDlgItemTextW(dialog, kNewCommentEdit, favorites->new_comment);
    return false;
}

void focus_cancel_when_cancelling(const MsgContext* context, UINT message, LPARAM lparam)
{
    if (IsNotification(message, lparam, PSN_KILLACTIVE) && MsgCtxGetAction(context) == BUTTON_CANCEL)
        SetFocus(GetDlgItem(MsgCtxGetWindow(context), kDialogCancelButton));
}

ButtonAction kCloseWithOk = {BUTTON_OK, nullptr};

}  // namespace

INT_PTR FavoriteAddProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return FrameworkDialogProc<kAddDialogId, WINDOW_SUB_DIALOG>(window, message, wparam, lparam);
}

LONG_PTR FavoriteNameHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo*, void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    HWND combo = GetDlgItem(dialog, kNewNameCombo);
    if (favorites == nullptr || combo == nullptr)
        return 0;
    switch (message) {
    case WM_INITDIALOG:
        // The user's own favourites, one of which a name may replace.
        for (int i = 0; i < FavoriteEntryCount(favorites); ++i)
            if (FavoriteEntryAt(favorites, i)->flag != 0)
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FavoriteEntryAt(favorites, i)->name));
        SetWindowTextW(combo, favorites->new_name);
        return 0;
    case UIM_VALIDATE:
        return check_name(context, favorites, true) ? 0 : 1;
    case WM_COMMAND:
        if (HIWORD(wparam) == CBN_EDITCHANGE)
            GetDlgTextLimited(dialog, kNewNameCombo, kFavoriteNameLimit, favorites->new_name, nullptr,
                              DLG_TEXT_COMBO);
        else if (HIWORD(wparam) == CBN_KILLFOCUS && !leaving_by_cancel(context))
            check_name(context, favorites, false);
        return 0;
    default:
        break;
    }
    if (IsNotification(message, lparam, PSN_SETACTIVE))
        SendMessageW(combo, CB_LIMITTEXT, kFavoriteNameLimit, 0);
    focus_cancel_when_cancelling(context, message, lparam);
    return 0;
}

LONG_PTR FavoriteCommentHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo*,
                                void*)
{
    FavoriteState* favorites = favorites_of(context);
    HWND dialog = MsgCtxGetWindow(context);
    HWND edit = GetDlgItem(dialog, kNewCommentEdit);
    if (favorites == nullptr || edit == nullptr)
        return 0;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextW(edit, favorites->new_comment);
        return 0;
    case UIM_VALIDATE:
        // A comment typed without leaving the edit (the dialog closed by Enter) is checked too.
        return check_comment(context, favorites) ? 0 : 1;
    case WM_COMMAND:
        if (HIWORD(wparam) == EN_CHANGE)
            GetDlgTextLimited(dialog, kNewCommentEdit, kFavoriteCommentLimit, favorites->new_comment, nullptr,
                              DLG_TEXT_EDIT);
        else if (HIWORD(wparam) == EN_KILLFOCUS && !leaving_by_cancel(context))
            check_comment(context, favorites);
        return 0;
    default:
        break;
    }
    if (IsNotification(message, lparam, PSN_SETACTIVE))
        SendMessageW(edit, EM_LIMITTEXT, kFavoriteCommentLimit, 0);
    return 0;
}

LONG_PTR FavoriteAddOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void*)
{
    FavoriteState* favorites = favorites_of(context);
    if (message != WM_COMMAND || favorites == nullptr)
        return 0;
    HWND dialog = MsgCtxGetWindow(context);
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    GetTabCtrls(dialog, MsgCtxGetTab(context), &ctrls, &count);
    if (BroadcastToCtrls(context, UIM_VALIDATE, 0, 0, ctrls, count, 0) != 0)
        return 0;
    if (!FavoriteNameValid(favorites->new_name, kFavoriteStoredRules)) {
        ShowTextRulesMessage(dialog, false);
        SetFocus(GetDlgItem(dialog, kNewNameCombo));
        return 0;
    }
    std::vector<WORD> list;
    read_index(context, favorites, &list);
    if (list.size() != static_cast<std::size_t>(favorites->capacity))
        return 0;
    for (int i = 0; i < FavoriteEntryCount(favorites); ++i) {
        const FavoriteEntry* entry = FavoriteEntryAt(favorites, i);
        if (std::u16string(entry->name) != favorites->new_name)
            continue;
        if (entry->flag == 0)
            return 0;  // a preset is never replaced
        // The user's own favourite of that name gives way to the new one.
        RemoveIndexNumber(list.data(), favorites->capacity, entry->number);
        RemoveFavoriteEntry(favorites, i);
        break;
    }
    if (FavoriteEntryCount(favorites) >= favorites->capacity) {
        WCHAR term[kTermChars];
        load_term(kFavoriteTerm, term, kTermChars);
        WCHAR* text = nullptr;
        LoadFormatString(nullptr, &text, 0, kListFullMessage, term, favorites->capacity);
        show_text(dialog, MB_OK | MB_ICONWARNING, text, kListFullMessage);
        SetFocus(GetDlgItem(dialog, kNewNameCombo));
        return 0;
    }
    if (!CreateFavorite(context, favorites, list.data()))
        return 0;
    return RunButtonAction(context, message, wparam, lparam, ctrl, &kCloseWithOk);
}

bool CreateFavorite(MsgContext* context, FavoriteState* favorites, WORD* list)
{
    SheetState* state = sheet_of(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || favorites == nullptr || list == nullptr || favorites->capacity <= 0 ||
        !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    const int capacity = favorites->capacity;
    const int number = fav_FindFreeIndex(list, capacity);
    if (number < 1)
        return false;
    const DWORD flag = 1;
    // The favourite is stored before the list names it, so that the list never names one
    // that is not there.
    if (!fav_WriteFavorite(state->printer, state->model, number, devmode, favorites->new_name, favorites->new_comment,
                           &flag))
        return false;
    LONG with_margins = 0;
    if (!dm_ReadNumber(FUNC_FAVORITE_MARGINS, devmode, settings, &with_margins))
        return false;
    if (with_margins == 1) {
        LONG place = 0, orientation = 0;
        if (!dm_ReadNumber(FUNC_MARGIN_PLACE, devmode, settings, &place) ||
            !dm_ReadNumber(FUNC_DM_ORIENTATION, devmode, settings, &orientation) ||
            !fav_SaveMargins(state->printer, state->model, place, number, orientation))
            return false;
    } else {
        fav_DeleteMarginKey(state->printer, state->model, number);
    }
    std::vector<WORD> moved(list, list + capacity);
    for (int i = capacity - 1; i > 0; --i)
        moved[static_cast<std::size_t>(i)] = list[i - 1];
    moved[0] = static_cast<WORD>(number);
    if (!write_index(context, favorites, moved))
        return false;
    std::copy(moved.begin(), moved.end(), list);
    FavoriteEntry* entry = NewFavoriteEntry(favorites->new_name, favorites->new_comment, flag,
                                            static_cast<WORD>(number),
                                            static_cast<WORD>(FavoriteOptionCount(state->model)));
    if (entry == nullptr || !InsertFavoriteEntry(favorites, 0, entry)) {
        FreeFavoriteEntry(entry);
        return false;
    }
    favorites->modified = 0;
    return write_position(context, 0);
}
