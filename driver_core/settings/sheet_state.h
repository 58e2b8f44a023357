// The state shared by the pages of one open property sheet, and the page windows that carry it.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct DddContext;

struct SheetState {
    WCHAR* printer_name;
    DddContext* ddd;
    int sheet_kind;
    int editable;
    void* host_callback;
    void* page_registry;
};

// The sheet state a page window carries, or none.
SheetState* GetPageSheetState(HWND page);
// Until the window layer keeps dialog user data, pages register their state here.
void ui_SetPageSheetState(HWND page, SheetState* state);
