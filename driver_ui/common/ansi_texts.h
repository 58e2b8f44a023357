// Texts measured in the ANSI code page: the printer and the job header receive ANSI bytes, so
// limits count bytes there and a text that has no exact ANSI form is refused.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// A new byte text (GlobalFree) of the exact ANSI form (no best-fit characters) of `text`, with
// its length without the terminator: 1, or 0 when a character has no exact form.
int WideToAnsiExact(const WCHAR* text, char** out, int* length);
// The ANSI bytes of the text (a double-byte character counts 2); 0 when it has no exact form.
int AnsiByteCount(const WCHAR* text);
// Shortens the text in place to at most `max` ANSI bytes without splitting a double-byte
// character; *cut tells whether it shortened. 1, or 0 when the text has no exact form.
int TruncateToAnsiBytes(int max, WCHAR* text, int* cut);
// Removes every character of `characters` (those below 0x80) from the text, double-byte
// characters left whole: 1, or 0 when the text has no exact ANSI form.
int RemoveCharacters(WCHAR* text, const WCHAR* characters);

// The kinds of GetDlgTextLimited.
constexpr int DLG_TEXT_COMBO = 1;
constexpr int DLG_TEXT_EDIT = 4;
// Answers of GetDlgTextLimited.
constexpr int DLG_TEXT_FITS = 0;
constexpr int DLG_TEXT_RESTORED = 1;  // no ANSI form: the fallback or the last edit undone
constexpr int DLG_TEXT_CUT = 2;       // cut to max bytes and written back
// Reads the control's text limited to `max` ANSI bytes. A text that fits is handed over in
// *out (GlobalFree; or freed when out is null) and an edit's undo buffer emptied. A text cut to
// fit is written back with the caret at `max`. A text without an exact ANSI form is replaced by
// `fallback` (when it converts), else an edit that can undo undoes its last change. -1 for
// another kind or a bad argument.
int GetDlgTextLimited(HWND page, int ctrl_id, int max, const WCHAR* fallback, WCHAR** out, int kind);

// Overwrites a buffer that held a secret before it is freed or reused.
void WipeBytes(void* buffer, SIZE_T size);
