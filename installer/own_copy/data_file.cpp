// The data file's copy in the version subfolder and the ".bka" file a ".kpd" one replaces.
#include "installer/own_copy/data_file.h"

#include <cstring>
#include <string>

#include "installer/base/os_code.h"
#include "installer/file_copy/copy_decision.h"
#include "installer/file_copy/expanded_copy.h"
#include "installer/file_copy/file_paths.h"

namespace {

// Keeps a second copy of the driver's data file in the version subfolder of the target folder. The
// copy decision comes first, then the copy, then the removal of the old ".bka" file, and the first
// step that fails ends the work with its own result code.
const char kDataExtension[] = ".kpd";
const char kOldDataExtension[] = ".bka";

}  // namespace

InstallResult inst_PlaceDataFileInVersionFolder(LONG platform_class, std::string_view source_folder,
                                                std::string_view target_folder, std::string_view data_file)
{
    const std::string subfolder = inst_VersionSubfolder(platform_class, target_folder);
    // Class 0 keeps no subfolder: its answer is the folder itself.
    if (subfolder == inst_VersionSubfolder(PLATFORM_CLASS_WIN40, target_folder) || !inst_FolderExists(subfolder))
        return INSTALL_OK;
    CopyQuery query;
    query.source_folder = source_folder;
    query.target_folder = target_folder;
    query.file = data_file;
    bool copy = false;
    // A false return means that the decision itself failed; whether to copy comes back in the last
    // argument.
    if (!inst_DecideCopy(platform_class, query, copy))
        return INSTALL_FAIL_COPY_DECISION;
    if (copy && inst_ExpandedCopy(platform_class, source_folder, subfolder, data_file).empty())
        return INSTALL_FAIL_COPY;
    // Runs even when no copy was needed, but not after a failed copy, so the old file is still
    // there in that case.
    if (inst_HasExtension(data_file, kDataExtension)) {
        std::string old_name(data_file);
        // Overwrites the last four characters, so "abc.kpd" becomes "abc.bka". This relies on both
        // extensions having the same length.
        old_name.replace(old_name.size() - std::strlen(kOldDataExtension), std::strlen(kOldDataExtension),
                         kOldDataExtension);
        if (!inst_DeleteFile(inst_JoinPath(subfolder, old_name)))
            return INSTALL_FAIL_DELETE_OLD;
    }
    return INSTALL_OK;
}
