// The dependent-file list: which listed files enter it and under which name.
#include "installer/own_copy/dependent_files.h"

#include <strings.h>

#include <cstring>

#include "installer/base/os_code.h"
#include "installer/file_copy/file_paths.h"

namespace {

// Packs the names of a driver's files into one fixed buffer, each ended by a zero and the whole by
// another. Files are filtered by target folder and platform class, and colour profiles may get a
// folder prefix.
const char kColourPrefix[] = "COLOR\\";

// Compares the text only, ignoring case and trailing backslashes: "C:\SYS\" equals "c:\sys", but
// another spelling of the same folder does not.
bool same_folder(std::string_view a, std::string_view b)
{
    while (!a.empty() && a.back() == '\\')
        a.remove_suffix(1);
    while (!b.empty() && b.back() == '\\')
        b.remove_suffix(1);
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool inst_BuildDependentFiles(LONG platform_class, const std::vector<ListedFile>& files,
                              std::string_view system_folder, char (&buffer)[kDependentFilesSize])
{
    // Zeroing the buffer first supplies the closing zero, so an empty list is valid as well.
    std::memset(buffer, 0, sizeof buffer);
    std::size_t used = 0;
    for (const ListedFile& listed : files) {
        if (platform_class != PLATFORM_CLASS_WIN40 && same_folder(listed.target_folder, system_folder))
            continue;
        std::string entry = listed.file;
        if (inst_HasExtension(listed.file, ".icm")) {
            if (platform_class == PLATFORM_CLASS_NT_X86 || platform_class == PLATFORM_CLASS_X64)
                continue;
            entry = kColourPrefix + listed.file;
        }
        // The entry, its zero, and the list's closing zero must fit.
        if (used + entry.size() + 2 > sizeof buffer) {
            std::memset(buffer, 0, sizeof buffer);
            return false;
        }
        std::memcpy(buffer + used, entry.c_str(), entry.size() + 1);
        used += entry.size() + 1;
    }
    return true;
}
