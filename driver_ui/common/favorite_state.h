// The favourites of one open sheet: the entries the favourites combo lists (in the order of the
// store's "UserIndex"), the name and comment the add dialog edits, the combo's flags of one
// drop-down, and the work copy the management dialog shows. The sheet session makes the state
// with the sheet; when the sheet closes its settings are kept as the last used ones.
#pragma once

#include "driver_core/user_store/usr_store.h"
#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct SheetState;
struct KeyedList;
struct DddContext;

// The settings the favourites use.
constexpr WORD FUNC_FAVORITE_ICONS = 0x9018;  // options 1 to n-1 the presets, n the user's icon
constexpr WORD FUNC_FAVORITE_POSITION = 442;  // byte: the selected entry's position
constexpr WORD FUNC_FAVORITE_MARGINS = 387;   // 1: the paper margins are kept with a favourite
constexpr WORD FUNC_MARGIN_PLACE = 463;       // byte: 1 the margins are the user's, 0 the printer's
constexpr WORD FUNC_FAVORITE_VERSION = 258;   // the driver's version, kept when presets are made

// Favourite 1 is the reference the selection falls back to; favourite 2 the last used settings.
constexpr WORD kReferenceFavorite = 1;
constexpr WORD kLastSettingsFavorite = 2;
// The list holds the options of FUNC_FAVORITE_ICONS and this many more.
constexpr int kFavoriteSpareEntries = 23;
// What the user types: a name of 32 characters, a comment of 255.
constexpr int kFavoriteNameLimit = 32;
constexpr int kFavoriteCommentLimit = 255;

// One favourite as the combo lists it; names and comments as long as the store keeps them.
struct FavoriteEntry {
    WCHAR name[kFavoriteNameChars];
    WCHAR* comment;  // owned, never null
    DWORD flag;      // 0 a preset, else the user's own
    WORD number;     // its "UserSel%02d"
    WORD icon;       // the option of FUNC_FAVORITE_ICONS whose picture it shows
};

struct FavoriteState {
    BYTE* work_settings;  // a whole DevmodeBuffer while the management dialog is open
    KeyedList* entries;   // FavoriteEntry in list order (position 0 the first of "UserIndex")
    WCHAR new_name[kFavoriteNameChars];
    WCHAR new_comment[kFavoriteCommentChars];  // also the selected entry's, the combo's tooltip
    int manage_selection;                      // the row the management dialog selects first
    int modified;         // the sheet's settings differ from the selected favourite
    HWND combo_tips;      // the tooltip window the combo was registered with, once per sheet
    int capacity;         // 0 until the list was loaded
    int ignore_next_selection;
    int selection_cancelled;
    int dropped_down;
    int* removed;         // capacity positions removed in the management dialog
    int removed_count;
};

// A new, empty state kept in the sheet state (one already there is freed first): true, or
// false without a sheet state or when memory is short.
bool CreateFavoriteState(SheetState* state);
// Frees the sheet's state with its entries and clears it.
void FreeFavoriteState(SheetState* state);
// At sheet destruction: with `keep` a document sheet's settings (with a paper the printer
// supports) become favourite 2, with the printer's margins when the settings keep margins
// with favourites (else its margin key goes); then the state is freed in every case.
void SaveSheetOnClose(SheetState* state, const void* devmode, const void* settings, int keep);

// ---- Entries -----------------------------------------------------------------------------------

// A new entry with copies of the texts (cut to their fields), or null when memory is short.
FavoriteEntry* NewFavoriteEntry(const WCHAR* name, const WCHAR* comment, DWORD flag, WORD number, WORD icon);
void FreeFavoriteEntry(FavoriteEntry* entry);
int FavoriteEntryCount(const FavoriteState* favorites);
FavoriteEntry* FavoriteEntryAt(const FavoriteState* favorites, int position);
// The position of the entry of a favourite number, -1 when none.
int FindFavoriteNumber(const FavoriteState* favorites, WORD number);
// The entry goes to the end or to a position (0 to the count): true, or false (it is the
// caller's still).
bool AppendFavoriteEntry(FavoriteState* favorites, FavoriteEntry* entry);
bool InsertFavoriteEntry(FavoriteState* favorites, int position, FavoriteEntry* entry);
// Removes the entry at the position and frees it: true, or false when there is none.
bool RemoveFavoriteEntry(FavoriteState* favorites, int position);
void ClearFavoriteEntries(FavoriteState* favorites);

// ---- Texts and settings --------------------------------------------------------------------------

// A bounded copy of a text into a field of `chars` characters with its terminator.
void CopyFavoriteText(WCHAR* out, int chars, const WCHAR* text);
// The favourite's copy of the settings takes the sheet's own values of what never travels with
// a favourite (kFavoritePrivateItems): true, or false when one cannot be copied.
bool TakeSheetPrivateItems(void* favorite_devmode, const void* sheet_devmode);
// Number `n` (1 to capacity) dropped from an index list of `capacity` entries: later entries
// move up and a 0 fills the end. True when it was there.
bool RemoveIndexNumber(WORD* list, int capacity, WORD number);
