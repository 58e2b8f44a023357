// The engine's call log and its failure switch, read and set by tests through the exports.
#pragma once

#include <string>

namespace hbre {

// Logs the call with its arguments; false when the failure switch makes this call fail.
bool log_call(const char* name, const std::string& arguments);
// A line about the call just logged ("note: ..."), such as a ROP drawn as a copy.
void log_note(const std::string& text);

// Argument texts.
std::string fl(double value);
std::string num(long long value);
std::string arg_hex(unsigned long long value);
std::string arg_bytes(const unsigned char* bytes, std::size_t count);  // "[1,2,3]", "null"
std::string args(std::initializer_list<std::string> parts);          // "a,b,c"

}  // namespace hbre
