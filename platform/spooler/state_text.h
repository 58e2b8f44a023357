// The text form of saved spooler state: tab-separated UTF-8 fields, one record a line.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace spooler {

// Tab, line ends and '%' inside a field become %XX.
std::string escape_field(const std::u16string& text);
std::u16string unescape_field(const std::string& field);
std::string hex_field(const std::vector<BYTE>& bytes);
std::vector<BYTE> bytes_from_hex_field(const std::string& text);
// The fields of a line; a trailing tab gives a last empty field.
std::vector<std::string> split_fields(const std::string& line);
DWORD number_field(const std::string& text);

}  // namespace spooler
