// The per-port cache of installed options: one record per port, so that two printers never
// answer with each other's options.
#include "language_monitor/status/lm_option_cache.h"

#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "platform/win32/clock.h"

namespace {

// Holds one copied value for each known option name in a block that hangs on the port and is made
// by the first store or stamp. A store checks name and size against the row table and then swaps
// in its copy; a lookup hands out a pointer into the cache, good until that option is stored again
// or the cache is freed. Age is tracked apart from the values, by the tick of the last stamp, so
// storing alone does not make the cache fresh.
struct OptionRow {
    const char* name;
    DWORD size;  // 0: counted (the tray list)
};

static const OptionRow kOptionRows[] = {
    {"LM_SysName", 32},  {"LM_MemorySizeInKByte", 4}, {"LM_MemorySizeInMByte", 4}, {"LM_HardDisk", 2},
    {"LM_RamDisk", 2},   {"LM_DuplexModule", 2},      {"LM_Finisher", 2},          {"LM_InputTray", 0},
};
constexpr int kRows = sizeof kOptionRows / sizeof kOptionRows[0];

}  // namespace

struct LmOptionCache {
    BYTE* values[kRows];
    DWORD sizes[kRows];
    DWORD filledTick;  // 0: never filled
};

namespace {

int row_of(const char* name)
{
    for (int i = 0; i < kRows; ++i)
        if (std::strcmp(kOptionRows[i].name, name) == 0) return i;
    return -1;
}

LmOptionCache* cache_of(LmPortContext* port, bool create)
{
    if (port->status.optionCache == nullptr && create)
        port->status.optionCache = static_cast<LmOptionCache*>(LmAlloc(sizeof(LmOptionCache)));
    return port->status.optionCache;
}

}  // namespace

bool LmIsInstalledOptionName(const char* name) { return row_of(name) >= 0; }

bool LmSetInstalledOption(LmPortContext* port, const char* name, const BYTE* bytes, DWORD size)
{
    const int row = row_of(name);
    LmOptionCache* cache = cache_of(port, true);
    if (row < 0 || cache == nullptr) return false;
    // Rows with size 0 take any length, the others need an exact match: LM_HardDisk is accepted
    // with 2 bytes and refused with 4.
    if (kOptionRows[row].size != 0 && size != kOptionRows[row].size) return false;
    // An empty tray list still gets a one-byte block, so its pointer is not null and a lookup
    // reports size 0 instead of the undecoded size.
    auto* copy = static_cast<BYTE*>(LmAlloc(size == 0 ? 1 : size));
    if (copy == nullptr) return false;
    std::memcpy(copy, bytes, size);
    // The old value goes only after the new copy exists, so a failed allocation leaves value and
    // size as they were.
    LmFree(cache->values[row]);
    cache->values[row] = copy;
    cache->sizes[row] = size;
    return true;
}

void LmStampInstalledOptions(LmPortContext* port)
{
    LmOptionCache* cache = cache_of(port, true);
    // Tick 0 is reserved for "never filled", so it is stored as 1.
    if (cache != nullptr) cache->filledTick = GetTickCount() != 0 ? GetTickCount() : 1;
}

bool LmInstalledOptionsStale(LmPortContext* port)
{
    const LmOptionCache* cache = cache_of(port, false);
    if (cache == nullptr || cache->filledTick == 0) return true;
    // Filled at tick 5000, the cache is fresh up to 6000 and stale from 6001.
    const DWORD now = GetTickCount();
    // A wrapped tick count counts as stale.
    return now < cache->filledTick || now - cache->filledTick > LM_OPTION_CACHE_LIFETIME_MS;
}

bool LmInstalledOption(LmPortContext* port, const char* name, const BYTE** bytes, DWORD* size)
{
    const int row = row_of(name);
    if (row < 0) return false;
    const LmOptionCache* cache = cache_of(port, false);
    *bytes = cache != nullptr ? cache->values[row] : nullptr;
    // A known name without a value still succeeds, with a null pointer and the size to expect,
    // such as 4 for LM_MemorySizeInKByte.
    if (*bytes != nullptr)
        *size = cache->sizes[row];
    else
        *size = kOptionRows[row].size != 0 ? kOptionRows[row].size : LM_INPUT_TRAY_UNDECODED;
    return true;
}

void LmFreeInstalledOptions(LmPortContext* port)
{
    LmOptionCache* cache = cache_of(port, false);
    if (cache == nullptr) return;
    for (BYTE* value : cache->values) LmFree(value);
    LmFree(cache);
    port->status.optionCache = nullptr;
}
