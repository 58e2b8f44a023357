// Escaping and splitting of the saved state's text fields.
#include "platform/spooler/state_text.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/win32/wide_string.h"

namespace spooler {

// Turns the values of a saved record into text fields and back. Wide text goes out as UTF-8 with
// tab, line ends and '%' escaped, so a tab becomes "%09" and can't be taken for the separator that
// split_fields cuts at. A reader splits the line first and unescapes each field afterwards. Byte
// blocks use plain hex digits, which need no escaping.
std::string escape_field(const std::u16string& text)
{
    std::string out;
    for (char c : win32::wide_to_utf8(text)) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string unescape_field(const std::string& field)
{
    std::string out;
    // A '%' without two characters after it is kept as it stands. The bytes are joined before the
    // UTF-8 decoding because one character may span several.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return win32::utf8_to_wide(out);
}

std::string hex_field(const std::vector<BYTE>& bytes)
{
    std::string out;
    char hex[3];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

std::vector<BYTE> bytes_from_hex_field(const std::string& text)
{
    std::vector<BYTE> out;
    // Two digits make a byte, so "0aff" gives 0x0A and 0xFF; an odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::vector<std::string> split_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    // getline yields nothing after a final tab: "a\t" would give one field instead of two.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

DWORD number_field(const std::string& text) { return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace spooler
