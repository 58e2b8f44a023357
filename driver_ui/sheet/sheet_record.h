// The sheet record's life: made with its copies of the settings, page stores and runtime
// lists, set back or committed as the sheet is cancelled or applied, and freed with everything
// it still holds.
#pragma once

#include "driver_core/settings/sheet_state.h"

// Copies the settings (the buffers made when missing) and the extra block with its size: 1, or 0
// when the source is not a valid copy or memory is short.
int CopySettings(SettingsCopy* to, const SettingsCopy* from);
// Frees the buffers and the extra block, and empties the copy.
void FreeSettingsCopy(SettingsCopy* copy);

// A record with current and initial copies of `settings`, the committed copy when a valid
// third copy is given, three page stores and the runtime lists; null on any failure, with
// nothing left behind.
SheetRecord* CreateSheetRecord(HWND sheet_window, SheetState* state, const SettingsCopy* settings,
                               const SettingsCopy* committed);
// Frees the copies, every page store and runtime list with what they still hold, and the
// record; clears the pointer.
void FreeSheetRecord(SheetRecord** record);
// current := the committed copy when there is one and `use_initial` is 0, else the initial one.
int RestorePageSettings(SheetRecord* record, int use_initial);
// The committed copy (made when missing) := current.
int CommitPageSettings(SheetRecord* record);
// The current or initial DevmodeBuffer and SettingsBlock of a page's record: 1, or 0.
int GetPageSettings(HWND page, void** devmode, void** settings);
int GetPageInitialSettings(HWND page, void** devmode, void** settings);
