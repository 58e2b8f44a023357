// A favourite chosen in the combo becomes the sheet's settings: its stored settings with the
// sheet's own device name, paths and job codes, its paper margins where the sheet keeps
// margins, checked by the setting rules. A step that fails gives the sheet its earlier
// settings back.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/sheet/setting_change.h"
#include "platform/ui/list_controls.h"
#include "platform/win32/registry.h"

using namespace favorites_detail;

namespace {

constexpr int kPaperNameChars = 256;

// The favourite's margins become the sheet's: the user's own with a host class, else the
// printer's array. True, also when the favourite keeps none.
bool apply_margins(MsgContext* context, const SheetState* state, WORD number, void* devmode, void* settings)
{
    const DWORD count = fav_ReadMarginCount(state->printer, state->model, number);
    if (count == 0)
        return true;
    LONG orientation = 0;
    WCHAR* base = nullptr;
    if (!dm_ReadNumber(FUNC_DM_ORIENTATION, devmode, settings, &orientation) ||
        ddd_GetRegistryKeyName(&state->model->primary, 0, &base) != DDD_OK || base == nullptr) {
        std::free(base);
        return false;
    }
    const WORD host = ClassifyHostWindow(MsgCtxGetParent(context), state->printer_name, state->kind_flags);
    HKEY key = nullptr;
    MarginArray* array = nullptr;
    bool good = fav_OpenMarginKey(state->printer, state->model, number, &key) != 0;
    if (good && host == 0) {
        array = mrg_LoadMarginArray(state->printer);
        good = array != nullptr;
    }
    // The count's own value is among the key's values: one more than the rectangles.
    DWORD found = 0;
    for (DWORD index = 0; good && index <= count && found < count; ++index) {
        WCHAR name[kPaperNameChars] = {};
        LONG margin[4] = {};
        if (!mrg_EnumMarginValue(key, index, static_cast<int>(orientation), name, margin))
            continue;
        WORD paper = 0;
        good = paper_number(name, &paper) &&
               (host != 0 ? mrg_WriteUserMargin(state->printer, state->model, base, paper, margin,
                                                static_cast<int>(orientation)) == 1
                          : mrg_PutMargin(array, paper, margin, static_cast<int>(orientation)) == 1);
        ++found;
    }
    good = good && found == count;
    if (good && array != nullptr)
        good = mrg_SaveMarginArray(state->printer, array) == 1;
    if (array != nullptr)
        mrg_FreeMarginArray(array);
    if (key != nullptr)
        RegCloseKey(key);
    std::free(base);
    return good && dm_WriteNumber(FUNC_MARGIN_PLACE, devmode, settings, host != 0 ? 1 : 0);
}

// Asks about a favourite the rules had to adjust; true when the adjusted settings are the
// favourite's now (a user's own one with OK and stored), false when the sheet differs from it.
bool ask_about_adjusted(MsgContext* context, SheetState* state, const FavoriteEntry* entry, const WCHAR* adjusted)
{
    WCHAR term[kTermChars];
    load_term(kFavoriteTerm, term, kTermChars);
    WCHAR* text = nullptr;
    HWND page = MsgCtxGetWindow(context);
    if (entry->flag == 0) {
        LoadFormatString(nullptr, &text, kAdjustedTextChars, kAdjustedPresetMessage, term, entry->name, adjusted);
        show_text(page, MB_OK | MB_ICONWARNING, text, kAdjustedPresetMessage);
        return false;
    }
    LoadFormatString(nullptr, &text, kAdjustedTextChars, kAdjustedOwnMessage, term, entry->name, adjusted,
                     entry->name);
    if (show_text(page, MB_OKCANCEL | MB_ICONINFORMATION, text, kAdjustedOwnMessage) != IDOK)
        return false;
    void* devmode = nullptr;
    void* settings = nullptr;
    // A favourite that cannot take the adjusted settings is one the sheet now differs from.
    return MsgCtxGetSettings(context, &devmode, &settings) &&
           fav_WriteFavorite(state->printer, state->model, entry->number, devmode, nullptr, nullptr, nullptr) != 0;
}

}  // namespace

bool ApplyFavorite(MsgContext* context, FavoriteState* favorites, const CtrlInfo* ctrl)
{
    SheetState* state = sheet_of(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    HWND combo = ctrl != nullptr ? GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id) : nullptr;
    if (state == nullptr || favorites == nullptr || combo == nullptr ||
        !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    const LRESULT position = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const FavoriteEntry* entry = position == CB_ERR ? nullptr : FavoriteEntryAt(favorites, static_cast<int>(position));
    if (entry == nullptr)
        return false;
    // What the sheet had, for a step that fails.
    const std::vector<BYTE> earlier(static_cast<BYTE*>(devmode), static_cast<BYTE*>(devmode) + kSheetDevmodeBytes);
    const std::vector<BYTE> earlier_block(static_cast<BYTE*>(settings),
                                          static_cast<BYTE*>(settings) + kSheetSettingsBytes);
    const int earlier_modified = favorites->modified;
    std::vector<BYTE> chosen(kSheetDevmodeBytes, 0);
    if (!ReadFavoriteSettings(context, favorites, entry->number, chosen.data()))
        return false;
    favorites->modified = 0;
    std::memcpy(devmode, chosen.data(), kSheetDevmodeBytes);
    WCHAR* adjusted = nullptr;
    const bool margins = apply_margins(context, state, entry->number, devmode, settings);
    if (!margins || !validate_settings(context, state, devmode, settings, &adjusted)) {
        std::memcpy(devmode, earlier.data(), kSheetDevmodeBytes);
        std::memcpy(settings, earlier_block.data(), kSheetSettingsBytes);
        favorites->modified = earlier_modified;
        if (!margins)
            ShowResourceMessage(MsgCtxGetWindow(context), kFavoriteCaption, nullptr, MB_OK | MB_ICONWARNING,
                                static_cast<int>(kApplyFailedMessage), nullptr);
        FillFavoriteCombo(context, favorites, ctrl);
        return false;
    }
    if (adjusted != nullptr && !ask_about_adjusted(context, state, entry, adjusted))
        favorites->modified = 1;
    GlobalFree(adjusted);
    write_position(context, static_cast<LONG>(position));
    SyncStampWithStore(MsgCtxGetWindow(context));
    CopyFavoriteText(favorites->new_comment, kFavoriteCommentChars, entry->comment);
    MsgCtxSetRefresh(context, 1, nullptr, ctrl);
    RefreshPage(context, nullptr);
    MsgCtxSetRefresh(context, 0, nullptr, ctrl);
    return true;
}
