// The TrueType families installed on the desktop, which the device fonts give way to.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

// Copies the TrueType family names of `dc` into `out` as zero-terminated names ending with an
// extra zero, never more than `capacity` characters (names that do not fit are left out); the
// characters the whole list needs. With no `out` it only counts.
DWORD fnt_CopyTrueTypeFamilies(HDC dc, WCHAR* out, DWORD capacity);
