// Text copies and conversions of the rendering module, each bounded by its destination.
#pragma once

#include "platform/win32/types.h"

// Copies at most n - 1 characters of `source` and fills the rest of the n characters with
// zeros, so the result is always terminated; n = 0 writes nothing. Answers `destination`.
WCHAR* txt_CopyWideBounded(WCHAR* destination, const WCHAR* source, DWORD n);
// Converts `source_length` bytes of ANSI text (the system's ANSI code page; -1: up to and with
// its terminator) into at most `capacity_bytes` bytes of wide text. Answers the number of bytes
// written, also stored in `out_bytes` when given; 0 when the text does not convert or fit.
DWORD txt_AnsiToWideCP(WCHAR* destination, DWORD capacity_bytes, DWORD* out_bytes, const char* source,
                       int source_length);
// Converts an ANSI text into `destination` of n characters (n < 1: the source's length plus
// one), at most n - 1 of them, always terminated. Answers `destination`.
WCHAR* txt_AnsiToWide(WCHAR* destination, const char* source, int n);
// Converts wide text exactly (no best-fit or default characters) into an ANSI field of
// `capacity` bytes: at most capacity - 1 bytes and the terminator. False, with the field empty,
// when the text does not convert exactly or does not fit.
bool txt_WideToAnsiField(char* field, DWORD capacity, const WCHAR* text);
