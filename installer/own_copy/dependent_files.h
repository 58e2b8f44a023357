// The dependent-file list that AddPrinterDriverA gets with a driver: the listed files as a
// double-zero-terminated list in a buffer of kDependentFilesSize bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

constexpr std::size_t kDependentFilesSize = 2048;

// A file of the driver's lists with the folder it is installed to.
struct ListedFile {
    std::string file;
    std::string target_folder;
};

// Every listed file, in order, except those installed to the system folder (which class 0
// lists too); a ".icm" file as "COLOR\<name>", or left out on classes 3 and 6. False, with the
// buffer emptied, when the list and its closing zero do not fit: a cut list would register a
// driver without some of its files.
bool inst_BuildDependentFiles(LONG platform_class, const std::vector<ListedFile>& files,
                              std::string_view system_folder, char (&buffer)[kDependentFilesSize]);
