// Windows version tests and optional components.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

// 1 and the version code (0x100..0x102 Windows 9x, 0x200..0x202 Windows NT, 0 another);
// -1 for a null output or when the version cannot be read.
int GetPlatformVersionCode(WORD* code);
// 1 (and 512 in the word) on Windows 98, ME and NT 5.0 or later; 0 on older; -1 unreadable.
int IsWin98OrNT5Plus(WORD* word);
int IsVersionAtLeast(DWORD major, DWORD minor);
// Answers of IsVersionAtLeast for 5.1, 6.0 and 6.2, computed once.
int IsXPOrLater();
int IsVistaOrLater();
int IsWin8OrLater();
// Forgets the cached answers (tests change the version between cases).
void rt_ResetVersionCache();

// Whether the process runs in the browser's protected mode. Nothing is loaded to ask: no
// library is loaded by a bare name from the search path, so the answer is 0.
int IsIEProtectedMode();
