// Binding the document-monitor client: found in the registry, loaded by the first binding and
// unloaded by the last, under one lock so that threads cannot race the count.
#include <cstring>
#include <mutex>
#include <string>

#include "driver_core/docmon/docmon.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"

namespace {

using InitializeFn = INT_PTR (*)(int);
using HandleFn = int (*)(INT_PTR);
using IdFn = int (*)(INT_PTR, char*);
using DataFn = int (*)(INT_PTR, const void*);

// The entry points in the order they are looked up; the first 14 are required.
const char* const kEntryNames[] = {
    "QdmSetGroupStyle",       "QdmCreateJobId",   "QdmSetJobId",         "QdmUnInitializeDocMon",
    "QdmInitializeDocMon",    "QdmSetDestinationCount", "QdmSetPortName", "QdmSetFriendlyName",
    "QdmSetParamStyle",       "QdmCreateClientId", "QdmExecDocMon",       "QdmExecDocMonPreferences",
    "QdmSetJobDestinations",  "QdmSetQdmData",    "QdmExecDocMonWithStatus", "QdmExecDocMonPreferencesWithStatus",
    "QdmSetQdmDataEx",
};
constexpr int kEntries = 17;
// Entries 14 to 16 may be missing from an older client and then stay null, so a caller has to test
// them before use, as set_data does.
constexpr int kRequiredEntries = 14;
// Each value is a position in kEntryNames, for example 13 for "QdmSetQdmData", so reordering the
// names means renumbering here.
enum EntryIndex {
    E_CREATE_JOB_ID = 1,
    E_UNINITIALIZE = 3,
    E_INITIALIZE = 4,
    E_CREATE_CLIENT_ID = 9,
    E_EXEC = 10,
    E_SET_DATA = 13,
    E_SET_DATA_EX = 16,
};

// The state shared by all bindings of the process. While count is above zero, library and the
// required entries are set. The lock is recursive because docmon_Bind calls docmon_FindClient
// while already holding it.
struct Binding {
    std::recursive_mutex lock;
    HMODULE library = nullptr;
    LONG count = 0;
    FARPROC entries[kEntries] = {};
    char program[260] = {};
    char library_path[128] = {};
};

Binding& binding()
{
    // Allocated once and not deleted, so the lock and the count stay usable while static objects
    // are being destroyed at exit.
    static Binding* b = new Binding;
    return *b;
}

// Reads a string value as ANSI into `out` (capacity bytes); false when missing or too long.
bool read_ansi_value(HKEY key, LPCWSTR name, char* out, int capacity)
{
    WCHAR wide[300];
    // One character is held back for the terminator, since a registry string may be stored without
    // one. At the full 598 bytes the zero goes to index 299, the last element.
    DWORD size = sizeof wide - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(wide), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    wide[size / sizeof(WCHAR)] = 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, capacity, nullptr, nullptr);
    // The length includes the terminator, so an empty value gives 1 and a text that does not fit
    // gives 0. Both count as missing.
    return n > 1;
}

bool file_exists(const char* ansi_path)
{
    WCHAR wide[300];
    if (MultiByteToWideChar(CP_ACP, 0, ansi_path, -1, wide, 300) <= 0)
        return false;
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The caller holds the lock. Clearing the entries along with the handle keeps pointers into the
// unloaded library from being called later.
void unload_locked(Binding& b)
{
    if (b.library != nullptr)
        FreeLibrary(b.library);
    b.library = nullptr;
    std::memset(b.entries, 0, sizeof b.entries);
}

// Loads the library found by docmon_FindClient and looks up its entry points; the caller holds the
// lock. When a required entry is missing the library is unloaded again, so a failure leaves the
// binding as empty as before.
HMODULE load_locked(Binding& b, LONG* error)
{
    HMODULE library = LoadLibraryA(b.library_path);
    if (library == nullptr) {
        // The error code is read straight after the failed load, before another call can replace
        // it.
        if (error != nullptr)
            *error = static_cast<LONG>(GetLastError());
        return nullptr;
    }
    b.library = library;
    for (int i = 0; i < kEntries; ++i) {
        b.entries[i] = GetProcAddress(library, kEntryNames[i]);
        if (b.entries[i] == nullptr && i < kRequiredEntries) {
            unload_locked(b);
            if (error != nullptr)
                *error = DOCMON_ERROR_MISSING_ENTRY;
            return nullptr;
        }
    }
    return library;
}

}  // namespace

int docmon_FindClient()
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    HKEY key = nullptr;
    // The 32-bit registry view is asked for explicitly, so 32-bit and 64-bit processes read the
    // same key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDocmonClientKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return 0;
    // The key's default value names the client program, which must exist as a file before the
    // library path is read. Both results stay in the binding, where load_locked picks up the path.
    const bool found = read_ansi_value(key, nullptr, b.program, sizeof b.program) && file_exists(b.program) &&
                       read_ansi_value(key, u"QdmApi", b.library_path, sizeof b.library_path);
    RegCloseKey(key);
    return found ? 1 : 0;
}

// Returns a client handle that docmon_Release must give back, or 0. `error` is written just when
// loading fails; an unsupported platform, a client not found or a refused initialisation leaves it
// as it was.
INT_PTR docmon_Bind(int flag, LONG* error)
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) ||
        (version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS && version.dwPlatformId != VER_PLATFORM_WIN32_NT))
        return 0;
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (!docmon_FindClient())
        return 0;
    // Later bindings reuse the loaded library, even if the registry has since come to name another
    // path.
    if (b.count == 0 && load_locked(b, error) == nullptr)
        return 0;
    ++b.count;
    const INT_PTR client = win32::proc_as<InitializeFn>(b.entries[E_INITIALIZE])(flag);
    // A refused initialisation gives its count back. As the first binding it goes from 0 to 1 to 0
    // and unloads; beside another it goes from 1 to 2 to 1 and the library stays.
    if (client == 0 && --b.count == 0)
        unload_locked(b);
    return client;
}

int docmon_Release(INT_PTR client)
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    // A release without a binding stops here, so the count cannot fall below zero.
    if (b.count == 0 || b.library == nullptr)
        return 0;
    const int result = win32::proc_as<HandleFn>(b.entries[E_UNINITIALIZE])(client);
    // The count drops whatever the client answered, so a failed uninitialisation does not keep the
    // library loaded.
    if (--b.count == 0)
        unload_locked(b);
    return result;
}

// Tests by a real binding and release, which loads and unloads the library if nobody else holds
// it.
int docmon_IsAvailable()
{
    LONG error = 0;
    const INT_PTR client = docmon_Bind(0, &error);
    if (client == 0)
        return 0;
    // The client's answer to the uninitialisation says nothing about availability.
    docmon_Release(client);
    return 1;
}

LONG docmon_BindingCount()
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    return b.count;
}

// Calls into the bound client for the job code; each is 0 when the client is not bound.
namespace docmon_detail {

int create_ids(INT_PTR client, char* client_id, char* job_id)
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (b.library == nullptr)
        return 0;
    return win32::proc_as<IdFn>(b.entries[E_CREATE_CLIENT_ID])(client, client_id) &&
           win32::proc_as<IdFn>(b.entries[E_CREATE_JOB_ID])(client, job_id);
}

// The caller prepares both forms because the choice is made here: the parameter record goes to the
// newer entry if the library has it, otherwise the legacy record goes to the required one.
int set_data(INT_PTR client, const DocMonParamRecord* params, const DocMonLegacyRecord* legacy)
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (b.library == nullptr)
        return 0;
    if (b.entries[E_SET_DATA_EX] != nullptr)
        return win32::proc_as<DataFn>(b.entries[E_SET_DATA_EX])(client, params);
    return win32::proc_as<DataFn>(b.entries[E_SET_DATA])(client, legacy);
}

int exec(INT_PTR client)
{
    Binding& b = binding();
    std::lock_guard<std::recursive_mutex> guard(b.lock);
    if (b.library == nullptr)
        return 0;
    // The lock is held for the whole call, so another thread's release cannot unload the library
    // under it; other bindings wait meanwhile.
    return win32::proc_as<HandleFn>(b.entries[E_EXEC])(client);
}

}  // namespace docmon_detail
