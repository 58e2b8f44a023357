// Who hosts an open property sheet, told by the titles of the windows above it.
#pragma once

#include "platform/win32/message_box.h"  // HWND
#include "platform/win32/types.h"

// The classes ClassifyHostWindow answers; where a sheet keeps its document settings follows
// from them.
constexpr WORD HOST_UNMATCHED = 0;          // a printing-preferences sheet under no title known here
constexpr WORD HOST_NOT_PREFERENCES = 1;    // not a printing-preferences sheet (or, before 5.1, not the shell's)
constexpr WORD HOST_DRIVER_TITLE = 2;       // the title holds resource string 751
constexpr WORD HOST_PREFERENCES_TITLE = 3;  // the title holds one of PrintingPreferencesTitles
constexpr WORD HOST_PRINTUI_TITLE = 4;      // the title holds the system printer interface's own title

// The sheet's window, the sheet's printer name and its kind flags (0x10: printing preferences).
// The title is that of the window just below the top of the parent-or-owner chain.
WORD ClassifyHostWindow(HWND window, const WCHAR* printer_name, DWORD kind_flags);

// The pattern occurs in the title; when the printer's name holds the pattern itself, it must
// occur a second time after the first. An empty pattern is never found.
bool TitleContainsPattern(const WCHAR* title, const WCHAR* pattern, const WCHAR* printer_name);

// The printing-preferences title of the system's printer interface (string 15380 of
// printui.dll, or of its MUI fallback file when the user's key names a language), at most
// `chars` characters with the terminator. FALSE when the file cannot be loaded.
BOOL LoadPrintUiTitle(WCHAR* buffer, DWORD chars);

// The 30 titles, ended by a null.
const WCHAR* const* PrintingPreferencesTitles();
