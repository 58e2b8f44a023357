// The framework of one sheet: its page registry (a writable copy of the control table of every
// dialog in its page list, by tab id) and the option lists its pages share, with the access to
// the dialogs' control records through the registry.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"
#include "platform/win32/module.h"

struct KeyedList;
struct MsgContext;
struct OptionList;
struct OptionItem;
struct DddContext;

struct SheetFramework {
    CtrlTable* registry[kTabIdCount];  // null for a tab id not in the page list
    KeyedList* option_cache;           // OptionCacheEntry by (FuncID, 0xFFFF)
};

struct OptionCacheEntry {
    WORD func_id;
    OptionList* list;
    LONG references;
};

// The registry from the page list (slot n: the first entry with id n) and an empty cache; null
// when memory is short or an entry's id is above 58.
SheetFramework* CreateSheetFramework(const WndInfo* const* pages, int count);
// Frees the registry copies and every cached list, whatever its count, with the record.
void FreeSheetFramework(SheetFramework* framework);

// ---- The registry, through a page window's sheet ---------------------------------------------------

// The registry copy of the tab's table: null when the id is above 58 or not registered.
CtrlTable* GetTabCtrlTableHeader(HWND window, int tab_id);
// The tab's controls and their count: 1, or 0 (null and 0) when it is not registered.
int GetTabCtrls(HWND window, int tab_id, const CtrlInfo** ctrls, int* count);
const CtrlInfo* GetTabCtrlTable(HWND window, int tab_id);
int GetTabCtrlCount(HWND window, int tab_id);  // -1 when not registered
const CtrlInfo* FindCtrlInfo(HWND window, int tab_id, int ctrl_id);
// The first control of the context's tab that shares the record's links and has the kind (the
// edit paired with an up-down control).
const CtrlInfo* FindCompanionCtrl(const MsgContext* context, HWND window, const CtrlInfo* ctrl, SHORT kind);

// ---- Option lists, built once per sheet and FuncID ----------------------------------------------

constexpr int OPTION_LIST_NONE = -2;  // the settings core builds no list for the FuncID

// The list from the cache with its count raised, else built from the page's current settings in
// the sheet's unit and cached with count 1: 0, OPTION_LIST_NONE, or -1 on any other failure.
int GetOptionList(HWND page, HINSTANCE resources, DddContext* model, WORD func_id, const void* caller_data,
                  OptionList** out);
// Lowers the count; at 0 the list and its entry are freed.
void ReleaseOptionList(HWND page, WORD func_id);
// The cached list built again from the page's current settings, its count kept: 1 with the new
// list (also in *out when given), 0 when it is not cached or cannot be built (the old one stays).
int RebuildOptionList(HWND page, HINSTANCE resources, DddContext* model, WORD func_id, OptionList** out);
// The cached list of a FuncID, of link n of a control, of its current link; the count stays.
OptionList* CtxFindOptionList(const MsgContext* context, WORD func_id);
OptionList* GetCtrlOptionList(HWND window, const CtrlInfo* ctrl, int n);
OptionList* GetCtrlCurOptionList(HWND window, const CtrlInfo* ctrl);
// The list's data (its items); null without a list.
const OptionItem* OptionListGetData(const OptionList* list);
const OptionItem* GetCtrlOptionData(HWND window, const CtrlInfo* ctrl);
// The data of the FuncID's list, building and caching the list when needed: 1, or 0.
int CtxGetOptionData(const MsgContext* context, WORD func_id, const OptionItem** out);
// The item that equals the setting's current value, building the list when needed: 1, or 0
// when the value is not among the options.
int CtxGetCurOptionItem(const MsgContext* context, WORD func_id, const OptionItem** out);
// That item's display text: 1, or 0.
int CtxGetCurOption(const MsgContext* context, WORD func_id, const WCHAR** out);
// Whether two value cells (as dm_GetValue writes them: a number, or a text's pointer) hold the
// same value of the type.
bool SameSettingValue(WORD type, const void* a, const void* b);
// The first item whose value equals the value (the cell as dm_GetValue writes it), -1 when none.
LONG FindOptionIndex(const OptionList* list, const void* value, WORD type);
