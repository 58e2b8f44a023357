// Shortcuts to the sheet's model and settings: its capability flags, the variant of the main
// tab, one setting of a message's context, and the sheet's font table.
#pragma once

#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct SheetState;
struct MsgContext;

// The sheet's capability set tested with the settings core's rule: 0xFFFF0000 + n is flag n,
// any other value a mask over the first 32 bits. 0 before the flags are loaded.
int SheetHasModelFlag(const SheetState* state, DWORD flag);
// The level of the model's options: 0 without the capability mask 0x8000000, else 2 with model
// flag 38 and 1 without. 1, or 0 without an argument.
int GetModelOptionLevel(const SheetState* state, int* level);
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

// Statuses of ResolveFontSetting.
constexpr int FONT_RESOLVED_NONE = 0;
constexpr int FONT_RESOLVED_DIRECT = 1;     // the setting's face is in the sheet's font table
constexpr int FONT_RESOLVED_FALLBACK = 2;   // no model font of that name: the fallback face
constexpr int FONT_RESOLVED_MODEL = 3;      // a model (device) font, shown with its face
constexpr int FONT_RESOLVED_LAST = 4;       // the face was not in the table: the fallback face's record

// The font-table record for the face name the setting holds, with the character set and pitch
// and family it is shown with: the table's own record, else the face a model font of that name
// is shown with (its character set and pitch from the model), else the fallback face (string
// 735). Null and FONT_RESOLVED_NONE when nothing is found.
const LOGFONTW* ResolveFontSetting(HWND page, const SheetState* state, WORD func_id, int* status, BYTE* char_set,
                                   BYTE* pitch_and_family);
