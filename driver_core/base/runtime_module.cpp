// Module state under the module lock: the driver handle, its directory and the resource module.
#include "driver_core/base/runtime_module.h"

#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "platform/win32/resource.h"

namespace {

HMODULE g_driver_module = nullptr;
WCHAR g_module_directory[MAX_PATH] = {};
HMODULE g_resource_module = nullptr;
LONG g_resource_references = 0;

// Holds the module lock for a scope.
struct ModuleLock {
    ModuleLock() { EnterLock(rt_LockFor(RT_LOCK_MODULE)); }
    ~ModuleLock() { LeaveLock(rt_LockFor(RT_LOCK_MODULE)); }
};

}  // namespace

void SetModuleHandle(HMODULE module)
{
    ModuleLock lock;
    g_driver_module = module;
    g_module_directory[0] = 0;  // a new module has its own directory
}

HMODULE GetModuleHandleOfDriver()
{
    ModuleLock lock;
    return g_driver_module;
}

int GetModuleDirectory(WCHAR* buffer, DWORD size_bytes)
{
    if (buffer == nullptr || size_bytes < MAX_PATH * sizeof(WCHAR))
        return 0;
    ModuleLock lock;
    if (g_module_directory[0] == 0) {
        WCHAR path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(GetModuleHandleOfDriver(), path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        DWORD cut = n;
        while (cut > 0 && path[cut - 1] != u'\\')
            --cut;
        std::memcpy(g_module_directory, path, cut * sizeof(WCHAR));
        g_module_directory[cut] = 0;
    }
    const DWORD chars = size_bytes / sizeof(WCHAR);
    DWORD i = 0;
    for (; i < chars - 1 && g_module_directory[i] != 0; ++i)
        buffer[i] = g_module_directory[i];
    buffer[i] = 0;
    return 1;
}

void LoadResourceModule()
{
    ModuleLock lock;
    if (g_resource_references == 0 && g_resource_module == nullptr) {
        WCHAR name[MAX_PATH];
        WCHAR directory[MAX_PATH];
        const int name_length = LoadStringW(GetModuleHandleOfDriver(), RT_STR_RESOURCE_MODULE_NAME, name, MAX_PATH);
        if (name_length > 0 && GetModuleDirectory(directory, sizeof directory)) {
            const std::size_t dir_length = std::char_traits<char16_t>::length(directory);
            if (dir_length + static_cast<std::size_t>(name_length) <= MAX_PATH - 1) {
                WCHAR path[MAX_PATH];
                std::memcpy(path, directory, dir_length * sizeof(WCHAR));
                std::memcpy(path + dir_length, name, (static_cast<std::size_t>(name_length) + 1) * sizeof(WCHAR));
                // Its code is never run: only its resources are used.
                g_resource_module =
                    LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES);
            }
        }
    }
    if (g_resource_module != nullptr)
        ++g_resource_references;
}

void ReleaseResourceModule()
{
    ModuleLock lock;
    if (g_resource_references == 0)
        return;
    if (g_resource_references == 1) {
        if (g_resource_module != nullptr)
            FreeLibrary(g_resource_module);
        g_resource_module = nullptr;
    }
    --g_resource_references;
}

HMODULE GetResourceModule()
{
    ModuleLock lock;
    if (g_resource_module == nullptr)
        LoadResourceModule();
    return g_resource_module;
}

HINSTANCE GetResourceInstance()
{
    return GetResourceModule();
}

LONG rt_ResourceModuleReferences()
{
    ModuleLock lock;
    return g_resource_references;
}
