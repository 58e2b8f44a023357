// Small file and text utilities of the settings core.
#pragma once

#include "platform/win32/types.h"

// 1 and the value of decimal digits or of "0x"/"0X" and hexadecimal digits (32-bit,
// wrapping); 0 for anything else, an empty text included.
int ParseDecOrHex(LPCWSTR text, DWORD* value);
// The size of a global-heap block, 0 for anything else.
SIZE_T GetGlobalSize(const void* block);
// The size of an existing file, 0 when it cannot be opened or measured.
DWORD GetFileSizeByName(LPCWSTR path);
// 1 when the file's last write lies at least `seconds` in the past; else 0 (also for a
// missing file or a time in the future).
int IsFileOlderThan(LPCWSTR path, DWORD seconds);
int WcsnLen(LPCWSTR text, int maximum);
int StrnLen(const char* text, int maximum);
// Appends as much of `text` as fits; the buffer always ends with a terminator within
// `capacity`; a capacity of 0 changes nothing.
void WcsnCat(WCHAR* buffer, int capacity, LPCWSTR text);
// Frees a global-heap block when the pointer is not null.
void FreeIfSet(void* block);
// The decimal number at the start of a wide text (as _wtoi).
int WideToInt(LPCWSTR text);
BOOL DeleteFileByName(LPCWSTR path);
int UnsignedAtLeast(DWORD value, DWORD minimum);
