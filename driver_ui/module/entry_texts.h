// The texts the print-time entry component is given: ANSI resource strings, triples of texts
// and the character ranges of its fields; and the reading of its answer.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

// A resource string (at most 256 characters) in the ANSI code page; false when it is missing.
bool LoadAnsiResourceString(HINSTANCE resources, UINT id, std::string* out);
// a, b and c each ended by a zero, then one more zero.
std::string BuildTripleString(const std::string& a, const std::string& b, const std::string& c);
// The strings of the ids joined by commas (with `strip`, the three characters after each comma
// removed), each pair of hexadecimal numbers made a range "a-b": one number for a == b,
// nothing for b < a. False when a string is missing.
bool BuildCharRanges(HINSTANCE resources, std::initializer_list<UINT> ids, bool strip, std::string* out);
// String 9266, the ranges of the first ids, a comma when both are there, the ranges of the
// second ids (stripped).
bool BuildInputSpec(HINSTANCE resources, std::initializer_list<UINT> first, std::initializer_list<UINT> second,
                    std::string* out);

// The answer of the prompt (`size` bytes, at most 1024 read): three zero-terminated
// "key=value" texts whose values go to the first entry, the third and the secret one (always
// obscured). TRUE only when all three were written; every copy of them is wiped.
BOOL ParseEntryResult(const char* answer, DWORD size, BYTE* devmode, BYTE* settings, DddContext* model);
