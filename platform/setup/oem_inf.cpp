// Staged INFs in "<Windows>\INF", their source folders in the registry.
#include "platform/setup/oem_inf.h"

#include <strings.h>

#include <cstring>

#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"

namespace {

// Where the source folder of each staged INF is kept, one value per staged name.
constexpr const char* kStagedSourcesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup\\OEM INF Sources";
// Holds for the INF to be staged and for the staged ones it is compared with; a larger file counts
// as unreadable.
constexpr DWORD kInfSizeLimit = 4u << 20;
// Staged names run from "oem0.inf" to "oem9999.inf".
constexpr int kMostStaged = 10000;

std::string inf_folder()
{
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // On success the length leaves out the terminator. A length of MAX_PATH or more means the
    // buffer was too small, and the empty string tells callers there is no folder.
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(windows, length) + "\\INF";
}

// The bytes are of use only when this returns true: a failed or short read leaves the zero-filled
// text behind.
bool read_bytes(const std::string& path, std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size <= kInfSizeLimit;
    bytes.assign(ok ? size : 0, '\0');
    DWORD read = 0;
    ok = ok && (size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size));
    CloseHandle(file);
    return ok;
}

bool write_bytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                      written == bytes.size());
    CloseHandle(file);
    // A partly written file is removed, or later calls would take it for a staged INF.
    if (!ok)
        DeleteFileA(path.c_str());
    return ok;
}

std::string staged_name(int number)
{
    return "oem" + std::to_string(number) + ".inf";
}

std::string file_name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Together with file_name_of splits at the last slash of either kind: "D:\drv\a.inf" gives
// "D:\drv" and "a.inf". A bare name has the folder ".".
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Creates the key when it is missing and replaces an earlier value of the same name, so staging an
// INF again from another folder updates its source.
bool record_source(const std::string& name, const std::string& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kStagedSourcesKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                   static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

}  // namespace

std::string setup_StageInf(const std::string& source_inf, const std::string& source_folder)
{
    std::string bytes;
    // Any failed read, an oversized file included, is reported as a file not found.
    if (!read_bytes(source_inf, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    const std::string folder = inf_folder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    // The Windows folder has its "INF" folder from the installation on; a fresh state may not.
    const win32::WideArgument wide_folder(folder.c_str());
    if (wide_folder.ok())
        win32::make_directories(win32::native_path(wide_folder.get()));
    // The same text staged before keeps its name; otherwise the first free number.
    int free_number = -1;
    // The search goes on past the first free number, because an equal INF may lie under a higher
    // one. With 0 and 1 taken and neither equal, free_number is 2 and the loop ends at 19, the
    // first free number above 2 + 16. Numbers in use don't end it, however far they are from the
    // gap.
    for (int n = 0; n < kMostStaged; ++n) {
        const std::string path = folder + "\\" + staged_name(n);
        std::string staged;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (free_number < 0)
                free_number = n;
            if (n > free_number + 16)  // numbers are given in order: a run of free ones ends the list
                break;
            continue;
        }
        // Texts are compared byte for byte, so a changed comment or line ending makes a new INF.
        if (read_bytes(path, staged) && staged == bytes)
            return record_source(staged_name(n), source_folder) ? path : std::string();
    }
    // All 10000 numbers are taken and none holds this text.
    if (free_number < 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return {};
    }
    const std::string path = folder + "\\" + staged_name(free_number);
    // An INF whose source can't be recorded is removed, since its files could not be found later.
    // The error is set after DeleteFileA, which may change it.
    if (!write_bytes(path, bytes) || !record_source(staged_name(free_number), source_folder)) {
        DeleteFileA(path.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return path;
}

std::vector<std::string> setup_StagedInfs()
{
    std::vector<std::string> out;
    const std::string folder = inf_folder();
    int missing = 0;
    // Gaps left by removed INFs are bridged up to 16 numbers long; the 17th missing in a row ends
    // the list. With 0 and 5 present, the count reaches 4, falls to 0 at 5, and the loop stops
    // after 22.
    for (int n = 0; n < kMostStaged && missing <= 16 && !folder.empty(); ++n) {
        const std::string path = folder + "\\" + staged_name(n);
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ++missing;
            continue;
        }
        missing = 0;
        out.push_back(path);
    }
    return out;
}

std::string setup_StagedInfSource(const std::string& staged_inf)
{
    const std::string folder = inf_folder();
    // The compared prefix includes the backslash, so a folder whose name merely begins with "INF"
    // doesn't match. Case is ignored.
    if (folder.empty() || strncasecmp(staged_inf.c_str(), (folder + "\\").c_str(), folder.size() + 1) != 0)
        return {};
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStagedSourcesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    char value[MAX_PATH] = {};
    // One byte is held back from the zeroed buffer, so the text is terminated even if the stored
    // value is not. A value longer than 259 bytes fails the query and gives an empty result.
    DWORD size = sizeof value - 1, type = 0;
    const bool read = RegQueryValueExA(key, file_name_of(staged_inf).c_str(), nullptr, &type,
                                       reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read && type == REG_SZ ? std::string(value) : std::string();
}

extern "C" BOOL SetupCopyOEMInfA(LPCSTR SourceInfFileName, LPCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                                 DWORD, LPSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                                 LPDWORD RequiredSize, LPSTR* DestinationInfFileNameComponent)
{
    if (SourceInfFileName == nullptr || SourceInfFileName[0] == 0 ||
        (OEMSourceMediaType != SPOST_PATH && OEMSourceMediaType != SPOST_NONE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string source = SourceInfFileName;
    // With SPOST_NONE a given location is ignored and the INF's own folder is recorded, as it is
    // for an empty location.
    const std::string folder = OEMSourceMediaType == SPOST_PATH && OEMSourceMediaLocation != nullptr &&
                                       OEMSourceMediaLocation[0] != 0
                                   ? std::string(OEMSourceMediaLocation)
                                   : folder_of(source);
    const std::string staged = setup_StageInf(source, folder);
    if (staged.empty())
        return FALSE;
    // Set before the buffer is looked at, so a caller can ask for the size or retry after a short
    // buffer. The INF is staged by then, and the retry finds the equal text and gets the same
    // path.
    if (RequiredSize != nullptr)
        *RequiredSize = static_cast<DWORD>(staged.size() + 1);
    if (DestinationInfFileName == nullptr) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (DestinationInfFileNameSize < staged.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(DestinationInfFileName, staged.c_str(), staged.size() + 1);
    // Points into the caller's buffer, not into the local string. For "C:\Windows\INF\oem3.inf",
    // 23 characters with a name of 8, it is the buffer plus 15.
    if (DestinationInfFileNameComponent != nullptr)
        *DestinationInfFileNameComponent = DestinationInfFileName + (staged.size() - file_name_of(staged).size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
