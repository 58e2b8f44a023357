// Texts of names on the pages: a text grown within its buffer, and a name without the size or
// suffix decorations that lists add to it.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Appends what fits of `addition` to `text` within `capacity` characters with the terminator.
// 1, or 0 for a missing argument.
int AppendTextLimited(WCHAR* text, const WCHAR* addition, int capacity);

constexpr int STRIP_SIZE_AND_SUFFIX = 0;     // cut at the last "(", then at the last "["
constexpr int STRIP_AND_SEPARATOR = 1;       // the same, and the separator (string 2009) before them
constexpr int STRIP_PARENTHESISED = 2;       // the last "(" to the last ")" taken out
// Strips the decorations of a name in place: 1, or 0 for a missing text or another mode.
int StripNameDecoration(WCHAR* text, int mode);

// An option's display text is its name, then, after its last carriage return, a note. The name
// (the whole text when it has no return) and the note (empty then); a null text gives empty.
std::u16string OptionNameOfText(const WCHAR* text);
std::u16string OptionNoteOfText(const WCHAR* text);
