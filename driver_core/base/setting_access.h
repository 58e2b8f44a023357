// Single-setting reads and writes by FuncID, as every part of the settings core makes them.
// Each driver module supplies these three itself: the user-interface module over the item
// engine it links, the rendering module over the settings item library it binds at run time.
#pragma once

#include "platform/win32/types.h"

// Reads one item; text and font items come back as pointers into the caller's buffers.
WORD dm_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type, LONG* out_length,
                 void* out_value);
// Writes one item; value points to the number, or to a pointer for texts and font records.
WORD dm_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG size, const void* value);
// The type an item is stored in, where the module knows its dictionary; else 0, and callers
// take the type the read answered.
WORD dm_GetStoredType(WORD func_id, const void* devmode, const void* settings_block);

// What both builds share around their reads.

// Items 0x9029 and 0x9031 are constants of the format, answered without any dictionary:
// true when `func_id` is one of them, with `*code` the read's answer.
bool dm_AnswerConstantItem(WORD func_id, WORD* out_type, LONG* out_length, void* out_value, WORD* code);
// A text or font item comes back from the dictionary as its offset within its area (0 the
// DEVMODE, 1 the extension 1576 bytes into it, 2 the settings block); this turns the offset in
// `value` into a pointer into the caller's buffers.
void dm_OffsetToPointer(WORD area, const void* devmode, const void* settings_block, void* value);
