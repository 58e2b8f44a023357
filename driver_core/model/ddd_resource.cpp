// Resource modules of the model data, loaded from the driver directory as data modules.
#include "driver_core/model/ddd_resource.h"

#include <mutex>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace {
// Opens string-table modules, reads strings out of them and holds the directory they are looked up
// in. That directory is shared by the whole process, so reading and setting it both take the lock,
// and callers get a copy.
std::mutex module_dir_lock;
std::u16string module_dir;
}  // namespace

void* ddd_res_Load(const std::u16string& path)
{
    // Maps the module without running its entry point or loading its imports, which is enough for
    // reading resources.
    return LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
}

int ddd_res_String(void* module, WORD id, WCHAR* buffer, int limit)
{
    if (!module || !buffer || limit <= 0)
        return 0;
    int chars = LoadStringW(static_cast<HINSTANCE>(module), id, buffer, limit);
    if (chars <= 0) {
        buffer[0] = 0;
        return 0;
    }
    return chars;
}

void ddd_res_Free(void* module)
{
    if (module)
        FreeLibrary(static_cast<HMODULE>(module));
}

std::u16string ddd_GetModuleDirectory()
{
    {
        std::lock_guard<std::mutex> hold(module_dir_lock);
        if (!module_dir.empty())
            return module_dir;
    }
    WCHAR directory[MAX_PATH] = {};
    if (!GetModuleDirectory(directory, sizeof directory))
        return std::u16string();
    return directory;
}

void ddd_SetModuleDirectory(const std::u16string& directory)
{
    std::lock_guard<std::mutex> hold(module_dir_lock);
    module_dir = directory;
    // Callers append a bare file name, so "/opt/m" is kept as "/opt/m/"; an empty text stays empty
    // and means no override.
    if (!module_dir.empty() && module_dir.back() != u'/' && module_dir.back() != u'\\')
        module_dir += u'/';
}
