// Shortcuts to the sheet's model and settings: its capability flags, the variant of the main
// tab, one setting of a message's context, and the sheet's font table.
#pragma once

#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/types.h"

struct SheetState;
struct MsgContext;

// The sheet's capability set tested with the settings core's rule: 0xFFFF0000 + n is flag n,
// any other value a mask over the first 32 bits. 0 before the flags are loaded.
int SheetHasModelFlag(const SheetState* state, DWORD flag);
// The main tab's variant: 0 when `enable` is 0 or an argument is missing, 3 with model flag
// 47, else 2 when the 8-bit setting 4359 is 3 or 4, 1 for other values, 0 when it cannot be read.
int GetMainTabVariant(int enable, const void* devmode, const void* settings, const SheetState* state);
// One setting of the context's current settings (8 bytes as dm_GetValue writes them): 1, or 0.
int ReadCtxSetting(const MsgContext* context, WORD func_id, void* value);

// Statuses of FindSheetFont.
constexpr int FONT_FOUND = 0;
constexpr int FONT_BAD_ARGUMENT = 2;
constexpr int FONT_NO_TABLE = 10;
constexpr int FONT_NOT_FOUND = 11;

// The record of the face (an exact match) in the sheet's font table; null and the status when
// there is none.
const LOGFONTW* FindSheetFont(const SheetState* state, const WCHAR* face, int* status);
