// The rendering module's binding of the settings item library "dorvkkdm": every single setting
// the module reads or writes passes through it.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Binds the library for one more user (under lock 4): the file named by string 32766 of
// `module` in the module directory, with both "dma_GetValue" and "dma_SetValue" found. True
// when bound; a failed bind keeps no reference, so its caller never unbinds.
bool dmb_Bind(HMODULE module);
// Drops one reference; the last one frees the library and forgets both entry points.
void dmb_Unbind();

// Reads one item: 0 done, 1 unknown FuncID, 0x10 failure or not bound, other codes of the
// library passed on. Items 0x9029 and 0x9031 are answered without the library. Texts and font
// records come back as pointers into the buffers. An exception inside the library is caught
// and traced; the read then answers 0x10 with value type 1.
WORD dmb_GetValue(WORD func_id, const void* devmode, const void* settings_block, WORD* out_type, LONG* out_length,
                  void* out_value);
// Writes one item; `value` points to the number, or to a pointer for texts and font records.
// The library's code, 0x10 when not bound.
WORD dmb_SetValue(WORD func_id, void* devmode, void* settings_block, WORD type, LONG length, const void* value);
// Writes one item given as the variadic argument itself (a number of `length` bytes, or a text
// or record pointer): -1 without a DevmodeBuffer, 8 for a number longer than 8 bytes, else the
// library's code.
int dmb_SetValueV(void* devmode, void* settings_block, WORD func_id, WORD type, LONG length, ...);
