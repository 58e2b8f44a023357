// The model INFs that Plug-and-Play preparation holds open, so that no one changes them before
// the device is connected: their paths from the setup ini's last model and the four
// per-language model tables, and their opening without sharing.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

// For each model and each table ("kwid2bja.ini" to "kwid2den.ini" in the ini folder), the
// non-empty INF paths of "PCL" and "PS_COLOR" ("x860", "x863", "x643"), "FAX", "XPS" and "HB"
// ("x863", "x643"); then, for the setup ini's last model, the INF of the same name one folder
// above each "HB" INF ("x863", "x643").
std::vector<std::string> inst_CollectModelInfPaths(const std::string& setup_ini, const std::string& ini_folder,
                                                   const std::vector<std::string>& models);

// Each existing file opened for reading with no sharing, in order; INVALID_HANDLE_VALUE for
// one that does not open.
std::vector<HANDLE> inst_OpenInfFilesUnshared(const std::vector<std::string>& paths);
