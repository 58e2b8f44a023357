// TempFile: a temporary file of the rendering module, registered while it lives (so that the
// next document start deletes it when its job dies) and opened without sharing. The page store
// of the device channel and the image code's spill files and coders keep their bytes in one.
//
// Life: tmpf_Init (no file) -> tmpf_Create (a new registered file, valid) -> writes, reads and
// seeks -> tmpf_Delete (file and key gone, back to no file). A write that fails asks the user;
// Cancel leaves the record invalid, and every operation but tmpf_Delete fails until it is
// deleted. Operations answer 0 or a count on success and -1 on failure.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct TempFile {
    HMODULE module;          // the resource module, for the write-failure box
    HANDLE file;             // INVALID_HANDLE_VALUE when there is none
    WCHAR path[MAX_PATH];
    DWORD size;              // the highest position ever written: the limit of reads and seeks
    DWORD position;
    DWORD valid;             // set by tmpf_Create, cleared by a cancelled write
};

// Resource strings of the write-failure box.
constexpr UINT TMPF_STR_CAPTION = 6;     // at most 15 characters
constexpr UINT TMPF_STR_WRITE_FAILED = 5;  // a format taking the drive letter (%c)

// Clears the record to no file, after the stale-file cleanup of the register when `cleanup`
// is non-zero; `module` gives the texts of its boxes. -1 without a record.
int tmpf_Init(TempFile* file, int cleanup, HMODULE module);
// Deletes the record's previous file, then makes, opens and registers a new one (a failed
// registration leaves the file usable); size and position 0, valid. -1 without a unique name.
int tmpf_Create(TempFile* file);
// Closes and deletes the file, removes its key and clears the record; -1 when closing or
// deleting failed. A record without a file answers 0.
int tmpf_Delete(TempFile* file);
// 1 when the file is open and valid, else -1.
int tmpf_IsOpen(const TempFile* file);

// Writes at the position and moves it on; the size grows with it. A failed write shows the
// write-failure box: OK writes what is not yet written at the place it belongs, Cancel
// invalidates the record and answers -1. Answers `length`.
int tmpf_Write(TempFile* file, const void* bytes, DWORD length);
// Reads at the position, never past the size: the count read (0 at the end).
int tmpf_Read(TempFile* file, void* buffer, DWORD length);
// Moves the position to `offset` (at most the size) or to the end: the new position.
int tmpf_Seek(TempFile* file, DWORD offset);
int tmpf_SeekEnd(TempFile* file);
// The size, or 0 without a valid file.
DWORD tmpf_GetSize(const TempFile* file);

// The write-failure box: 1 retry (OK), 2 cancel. The text is string 5 of the module with the
// path's drive letter (a space when it has none), the caption string 6, each with its own
// fallback when the module lacks it.
int tmpf_AskRetry(const TempFile* file);
