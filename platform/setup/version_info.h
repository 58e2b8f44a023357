// The version functions: a file's version block, read without loading the file, from the ELF
// section of a code module (".xrs_version") or the version resource of a resource container.
#pragma once

#include "platform/setup/version_block.h"
#include "platform/win32/last_error.h"
#include "platform/win32/types.h"

extern "C" {
// The bytes GetFileVersionInfoA needs for the file (the block and room for the ANSI copies of
// its texts); 0 with the last error for a missing file or one without version information.
// `handle` (may be null) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR file_name, LPDWORD handle);
// Copies the information into `data`; fails with ERROR_INSUFFICIENT_BUFFER when `size` is
// smaller than GetFileVersionInfoSizeA's answer.
BOOL GetFileVersionInfoA(LPCSTR file_name, DWORD handle, DWORD size, LPVOID data);
// A value of the information by its path: "\" the fixed information (52 bytes),
// "\VarFileInfo\Translation" the translation table (bytes), "\StringFileInfo\<lang><cp>\<name>"
// a text in the ANSI code page (its length with the terminator). FALSE for a missing value.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);
}
