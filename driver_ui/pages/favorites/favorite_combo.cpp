// Combo 1013 of the layout tab: the favourites with their icons, the mark before the chosen one
// once the sheet's settings differ from it, its comment as the combo's tooltip, and the
// buttons that open the add and management dialogs.
#include <cstdlib>
#include <vector>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/tooltips/tip_tools.h"
#include "platform/ui/list_controls.h"

using namespace favorites_detail;

namespace {

// With TTF_IDISHWND the tool's id is the combo's window handle, and TTF_SUBCLASS lets the tooltip
// control watch that window's mouse messages itself. Adding the tip and updating its text must use
// the same id and flags, or the update would not find the tool.
constexpr UINT kComboTipFlags = TTF_IDISHWND | TTF_SUBCLASS;

// Looks the combo up by its fixed id rather than through a CtrlInfo, because the two button
// handlers are given their own button's ctrl. The result is null when the page has no such
// control.
HWND combo_of(const MsgContext* context)
{
    return GetDlgItem(MsgCtxGetWindow(context), kFavoriteCombo);
}

// The selected entry's comment becomes the new-comment field and the combo's tooltip.
void show_comment(const MsgContext* context, FavoriteState* favorites, const FavoriteEntry* entry)
{
    // A null entry empties the field, so a combo without a selection does not keep the comment of
    // an earlier favourite.
    CopyFavoriteText(favorites->new_comment, kFavoriteCommentChars, entry != nullptr ? entry->comment : u"");
    HWND combo = combo_of(context);
    // Until register_tip has stored the tooltip window there is no tool to update; the text then
    // just waits in new_comment.
    if (favorites->combo_tips != nullptr && combo != nullptr)
        UpdateToolTipText(MsgCtxGetWindow(context), favorites->combo_tips, reinterpret_cast<UINT_PTR>(combo),
                          kComboTipFlags, favorites->new_comment);
}

// The combo registered with the sheet's tooltip window, once per sheet.
void register_tip(const MsgContext* context, FavoriteState* favorites)
{
    // The field is set only after AddToolTip succeeds, so a failed registration is tried again at
    // the next activation of the page.
    if (favorites->combo_tips != nullptr)
        return;
    HWND tips = GetSheetWindow(sheet_of(context), WINDOW_MAIN_PAGE);
    HWND combo = combo_of(context);
    if (tips != nullptr && combo != nullptr &&
        AddToolTip(MsgCtxGetWindow(context), tips, reinterpret_cast<UINT_PTR>(combo), kComboTipFlags,
                   favorites->new_comment))
        favorites->combo_tips = tips;
}

// The settings of the selected favourite differ from the sheet's.
bool differs_from_selection(MsgContext* context, FavoriteState* favorites, LONG position)
{
    // A position outside the list, or settings that cannot be read, count as no difference: the
    // mark is set only on a comparison that was really made.
    const FavoriteEntry* entry = FavoriteEntryAt(favorites, static_cast<int>(position));
    void* devmode = nullptr;
    void* settings = nullptr;
    if (entry == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    std::vector<BYTE> stored(kSheetDevmodeBytes, 0);
    if (!ReadFavoriteSettings(context, favorites, entry->number, stored.data()))
        return false;
    // ReadFavoriteSettings has already put the sheet's own device name, paths and job codes into
    // the stored copy, so these cannot make the two differ. A result of 0 is taken as a
    // difference.
    return dm_CompareGroups(stored.data(), devmode, settings) == 0;
}

}  // namespace

// Builds the text for one entry in out, which must hold kFavoriteTextChars characters. Field is
// true for the closed combo's own field and false for a row of the list, so a modified favourite
// carries its mark in the field alone. A null entry gives an empty text.
void FavoriteItemText(const FavoriteState* favorites, const FavoriteEntry* entry, bool field, WCHAR* out)
{
    if (out == nullptr)
        return;
    out[0] = 0;
    if (entry == nullptr)
        return;
    // Zeroed, so that the loop below adds nothing for the mark when it is not loaded.
    WCHAR mark[kFavoriteTextChars] = {};
    if (field && favorites != nullptr && favorites->modified)
        load_term(kModifiedMark, mark, kFavoriteTextChars);
    // Mark and name share one limit, and the last place is kept for the terminator. A mark of 2
    // characters and a name of 5 leave n at 7, and out[7] ends the text; a longer name is cut.
    int n = 0;
    for (const WCHAR* part : {static_cast<const WCHAR*>(mark), static_cast<const WCHAR*>(entry->name)})
        for (int i = 0; part[i] != 0 && n < kFavoriteTextChars - 1; ++i)
            out[n++] = part[i];
    out[n] = 0;
    cut_to_shown_bytes(out);
}

// Moves the selection to the reference favourite without touching the sheet's settings; the caller
// says through modified whether they still match it. When the list lacks that favourite or the
// position cannot be written, it returns false and leaves flag, combo and comment as they were.
bool SelectReferenceFavorite(MsgContext* context, FavoriteState* favorites, int modified)
{
    const int position = FindFavoriteNumber(favorites, kReferenceFavorite);
    if (position < 0 || !write_position(context, position))
        return false;
    favorites->modified = modified;
    // CB_SETCURSEL from code sends no CBN_SELCHANGE, so this does not run ApplyFavorite. During
    // FillFavoriteCombo the combo is still empty here, and the selection that counts is the one
    // made after its items are added.
    SendMessageW(combo_of(context), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    show_comment(context, favorites, FavoriteEntryAt(favorites, position));
    return true;
}

// Rebuilds the combo from the list in three steps: settle the modified flag and the position, add
// the texts, then select. The order matters because the chosen entry's text depends on both flag
// and position. On an early false the combo stays empty or partly filled.
bool FillFavoriteCombo(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl)
{
    HWND combo = ctrl != nullptr ? GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id) : nullptr;
    if (favorites == nullptr || combo == nullptr)
        return false;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (MsgCtxGetMessage(context) == static_cast<LONG>(UIM_REFRESH)) {
        // A change by another control of the page leaves the settings the favourite's no more;
        // the page's defaults choose the reference favourite.
        const CtrlInfo* cause = MsgCtxGetCtrl(context);
        // The defaults button changes nothing here unless its action was carried out, so a
        // declined reset keeps favourite and mark.
        if (cause != nullptr && cause->ctrl_id == kPageDefaultsButton) {
            if (MsgCtxGetActionResult(context) == ACTION_DONE)
                SelectReferenceFavorite(context, favorites, 0);
        } else if (cause != nullptr && cause->ctrl_id != kNoControl && cause->ctrl_id != kFavoriteCombo) {
            // The combo itself is excluded above because ApplyFavorite decides the flag before it
            // refreshes the page; marking here would flag every favourite just applied.
            favorites->modified = 1;
        }
    }
    LONG position = 0;
    if (!read_position(context, &position))
        return false;
    const int count = FavoriteEntryCount(favorites);
    // A position can outlive its entry: with 5 entries, 7 is out of range and the reference
    // favourite takes over, keeping the present flag. The position is then read again because that
    // call may have written a new one.
    if (position < 0 || position >= count) {
        SelectReferenceFavorite(context, favorites, favorites->modified);
        if (!read_position(context, &position))
            return false;
    }
    // The comparison can set the mark but does not clear it, and it is skipped when the mark is
    // already there, which saves reading the favourite from the store.
    if (!favorites->modified && differs_from_selection(context, favorites, position))
        favorites->modified = 1;
    for (int i = 0; i < count; ++i) {
        FavoriteEntry* entry = FavoriteEntryAt(favorites, i);
        // The chosen entry's text is what its field shows, as a screen reader reads it.
        WCHAR text[kFavoriteTextChars];
        FavoriteItemText(favorites, entry, i == position, text);
        // Items are added in list order, and ApplyFavorite, the drawing and the buttons use the
        // combo index as the list position. A sorted combo would make them pick the wrong
        // favourite.
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at == CB_ERR || at == CB_ERRSPACE)
            return false;
        // The item data points at the list's own entry and not at a copy, so the combo has to be
        // filled again once the list is rebuilt.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
    }
    const bool selected = position >= 0 && position < count;
    // An index of -1 clears the selection; this happens when the list has no reference favourite
    // to fall back on.
    SendMessageW(combo, CB_SETCURSEL, selected ? static_cast<WPARAM>(position) : static_cast<WPARAM>(-1), 0);
    show_comment(context, favorites, selected ? FavoriteEntryAt(favorites, static_cast<int>(position)) : nullptr);
    return true;
}

LONG_PTR DrawFavoriteItem(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl,
                          const DRAWITEMSTRUCT* item)
{
    // Windows sends itemID -1 for a combo without an item to draw. A pure focus change is also
    // left undrawn.
    if (favorites == nullptr || item == nullptr || item->itemID == static_cast<UINT>(-1) ||
        (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return FALSE;
    const FavoriteEntry* entry = FavoriteEntryAt(favorites, static_cast<int>(item->itemID));
    if (entry == nullptr)
        return FALSE;
    WCHAR text[kFavoriteTextChars];
    // ODS_COMBOBOXEDIT tells the closed combo's field from a row of the open list, and so decides
    // whether the mark is drawn.
    FavoriteItemText(favorites, entry, (item->itemState & ODS_COMBOBOXEDIT) != 0, text);
    return draw_favorite(context, ctrl, item, COMBO_BOX, text, entry->icon);
}

// Routes the combo's messages. The list is loaded at WM_INITDIALOG, while the combo is filled on a
// refresh or when the page becomes active. The three selection flags carry state from one
// WM_COMMAND notification to the next.
LONG_PTR FavoriteComboHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void*)
{
    FavoriteState* favorites = favorites_of(context);
    if (favorites == nullptr || ctrl == nullptr)
        return 0;
    switch (message) {
    case WM_INITDIALOG:
        LoadFavoriteList(context, favorites);
        return 0;
    case UIM_REFRESH:
        FillFavoriteCombo(context, favorites, ctrl);
        return 0;
    case WM_DRAWITEM:
        return DrawFavoriteItem(context, favorites, ctrl, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_COMMAND:
        switch (HIWORD(wparam)) {
        // Each opening starts with clean flags. If the user then cancels, CBN_SELENDCANCEL sets
        // selection_cancelled, CBN_CLOSEUP turns it into ignore_next_selection, and the
        // CBN_SELCHANGE that follows is skipped.
        case CBN_DROPDOWN:
            favorites->dropped_down = 1;
            favorites->selection_cancelled = 0;
            favorites->ignore_next_selection = 0;
            break;
        case CBN_SELENDCANCEL:
            favorites->selection_cancelled = 1;
            break;
        case CBN_CLOSEUP:
            // The selection the closing list puts back is none the user chose.
            if (favorites->dropped_down && favorites->selection_cancelled)
                favorites->ignore_next_selection = 1;
            favorites->dropped_down = 0;
            favorites->selection_cancelled = 0;
            break;
        case CBN_SELCHANGE:
            if (!favorites->ignore_next_selection)
                ApplyFavorite(context, favorites, ctrl);
            // The flag covers a single notification; left set, it would swallow the user's next
            // real choice.
            favorites->ignore_next_selection = 0;
            break;
        default:
            break;
        }
        return 0;
    default:
        break;
    }
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        // Registered before the fill, so that show_comment already finds the tooltip window and
        // gives it the current comment.
        register_tip(context, favorites);
        // Flags left from a sequence that was cut short must not suppress the first choice after
        // the page returns.
        favorites->ignore_next_selection = 0;
        favorites->selection_cancelled = 0;
        favorites->dropped_down = 0;
        FillFavoriteCombo(context, favorites, ctrl);
    }
    return 0;
}

// ---- The buttons -----------------------------------------------------------------------------------

namespace {

// The combo's selected entry, or null when none is selected.
const FavoriteEntry* selected_entry(const MsgContext* context, const FavoriteState* favorites)
{
    const LRESULT at = SendMessageW(combo_of(context), CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? nullptr : FavoriteEntryAt(favorites, static_cast<int>(at));
}

}  // namespace

LONG_PTR AddFavoriteButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    if (message != WM_COMMAND)
        return ButtonItemHandler(context, message, wparam, lparam, ctrl, nullptr);
    FavoriteState* favorites = favorites_of(context);
    const FavoriteEntry* entry = favorites != nullptr ? selected_entry(context, favorites) : nullptr;
    if (entry == nullptr)
        return 0;
    // The name of a user-made favourite is offered again, while a preset (flag 0) starts with an
    // empty name. Both fields must be filled before RunButtonAction.
    CopyFavoriteText(favorites->new_name, kFavoriteNameChars, entry->flag != 0 ? entry->name : u"");
    CopyFavoriteText(favorites->new_comment, kFavoriteCommentChars, entry->comment);
    SetSkipValidationIfFlagged(sheet_of(context));
    return RunButtonAction(context, message, wparam, lparam, ctrl, static_cast<const ButtonAction*>(descriptor));
}

LONG_PTR ManageFavoritesButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                      const CtrlInfo* ctrl, void* descriptor)
{
    if (message != WM_COMMAND)
        return ButtonItemHandler(context, message, wparam, lparam, ctrl, nullptr);
    FavoriteState* favorites = favorites_of(context);
    const FavoriteEntry* entry = favorites != nullptr ? selected_entry(context, favorites) : nullptr;
    if (entry == nullptr)
        return 0;
    // Frees a buffer still held from before, so that the new allocation does not leak it.
    std::free(favorites->work_settings);
    favorites->work_settings = static_cast<BYTE*>(std::calloc(1, kSheetDevmodeBytes));
    if (favorites->work_settings == nullptr)
        return 0;
    const LRESULT at = SendMessageW(combo_of(context), CB_GETCURSEL, 0, 0);
    // With modified settings the selection starts at the first entry; otherwise at the combo's
    // own, so the third favourite gives 2. CB_ERR cannot arrive here, since selected_entry has
    // just found an entry.
    favorites->manage_selection = favorites->modified ? 0 : static_cast<int>(at);
    SetSkipValidationIfFlagged(sheet_of(context));
    const LONG_PTR answer =
        RunButtonAction(context, message, wparam, lparam, ctrl, static_cast<const ButtonAction*>(descriptor));
    // The buffer lives only while the action runs. Setting the pointer to null keeps the free at
    // the next click from releasing it twice.
    std::free(favorites->work_settings);
    favorites->work_settings = nullptr;
    return answer;
}
