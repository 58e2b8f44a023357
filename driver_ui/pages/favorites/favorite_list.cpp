// The favourites list of a sheet: read from the store when the layout tab starts, made again
// with the presets on a first opening or after a driver upgrade, and each favourite's settings
// read back in the sheet's layout.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/stored_settings/fav_presets.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "platform/win32/wide_string.h"

using namespace favorites_detail;

namespace {

// Both values below lie under this key as REG_BINARY: the position as one byte, the version as a
// WORD. Reads and writes must agree on these sizes.
constexpr WCHAR kFavoriteKey[] = u"Favorite";
constexpr WCHAR kSelPositionValue[] = u"SelPosition";
constexpr WCHAR kDriverVersionValue[] = u"DriverVersion";

// The option's icon for an entry: the user's icon for a user-made favourite, else the preset
// option that has its name (0 when none has).
WORD icon_of(DddContext* model, const WCHAR* name, DWORD flag)
{
    // The last option is the user's icon and the ones before it belong to presets: with 6 options,
    // presets use 1 to 5 and user-made favourites 6.
    if (flag != 0)
        return static_cast<WORD>(FavoriteOptionCount(model));
    return FindPresetOption(model, name);
}

// Records a position twice: in the sheet's settings through write_position, and as one byte in the
// store, where ReadFavoriteEntries picks it up.
bool store_selection(MsgContext* context, const SheetState* state, LONG position)
{
    const BYTE byte = static_cast<BYTE>(position);
    return write_position(context, position) &&
           usr_WriteUserValue(state->printer, state->model, &byte, 1, REG_BINARY, kFavoriteKey, kSelPositionValue) !=
               0;
}

}  // namespace

// Returns 0 both for a null model and for one without the setting, so callers need no separate
// error check.
int FavoriteOptionCount(DddContext* model)
{
    if (model == nullptr)
        return 0;
    WORD type = 0, count = 0, status = 0;
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    const bool found = ddd_GetSettingRecord(model, FUNC_FAVORITE_ICONS, &type, &count, &name, &record, &status);
    // Freed whether or not the lookup succeeded, because a record may have been handed out in
    // either case.
    if (record != nullptr)
        ddd_FreeRecord(record);
    return found ? count : 0;
}

// Writes the option's name to out, which must hold kFavoriteNameChars characters. Out is emptied
// first, so a false return leaves an empty text unless out itself is null.
bool PresetOptionName(DddContext* model, WORD option, WCHAR* out)
{
    if (out == nullptr)
        return false;
    out[0] = 0;
    DddValueRecord* record = nullptr;
    WORD status = 0;
    if (model == nullptr || !ddd_GetOptionItem(model, FUNC_FAVORITE_ICONS, option, &record, &status) ||
        record == nullptr)
        return false;
    // Cut as the store cuts a preset's name, so that the two compare whole.
    fav_SplitPresetText(record->name, out, nullptr);
    ddd_FreeValueRecord(record);
    return true;
}

// Searches options 1 to count - 1; the last one is the user's icon and 0 is kept to mean no match.
// The comparison respects case, and the first match wins.
WORD FindPresetOption(DddContext* model, const WCHAR* name)
{
    const int count = FavoriteOptionCount(model);
    WCHAR option_name[kFavoriteNameChars];
    for (int i = 1; name != nullptr && i < count; ++i)
        if (PresetOptionName(model, static_cast<WORD>(i), option_name) && lstrcmpW(option_name, name) == 0)
            return static_cast<WORD>(i);
    return 0;
}

// Prepares the list in a fixed order: capacity first, then the index, then the presets if needed,
// and the entries last. Any failure returns false, possibly with entries already cleared.
bool LoadFavoriteList(MsgContext* context, FavoriteState* favorites)
{
    SheetState* state = sheet_of(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (favorites == nullptr || state == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    favorites->modified = 0;
    ClearFavoriteEntries(favorites);
    // The later steps walk the index up to this capacity, so the list that read_index hands back
    // must have that many places.
    favorites->capacity = FavoriteOptionCount(state->model) + kFavoriteSpareEntries;
    // The positions one opening of the management dialog removes: never more than it lists.
    std::free(favorites->removed);
    favorites->removed = static_cast<int*>(std::calloc(static_cast<std::size_t>(favorites->capacity), sizeof(int)));
    favorites->removed_count = 0;
    if (favorites->removed == nullptr)
        return false;
    std::vector<WORD> list;
    if (read_index(context, favorites, &list)) {
        LONG version = 0;
        WORD stored = 0;
        if (!dm_ReadNumber(FUNC_FAVORITE_VERSION, devmode, settings, &version))
            return false;
        // A version that cannot be read counts as 0, which makes the presets again for any driver
        // version above that.
        if (usr_ReadUserValue(state->printer, state->model, &stored, sizeof stored, kFavoriteKey,
                              kDriverVersionValue) != 0)
            stored = 0;
        // A stored 3 against a current 5 rechecks the index and makes the presets again; equal or
        // higher stored versions leave the favourites alone. The recheck comes first, so that
        // presets the model no longer offers are gone before new ones are made.
        if (stored < static_cast<WORD>(version) &&
            (!RecheckFavoriteIndex(context, favorites, list.data()) ||
             !MakePresetFavorites(context, favorites, list.data())))
            return false;
    } else {
        // Without an index the first position is chosen. MakePresetFavorites refuses a null list,
        // so read_index has to size the list even when it returns false.
        if (!write_position(context, 0) || !MakePresetFavorites(context, favorites, list.data()))
            return false;
    }
    return ReadFavoriteEntries(context, favorites, list.data());
}

// Drops from the index the favourites that cannot be read and the presets whose name no longer
// matches an option, and moves the selection along. User-made favourites stay whatever the options
// are. The list is changed in place and must have capacity places.
bool RecheckFavoriteIndex(MsgContext* context, FavoriteState* favorites, WORD* list)
{
    SheetState* state = sheet_of(context);
    LONG selection = 0;
    if (state == nullptr || favorites == nullptr || list == nullptr || !read_position(context, &selection))
        return false;
    const int capacity = favorites->capacity;
    std::vector<WORD> kept;
    bool dropped = false, lost = false;
    // Follows the selected favourite as entries before it go: with position 3 selected and
    // position 1 dropped, shown becomes 2. Drops behind the selection do not move it.
    LONG shown = selection;
    for (int position = 0; position < capacity && list[position] != 0; ++position) {
        WCHAR name[kFavoriteNameChars] = {};
        DWORD flag = 0;
        const bool keep = fav_ReadFavoriteValues(state->printer, state->model, list[position], name, nullptr, &flag) &&
                          (flag != 0 || FindPresetOption(state->model, name) != 0);
        if (keep) {
            kept.push_back(list[position]);
            continue;
        }
        dropped = true;
        if (position == selection)
            lost = true;
        else if (position < selection)
            --shown;
    }
    // Closes the gaps and fills the rest with 0, the number that ends the list for every loop over
    // it here.
    for (int i = 0; i < capacity; ++i)
        list[i] = i < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(i)] : 0;
    if (!dropped)
        return true;
    // The selected favourite itself is gone, so the reference favourite takes its place, or
    // position 0 when that one was not kept either.
    if (lost) {
        shown = 0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (kept[i] == kReferenceFavorite)
                shown = static_cast<LONG>(i);
    }
    return store_selection(context, state, shown);
}

// Makes the preset favourites in the store for this device and then records the driver version
// they were made for.
bool MakePresetFavorites(MsgContext* context, FavoriteState* favorites, WORD* list)
{
    SheetState* state = sheet_of(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || favorites == nullptr || list == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return false;
    const std::u16string device = dm_TextOf(FUNC_DM_DEVICE_NAME, devmode, settings);
    LONG version = 0;
    if (!fav_CreatePresetFavorites(state->printer, state->model, device.c_str(), list, favorites->capacity) ||
        !dm_ReadNumber(FUNC_FAVORITE_VERSION, devmode, settings, &version))
        return false;
    // Written only after the presets were made, so a failed attempt keeps the older version and
    // the next start tries again. The WORD matches what LoadFavoriteList compares.
    const WORD stored = static_cast<WORD>(version);
    return usr_WriteUserValue(state->printer, state->model, &stored, sizeof stored, REG_BINARY, kFavoriteKey,
                              kDriverVersionValue) != 0;
}

// Turns the index into entries with name, comment and icon, appending to what the list holds;
// LoadFavoriteList clears it beforehand.
bool ReadFavoriteEntries(MsgContext* context, FavoriteState* favorites, const WORD* list)
{
    SheetState* state = sheet_of(context);
    if (state == nullptr || favorites == nullptr || list == nullptr)
        return false;
    BYTE selection = 0;
    // A return of 0 means the value was read. Without a stored selection the position already in
    // the sheet's settings stays.
    if (usr_ReadUserValue(state->printer, state->model, &selection, 1, kFavoriteKey, kSelPositionValue) == 0 &&
        !write_position(context, selection))
        return false;
    std::vector<WCHAR> comment(kFavoriteCommentChars, 0);
    for (int i = 0; i < favorites->capacity && list[i] != 0; ++i) {
        WCHAR name[kFavoriteNameChars] = {};
        DWORD flag = 0;
        // Emptied on each pass, so that a favourite without a comment cannot inherit the one
        // before it.
        comment[0] = 0;
        if (!fav_ReadFavoriteValues(state->printer, state->model, list[i], name, comment.data(), &flag))
            continue;  // a favourite that cannot be read is left out
        const WORD icon = icon_of(state->model, name, flag);
        // Unlike an unreadable favourite, one without an icon ends the whole load: a preset
        // matching no option, or any favourite when the model has no icon options.
        if (icon == 0)
            return false;
        FavoriteEntry* entry = NewFavoriteEntry(name, comment.data(), flag, list[i], icon);
        if (entry == nullptr || !AppendFavoriteEntry(favorites, entry)) {
            // The list owns an entry only once it is appended; until then it must be freed here.
            // The pointer is null when NewFavoriteEntry failed, so FreeFavoriteEntry has to accept
            // that.
            FreeFavoriteEntry(entry);
            return false;
        }
    }
    return true;
}

// Fills devmode, a caller's buffer of kSheetDevmodeBytes, and leaves the sheet's own settings for
// the caller to replace. After a false return the buffer may be partly written, so callers should
// discard it, as ApplyFavorite does.
bool ReadFavoriteSettings(MsgContext* context, FavoriteState* favorites, WORD number, void* devmode)
{
    SheetState* state = sheet_of(context);
    void* current = nullptr;
    void* settings = nullptr;
    if (state == nullptr || favorites == nullptr || devmode == nullptr ||
        !MsgCtxGetSettings(context, &current, &settings))
        return false;
    DWORD flag = 0;
    if (!fav_ReadFavorite(state->printer, state->model, current, settings, number, devmode, nullptr, nullptr, &flag,
                          favorites->capacity))
        return false;
    // The device name, the document's paths and its job codes stay the sheet's own.
    return TakeSheetPrivateItems(devmode, current);
}
