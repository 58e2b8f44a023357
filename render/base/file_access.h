// The file wrappers of the job composition: its temporary files and the file of the channel's
// file modes, each opened without sharing so that no other job can touch it while it lives.
#pragma once

#include "platform/win32/file_io.h"
#include "platform/win32/types.h"

// Flags of file_Open.
constexpr DWORD FILE_OPEN_CREATE = 0x1;     // create always (emptied); else open always
constexpr DWORD FILE_OPEN_READ_ONLY = 0x2;  // else read and write

// Opens `path` by `flags`, never shared; INVALID_HANDLE_VALUE without a path or on failure.
HANDLE file_Open(const WCHAR* path, DWORD flags);
// TRUE when the handle was closed.
BOOL file_Close(HANDLE file);
// Read or write `length` bytes at the file pointer; the count done goes to `out_count` (0 on
// failure, or what a failing write did write). A length of 0 succeeds without a call.
BOOL file_Read(HANDLE file, void* buffer, DWORD length, DWORD* out_count);
BOOL file_Write(HANDLE file, const void* bytes, DWORD length, DWORD* out_count);
// Moves the file pointer to `offset`, or to the end: the new position, or -1 (INVALID_SET_FILE_POINTER).
DWORD file_SeekSet(HANDLE file, DWORD offset);
DWORD file_SeekEnd(HANDLE file);
