// Text and byte helpers on the module heap.
#pragma once

#include "language_monitor/port/lm_port_context.h"

char* LmDuplicateAnsi(const char* text);
WCHAR* LmDuplicateWide(LPCWSTR text);
// Appends `tail` to `*text` (which may be NULL), replacing the block; false on no memory.
bool LmAppendAnsi(char** text, const char* tail);
// Wide to ANSI (CP_ACP) on the module heap.
char* LmWideToAnsi(LPCWSTR text);
// The pending bytes of a port.
bool LmAppendPending(LmPortContext* port, const BYTE* bytes, DWORD count);
void LmRemovePending(LmPortContext* port, DWORD count);
void LmDropPending(LmPortContext* port);
