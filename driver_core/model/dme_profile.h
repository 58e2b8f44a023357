// Reading one section of a profile-format (INI) file as its "key=value" lines.
#pragma once

#include <string>
#include <vector>

// The lines of the section (name compared without regard to case), trimmed, without
// comments; false when the file cannot be read or has no such section.
bool dme_ReadProfileSection(const std::u16string& path, const std::u16string& section, std::vector<std::u16string>* lines);
bool dme_ProfileExists(const std::u16string& path);
