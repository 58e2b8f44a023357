// The property pages of a sheet's page list: one PROPSHEETPAGEW for every tab, with its title.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"
#include "platform/ui/property_sheet.h"

struct SheetState;

// One zero-filled 96-byte record per entry that has a PageInfo, in list order (std::free), with
// PSP_HASHELP, the template and the dialog procedure; a title string adds PSP_USETITLE, and so
// does a title setting whose model-data name can be read (kept in the sheet's page titles).
// The caller completes each record (instance, lParam, callback). Null on failure.
PROPSHEETPAGEW* BuildPropSheetPages(const WndInfo* const* pages, SheetState* state, int count, int* page_count);
