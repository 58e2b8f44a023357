// The sheet's favourites state: made empty, freed with its entries.
#include "driver_ui/pages/favorite_state.h"

#include <cstdlib>

#include "driver_core/settings/sheet_state.h"

// Manages the life of the favourites state that hangs from a SheetState: creating one first drops
// the state already there, and closing the sheet goes through the same FreeFavoriteState, which
// accepts a null sheet or a missing state.
bool CreateFavoriteState(SheetState* state)
{
    if (state == nullptr)
        return false;
    FreeFavoriteState(state);
    auto* favorites = static_cast<FavoriteState*>(std::calloc(1, sizeof(FavoriteState)));
    if (favorites == nullptr)
        return false;
    // The 0 left by calloc would mean the first entry.
    favorites->selected = -1;
    state->favorites = favorites;
    return true;
}

void FreeFavoriteState(SheetState* state)
{
    if (state == nullptr || state->favorites == nullptr)
        return;
    FavoriteEntry* entry = state->favorites->entries;
    while (entry != nullptr) {
        // Read before the entry that holds it is freed.
        FavoriteEntry* next = entry->next;
        std::free(entry->name);
        std::free(entry);
        entry = next;
    }
    std::free(state->favorites);
    // Cleared so that a second call finds nothing to free.
    state->favorites = nullptr;
}

void SaveSheetOnClose(SheetState* state, const void*, const void*, int)
{
    FreeFavoriteState(state);
}
