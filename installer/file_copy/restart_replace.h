// Replacing a file in use at the next restart: on NT through two delayed moves, on
// "Windows 4.0" through the [rename] section of "WININIT.INI".
#pragma once

#include <string_view>

// The largest section the "WININIT.INI" form reads and writes back.
constexpr unsigned kWininitSectionLimit = 32767;

// Expands the source to a "$$$" name in the target folder, then registers the target's
// deletion and that name's renaming to the target at restart.
bool inst_ReplaceAtRestartNt(long platform_class, std::string_view source_folder, std::string_view target_folder,
                             std::string_view file);
// The same with MoveFileA and a line of [rename] in "WININIT.INI".
bool inst_ReplaceAtRestartWin40(long platform_class, std::string_view source_folder, std::string_view target_folder,
                                std::string_view file);
// Adds "<short target>=<short source>" to a section of "WININIT.INI" (a target of "nul"
// deletes the source at restart); false when the section would pass 32767 bytes.
bool inst_AddWininitLine(std::string_view section, std::string_view target, std::string_view source);
