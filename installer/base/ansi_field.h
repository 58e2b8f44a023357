// ANSI texts in the records' fixed fields and the folder rules of ANSI paths. A byte from 0x81
// to 0x9F or 0xE0 to 0xFC starts a double-byte character whatever the code page, so a
// backslash or a cut right after one is part of that character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

bool inst_IsLeadByte(BYTE byte);

// The length of `text` cut to at most `limit` bytes without splitting a double-byte character.
std::size_t inst_WholeCharacters(std::string_view text, std::size_t limit);

// A field's text: up to its first zero, never past width - 1 bytes.
std::string inst_FieldText(const char* field, std::size_t width);
template <std::size_t N>
std::string inst_FieldText(const char (&field)[N])
{
    return inst_FieldText(field, N);
}

// Writes `text` into a field, cut to whole characters within width - 1 bytes, the rest zeros;
// false when it was cut.
bool inst_SetField(char* field, std::size_t width, std::string_view text);
template <std::size_t N>
bool inst_SetField(char (&field)[N], std::string_view text)
{
    return inst_SetField(field, N, text);
}

// Where the last backslash (or slash) of a path lies, read character by character; npos for none.
std::size_t inst_LastSeparator(std::string_view path);
// The length of a leading "x:" drive, or 0.
std::size_t inst_DriveLength(std::string_view path);

// The drive and directory of a path, without the trailing backslash ("d:\setup.ini" gives "d:").
std::string inst_PathFolder(std::string_view path);
// Drops the backslashes a folder ends with (not the trail byte of a double-byte character).
void inst_TrimTrailingSeparators(std::string& folder);
// The folder above: "d:\a\b" gives "d:\a", and a drive or root stays as it is.
std::string inst_ParentFolder(std::string_view folder);
