// The expand tool's work: the source's expanded bytes into a new "$$$" file in the target's
// folder, which replaces the target only when whole and keeps the source's last-write time.
#include "platform/setup/expand_file.h"

#include "platform/setup/lz_file.h"
#include "platform/win32/file_io.h"

namespace {

// Writes the expanded copy under a temporary name and moves it over the target as the last step,
// so a failed copy never touches the target. The temporary file is made in the folder that
// folder_of cuts from the target path. The source's time is read before anything is created, so an
// unreadable source leaves nothing to remove.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    // "C:\x.dll" keeps its slash and gives "C:\", because "C:" alone means the current folder of
    // that drive.
    return slash == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, slash);
}

bool last_write_time(const std::string& path, FILETIME& time)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return ok;
}

bool set_last_write_time(const std::string& path, const FILETIME& time)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return ok;
}

}  // namespace

int setup_ExpandFile(const std::string& source, const std::string& target)
{
    FILETIME shipped{};
    if (!last_write_time(source, shipped))
        return 1;
    char temporary[MAX_PATH];
    if (GetTempFileNameA(folder_of(target).c_str(), "$$$", 0, temporary) == 0)
        return 1;
    OFSTRUCT of_source{}, of_target{};
    std::string source_name = source;
    const INT in = LZOpenFileA(source_name.data(), &of_source, OF_READ);
    // Negative values are LZ error codes, so a failed source open skips the output and the copy.
    const INT out = in < 0 ? LZERROR_BADOUTHANDLE : LZOpenFileA(temporary, &of_target, OF_CREATE);
    const LONG copied = in < 0 || out < 0 ? LZERROR_READ : LZCopy(in, out);
    if (in >= 0)
        LZClose(in);
    if (out >= 0)
        LZClose(out);
    // Both files are closed by now; set_last_write_time opens without sharing and would fail
    // otherwise.
    bool ok = copied >= 0 && set_last_write_time(temporary, shipped);
    if (ok) {
        // A read-only target would refuse replacement. The result is ignored because the target
        // may not exist yet.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        ok = MoveFileExA(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
    }
    if (!ok)
        DeleteFileA(temporary);
    return ok ? 0 : 1;
}

