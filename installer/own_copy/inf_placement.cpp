// Copies of INF files into the Windows folder's "INF" and "INF\OTHER".
#include "installer/own_copy/inf_placement.h"

#include <string>

#include "installer/file_copy/expanded_copy.h"
#include "installer/file_copy/file_paths.h"
#include "platform/win32/system_info.h"

namespace {

// Copies an INF into a folder below the Windows folder. The two wrappers build the target name
// from the manufacturer and a file name, and inst_PlaceInfFile checks that name, finds or makes
// the folder and copies.
const char kInfFolder[] = "INF";
const char kOtherFolder[] = "INF\\OTHER";
const char kUsbPrintInf[] = "usbprint.inf";

bool plain_name(std::string_view name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

InstallResult inst_PlaceInfFile(LONG platform_class, std::string_view source, InfFolder folder,
                                std::string_view target_name)
{
    // Checked before anything is made on disk. The manufacturer is part of the name in both
    // wrappers, so one with a backslash is refused here.
    if (!plain_name(target_name))
        return INSTALL_FAIL_COPY;
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // The function answers 0 on failure and the size it needs when the buffer is too small, so
    // both cases leave no usable path.
    if (length == 0 || length >= MAX_PATH)
        return INSTALL_FAIL_WINDOWS_FOLDER;
    const std::string target_folder =
        inst_JoinPath(std::string(windows, length), folder == InfFolder::other ? kOtherFolder : kInfFolder);
    // Only "INF\OTHER" is made when missing; "INF" itself is not created here.
    if (folder == InfFolder::other && !inst_FolderExists(target_folder) && !inst_MakeFolderTree(target_folder))
        return INSTALL_FAIL_INF_OTHER;
    const std::string target = inst_JoinPath(target_folder, target_name);
    if (target.size() > kInstallPathLimit ||
        !inst_CopyOneFile(platform_class, source, target))
        return INSTALL_FAIL_COPY;
    return INSTALL_OK;
}

InstallResult inst_PlaceInfInOther(LONG platform_class, std::string_view inf_path, std::string_view manufacturer)
{
    // The two parts are joined without a separator: "Maker" and "prn.inf" give "Makerprn.inf".
    return inst_PlaceInfFile(platform_class, inf_path, InfFolder::other,
                             std::string(manufacturer) + inst_FileNamePart(inf_path));
}

InstallResult inst_PlaceUsbPrintInf(LONG platform_class, std::string_view inf_path, std::string_view manufacturer)
{
    std::string folder, file;
    // Only the folder is used, to find "usbprint.inf" beside the driver's INF.
    inst_SplitPath(inf_path, folder, file);
    return inst_PlaceInfFile(platform_class, inst_JoinPath(folder, kUsbPrintInf), InfFolder::other,
                             std::string(manufacturer) + kUsbPrintInf);
}
