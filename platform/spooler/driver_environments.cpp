// The spooler's driver environments and their folders.
#include "platform/spooler/driver_environments.h"

#include <cstring>

#include "platform/spooler/record_packer.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// name, folder, versions, drivers key
static const DriverEnvironment kEnvironments[] = {
    {kEnvironmentX64, u"x64", {3, 0}, u"Drivers\\Version-"},
    {kEnvironmentNtX86, u"W32X86", {3, 2}, u"Drivers\\Version-"},
    {kEnvironmentWin40, u"WIN40", {0, 0}, u"Drivers"},
};

constexpr const char16_t* kEnvironmentsKey = u"System\\CurrentControlSet\\control\\Print\\Environments\\";

// Builds the base path that driver_directory and colour_directory extend. An empty result means
// the system folder could not be read, and both pass the emptiness on instead of building a
// relative path.
std::u16string spool_drivers_folder()
{
    WCHAR system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure, and the needed size instead of the copied length
    // when the buffer is too small, so MAX_PATH or more means `system` holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::u16string(system, length) + u"\\Spool\\Drivers\\";
}

// The spooler's folders exist on any machine; here the state directory may be fresh.
void make_folder(const std::u16string& folder)
{
    const std::string native = win32::native_path(folder);
    if (!native.empty())
        win32::make_directories(native);
}

}  // namespace

const DriverEnvironment& current_environment()
{
    const win32::VersionSettings system = win32::version();
    if (system.platform != VER_PLATFORM_WIN32_NT)
        return kEnvironments[2];
    // Versions 5.2 and 6.0 pass, the second by its major number alone; 5.1 fails both tests, so a
    // 64-bit 5.1 system gets the x86 entry.
    const bool x64_era = system.major > 5 || (system.major == 5 && system.minor >= 2);
    return system.system_64bit && x64_era ? kEnvironments[0] : kEnvironments[1];
}

const DriverEnvironment* find_environment(const char16_t* name)
{
    if (name == nullptr || name[0] == 0)
        return &current_environment();
    for (const DriverEnvironment& e : kEnvironments)
        if (win32::wide_compare_nocase(e.name, name) == 0)
            return &e;
    return nullptr;
}

bool environment_accepts(const DriverEnvironment& environment, DWORD version)
{
    // A 0 in the second slot marks an empty slot, not a version: {3, 0} must refuse version 0. In
    // the first slot 0 is a real version, so {0, 0} accepts 0 and nothing else.
    return environment.versions[0] == version || (environment.versions[1] != 0 && environment.versions[1] == version);
}

std::u16string driver_directory(const DriverEnvironment& environment)
{
    const std::u16string base = spool_drivers_folder();
    return base.empty() ? base : base + environment.folder;
}

std::u16string colour_directory()
{
    const std::u16string base = spool_drivers_folder();
    return base.empty() ? base : base + u"Color";
}

std::u16string version_subfolder(DWORD version)
{
    return version == 0 ? std::u16string() : u"\\" + win32::utf8_to_wide(std::to_string(version));
}

std::u16string driver_key(const DriverEnvironment& environment, DWORD version, const std::u16string& name)
{
    std::u16string key = std::u16string(kEnvironmentsKey) + environment.name + u"\\" + environment.drivers_key;
    // A first version of 0 means the drivers key has no version part: version 3 on x64 gives
    // "Drivers\Version-3\<name>", Windows 4.0 gives "Drivers\<name>". The version is not checked
    // here, so callers test it with environment_accepts.
    if (environment.versions[0] != 0)
        key += win32::utf8_to_wide(std::to_string(version));
    return key + u"\\" + name;
}

}  // namespace spooler

namespace {

// The folder of an environment named in the caller's text; false with the last error set.
bool directory_of(const char16_t* environment_name, DWORD level, std::u16string& folder)
{
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    const spooler::DriverEnvironment* environment = spooler::find_environment(environment_name);
    if (environment == nullptr) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return false;
    }
    folder = spooler::driver_directory(*environment);
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Done before the caller's buffer is looked at, so a call that just asks for the size creates
    // the folder too.
    spooler::make_folder(folder);
    return true;
}

// The two-call size protocol, shared by the W and A functions. `size` counts bytes with the
// terminator, and is stored before the buffer test so that a caller who fails learns how much to
// allocate.
BOOL answer(const void* bytes, DWORD size, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (pcbNeeded != nullptr)
        *pcbNeeded = size;
    if (buffer == nullptr || cbBuf < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, bytes, size);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

extern "C" BOOL GetPrinterDriverDirectoryW(LPWSTR, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                           DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::u16string folder;
    if (!directory_of(pEnvironment, Level, folder))
        return FALSE;
    return answer(folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)), pDriverDirectory, cbBuf,
                  pcbNeeded);
}

extern "C" BOOL GetPrinterDriverDirectoryA(LPSTR, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                           DWORD cbBuf, LPDWORD pcbNeeded)
{
    const win32::WideArgument environment(pEnvironment);
    if (!environment.ok()) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    std::u16string folder;
    if (!directory_of(environment.get(), Level, folder))
        return FALSE;
    // The size is taken after the conversion, since an ANSI character may need more than one byte
    // and the length of `folder` could fall short.
    const std::string bytes = win32::wide_to_ansi(folder);
    return answer(bytes.c_str(), static_cast<DWORD>(bytes.size() + 1), pDriverDirectory, cbBuf, pcbNeeded);
}
