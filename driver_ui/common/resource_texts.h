// Texts of the resource module for the pages: formatted texts, message boxes, and wide texts
// to and from the ANSI code page.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// A caption or text id that stands for the text the caller gives.
constexpr int TEXT_GIVEN = -3;

// A new text (GlobalFree) of string `id` formatted with its positional arguments ("%1" to
// "%9", each a string pointer or a 32-bit number), within `capacity` characters (256 for 0
// or less). 1 when the string loads and the text has at most capacity - 2 characters, so
// that a text that may have been cut counts as a failure; otherwise 0 and no text. The
// first argument is not used.
int LoadFormatString(void* owner, WCHAR** out, int capacity, UINT id, ...);

// A message box: the caption is string `caption_id` (at most 127 characters) and the text
// string `text_id` (at most 255), or the given ones for TEXT_GIVEN. The button pressed, or -1
// when the caption string does not load or there is no text.
int ShowResourceMessage(HWND owner, int caption_id, const WCHAR* caption, UINT style, int text_id,
                        const WCHAR* text);

// New texts (GlobalFree) in the ANSI code page and back, with their length (bytes without the
// terminator; characters with it). 1, or 0.
int WideToAnsi(const WCHAR* text, char** out, int* length);
int AnsiToWide(const char* text, WCHAR** out, int* length);
