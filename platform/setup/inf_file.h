// The package functions' INF reader: sections of lines, each an optional key before "=" and
// its comma-separated fields. Text after ";" is a comment, a double-quoted field keeps its
// commas, semicolons and blanks ("" inside it is one quote), blanks around fields are dropped,
// "%key%" inside a field is the [Strings] value of that key ("%%" a single percent sign) and a
// line ending in "\" goes on in the next. Section and key names are found case-blind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SetupInfLine {
    std::string key;                  // empty for a line without "="
    std::vector<std::string> fields;  // at least one, possibly empty
};

struct SetupInfSection {
    std::string name;
    std::vector<SetupInfLine> lines;
};

struct SetupInf {
    std::vector<SetupInfSection> sections;  // a name given twice adds to the first
};

// Longest line and most lines a section takes; what is past them is left out.
constexpr std::size_t kSetupInfLineLimit = 4096;
constexpr std::size_t kSetupInfSectionLines = 4096;

// Reads INF text (bytes in the ANSI code page; a UTF-8 byte-order mark is skipped).
SetupInf setup_ParseInf(std::string_view text);
// Reads an INF file; false when it cannot be read or is larger than 4 MiB.
bool setup_ReadInfFile(const std::string& path, SetupInf& inf);

const SetupInfSection* setup_InfSection(const SetupInf& inf, std::string_view name);
// The first line of the section with that key; null when there is none.
const SetupInfLine* setup_InfLine(const SetupInfSection* section, std::string_view key);
// A key's first field, or `fallback` when the section or key is missing.
std::string setup_InfValue(const SetupInfSection* section, std::string_view key, std::string_view fallback = "");
