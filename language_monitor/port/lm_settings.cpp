// Reading the monitor's own settings.
#include "language_monitor/port/lm_settings.h"

HKEY LmOpenSettingsKey()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, KEY_READ, &key) != 0) return nullptr;
    return key;
}

void LmCloseSettingsKey(HKEY key)
{
    if (key != nullptr) RegCloseKey(key);
}

void LmReadSettingDword(HKEY key, const char* name, DWORD* out)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD bytes = sizeof value;
    // The value lands in a local first, so a wrong type or size never touches the caller's
    // default.
    if (key != nullptr && RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) == 0 &&
        type == REG_DWORD && bytes == sizeof value)
        *out = value;
}

void LmReadSettingText(HKEY key, const char* name, char* out, DWORD size)
{
    DWORD type = 0;
    DWORD bytes = size;
    if (key == nullptr || size == 0 ||
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) != 0 || type != REG_SZ)
        return;
    // Registry text may be stored without its terminator. With a size of 8, 3 bytes read put the
    // zero at index 3, while 8 bytes read put it at index 7, over the last byte.
    out[bytes < size ? bytes : size - 1] = '\0';
}
