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

// The loader calls below stay outside the module lock: the loader holds its own lock while a
// module's entry point runs, and that entry point takes the module lock (SetModuleHandle).
int GetModuleDirectory(WCHAR* buffer, DWORD size_bytes)
{
    if (buffer == nullptr || size_bytes < MAX_PATH * sizeof(WCHAR))
        return 0;
    WCHAR directory[MAX_PATH];
    HMODULE module = nullptr;
    {
        ModuleLock lock;
        std::memcpy(directory, g_module_directory, sizeof directory);
        module = g_driver_module;
    }
    if (directory[0] == 0) {
        WCHAR path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        DWORD cut = n;
        while (cut > 0 && path[cut - 1] != u'\\')
            --cut;
        std::memcpy(directory, path, cut * sizeof(WCHAR));
        directory[cut] = 0;
        ModuleLock lock;
        if (g_driver_module == module)  // not replaced meanwhile
            std::memcpy(g_module_directory, directory, sizeof directory);
    }
    const DWORD chars = size_bytes / sizeof(WCHAR);
    DWORD i = 0;
    for (; i < chars - 1 && directory[i] != 0; ++i)
        buffer[i] = directory[i];
    buffer[i] = 0;
    return 1;
}

namespace {

// Loads the resource module named by the driver module's string, beside the driver module.
HMODULE load_resource_module_file()
{
    WCHAR name[MAX_PATH];
    WCHAR directory[MAX_PATH];
    const int name_length = LoadStringW(GetModuleHandleOfDriver(), RT_STR_RESOURCE_MODULE_NAME, name, MAX_PATH);
    if (name_length <= 0 || !GetModuleDirectory(directory, sizeof directory))
        return nullptr;
    const std::size_t dir_length = std::char_traits<char16_t>::length(directory);
    if (dir_length + static_cast<std::size_t>(name_length) > MAX_PATH - 1)
        return nullptr;
    WCHAR path[MAX_PATH];
    std::memcpy(path, directory, dir_length * sizeof(WCHAR));
    std::memcpy(path + dir_length, name, (static_cast<std::size_t>(name_length) + 1) * sizeof(WCHAR));
    // Its code is never run: only its resources are used.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES);
}

}  // namespace

void LoadResourceModule()
{
    {
        ModuleLock lock;
        if (g_resource_module != nullptr) {
            ++g_resource_references;
            return;
        }
    }
    HMODULE loaded = load_resource_module_file();
    if (loaded == nullptr)
        return;
    HMODULE surplus = nullptr;
    {
        ModuleLock lock;
        if (g_resource_module == nullptr)
            g_resource_module = loaded;
        else
            surplus = loaded;  // another thread loaded it meanwhile
        ++g_resource_references;
    }
    if (surplus != nullptr)
        FreeLibrary(surplus);
}

void ReleaseResourceModule()
{
    HMODULE unloaded = nullptr;
    {
        ModuleLock lock;
        if (g_resource_references == 0)
            return;
        if (g_resource_references == 1) {
            unloaded = g_resource_module;
            g_resource_module = nullptr;
        }
        --g_resource_references;
    }
    if (unloaded != nullptr)
        FreeLibrary(unloaded);
}

HMODULE GetResourceModule()
{
    {
        ModuleLock lock;
        if (g_resource_module != nullptr)
            return g_resource_module;
    }
    LoadResourceModule();
    ModuleLock lock;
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
