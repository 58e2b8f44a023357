// The user-interface module's services the settings core relies on: process attach, the
// resource bracket of exports, value records, sheet state, unit flags and conversions, and
// the keyed list.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

// The state shared by the pages of one open property sheet.
struct SheetState {
    WCHAR* printer_name;
    DddContext* ddd;
    int sheet_kind;
    int editable;
    void* host_callback;
    void* page_registry;
};

// Process attach creates locks 0 to 6, stores the module handle and registers the rule engine
// with the default pass and the stamp store with the rules; detach deletes the locks and
// unregisters both.
// An attach whose locks cannot all be made fails (0) and leaves none behind, so that no
// shared state ever runs unlocked; otherwise 1.
int DllInitialize(HINSTANCE module, DWORD reason);

// Holds a reference on the resource module for the life of an export.
struct ResourceBracket {
    ResourceBracket();
    ~ResourceBracket();
    ResourceBracket(const ResourceBracket&) = delete;
    ResourceBracket& operator=(const ResourceBracket&) = delete;
};

// Frees one global-heap block: 1, or 0 for none.
int FreeValueRecord(void* block);

// The sheet state a page window carries, or none.
SheetState* GetPageSheetState(HWND page);
// Until the window layer keeps dialog user data, pages register their state here.
void ui_SetPageSheetState(HWND page, SheetState* state);

// 1 with [0] = 1 when the model has flag 34 and the locale measures in U.S. units and [1] = 1
// when it has flag 35; 0 without state or output, or when the locale cannot be read.
int GetUnitFlags(SheetState* state, DWORD flags[2]);

// Direction 2 turns a stored value into the shown one, 1 back. 1 for the converted FuncIDs
// (268, 269, 311, 324, 1856 in tenths; 392 to 403 as exponents over base 1, 256 or 65536);
// any other: out = value, 0.
int ConvertUnitValue(int direction, WORD func_id, int value_type, LONG value, LONG* out);
// The value in 0.01 inch, limited to -19 .. 19 for 268, 269 and 324.
LONG ClampAdjustValue(LONG value_mm, WORD func_id);

struct KeyedListNode {
    ULONGLONG key;
    ULONGLONG subkey;
    void* data;
    KeyedListNode* next;
};
struct KeyedList {
    int count;
    KeyedListNode* head;
};
// Puts a node at the head: 1, or 0 without a list or data or when memory is short.
int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data);
// The newest node's data with the iterator at the next node; none for an empty list.
void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator);
// The iterator's data with the iterator advanced; none at the end.
void* KeyedListNext(KeyedListNode* iterator, KeyedListNode** next);
// The data of the index-th node in the order of adding (0 the first added); none past the end.
void* KeyedListGetAt(KeyedList* list, int index);
// Frees the nodes (not their data).
void KeyedListFree(KeyedList* list);
