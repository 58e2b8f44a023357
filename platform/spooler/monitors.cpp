// AddMonitor and EnumMonitors over the monitors' registry keys.
#include "platform/spooler/monitors.h"

#include <cstring>

#include "platform/spooler/driver_environments.h"
#include "platform/spooler/record_packer.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"

namespace spooler {
namespace {

// The last error of AddMonitor when the named DLL is not a file in the system folder.
constexpr DWORD ERROR_MOD_NOT_FOUND_CODE = 126;

// The monitors of a fresh Windows: name, file.
static const MonitorRegistration kWindowsMonitors[] = {
    {u"Local Port", u"localspl.dll"},
    {u"Standard TCP/IP Port", u"tcpmon.dll"},
    {u"USB Monitor", u"usbmon.dll"},
    {u"LPR Port", u"lprmon.dll"},
};

// Stores a monitor as a subkey named after it, with the DLL's file name in its "Driver" value.
// RegCreateKeyExW also opens a key that is already there, so an existing monitor's driver would be
// overwritten; add_monitor therefore looks for the name first.
bool put_monitor(HKEY monitors, const MonitorRegistration& monitor)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(monitors, monitor.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The registry counts bytes and the terminator belongs to the string: u"tcpmon.dll" has 10
    // characters and is stored as (10 + 1) * 2 = 22 bytes.
    const LSTATUS status = RegSetValueExW(key, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(monitor.driver.c_str()),
                                          static_cast<DWORD>((monitor.driver.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The monitors key, seeded with Windows' own monitors when the machine has none.
HKEY open_monitors(REGSAM access)
{
    HKEY key = nullptr;
    // A returned key belongs to the caller, who must close it; nullptr means it could be neither
    // opened nor created.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorsKey, 0, access, &key) == ERROR_SUCCESS)
        return key;
    // Created with full access whatever the caller asked for, since the seeding below has to make
    // subkeys. So even a caller that only wants to list monitors can write here the first time.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    for (const MonitorRegistration& m : kWindowsMonitors)
        put_monitor(key, m);
    return key;
}

// Gives an empty string when the key or value is missing, the value is not REG_SZ, or it is too
// long for the buffer.
std::u16string driver_of(HKEY monitors, const std::u16string& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(monitors, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR value[MAX_PATH] = {};
    // One character less than the buffer holds, 518 of 520 bytes. Registry strings may be stored
    // without a terminator, and the zeroed last element then still ends the text.
    DWORD size = sizeof value - sizeof(WCHAR), type = 0;
    const bool read = RegQueryValueExW(key, u"Driver", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read && type == REG_SZ ? std::u16string(value) : std::u16string();
}

bool in_system_folder(const std::u16string& file)
{
    WCHAR system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the size it needs when the buffer is too small,
    // so neither is a usable length. The file must be a bare name: "..\x.dll" or "C:x.dll" would
    // lead out of the system folder.
    if (length == 0 || length >= MAX_PATH || file.empty() || file.find_first_of(u"\\/:") != std::u16string::npos)
        return false;
    const DWORD attributes = GetFileAttributesW((std::u16string(system, length) + u"\\" + file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Checks the arguments, the environment and the DLL before touching the registry, so a refused
// request neither seeds nor changes it. From there on, each path must close the monitors key.
BOOL add_monitor(const MONITOR_INFO_2W& info)
{
    if (info.pName == nullptr || info.pName[0] == 0 || info.pDLLName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (find_environment(info.pEnvironment) == nullptr) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if (!in_system_folder(info.pDLLName)) {
        SetLastError(ERROR_MOD_NOT_FOUND_CODE);
        return FALSE;
    }
    HKEY monitors = open_monitors(KEY_ALL_ACCESS);
    if (monitors == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Opened only to see whether the name is taken; without this test put_monitor would replace
    // the installed monitor's DLL.
    HKEY existing = nullptr;
    if (RegOpenKeyExW(monitors, info.pName, 0, KEY_READ, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
        RegCloseKey(monitors);
        SetLastError(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
        return FALSE;
    }
    const bool ok = put_monitor(monitors, {info.pName, info.pDLLName});
    RegCloseKey(monitors);
    SetLastError(ok ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    return ok ? TRUE : FALSE;
}

// Packs the monitors at a level through `text`, a function that packs one wide text.
template <typename Record, typename PackText>
BOOL enum_monitors(DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned, PackText pack_text)
{
    // Checked before anything is written, so a wrong level leaves the buffer, `needed` and
    // `returned` as they were.
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::vector<MonitorRegistration> monitors = registered_monitors();
    // With 8-byte pointers a record takes 8 bytes at level 1 and 24 at level 2, so four monitors
    // need 32 or 96 bytes of fixed part before their texts.
    const DWORD width = level == 1 ? sizeof(void*) : sizeof(Record);  // level 1 is the name alone
    const DWORD fixed = static_cast<DWORD>(monitors.size() * width);
    RecordPacker packer(buffer, size, fixed);
    const std::u16string environment = current_environment().name;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // Filled in a local first, because the caller's buffer may have no room for it. At level 1
        // only the first `width` bytes are copied, which works because pName is the first member.
        Record record{};
        record.pName = pack_text(packer, monitors[i].name);
        if (level == 2) {
            record.pEnvironment = pack_text(packer, environment);
            record.pDLLName = pack_text(packer, monitors[i].driver);
        }
        if (LPBYTE at = packer.fixed(static_cast<DWORD>(i * width)))
            std::memcpy(at, &record, width);
    }
    // Set on success and failure alike. The loop does not stop at a record without room, so each
    // text has been offered to the packer by now and the caller can retry with this size.
    if (needed != nullptr)
        *needed = packer.needed();
    // No partial list is reported: unless everything fitted, the count is 0.
    if (returned != nullptr)
        *returned = packer.fitted() ? static_cast<DWORD>(monitors.size()) : 0;
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

LPWSTR pack_wide(RecordPacker& packer, const std::u16string& text)
{
    return packer.text(text);
}

// The size is in bytes and includes the terminator c_str() supplies, so a name of 11 ANSI bytes is
// packed as 12.
LPSTR pack_ansi(RecordPacker& packer, const std::u16string& text)
{
    const std::string bytes = win32::wide_to_ansi(text);
    return static_cast<LPSTR>(packer.blob(bytes.c_str(), static_cast<DWORD>(bytes.size() + 1), 1));
}

}  // namespace

// Reads the registry anew at each call. An empty result can also mean that the monitors key could
// not be opened, which enum_monitors cannot tell from a machine without monitors.
std::vector<MonitorRegistration> registered_monitors()
{
    std::vector<MonitorRegistration> out;
    HKEY monitors = open_monitors(KEY_READ);
    if (monitors == nullptr)
        return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[MAX_PATH];
        // Goes in as the buffer's capacity and comes back as the length without terminator (260
        // in, 8 out for "LPR Port"), so it has to be set again for each key.
        DWORD chars = MAX_PATH;
        // Any error ends the list, not just ERROR_NO_MORE_ITEMS.
        if (RegEnumKeyExW(monitors, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.push_back({std::u16string(name, chars), driver_of(monitors, std::u16string(name, chars))});
    }
    RegCloseKey(monitors);
    return out;
}

}  // namespace spooler

namespace {

// Only level 2 is taken, and a record must be given.
bool add_record_usable(DWORD level, LPBYTE record)
{
    // The level is judged first: a wrong level with a null record gives ERROR_INVALID_LEVEL.
    if (level != 2 || record == nullptr) {
        SetLastError(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

// The server name is not looked at; the monitor is added to the local registry. The record is cast
// only after its level and pointer have passed the check.
extern "C" BOOL AddMonitorW(LPWSTR, DWORD Level, LPBYTE pMonitors)
{
    if (!add_record_usable(Level, pMonitors))
        return FALSE;
    return spooler::add_monitor(*reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors));
}

extern "C" BOOL AddMonitorA(LPSTR, DWORD Level, LPBYTE pMonitors)
{
    if (!add_record_usable(Level, pMonitors))
        return FALSE;
    const auto* info = reinterpret_cast<const MONITOR_INFO_2A*>(pMonitors);
    // `wide` below borrows its pointers from these three objects, so they must live until
    // add_monitor returns. The const_casts there only satisfy the record's member types;
    // add_monitor does not write through them.
    const win32::WideArgument name(info->pName), environment(info->pEnvironment), file(info->pDLLName);
    if (!name.ok() || !environment.ok() || !file.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MONITOR_INFO_2W wide{const_cast<LPWSTR>(name.get()), const_cast<LPWSTR>(environment.get()), const_cast<LPWSTR>(file.get())};
    return spooler::add_monitor(wide);
}

extern "C" BOOL EnumMonitorsW(LPWSTR, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // The record type and the packing function must match, wide with wide and ANSI with ANSI, as
    // the function's result is assigned straight to the record's text pointers.
    return spooler::enum_monitors<MONITOR_INFO_2W>(Level, pMonitors, cbBuf, pcbNeeded, pcReturned, spooler::pack_wide);
}

extern "C" BOOL EnumMonitorsA(LPSTR, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return spooler::enum_monitors<MONITOR_INFO_2A>(Level, pMonitors, cbBuf, pcbNeeded, pcReturned, spooler::pack_ansi);
}
