// ANSI <-> wide conversions of the public interface, in the process ANSI code page.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Converts `chars` wide characters (no NUL) to ANSI bytes; code page 0 or one the system
// cannot convert means the ANSI code page. False when the conversion fails.
bool dma_WideToAnsiAlloc(const WCHAR* text, std::size_t chars, std::string* out, UINT code_page);

// Converts `bytes` ANSI bytes (no NUL) to wide characters; the same code-page rule.
bool dma_AnsiToWideAlloc(const char* text, std::size_t bytes, std::u16string* out, UINT code_page);

// Characters of a wide field before its first NUL, at most max_chars; reads unaligned fields.
std::size_t dma_WideFieldLength(const BYTE* field, std::size_t max_chars);

// The text of a wide field (at most max_chars characters) as a string.
std::u16string dma_ReadWideField(const BYTE* field, std::size_t max_chars);

// Writes a wide text and its NUL into a field of field_bytes, clearing the rest of the
// field; false (and nothing written) when text and NUL do not fit.
bool dma_WriteWideField(BYTE* field, std::size_t field_bytes, const std::u16string& text);
