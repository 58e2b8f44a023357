// RegSetValueHKLM: machine-wide settings of the status monitor, and nothing else.
#include <string>

#include "outside/status_manager/status_manager.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// Clients may change the status monitor's own key only: any other machine key is refused,
// whatever the caller asks.
const char kStatusMonitorKey[] = "SOFTWARE\\QUARN_P2\\Status Monitor";

bool below_status_monitor_key(const std::string& key)
{
    const std::size_t length = sizeof kStatusMonitorKey - 1;
    if (key.size() < length || lstrcmpiW(win32::utf8_to_wide(key.substr(0, length)).c_str(),
                                         win32::utf8_to_wide(kStatusMonitorKey).c_str()) != 0)
        return false;
    if (key.size() > length && key[length] != '\\') return false;
    return key.find("\\..") == std::string::npos;
}

}  // namespace

STATUS_MANAGER_EXPORT int RegSetValueHKLM(LPCSTR key, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    if (key == nullptr || !below_status_monitor_key(key)) return SM_ERROR;
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, win32::utf8_to_wide(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return SM_ERROR;
    const std::u16string value = name != nullptr ? win32::utf8_to_wide(name) : std::u16string();
    const LSTATUS set = RegSetValueExW(opened, name != nullptr ? value.c_str() : nullptr, 0, type, data, size);
    RegCloseKey(opened);
    return set == ERROR_SUCCESS ? SM_OK : SM_ERROR;
}
