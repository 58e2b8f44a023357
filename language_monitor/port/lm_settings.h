// The monitor's own settings under HKLM "SOFTWARE\QUARN_P2\Status Monitor\Printers".
#pragma once

#include "platform/win32/registry.h"

constexpr char LM_SETTINGS_KEY[] = "SOFTWARE\\QUARN_P2\\Status Monitor\\Printers";

// The settings key opened for reading; null when it does not exist.
HKEY LmOpenSettingsKey();
void LmCloseSettingsKey(HKEY key);
// A REG_DWORD value; `value` is left as it is when the key or the value is missing or of another type.
void LmReadSettingDword(HKEY key, const char* name, DWORD* value);
// A text value, cut to the buffer and always terminated; left as it is when missing.
void LmReadSettingText(HKEY key, const char* name, char* out, DWORD size);
