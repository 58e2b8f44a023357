// The services of the sheet state that the framework, the control kinds and the pages share:
// the model and its flags, the unit the sheet shows lengths in, the small values a dialog keeps
// for the next one, the tooltip windows, the page titles, the once-per-sheet flags, the
// printer's port name and help file, and the captured backgrounds of bitmap controls.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "platform/gdi/gdi.h"

struct MsgContext;
struct SheetFramework;

// ---- The model and the framework ----------------------------------------------------------------

DddContext* GetPageModel(HWND window);
KeyedList* GetSheetOptionCache(HWND window);
SheetFramework* GetPageRegistry(HWND window);
// Reads the model's 96 capability flags once: 1, or 0 when they cannot be read.
int LoadSheetModelFlags(SheetState* state);
// A copy of the flags: 1, or 0 before they were loaded.
int GetSheetModelFlags(const SheetState* state, DWORD words[3]);

// ---- Units ---------------------------------------------------------------------------------------

// The user locale's measurement (1 U.S., 0 metric) on models with the flag mask 0x800000 when
// the locale answers, else 0; kept and answered.
int InitLocaleMeasure(SheetState* state);
int GetLocaleMeasure(const SheetState* state);
// The sheet's unit (1 inches, 0 millimetres): set back to the locale's at each activation.
void ResetSheetUnit(SheetState* state);
void SetSheetUnit(SheetState* state, int unit);
int GetSheetUnit(const SheetState* state);

// ---- What one dialog keeps for the next ---------------------------------------------------------

WORD GetSavedOwnerValue(const SheetState* state);
void SetSavedOwnerValue(SheetState* state, WORD value);
// A setting whose display name becomes the caption of the next dialog initialised.
WORD GetPendingCaptionId(const SheetState* state);
void SetPendingCaptionId(SheetState* state, WORD func_id);
// Set by an edit so that the next page-leave skips its validation; cleared at each activation.
int GetSkipValidation(const SheetState* state);
void SetSkipValidation(SheetState* state, int skip);
// The tooltip window of main-sheet pages (window type 1) or of the other dialogs.
HWND GetSheetWindow(const SheetState* state, SHORT window_type);
void SetSheetWindow(SheetState* state, SHORT window_type, HWND window);
// 128 characters; a text is kept only when its ANSI form is shorter than 128 bytes: 1, or 0.
const WCHAR* GetSheetTextBuffer(const SheetState* state);
int SetSheetTextBuffer(SheetState* state, const WCHAR* text);

// ---- Page titles and once-per-sheet flags --------------------------------------------------------

// One slot per page and a null end: 1, or 0.
int AllocPageTitles(SheetState* state, int page_count);
void FreePageTitles(SheetState* state);
int GetWarningsShown(const SheetState* state);
void SetWarningsShown(SheetState* state);
void ClearWarningsShown(SheetState* state);
// Whether the sheet-wide work of this apply or reset was done (by the context's sheet).
int MsgCtxGetSheetDone(const MsgContext* context);
void MsgCtxSetSheetDone(const MsgContext* context, int done);
// The tab of the page activated last; -1 without a sheet state.
int GetMainTabId(HWND window);

// ---- The printer ---------------------------------------------------------------------------------

// The optional component's probe for the model, kept for the device tab.
int ProbeSheetOptionMode(SheetState* state);
int GetSheetOptionMode(const SheetState* state);
// Copies the printer's port name: 1 when a copy already existed, else 0 (also on failure).
int CacheSheetPortName(SheetState* state);
void FreeSheetPortName(SheetState* state);
// The help file of the printer's driver; empty when the driver names none or one that does
// not fit the 260 characters. 1 with a path, 0 without.
int LoadSheetHelpPath(SheetState* state);
// The same path of the printer's driver into `out` (kSheetHelpPathChars).
int GetDriverHelpFile(HANDLE printer, WCHAR* out);
const WCHAR* GetSheetHelpPath(const SheetState* state);

// ---- Records of other parts kept by the sheet ----------------------------------------------------

void SetFavoriteState(SheetState* state, FavoriteState* favorites);
FavoriteState* GetFavoriteState(const SheetState* state);
FavoriteState* GetPageFavoriteState(HWND window);
ToolTipRecord* GetToolTipRecord(const SheetState* state);
void SetToolTipRecord(SheetState* state, ToolTipRecord* record);
PreviewTipTexts* GetPreviewTipTexts(const SheetState* state);
void SetPreviewTipTexts(SheetState* state, PreviewTipTexts* texts);

// ---- Captured backgrounds of bitmap controls ---------------------------------------------------

struct BitmapEntry {
    int ctrl_id;
    HDC dc;
    HBITMAP bitmap;  // selected into the dc
    int value1;
    int value2;
    BitmapEntry* next;
};

// Appends an entry for the control's id to the list of its page's sheet: 1, or 0.
int AddBitmapEntry(HWND control, HDC dc, HBITMAP bitmap, int value1, int value2);
BitmapEntry* FindBitmapEntry(HWND control);
// Unlinks the entry, deletes its dc and then its bitmap, and frees it: 1, or 0 without one.
int RemoveBitmapEntry(SheetState* state, int ctrl_id);
// Every entry's dc and bitmap deleted, from the last entry to the first.
void FreeBitmapEntries(SheetState* state);
// The bold and bold-italic label fonts of the style check boxes deleted and their slots cleared.
void FreeStyleFonts(SheetState* state);
