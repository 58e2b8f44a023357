// Which tabs a sheet shows, and the flat page list of a sheet: each tab (in the variant the
// model and the settings select) followed by its sub-dialogs.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

struct SheetState;

constexpr int SHEET_DEVICE = 1;    // printer properties
constexpr int SHEET_DOCUMENT = 2;  // printing preferences
constexpr int kMaxTabs = 20;

// The tab list of the sheet kind into `list` (kMaxTabs slots): the alternate list for models
// of class 3 and 4, the fax tab only for class 4. 1, or 0 for another kind or a list too long.
int local_SetWndInfoList(int sheet_kind, int model_class, int alternate, int* count, const WndInfo** list);
// Copies a tab list into `list` (kMaxTabs slots), leaving out the fax tab unless `with_fax`.
// Before a 21st tab it says so in a message box, stores kMaxTabs as the count and fails.
int CopyWndInfoList(const WndInfo* const* tabs, int tab_count, int with_fax, int* count, const WndInfo** list);
// The variant of the tab the model and the settings select (the tab itself when none does).
const WndInfo* SelectTabVariant(int alternate, const void* devmode, const void* settings, const WndInfo* tab,
                                SheetState* state);
// The number of page-list entries, and a zeroed array of that many (std::free); null on failure.
const WndInfo** CountPages(const void* devmode, const void* settings, int sheet_kind, SheetState* state, int* count,
                           int model_class);
// Fills the array: each tab's selected variant, then its sub-dialogs. 1, or 0.
int BuildPageList(const void* devmode, const void* settings, int sheet_kind, SheetState* state,
                  const WndInfo** pages, int model_class);
