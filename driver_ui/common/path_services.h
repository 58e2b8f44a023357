// Paths and texts of the pages, and whether the user may write the machine's settings.
#pragma once

#include "platform/win32/types.h"

// 1 when the path names an existing directory. The process's current directory is left alone.
int IsExistingDirectory(const WCHAR* path);
// The part after the last backslash, or the whole path.
const WCHAR* PathFileNamePart(const WCHAR* path);
// Makes each directory along the path, from the one ending at its second backslash to the
// whole path (the first backslash, after a drive, starts none); failures are ignored.
void CreateDirectoryPath(const WCHAR* path);
// The part of `text` (at least 2 characters) after its first `open` up to its last `close`,
// into `out` (which may be `text` itself) with its length: empty when `open` is followed by
// `close` at the end. 0 when there is no `open` or no `close` after it.
int TextBetween(WCHAR* out, int* length, const WCHAR* text, WCHAR open, WCHAR close);
// 1 when the user may write the machine's software settings (HKEY_LOCAL_MACHINE\SOFTWARE
// opens for setting values); nothing is written.
int CanWriteMachineKey();
