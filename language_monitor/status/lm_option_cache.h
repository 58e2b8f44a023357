// The installed options of a port's printer as the installer and the driver ask for them,
// kept per port with the tick of the decoding that filled them.
#pragma once

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_OPTION_CACHE_LIFETIME_MS = 1000;
constexpr DWORD LM_INPUT_TRAY_UNDECODED = 164;  // the tray row's size before the first decoding

// Stores one option value ("LM_SysName" ...); false for an unknown name or no memory.
bool LmSetInstalledOption(LmPortContext* port, const char* name, const BYTE* bytes, DWORD size);
// Marks the cache as just filled (the decoding calls it once per device answer).
void LmStampInstalledOptions(LmPortContext* port);
bool LmInstalledOptionsStale(LmPortContext* port);
// The stored value of a known name: its bytes (NULL before a decoding) and size; false when
// the name is unknown.
bool LmInstalledOption(LmPortContext* port, const char* name, const BYTE** bytes, DWORD* size);
bool LmIsInstalledOptionName(const char* name);
void LmFreeInstalledOptions(LmPortContext* port);
