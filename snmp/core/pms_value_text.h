// Text readers shared by the value classes: decimal reading and a small scanf-like scanner.
#pragma once

#include <cstdint>

// Skips leading white space, takes one sign, reads digits modulo 2^32 up to the first
// other character; no digits read as 0.
std::uint32_t pms_read_decimal(const char* text);

// Reads text against a pattern of literal characters and the conversions %d, %x and %Nx
// (N a width), as scanf does: white space is skipped before a number, a literal must
// match exactly. Returns the number of fields converted; numbers saturate, never wrap.
int pms_scan(const char* text, const char* pattern, std::int64_t* fields, int max_fields);
