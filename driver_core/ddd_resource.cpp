// String-table resource modules: a module is a text file of "id<TAB>text" lines in UTF-8.
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "driver_core/ddd_resource.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {
// Holds the texts of one resource file by id, behind the void* handle that callers see.
// ddd_res_Load parses the file into the map, ddd_res_String copies single texts out, and
// ddd_res_Free must end each handle. Separately, the module directory is found on first use, or
// set by the caller, and kept under its own lock.
struct StringModule {
    std::map<WORD, std::u16string> strings;
};

std::mutex module_dir_lock;
std::u16string module_dir;
}  // namespace

void* ddd_res_Load(const std::u16string& path)
{
    std::string native = win32::native_path(path);
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return nullptr;
    auto* module = new (std::nothrow) StringModule;
    if (!module) {
        std::fclose(file);
        return nullptr;
    }
    std::string line;
    int c;
    // Lines without a tab, with nothing before it, or starting with '#' are skipped. The text runs
    // from the first tab to the line end, and a repeated id keeps the last text.
    auto take_line = [&]() {
        auto tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos && tab > 0) {
            unsigned long id = 0;
            bool digits = true;
            for (size_t i = 0; i < tab; ++i) {
                // Testing id before each further digit stops a long number from overflowing;
                // "65536" passes the loop and is refused after it.
                if (line[i] < '0' || line[i] > '9' || id > 0xFFFF) {
                    digits = false;
                    break;
                }
                id = id * 10 + (line[i] - '0');
            }
            if (digits && id <= 0xFFFF)
                module->strings[static_cast<WORD>(id)] = win32::utf8_to_wide(line.substr(tab + 1));
        }
        line.clear();
    };
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n')
            take_line();
        else if (c != '\r')
            line += static_cast<char>(c);
    }
    // The last line may lack a line end.
    take_line();
    std::fclose(file);
    return module;
}

// The limit includes the terminator: "Hello" with limit 4 gives "Hel" and returns 3. An unknown id
// empties the buffer and returns 0, the same as a stored empty text.
int ddd_res_String(void* handle, WORD id, WCHAR* buffer, int limit)
{
    if (!handle || !buffer || limit <= 0)
        return 0;
    auto* module = static_cast<StringModule*>(handle);
    auto it = module->strings.find(id);
    if (it == module->strings.end()) {
        buffer[0] = 0;
        return 0;
    }
    int n = static_cast<int>(it->second.size());
    if (n > limit - 1)
        n = limit - 1;
    for (int i = 0; i < n; ++i)
        buffer[i] = it->second[i];
    buffer[n] = 0;
    return n;
}

void ddd_res_Free(void* handle)
{
    delete static_cast<StringModule*>(handle);
}

std::u16string ddd_GetModuleDirectory()
{
    std::lock_guard<std::mutex> hold(module_dir_lock);
    if (module_dir.empty()) {
        Dl_info info{};
        // Looking up this function's own address gives the file of the module that contains it.
        // The final slash is kept, so a file name can be appended directly.
        if (dladdr(reinterpret_cast<void*>(&ddd_GetModuleDirectory), &info) && info.dli_fname) {
            std::string file = info.dli_fname;
            auto slash = file.rfind('/');
            if (slash != std::string::npos)
                module_dir = win32::utf8_to_wide(file.substr(0, slash + 1));
        }
    }
    return module_dir;
}

// An empty directory brings back the lookup on the next ddd_GetModuleDirectory.
void ddd_SetModuleDirectory(const std::u16string& directory)
{
    std::lock_guard<std::mutex> hold(module_dir_lock);
    module_dir = directory;
    if (!module_dir.empty() && module_dir.back() != u'/' && module_dir.back() != u'\\')
        module_dir += u'/';
}
