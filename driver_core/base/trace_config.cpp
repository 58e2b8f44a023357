// Reading the trace configuration: the "Log" flag word and the "LOGOUT.DDMID=" item list.
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_utils.h"
#include "driver_core/base/trace.h"
#include "driver_core/base/trace_state.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/profile.h"
#include "platform/win32/wide_string.h"

namespace {

// Loads the trace settings from the "LOG" section into one shared TraceState and answers queries
// from it. The first log_IsEnabled call triggers log_ReadConfig, which stores the flag word and
// then has log_LoadItemList fill the item list. The state's mutex is recursive because these calls
// nest while holding it. log_GetFlags and log_GetItemList never start a read, so before the first
// load they show only the initial state.
constexpr int kConfigChars = 261;
constexpr int kMaxFlagChars = 10;
constexpr char16_t kItemKey[] = u"LOGOUT.DDMID=";
// The array size includes the terminator; less one, the key has 13 characters.
constexpr std::size_t kItemKeyLength = sizeof(kItemKey) / sizeof(kItemKey[0]) - 1;

}  // namespace

TraceState& trace_state()
{
    // An object of the module's own, so that a module the spooler unloads takes it along
    // instead of leaving it behind on each load.
    static TraceState state;
    return state;
}

DWORD log_GetFlags()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.flags;
}

const LogItemList* log_GetItemList()
{
    return &trace_state().items;
}

WCHAR* log_GetConfigPath()
{
    // The caller owns the block and must free it from the global heap, as both readers here do
    // with FreeIfSet.
    auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, kConfigChars * sizeof(WCHAR)));
    if (path == nullptr)
        return nullptr;
    if (!GetModuleDirectory(path, kConfigChars * sizeof(WCHAR))) {
        GlobalFree(path);
        return nullptr;
    }
    WcsnCat(path, kConfigChars, u"dorvkz.cfg");
    return path;
}

int log_LoadItemList()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Cleared before anything can fail, so a failed reload leaves an empty list and not the
    // previous one.
    s.items = LogItemList{};
    WCHAR* path = log_GetConfigPath();
    if (path == nullptr)
        return 0;
    std::vector<WCHAR> section(32768);
    const DWORD n = GetPrivateProfileSectionW(u"LOG", section.data(), static_cast<DWORD>(section.size()), path);
    FreeIfSet(path);
    if (n == 0)
        return 0;
    int lines = 0;
    // The section is a run of terminated strings closed by an empty one; the extra 1 steps over
    // each terminator.
    for (const WCHAR* line = section.data(); *line != 0 && lines < kLogItemListSize; line += lstrlenW(line) + 1) {
        const std::u16string_view text(line);
        if (text.size() <= kItemKeyLength || win32::wide_compare_nocase(text.substr(0, kItemKeyLength), kItemKey) != 0)
            continue;
        // Every matching line counts, even one that is unreadable or a duplicate, so the limit of
        // 256 lines also keeps the list within its array.
        ++lines;
        DWORD value = 0;
        if (!ParseDecOrHex(line + kItemKeyLength, &value))
            continue;
        // Narrowed before the duplicate test, so 0x10101 and 257 are the same item.
        const WORD func_id = static_cast<WORD>(value);
        bool known = false;
        for (WORD i = 0; i < s.items.count; ++i)
            known = known || s.items.items[i] == func_id;
        if (!known)
            s.items.items[s.items.count++] = func_id;
    }
    return 1;
}

int log_ReadConfig()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    WCHAR* path = log_GetConfigPath();
    if (path == nullptr)
        return 0;  // the loaded flag stays clear, so the next query tries again
    WCHAR value[kConfigChars];
    const DWORD n = GetPrivateProfileStringW(u"LOG", u"Log", u"0", value, kConfigChars, path);
    FreeIfSet(path);
    // Set before the value is checked, so a bad flag word leaves tracing off without the file
    // being read again on each query.
    s.loaded = true;
    DWORD flags = 0;
    // Ten characters are just enough for a full hexadecimal word such as "0x80000001".
    if (n == 0 || n > kMaxFlagChars || !ParseDecOrHex(value, &flags)) {
        s.flags = 0;
        return 0;
    }
    s.flags = flags;
    return log_LoadItemList();
}

int log_LoadConfig()
{
    // The result is dropped, so a configuration that cannot be read still answers 1.
    log_ReadConfig();
    return 1;
}

int log_IsEnabled()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // log_ReadConfig also answers 0 when only the item list failed, with the flags already stored.
    // The second look at `loaded` therefore gives up only when no path could be made; otherwise
    // the flags decide.
    if (!s.loaded && !log_ReadConfig() && !s.loaded)
        return 0;
    return (s.flags & LOG_ENABLED) != 0 ? 1 : 0;
}

int ext_Unavailable()
{
    return -100;
}

int ext_Unavailable2()
{
    return -101;
}

int ext_FreeResult(ExtResult* result)
{
    if (result == nullptr)
        return -1;
    // The buffer goes first because its pointer lives in the result block; both must come from the
    // global heap.
    if (result->buffer != nullptr)
        GlobalFree(result->buffer);
    GlobalFree(result);
    return 1;
}
