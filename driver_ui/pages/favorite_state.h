// The favourites state of one open sheet: which favourite the user chose and the entries the
// favourites page lists. The sheet session makes it with the sheet and lets it go when the
// sheet closes.
#pragma once

#include "platform/win32/types.h"

struct SheetState;

// One favourite as the page lists it.
struct FavoriteEntry {
    WCHAR* name;  // owned
    FavoriteEntry* next;
};

struct FavoriteState {
    int selected;  // the chosen entry's position, -1 for none
    int entry_count;
    FavoriteEntry* entries;  // owned
};

// A new, empty state kept in the sheet state (one already there is freed first): true, or
// false when memory is short.
bool CreateFavoriteState(SheetState* state);
// Frees the sheet's state with its entries and clears it.
void FreeFavoriteState(SheetState* state);
// At sheet destruction: the selections the user made are stored and the favourites state freed.
// The selections are not stored yet, so only the state goes.
void SaveSheetOnClose(SheetState* state, const void* devmode, const void* settings, int result_set);
