// "MSCMS.DLL": the colour folder, its installed profiles and their device associations, kept in
// the registry (installed profiles as values of one key, each device's profiles in the order
// they were associated as a key of its own).
#include "platform/gdi/colour/colour_management.h"

#include <strings.h>

#include <cstring>

#include "platform/setup/file_queue.h"
#include "platform/spooler/driver_environments.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"

namespace {

// Serves the colour profile calls from files in the colour folder and two registry keys. Each
// exported call first refuses other machines, then checks its arguments, and sets the last error
// to ERROR_SUCCESS when it succeeds. The calls depend on each other: installing copies the file
// and records its name, associating requires that record, and uninstalling is refused while a
// device still lists the profile. Nothing is cached, so each check reads the registry again. A
// static object at the end registers the exports at start-up.
constexpr const char* kInstalledKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM\\Installed";
constexpr const char* kDevicesKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM\\Devices";

std::string colour_folder()
{
    return win32::wide_to_ansi(spooler::colour_directory());
}

std::string file_name_of(const std::string& path)
{
    // Both separators count, so "C:\\a/b.icm" gives "b.icm"; a path without any is already the
    // name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Null or an empty name means the local machine. Any other name is refused, and the error is set
// here so that callers can simply return FALSE.
bool served(LPCSTR machine)
{
    if (machine == nullptr || machine[0] == 0)
        return true;
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

// The caller closes the returned key. With create set, missing parent keys are made as well;
// without it, a missing key gives null.
HKEY open_key(const std::string& path, bool create)
{
    HKEY key = nullptr;
    const LSTATUS status =
        create ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr)
               : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

// The value names of a key, in the order they were written.
std::vector<std::string> value_names(const std::string& path)
{
    std::vector<std::string> out;
    HKEY key = open_key(path, false);
    if (key == nullptr)
        return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[MAX_PATH];
        // Reset in each round, because the call replaces the capacity with the length of the name
        // it found.
        DWORD chars = MAX_PATH;
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.push_back(win32::wide_to_ansi(std::u16string(name, chars)));
    }
    RegCloseKey(key);
    return out;
}

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    // Case is ignored, as Windows does for file names and registry value names: "sRGB.icm" matches
    // "SRGB.ICM".
    for (const std::string& n : names)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

bool set_value(const std::string& path, const std::string& name, const std::string& text)
{
    HKEY key = open_key(path, true);
    if (key == nullptr)
        return false;
    // The size of a REG_SZ value includes the terminating zero, so an empty text is stored as one
    // byte.
    const bool ok = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool delete_value(const std::string& path, const std::string& name)
{
    // Opened without creating, so deleting from an unknown device leaves no empty key behind.
    HKEY key = open_key(path, false);
    if (key == nullptr)
        return false;
    const bool ok = RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

std::string device_key(const std::string& device)
{
    return std::string(kDevicesKey) + "\\" + device;
}

bool associated_anywhere(const std::string& profile)
{
    HKEY devices = open_key(kDevicesKey, false);
    if (devices == nullptr)
        return false;
    bool found = false;
    // Each direct subkey is one device. The search stops at the first device that lists the
    // profile, or when the subkeys run out.
    for (DWORD i = 0; !found; ++i) {
        WCHAR name[MAX_PATH];
        DWORD chars = MAX_PATH;
        if (RegEnumKeyExW(devices, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        found = listed(value_names(device_key(win32::wide_to_ansi(std::u16string(name, chars)))), profile);
    }
    RegCloseKey(devices);
    return found;
}

bool copy_file(const std::string& from, const std::string& to)
{
    const win32::WideArgument source(from.c_str()), target(to.c_str());
    // The last argument allows overwriting, so installing a profile again replaces the file in the
    // folder.
    return source.ok() && target.ok() && CopyFileW(source.get(), target.get(), FALSE) != FALSE;
}

// A device name becomes one registry key: no separator inside it.
bool device_name_usable(LPCSTR device)
{
    // A name such as "a\b" would create a nested key, and associated_anywhere, which looks one
    // level deep, would miss the profiles stored there.
    return device != nullptr && device[0] != 0 && std::strchr(device, '\\') == nullptr;
}

}  // namespace

extern "C" BOOL GetColorDirectoryA(LPCSTR machine, LPSTR buffer, DWORD* size)
{
    if (!served(machine))
        return FALSE;
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string folder = colour_folder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Kept before the size is overwritten, as the caller learns the needed size even when the call
    // fails. A folder path of 10 characters needs 11 bytes.
    const DWORD room = *size;
    *size = static_cast<DWORD>(folder.size() + 1);
    if (buffer == nullptr || room < folder.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL InstallColorProfileA(LPCSTR machine, LPCSTR profile)
{
    if (!served(machine))
        return FALSE;
    // The null test has to come first, since a std::string cannot be built from a null pointer.
    if (profile == nullptr || !setup_PlainFileName(file_name_of(profile))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = file_name_of(profile), folder = colour_folder();
    // The source must be an existing file; this is settled before the folder is created or
    // anything is recorded.
    const DWORD attributes = GetFileAttributesA(profile);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string target = folder + "\\" + name;
    const win32::WideArgument wide_folder(folder.c_str());
    if (!folder.empty() && wide_folder.ok())
        win32::make_directories(win32::native_path(wide_folder.get()));
    // A profile that already lies in the colour folder is not copied onto itself, only recorded.
    // When a copy fails, the last error stays as the copy left it.
    if (strcasecmp(target.c_str(), profile) != 0 && !copy_file(profile, target))
        return FALSE;
    if (!set_value(kInstalledKey, name, target)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL UninstallColorProfileA(LPCSTR machine, LPCSTR profile, BOOL remove)
{
    if (!served(machine))
        return FALSE;
    const std::string name = profile != nullptr ? file_name_of(profile) : std::string();
    if (!setup_PlainFileName(name) || !listed(gdi::installed_colour_profiles(), name)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Tested before anything is removed, so a refused call leaves both the record and the file in
    // place.
    if (associated_anywhere(name)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    delete_value(kInstalledKey, name);
    if (remove)
        DeleteFileA((colour_folder() + "\\" + name).c_str());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL AssociateColorProfileWithDeviceA(LPCSTR machine, LPCSTR profile, LPCSTR device)
{
    if (!served(machine))
        return FALSE;
    if (profile == nullptr || !device_name_usable(device)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string name = file_name_of(profile);
    if (!listed(gdi::installed_colour_profiles(), name)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // A profile the device already lists counts as success and is not written again, which keeps
    // its place in the order. The value's text is empty because only its name is read.
    if (!listed(gdi::device_colour_profiles(device), name) && !set_value(device_key(device), name, "")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL DisassociateColorProfileFromDeviceA(LPCSTR machine, LPCSTR profile, LPCSTR device)
{
    if (!served(machine))
        return FALSE;
    // The deletion is part of the condition and runs last, so it is reached only with a non-null
    // profile and a usable device name. A profile that was not associated ends in the same error.
    if (profile == nullptr || !device_name_usable(device) ||
        !delete_value(device_key(device), file_name_of(profile))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace gdi {

std::vector<std::string> installed_colour_profiles()
{
    return value_names(kInstalledKey);
}

std::vector<std::string> device_colour_profiles(const std::string& device)
{
    return device_name_usable(device.c_str()) ? value_names(device_key(device)) : std::vector<std::string>();
}

}  // namespace gdi

namespace {

// Drops the signature so that functions of different types fit one table; a caller must cast back
// to the right type before calling.
template <typename Function>
FARPROC entry(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// The table is registered without a count, so the null row marks its end.
const win32::BuiltinExport kMscmsExports[] = {
    {"GetColorDirectoryA", entry(&GetColorDirectoryA)},
    {"InstallColorProfileA", entry(&InstallColorProfileA)},
    {"UninstallColorProfileA", entry(&UninstallColorProfileA)},
    {"AssociateColorProfileWithDeviceA", entry(&AssociateColorProfileWithDeviceA)},
    {"DisassociateColorProfileFromDeviceA", entry(&DisassociateColorProfileFromDeviceA)},
    {nullptr, nullptr},
};

// The constructor runs during static initialisation. The table has to stay above this object,
// because objects in one source file are initialised in the order they are defined.
struct MscmsInstall {
    MscmsInstall() { win32::register_builtin_module("MSCMS.DLL", kMscmsExports); }
} g_mscms_install;

}  // namespace
