// The path and file helpers of the copy engine: joining and splitting ANSI paths (a
// double-byte character's trail byte is never a backslash), the compressed name of a file,
// the version subfolder of a target, and the existence, folder, delete, writable and
// move-away tests over the ANSI file calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// Paths are held in 260-byte buffers: at most 259 characters.
constexpr std::size_t kInstallPathLimit = 259;

// Folder joined with a relative part: a part that starts with a drive letter and a colon is
// taken unchanged; otherwise a trailing "\" of the folder and a leading "\" of the part are
// dropped, a leading ".\" is skipped and each leading "..\" removes the base's last folder
// (with none left the rest of the part is appended unchanged).
std::string inst_JoinPath(std::string_view folder, std::string_view relative);
// Drive and folder without the trailing backslash, and the file name with its extension.
void inst_SplitPath(std::string_view path, std::string& folder, std::string& file);
// The file-name part of a path.
std::string inst_FileNamePart(std::string_view path);
// The same name with its last character replaced by "_" ("x.dll" gives "x.dl_").
std::string inst_CompressedName(std::string_view name);
// Whether a name ends with the extension (".dll"), without regard to case.
bool inst_HasExtension(std::string_view name, std::string_view extension);

// The version subfolder a driver file is installed to: "\2" on class 2, "\3" on classes 3 and
// 6, none otherwise, and none for a folder whose last component is "color".
std::string inst_VersionSubfolder(LONG platform_class, std::string_view target_folder);

// A file (no folder) whose stored name equals the path's file-name part without regard to
// case; the path must be shorter than 260 characters.
bool inst_FileExists(std::string_view path);
// An absolute folder (drive root, or a search that finds something in it).
bool inst_FolderExists(std::string_view folder);
// Creates every missing folder of an absolute path, the whole path last.
bool inst_MakeFolderTree(std::string_view folder);
// A missing file counts as deleted; otherwise its attributes become normal and it is deleted.
bool inst_DeleteFile(std::string_view path);
// A missing file is writable; otherwise an open for writing (sharing reading) must succeed,
// the file's attributes put back afterwards. False means the file is in use.
bool inst_IsWritable(std::string_view path);
// Moves a file to a temporary name and back (a colour profile in use); a missing file succeeds.
bool inst_MoveAwayAndBack(std::string_view folder, std::string_view file);
