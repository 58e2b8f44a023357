// The files a driver's install section copies, with their target folders, its colour profile,
// and the file list of the "Windows 4.0" Plug-and-Play copy.
#pragma once

#include <string>

#include "installer/inf/inf_reader.h"

// The lists for a target type; false when the driver's description or the colour folder is
// missing, or a listed name, the manufacturer or the colour profile is not plain (the lists
// are then empty, so nothing of such an INF is copied).
bool inst_FileLists(InfState& state, const std::string& inf_path, const std::string& driver, int target_type,
                    InfFileLists& lists);
// The colour profile's file name on classes 0, 3 and 6 (empty, and success, on others or when
// no colour section is copied); false when the install section or its "CopyFiles" is missing,
// or the profile line is empty or not plain.
bool inst_ColourProfile(InfState& state, const std::string& inf_path, const std::string& driver, std::string& profile);
// The "Windows 4.0" Plug-and-Play copy: the install section from the single-blank section,
// every file for the printer-driver directory.
bool inst_PnpFileLists(InfState& state, const std::string& inf_path, const std::string& driver, InfFileLists& lists);
