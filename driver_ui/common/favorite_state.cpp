// The sheet's favourites state, its entries, and the last used settings kept when the sheet goes.
#include "driver_ui/common/favorite_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/keyed_list.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

namespace {

// Manages the favourites of one open sheet, from the empty state made for it to the settings kept
// when it closes. Entries are heap blocks in a keyed list under their favourite number; the list
// side owns an entry once adding it has succeeded, the caller until then. Clearing goes through
// the same removal as a single deletion, so an entry leaves the list before its memory goes. The
// state must exist before entries are added, and closing saves first and frees afterwards.
constexpr WORD kDocumentSheet = 0x1;  // of the sheet's kind flags

// Cuts the text to kFavoriteCommentChars - 1 characters. lstrlenW counts a null text as 0, so that
// gives an allocated empty string and the entry's comment is still never null.
WCHAR* copy_comment(const WCHAR* text)
{
    const int n = std::min(lstrlenW(text), static_cast<int>(kFavoriteCommentChars) - 1);
    auto* copy = static_cast<WCHAR*>(std::malloc((static_cast<std::size_t>(n) + 1) * sizeof(WCHAR)));
    if (copy == nullptr)
        return nullptr;
    if (n > 0)
        std::memcpy(copy, text, static_cast<std::size_t>(n) * sizeof(WCHAR));
    copy[n] = 0;
    return copy;
}

// The last used settings as favourite 2, and its margins as the settings say; false at the
// first step that fails.
bool keep_last_settings(SheetState* state, const void* devmode, const void* settings)
{
    // The paper rule works on copies, which leaves the sheet's own buffers as they are. Both
    // pointers must lead to the full byte counts given here, since that much is read whatever the
    // contents.
    std::vector<BYTE> image(static_cast<const BYTE*>(devmode), static_cast<const BYTE*>(devmode) + kSheetDevmodeBytes);
    std::vector<BYTE> block(static_cast<const BYTE*>(settings), static_cast<const BYTE*>(settings) + kSheetSettingsBytes);
    const RuleContext rules{state->model, image.data(), block.data()};
    rule_FixPaperSize(state->printer, &rules);
    // The settings are stored before the margins, so a failure further down leaves favourite 2
    // already written.
    if (!fav_WriteFavorite(state->printer, state->model, kLastSettingsFavorite, image.data(), nullptr, nullptr,
                           nullptr))
        return false;
    LONG with_margins = 0, place = 0, orientation = 0;
    if (!dm_ReadNumber(FUNC_FAVORITE_MARGINS, image.data(), block.data(), &with_margins))
        return false;
    if (with_margins != 1) {
        // A favourite without a margin key has none to lose.
        fav_DeleteMarginKey(state->printer, state->model, kLastSettingsFavorite);
        return true;
    }
    if (!dm_ReadNumber(FUNC_MARGIN_PLACE, image.data(), block.data(), &place) ||
        !dm_ReadNumber(FUNC_DM_ORIENTATION, image.data(), block.data(), &orientation))
        return false;
    return fav_SaveMargins(state->printer, state->model, place, kLastSettingsFavorite, orientation) != 0;
}

}  // namespace

bool CreateFavoriteState(SheetState* state)
{
    if (state == nullptr)
        return false;
    FreeFavoriteState(state);
    // The zeroed block matters: capacity 0 means the list is not loaded yet, and the null pointers
    // let FreeFavoriteState run on a state whose work copy and removal list were never made.
    auto* favorites = static_cast<FavoriteState*>(std::calloc(1, sizeof(FavoriteState)));
    if (favorites == nullptr)
        return false;
    favorites->entries = CreateKeyedList();
    if (favorites->entries == nullptr) {
        std::free(favorites);
        return false;
    }
    // The sheet gets the state only when the list exists too, so a failure leaves it with no state
    // rather than half of one.
    state->favorites = favorites;
    return true;
}

void FreeFavoriteState(SheetState* state)
{
    if (state == nullptr || state->favorites == nullptr)
        return;
    FavoriteState* favorites = state->favorites;
    // The entries go first, while the list still leads to them.
    ClearFavoriteEntries(favorites);
    DestroyKeyedList(&favorites->entries);
    std::free(favorites->work_settings);
    std::free(favorites->removed);
    std::free(favorites);
    // With the pointer cleared, a second call returns at once instead of freeing the same memory
    // again.
    state->favorites = nullptr;
}

void SaveSheetOnClose(SheetState* state, const void* devmode, const void* settings, int keep)
{
    if (state == nullptr)
        return;
    // Only the settings of a document are a favourite's; a failed step stores nothing more.
    if (keep && devmode != nullptr && settings != nullptr && state->model != nullptr &&
        (state->kind_flags & kDocumentSheet) != 0)
        keep_last_settings(state, devmode, settings);
    FreeFavoriteState(state);
}

// ---- Entries -----------------------------------------------------------------------------------

FavoriteEntry* NewFavoriteEntry(const WCHAR* name, const WCHAR* comment, DWORD flag, WORD number, WORD icon)
{
    auto* entry = static_cast<FavoriteEntry*>(std::calloc(1, sizeof(FavoriteEntry)));
    if (entry == nullptr)
        return nullptr;
    entry->comment = copy_comment(comment);
    // The comment is the second allocation; when it fails the entry is given back, so the caller
    // gets a whole entry or null.
    if (entry->comment == nullptr) {
        std::free(entry);
        return nullptr;
    }
    CopyFavoriteText(entry->name, kFavoriteNameChars, name);
    entry->flag = flag;
    entry->number = number;
    entry->icon = icon;
    return entry;
}

void FreeFavoriteEntry(FavoriteEntry* entry)
{
    if (entry == nullptr)
        return;
    std::free(entry->comment);
    std::free(entry);
}

int FavoriteEntryCount(const FavoriteState* favorites)
{
    // A missing state or list counts as empty, so loops over the entries need no check of their
    // own.
    return favorites != nullptr && favorites->entries != nullptr && favorites->entries->count > 0
               ? favorites->entries->count
               : 0;
}

FavoriteEntry* FavoriteEntryAt(const FavoriteState* favorites, int position)
{
    if (favorites == nullptr || favorites->entries == nullptr)
        return nullptr;
    return static_cast<FavoriteEntry*>(KeyedListGetAt(favorites->entries, position));
}

int FindFavoriteNumber(const FavoriteState* favorites, WORD number)
{
    // The search runs in list order, so the first entry wins if a number occurs twice.
    for (int i = 0; i < FavoriteEntryCount(favorites); ++i)
        if (FavoriteEntryAt(favorites, i)->number == number)
            return i;
    return -1;
}

bool AppendFavoriteEntry(FavoriteState* favorites, FavoriteEntry* entry)
{
    return favorites != nullptr && entry != nullptr && KeyedListAdd(favorites->entries, entry->number, 0xFFFF, entry);
}

bool InsertFavoriteEntry(FavoriteState* favorites, int position, FavoriteEntry* entry)
{
    // The count accepts a null state, so it can be taken before the check that follows.
    const int count = FavoriteEntryCount(favorites);
    if (favorites == nullptr || entry == nullptr || position < 0 || position > count)
        return false;
    // The list inserts before an existing node only: the end is an append.
    if (position == count)
        return AppendFavoriteEntry(favorites, entry);
    return KeyedListInsertAt(favorites->entries, position, entry->number, 0xFFFF, entry) != 0;
}

bool RemoveFavoriteEntry(FavoriteState* favorites, int position)
{
    FavoriteEntry* entry = FavoriteEntryAt(favorites, position);
    // The entry is fetched before the removal, as the list no longer leads to it afterwards. It is
    // freed only when the list has let it go; otherwise the list would keep a pointer to freed
    // memory.
    if (entry == nullptr || !KeyedListRemoveAt(favorites->entries, position))
        return false;
    FreeFavoriteEntry(entry);
    return true;
}

void ClearFavoriteEntries(FavoriteState* favorites)
{
    // Entries are taken from the end. The break is needed because a failed removal leaves the
    // count unchanged and the loop would never finish.
    while (FavoriteEntryCount(favorites) > 0)
        if (!RemoveFavoriteEntry(favorites, FavoriteEntryCount(favorites) - 1))
            break;
}

// ---- Texts and settings --------------------------------------------------------------------------

void CopyFavoriteText(WCHAR* out, int chars, const WCHAR* text)
{
    if (out == nullptr || chars <= 0)
        return;
    int n = 0;
    // One place is kept for the terminator: with chars 4, "abcdef" becomes "abc". A null text
    // gives an empty field.
    for (; text != nullptr && n < chars - 1 && text[n] != 0; ++n)
        out[n] = text[n];
    out[n] = 0;
}

bool TakeSheetPrivateItems(void* favorite_devmode, const void* sheet_devmode)
{
    if (favorite_devmode == nullptr || sheet_devmode == nullptr)
        return false;
    // Items are copied one at a time, so after a false the favourite's settings may already hold
    // some of the sheet's values.
    for (WORD id : kFavoritePrivateItems) {
        // The whole field as the sheet holds it.
        ItemLocation to{}, from{};
        if (dma_FindItem(id, favorite_devmode, nullptr, &to) != 0 ||
            dma_FindItem(id, sheet_devmode, nullptr, &from) != 0 || to.address == nullptr ||
            from.address == nullptr || to.item == nullptr || to.item->max_bytes <= 0)
            return false;
        // The length comes from the favourite's item and is used for both sides.
        std::memcpy(to.address, from.address, static_cast<std::size_t>(to.item->max_bytes));
    }
    return true;
}

bool RemoveIndexNumber(WORD* list, int capacity, WORD number)
{
    // The first 0 ends the list, so entries behind it are not searched and the number 0 is never
    // found.
    for (int i = 0; list != nullptr && i < capacity && list[i] != 0; ++i) {
        if (list[i] != number)
            continue;
        for (int j = i; j + 1 < capacity; ++j)
            list[j] = list[j + 1];
        // Needed when the list was full: dropping 5 from 3, 5, 7 at capacity 3 moves up to 3, 7,
        // 7, and this makes it 3, 7, 0.
        list[capacity - 1] = 0;
        return true;
    }
    return false;
}
