// Path rules and file tests of the copy engine over the ANSI file calls.
#include "installer/file_copy/file_paths.h"

#include <strings.h>

#include "installer/base/ansi_field.h"
#include "installer/base/os_code.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"

namespace {

bool starts_with(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool is_absolute(std::string_view path)
{
    // A drive path needs its backslash: "C:\x" is absolute, while "C:x" depends on the drive's
    // current folder and is refused.
    return (inst_DriveLength(path) == 2 && path.size() >= 3 && path[2] == '\\') || starts_with(path, "\\\\");
}

// Where a UNC path's server part ends (the backslash after the server), or npos.
std::size_t unc_server_end(std::string_view path)
{
    return starts_with(path, "\\\\") ? path.find('\\', 2) : std::string_view::npos;
}

}  // namespace

std::string inst_JoinPath(std::string_view folder, std::string_view relative)
{
    if (inst_DriveLength(relative) == 2)
        return std::string(relative);
    std::string base(folder);
    // Without this the first "..\" below would remove only the trailing backslash and no folder,
    // and the final join would add a second one.
    if (!base.empty() && inst_LastSeparator(base) == base.size() - 1)
        base.pop_back();
    if (starts_with(relative, "\\"))
        relative.remove_prefix(1);
    if (starts_with(relative, ".\\"))
        relative.remove_prefix(2);
    // With the base "C:\a\b" and the part "..\x\y.dll" the base shrinks to "C:\a" and the result
    // is "C:\a\x\y.dll".
    while (starts_with(relative, "..\\")) {
        const std::size_t separator = inst_LastSeparator(base);
        if (separator == std::string::npos)
            break;  // no folder left: the rest goes on unchanged
        base.resize(separator);
        relative.remove_prefix(3);
    }
    return base + "\\" + std::string(relative);
}

void inst_SplitPath(std::string_view path, std::string& folder, std::string& file)
{
    const std::size_t separator = inst_LastSeparator(path);
    // A name such as "C:x.dll" has no separator: "C:" becomes the folder and "x.dll" the file.
    // Without a drive the folder is empty.
    if (separator == std::string_view::npos) {
        const std::size_t drive = inst_DriveLength(path);
        folder = std::string(path.substr(0, drive));
        file = std::string(path.substr(drive));
        return;
    }
    folder = std::string(path.substr(0, separator));
    file = std::string(path.substr(separator + 1));
}

std::string inst_FileNamePart(std::string_view path)
{
    std::string folder, file;
    inst_SplitPath(path, folder, file);
    return file;
}

std::string inst_CompressedName(std::string_view name)
{
    std::string out(name);
    // This works on a full path too, since its last character belongs to the file name; back()
    // needs a character, so an empty name stays empty.
    if (!out.empty())
        out.back() = '_';
    return out;
}

bool inst_HasExtension(std::string_view name, std::string_view extension)
{
    // The length test comes first, so the comparison cannot start before the name: "a.DLL" against
    // ".dll" compares from offset 5 - 4 = 1.
    return name.size() >= extension.size() &&
           strncasecmp(name.data() + name.size() - extension.size(), extension.data(), extension.size()) == 0;
}

std::string inst_VersionSubfolder(LONG platform_class, std::string_view target_folder)
{
    std::string folder(target_folder);
    // Trimmed first, or a folder ending in "\color\" would have an empty last component and miss
    // the test below.
    inst_TrimTrailingSeparators(folder);
    if (strcasecmp(inst_FileNamePart(folder).c_str(), "color") == 0)
        return folder;
    if (platform_class == PLATFORM_CLASS_NT_X86_V2)
        return folder + "\\2";
    if (platform_class == PLATFORM_CLASS_NT_X86 || platform_class == PLATFORM_CLASS_X64)
        return folder + "\\3";
    return folder;
}

bool inst_FileExists(std::string_view path)
{
    if (path.empty() || path.size() >= MAX_PATH)
        return false;
    const std::string name(path);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(name.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    // A wildcard or short-name match does not count: the stored name must be the one asked.
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           strcasecmp(found.cFileName, inst_FileNamePart(path).c_str()) == 0;
}

bool inst_FolderExists(std::string_view folder)
{
    if (!is_absolute(folder) || folder.size() >= MAX_PATH)
        return false;
    // A drive root is accepted without a search: it holds no "." entry, so an empty root would
    // find nothing and look missing.
    if (folder.size() == 3 && inst_DriveLength(folder) == 2)
        return true;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(inst_JoinPath(folder, "*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

bool inst_MakeFolderTree(std::string_view folder)
{
    if (!is_absolute(folder))
        return false;
    std::string path(folder);
    inst_TrimTrailingSeparators(path);
    // The walk starts past the root, which cannot be created: for "C:\a\b" the first part tried is
    // "C:\a", for "\\srv\share\a" it is "\\srv\share". The last component has no backslash after
    // it, so the return line creates it.
    std::size_t first = 3;
    if (const std::size_t server = unc_server_end(path); server != std::string::npos)
        first = server + 1;
    for (std::size_t at = first; at < path.size(); ++at) {
        // The trail byte of a double-byte character can have the value of a backslash, so it is
        // stepped over and does not split a folder name.
        if (inst_IsLeadByte(static_cast<BYTE>(path[at]))) {
            ++at;
            continue;
        }
        if (path[at] != '\\')
            continue;
        const std::string part = path.substr(0, at);
        if (!inst_FolderExists(part) && !CreateDirectoryA(part.c_str(), nullptr))
            return false;
    }
    return inst_FolderExists(path) || CreateDirectoryA(path.c_str(), nullptr);
}

bool inst_DeleteFile(std::string_view path)
{
    const std::string name(path);
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    // DeleteFileA refuses a file that is read-only.
    SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(name.c_str()) != FALSE;
}

bool inst_IsWritable(std::string_view path)
{
    const std::string name(path);
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // A read-only attribute would make the open fail and look like a file in use. The attributes
    // go back before the result is tested, so both outcomes restore them.
    SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileAttributesA(name.c_str(), attributes);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool inst_MoveAwayAndBack(std::string_view folder, std::string_view file)
{
    const std::string path = inst_JoinPath(folder, file);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    char temp_folder[MAX_PATH];
    char temporary[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp_folder);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(temp_folder, "$$$", 0, temporary) == 0)
        return false;
    // GetTempFileNameA has created the file, and a move without MOVEFILE_REPLACE_EXISTING fails on
    // an existing target, so only the name is kept.
    DeleteFileA(temporary);
    // Copying is allowed because the temporary folder may be on another volume.
    return MoveFileExA(path.c_str(), temporary, MOVEFILE_COPY_ALLOWED) &&
           MoveFileExA(temporary, path.c_str(), MOVEFILE_COPY_ALLOWED);
}
