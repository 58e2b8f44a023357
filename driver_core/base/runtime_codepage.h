// Code-page conversions of the settings core; every returned buffer is new, zero-filled and
// freed by the caller with FreeIfSet.
#pragma once

#include "platform/win32/types.h"

// The code page itself for UTF-8 or an installed code page, else the ANSI code page.
UINT ValidCodePage(UINT code_page);
// Wide text to a code page: 1 with the new text and its length in bytes without terminator.
int AnsiToCodePage(LPCWSTR text, char** out, int* bytes, UINT code_page);
// Multi-byte text to wide: 1 with the new text and its length in characters with terminator.
int CodePageToWide(const char* text, WCHAR** out, int* chars, UINT code_page);
// New wide text; `chars` counts characters, a lead byte and its trail byte counting one.
WCHAR* MultiByteToWideAlloc(UINT code_page, const char* text, int* chars);
// The number of characters of the text; converts into `out` only when `capacity` is above 0.
int CodePageToWideBuf(UINT code_page, WCHAR* out, const char* text, int capacity);
// New UTF-8 text and its size in bytes with terminator.
char* WideToUtf8(LPCWSTR text, int* size);
// The size needed with terminator; converts when a buffer is given (a buffer too small gets
// an empty text). 0 for a negative size or a missing buffer with a size above 0.
int WideToUtf8Buf(LPCWSTR text, char* out, int size);
char* WideToCodePage(UINT code_page, LPCWSTR text);
int WideToCodePageBuf(UINT code_page, LPCWSTR text, char* out, int size);
// ANSI text to new UTF-8 text (through a wide copy) and its size in bytes.
char* AnsiToUtf8(const char* text, int* size);
