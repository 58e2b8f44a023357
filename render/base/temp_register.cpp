// The temporary-file register: its base path, one a process, and the keys of the files.
#include "render/base/temp_register.h"

#include <string>

#include "driver_core/base/runtime_locks.h"
#include "platform/win32/clock.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wsprintf.h"
#include "render/base/temp_names.h"

namespace {

// Records temporary files as registry keys and uses those keys to delete what dead jobs left
// behind. tmpf_Register and tmpf_Unregister turn a path into a key name through key_of(), and
// tmpf_CleanupStale turns each name back into a path and lets remove_stale_file() decide its fate.
// The base string is the only state kept in the process; it is read and changed under one lock.
// Set the base before files are registered, since keys made under another base are not found
// again.
constexpr WCHAR kTempFileKey[] = u"TempFile\\";
constexpr WCHAR kTimeFormat[] = u"[%04d,%02d/%02d,%02d:%02d:%02d]";
constexpr DWORD kKeyNameChars = 256;  // the longest key name the registry holds, and its terminator

// The module's own object, so that an unloaded module leaves nothing behind.
std::u16string& base()
{
    static std::u16string path = kTempRegisterDefaultBase;
    return path;
}

// Holds the lock for a scope. It guards the base string only: register_key() returns a copy, so
// the registry calls run without it.
struct RegisterLock {
    RegisterLock() { EnterLock(rt_LockFor(RT_LOCK_DOCUMENTS)); }
    ~RegisterLock() { LeaveLock(rt_LockFor(RT_LOCK_DOCUMENTS)); }
};

// <base>TempFile\ as the base stands now.
std::u16string register_key()
{
    RegisterLock lock;
    return base() + kTempFileKey;
}

// A backslash would split the path into nested keys. "C:\Temp\TQP1A.tmp" becomes the single key
// name "C:/Temp/TQP1A.tmp", which the cleanup can list and reverse.
std::u16string key_of(const WCHAR* path)
{
    std::u16string name = path;
    for (WCHAR& c : name)
        if (c == u'\\')
            c = u'/';
    return register_key() + name;
}

// The key goes with deleted, missing and not_ours; held and kept leave it for a later cleanup.
enum class StaleFile { deleted, missing, held, kept, not_ours };

// What the cleanup may do with the file a key names.
StaleFile remove_stale_file(const WCHAR* path, const TempDirectories& directories)
{
    // Checked before the file is touched, because a key can name any path.
    if (!tmpf_IsOwnTempName(path, &directories))
        return StaleFile::not_ours;
    // Opened only as a regular file, never through a link; held by a running job it fails
    // for sharing.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_REGULAR_FILE_ONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            return StaleFile::held;
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StaleFile::missing
                                                                              : StaleFile::not_ours;
    }
    // This handle does not share deletion, so it must be closed before DeleteFileW.
    CloseHandle(file);
    return DeleteFileW(path) ? StaleFile::deleted : StaleFile::kept;
}

}  // namespace

void tmpf_SetRegistryBase(const WCHAR* path)
{
    if (!path || !path[0])
        return;
    std::u16string wanted(path);
    if (wanted.back() != u'\\')
        wanted.push_back(u'\\');
    // Measured after the backslash is added: 126 characters without one still fit, 127 do not.
    if (wanted.size() > kTempRegisterBaseChars)
        return;
    RegisterLock lock;
    base() = wanted;
}

void tmpf_GetRegistryBase(WCHAR* out, DWORD capacity)
{
    if (!out || capacity == 0)
        return;
    RegisterLock lock;
    const std::u16string& path = base();
    // One place is kept for the terminator, which copy() does not write: capacity 10 takes at most
    // 9 characters.
    const std::size_t kept = path.size() < capacity ? path.size() : capacity - 1;
    path.copy(out, kept);
    out[kept] = 0;
}

int tmpf_Register(const WCHAR* path)
{
    if (!path || !path[0])
        return -1;
    HKEY key = nullptr;
    // An existing key is opened instead, so registering a path again just renews its time.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_of(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return -1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    WCHAR text[64];
    const int length = wsprintfW(text, kTimeFormat, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    // The size counts the terminator: "[2024,03/05,09:07:03]" has 21 characters and is stored as
    // 44 bytes. The cleanup never reads this value; the key's name is enough for it.
    const LSTATUS set = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       static_cast<DWORD>((length + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? 0 : -1;
}

int tmpf_Unregister(const WCHAR* path)
{
    if (!path || !path[0])
        return -1;
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_of(path).c_str()) == ERROR_SUCCESS ? 0 : -1;
}

int tmpf_CleanupStale()
{
    HKEY files = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, register_key().c_str(), 0, KEY_ALL_ACCESS, &files) != ERROR_SUCCESS)
        return -1;
    TempDirectories directories;
    tmpf_GetTempDirectories(&directories);
    int result = 0;
    DWORD index = 0;
    for (;;) {
        WCHAR name[kKeyNameChars];
        // Set anew in each round, because the call overwrites it with the length of the name
        // found.
        DWORD chars = kKeyNameChars;
        const LSTATUS enumerated = RegEnumKeyExW(files, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (enumerated == ERROR_NO_MORE_ITEMS)
            break;
        if (enumerated != ERROR_SUCCESS) {
            result = -1;
            break;
        }
        std::u16string path = name;
        for (WCHAR& c : path)
            if (c == u'/')
                c = u'\\';
        const StaleFile outcome = remove_stale_file(path.c_str(), directories);
        // Stepping over a key that stays is what lets the walk move on.
        if (outcome == StaleFile::held || outcome == StaleFile::kept) {
            ++index;
            continue;
        }
        if (RegDeleteKeyW(files, name) != ERROR_SUCCESS) {
            result = -1;
            break;
        }
        // Removal shifts the remaining indexes. Keys stepped over are tried again, yet the walk
        // ends, since each restart has one key fewer.
        index = 0;  // the enumeration starts again after every removal
    }
    RegCloseKey(files);
    return result;
}
