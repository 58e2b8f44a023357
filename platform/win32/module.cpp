// Modules over dlopen and dladdr, data modules read from resource containers, and built-in modules.
#include "platform/win32/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

// Provides the Windows module calls over shared objects, resource container files and tables of
// built-in functions. A module handle is a pointer to one of these records; the loader lists the
// live ones, and calls that are given a handle look for it there before reading through it.
// Loading goes through the built-in names first, then through candidate files in order, and a file
// already loaded as the same kind gives its existing record one more reference. When FreeLibrary
// takes the last reference of a module that is not pinned, the module is unloaded. One recursive
// mutex guards all of this and stays held while DllMain runs, so DllMain can call back in on its
// own thread.
struct HINSTANCE__ {
    enum class Kind { program, code, data, builtin };
    explicit HINSTANCE__(Kind k) : kind(k) {}
    Kind kind;
    void* dl = nullptr;
    std::string native;         // real path of the file; empty for built-in modules
    std::u16string base_name;   // file name as it was asked for, for GetModuleHandleW
    int references = 0;
    // Once set it stays set, and FreeLibrary then succeeds without touching `references`.
    bool pinned = false;
    std::vector<std::uint32_t> data;  // a data module's container, kept 4-byte aligned
    // The exact byte count, as `data` is rounded up to whole words: 10 bytes take 3 words.
    std::size_t data_size = 0;
    const win32::BuiltinExport* exports = nullptr;
};

namespace {

using BuiltinTable = std::vector<std::pair<std::u16string, const win32::BuiltinExport*>>;
using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// `program` is kept apart from `modules`, so code that walks the list has to deal with the program
// itself, as is_live and resource_at do.
struct Loader {
    std::recursive_mutex mutex;  // DllMain may load further modules
    std::vector<HMODULE> modules;
    BuiltinTable builtins;
    HINSTANCE__ program{HINSTANCE__::Kind::program};
    HINSTANCE__ kernel32{HINSTANCE__::Kind::builtin};
    // Directories of the modules loaded with an altered search path whose DllMain runs now.
    std::vector<std::string> altered_dirs;
};

FARPROC as_proc(auto* function) { return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function)); }

// The module functions as kernel32 exports them, with the WOW64 entries that programs look up
// by name because older systems lack them.
const win32::BuiltinExport* kernel32_exports()
{
    // listed_export stops at the entry with a null name, so new functions go above it.
    static const win32::BuiltinExport exports[] = {
        {"LoadLibraryA", as_proc(&LoadLibraryA)},
        {"LoadLibraryW", as_proc(&LoadLibraryW)},
        {"LoadLibraryExA", as_proc(&LoadLibraryExA)},
        {"LoadLibraryExW", as_proc(&LoadLibraryExW)},
        {"FreeLibrary", as_proc(&FreeLibrary)},
        {"GetProcAddress", as_proc(&GetProcAddress)},
        {"GetModuleHandleW", as_proc(&GetModuleHandleW)},
        {"GetModuleHandleExW", as_proc(&GetModuleHandleExW)},
        {"GetModuleFileNameW", as_proc(&GetModuleFileNameW)},
        {"IsWow64Process", as_proc(&IsWow64Process)},
        {"Wow64EnableWow64FsRedirection", as_proc(&Wow64EnableWow64FsRedirection)},
        {"GetUserDefaultUILanguage", as_proc(&GetUserDefaultUILanguage)},
        {"GetSystemDefaultLangID", as_proc(&GetSystemDefaultLangID)},
        {nullptr, nullptr},
    };
    return exports;
}

Loader& loader()
{
    // The lambda runs once, on first use. It works through `made` and must not call loader(),
    // because re-entering the initialization of a static is undefined.
    static Loader* l = [] {
        auto* made = new Loader;  // never destroyed: modules may be freed by late destructors
        made->program.dl = dlopen(nullptr, RTLD_NOW);
        char buf[PATH_MAX];
        // readlink writes no terminator, hence the assignment by length below.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            made->program.native.assign(buf, static_cast<std::size_t>(n));
        made->program.references = 1;
        made->program.pinned = true;
        // Loaded in every process, as on Windows.
        made->kernel32.exports = kernel32_exports();
        made->kernel32.base_name = u"kernel32.dll";
        made->kernel32.references = 1;
        made->kernel32.pinned = true;
        // The table entry and the record share one `exports` pointer, by which LoadLibraryExW
        // recognizes this record instead of making a second one.
        made->builtins.emplace_back(made->kernel32.base_name, made->kernel32.exports);
        made->modules.push_back(&made->kernel32);
        return made;
    }();
    return *l;
}

// Compares addresses without reading through `module`, so it can be asked about a handle whose
// record is already deleted.
bool is_live(Loader& l, HMODULE module)
{
    if (module == &l.program)
        return true;
    for (HMODULE m : l.modules)
        if (m == module)
            return true;
    return false;
}

std::u16string base_name_of(std::u16string_view path)
{
    const std::size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

bool ends_with_nocase(const std::u16string& text, std::u16string_view tail)
{
    // The length is compared first, since the subtraction would wrap for a text shorter than the
    // tail.
    return text.size() >= tail.size() && win32::wide_compare_nocase(std::u16string_view(text).substr(text.size() - tail.size()), tail) == 0;
}

std::string real_path(const std::string& path)
{
    char buf[PATH_MAX];
    // Resolving links gives a file one name whatever route led to it, which is what find_loaded
    // and own_symbol compare. A path that does not resolve gives an empty string.
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

bool file_exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a name may stand for, in the order they are tried.
std::vector<std::string> candidates(const std::u16string& name, bool as_data)
{
    std::vector<std::string> dirs;
    std::string native = win32::native_path(name);
    if (native.empty())
        return {};
    if (name.find_first_of(u"\\/") == std::u16string::npos && name.find(u':') == std::u16string::npos) {
        // A bare name: the program's directory (or that of the module being attached with an
        // altered search path), then the build's module directory, then here.
        const Loader& l = loader();
        // Loads can nest through DllMain, so the innermost directory is the one that counts.
        if (!l.altered_dirs.empty())
            dirs.push_back(l.altered_dirs.back());
        else
            dirs.push_back(l.program.native.substr(0, l.program.native.find_last_of('/') + 1));
        if (const char* bin = std::getenv("PACKAGE_BIN_DIR"); bin != nullptr && *bin != 0)
            dirs.push_back(std::string(bin) + "/");
        dirs.push_back("./");
    } else {
        dirs.push_back("");
    }
    std::vector<std::string> out;
    for (const std::string& dir : dirs) {
        const std::string path = dir + native;
        // Code tries the shared object names first: /app/foo.dll gives /app/foo.so, /app/libfoo.so
        // and then /app/foo.dll. Data modules are looked for under the given name alone.
        if (!as_data && ends_with_nocase(name, u".dll")) {
            const std::string stem = path.substr(0, path.size() - 4);
            const std::size_t slash = stem.find_last_of('/');
            const std::string folder = slash == std::string::npos ? "" : stem.substr(0, slash + 1);
            const std::string file = slash == std::string::npos ? stem : stem.substr(slash + 1);
            out.push_back(stem + ".so");
            out.push_back(folder + "lib" + file + ".so");
        }
        out.push_back(path);
    }
    return out;
}

HMODULE find_loaded(Loader& l, const std::string& native, HINSTANCE__::Kind kind)
{
    // The kind belongs to the key: one file can be loaded as code and as data at once, with a
    // record for each.
    for (HMODULE m : l.modules)
        if (m->kind == kind && m->native == native)
            return m;
    return nullptr;
}

// Has three outcomes: null when the file cannot be opened, which lets the caller try its next
// candidate; -1 with the last error set when the file is unusable, which ends the search;
// otherwise the new module.
HMODULE load_data(Loader& l, const std::string& path, const std::u16string& base)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    auto module = std::make_unique<HINSTANCE__>(HINSTANCE__::Kind::data);
    // Refuses empty files and those of 1 GiB or more before any memory is taken for them.
    bool ok = fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < (1 << 30);
    if (ok) {
        module->data_size = static_cast<std::size_t>(st.st_size);
        module->data.resize((module->data_size + 3) / 4);
        std::size_t done = 0;
        auto* bytes = reinterpret_cast<char*>(module->data.data());
        // read may deliver less than asked, so it repeats until the size is reached. A file that
        // has shrunk meanwhile ends the loop early and counts as bad.
        while (done < module->data_size) {
            const ssize_t n = read(fd, bytes + done, module->data_size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ok = done == module->data_size;
    }
    close(fd);
    // Parsed here just as a check, and the result is dropped; resource_at parses the bytes again
    // when it needs the entries.
    win32::ResourceTable table;
    if (!ok || !win32::resource_table_parse(reinterpret_cast<const BYTE*>(module->data.data()), module->data_size, table)) {
        SetLastError(ERROR_BAD_FORMAT);
        return reinterpret_cast<HMODULE>(-1);
    }
    module->native = path;
    module->base_name = base;
    module->references = 1;
    // From here the list holds the record, and unload deletes it.
    l.modules.push_back(module.release());
    return l.modules.back();
}

HMODULE load_code(Loader& l, const std::string& path, const std::u16string& base, bool altered_search)
{
    // RTLD_NOW makes an unresolved function fail here rather than at its first call, and
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dl == nullptr) {
        SetLastError(ERROR_BAD_FORMAT);
        return reinterpret_cast<HMODULE>(-1);
    }
    auto* module = new HINSTANCE__(HINSTANCE__::Kind::code);
    module->dl = dl;
    module->native = path;
    module->base_name = base;
    module->references = 1;
    // Listed before DllMain runs, so that DllMain can already pass its own handle to
    // GetProcAddress or GetModuleFileNameW.
    l.modules.push_back(module);
    if (auto entry = reinterpret_cast<DllMainFunction>(dlsym(dl, "DllMain"))) {
        if (altered_search)
            l.altered_dirs.push_back(path.substr(0, path.find_last_of('/') + 1));
        const BOOL attached = entry(module, DLL_PROCESS_ATTACH, nullptr);
        if (altered_search)
            l.altered_dirs.pop_back();
        // A refused attach is undone without a DLL_PROCESS_DETACH call. The record leaves the list
        // before it is deleted, so the list holds no dangling pointer.
        if (!attached) {
            std::erase(l.modules, module);
            dlclose(dl);
            delete module;
            SetLastError(ERROR_DLL_INIT_FAILED);
            return reinterpret_cast<HMODULE>(-1);
        }
    }
    return module;
}

void unload(Loader& l, HMODULE module)
{
    if (module->kind == HINSTANCE__::Kind::code) {
        // The detach call must come before dlclose, which may unmap its code. The module is still
        // listed meanwhile, so its handle keeps working inside DllMain.
        if (auto entry = reinterpret_cast<DllMainFunction>(dlsym(module->dl, "DllMain")))
            entry(module, DLL_PROCESS_DETACH, nullptr);
        dlclose(module->dl);
    }
    std::erase(l.modules, module);
    delete module;
}

}  // namespace

extern "C" HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE reserved, DWORD flags)
{
    if (file_name == nullptr || file_name[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Any one of these flags makes it a data load, DONT_RESOLVE_DLL_REFERENCES included: the file
    // is read as a resource container and no DllMain runs.
    const bool as_data = (flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                                   LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) != 0;
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    std::u16string name(file_name);
    // A bare name without an extension means a ".dll", as Windows reads it ("kernel32").
    if (name.find_first_of(u"\\/:.") == std::u16string::npos)
        name += u".dll";
    const std::u16string base = base_name_of(name);
    // The flag counts only for a name with a directory part: "plugins\a.dll" has 13 characters and
    // its base 5, while for a bare "a.dll" both have 5 and the flag is ignored.
    const bool altered_search = (flags & LOAD_WITH_ALTERED_SEARCH_PATH) != 0 && base.size() != name.size();

    // Built-in modules are matched by base name alone, so a directory in the name does not matter,
    // and a file of the same name on disk is not tried.
    for (const auto& [builtin_name, exports] : l.builtins) {
        if (win32::wide_compare_nocase(builtin_name, base) != 0)
            continue;
        for (HMODULE m : l.modules)
            if (m->kind == HINSTANCE__::Kind::builtin && m->exports == exports) {
                ++m->references;
                return m;
            }
        // A registered module gets its record at its first load, and until then GetModuleHandleW
        // does not find it. Freeing the last reference deletes the record, and the next load makes
        // a new one.
        auto* module = new HINSTANCE__(HINSTANCE__::Kind::builtin);
        module->exports = exports;
        module->base_name = builtin_name;
        module->references = 1;
        l.modules.push_back(module);
        return module;
    }

    const auto kind = as_data ? HINSTANCE__::Kind::data : HINSTANCE__::Kind::code;
    for (const std::string& candidate : candidates(name, as_data)) {
        if (!file_exists(candidate))
            continue;
        const std::string path = real_path(candidate);
        // A repeated load adds a reference and does not run DllMain again.
        if (HMODULE loaded = find_loaded(l, path, kind)) {
            ++loaded->references;
            return loaded;
        }
        HMODULE module = as_data ? load_data(l, path, base) : load_code(l, path, base, altered_search);
        if (module == reinterpret_cast<HMODULE>(-1))
            return nullptr;  // the file is there but cannot serve; its reason is set
        if (module != nullptr)
            return module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" HMODULE LoadLibraryW(LPCWSTR file_name)
{
    return LoadLibraryExW(file_name, nullptr, 0);
}

extern "C" HMODULE LoadLibraryExA(LPCSTR file_name, HANDLE reserved, DWORD flags)
{
    if (file_name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With a source length of -1 the count includes the terminator, so `wide` has room for it and
    // c_str() below ends where the name does.
    const int n = MultiByteToWideChar(CP_ACP, 0, file_name, -1, nullptr, 0);
    if (n <= 0)
        return nullptr;
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, file_name, -1, wide.data(), n);
    return LoadLibraryExW(wide.c_str(), reserved, flags);
}

extern "C" HMODULE LoadLibraryA(LPCSTR file_name)
{
    return LoadLibraryExA(file_name, nullptr, 0);
}

extern "C" BOOL FreeLibrary(HMODULE module)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (module == nullptr || !is_live(l, module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (module->pinned)
        return TRUE;
    // Each successful load needs its own FreeLibrary; a module loaded twice is unloaded by the
    // second.
    if (--module->references == 0)
        unload(l, module);
    return TRUE;
}

namespace {

// A data symbol of the module itself: dlsym also searches what the module links.
const void* own_symbol(Loader& l, HINSTANCE__* module, const char* name)
{
    const void* symbol = dlsym(module->dl, name);
    Dl_info info{};
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    // dladdr names the file that really holds the symbol. Without this comparison, a module
    // lacking its own table could be given that of a library it links. The program's path is
    // resolved here, while a code module's `native` already is.
    const std::string self = module->kind == HINSTANCE__::Kind::program ? real_path(l.program.native) : module->native;
    return real_path(info.dli_fname) == self ? symbol : nullptr;
}

FARPROC listed_export(const win32::BuiltinExport* e, const char* name)
{
    // A null table simply finds nothing, so callers can pass on the result of a failed own_symbol.
    for (; e != nullptr && e->name != nullptr; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e->function;
    return nullptr;
}

}  // namespace

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (module == nullptr || !is_live(l, module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Exports by ordinal are not kept here.
    if (proc_name == nullptr || reinterpret_cast<std::uintptr_t>(proc_name) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* found = nullptr;
    switch (module->kind) {
    case HINSTANCE__::Kind::program:
    case HINSTANCE__::Kind::code:
        found = dlsym(module->dl, proc_name);
        // Symbols the dynamic linker knows come first; the module's own win32_module_exports table
        // then serves names it exports in no other way.
        if (found == nullptr)
            found = reinterpret_cast<void*>(listed_export(
                static_cast<const win32::BuiltinExport*>(own_symbol(l, module, "win32_module_exports")), proc_name));
        break;
    case HINSTANCE__::Kind::builtin:
        if (FARPROC function = listed_export(module->exports, proc_name))
            return function;
        break;
    // Data modules hold no code, so any name asked of them ends in ERROR_PROC_NOT_FOUND.
    case HINSTANCE__::Kind::data:
        break;
    }
    if (found == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(found);
}

namespace {

bool names_match(const HINSTANCE__& m, const std::u16string& wanted)
{
    if (win32::wide_compare_nocase(m.base_name, wanted) == 0)
        return true;
    // Without an extension Windows assumes ".dll".
    return wanted.find(u'.') == std::u16string::npos && win32::wide_compare_nocase(m.base_name, wanted + u".dll") == 0;
}

// The module that holds an address: the program, a loaded module, or a library that the
// dynamic linker loaded on its own, which then gets a pinned record.
HMODULE module_at(Loader& l, const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    const std::string path = real_path(info.dli_fname);
    // An address whose file path cannot be resolved is counted as the program's too.
    if (path.empty() || path == real_path(l.program.native))
        return &l.program;
    for (HMODULE m : l.modules)
        if (m->kind == HINSTANCE__::Kind::code && m->native == path)
            return m;
    // RTLD_NOLOAD maps nothing new: it gives a handle only if the library is already in the
    // process.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (dl == nullptr)
        return nullptr;
    auto* module = new HINSTANCE__(HINSTANCE__::Kind::code);
    module->dl = dl;
    module->native = path;
    module->base_name = win32::utf8_to_wide(path.substr(path.find_last_of('/') + 1));
    module->references = 1;
    // This loader did not bring the library in, so FreeLibrary must not take it away. Its DllMain
    // is not called here either.
    module->pinned = true;
    l.modules.push_back(module);
    return module;
}

}  // namespace

extern "C" HMODULE GetModuleHandleW(LPCWSTR module_name)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    // Null means the program. Neither this answer nor a match below takes a reference, so the
    // caller has none to give back.
    if (module_name == nullptr)
        return &l.program;
    // Only the file name is compared; with equal names in different directories, the one listed
    // first is found.
    const std::u16string wanted = base_name_of(module_name);
    for (HMODULE m : l.modules)
        if (names_match(*m, wanted))
            return m;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" BOOL GetModuleHandleExW(DWORD flags, LPCWSTR module_name_or_address, HMODULE* module)
{
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    // With the address flag the pointer is not a string and must not be read as one. The other
    // branch locks the mutex again, which works because it is recursive.
    HMODULE found = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0 ? module_at(l, module_name_or_address)
                                                                           : GetModuleHandleW(module_name_or_address);
    *module = found;
    if (found == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Pinning wins over the unchanged-count flag. With neither set, the caller owns a reference
    // and gives it back with FreeLibrary.
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0)
        found->pinned = true;
    else if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0)
        ++found->references;
    return TRUE;
}

extern "C" DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size)
{
    // Copied under the lock, so the module may be unloaded while the caller's buffer is being
    // filled.
    std::u16string path;
    {
        Loader& l = loader();
        std::lock_guard<std::recursive_mutex> guard(l.mutex);
        if (module == nullptr)
            module = &l.program;
        if (!is_live(l, module)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Built-in modules have no file, so they answer their bare name.
        path = module->native.empty() ? module->base_name : win32::windows_path(module->native);
    }
    if (file_name == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Strictly less, to leave room for the terminator: a path of 8 characters needs a size of 9.
    if (path.size() < size) {
        std::memcpy(file_name, path.data(), path.size() * sizeof(WCHAR));
        file_name[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    // A path that does not fit is cut but still terminated. With size 5, a path of 8 gives 4
    // characters and a zero, and returns 5; a result equal to `size` thus tells the caller it was
    // cut.
    std::memcpy(file_name, path.data(), (size - 1) * sizeof(WCHAR));
    file_name[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

namespace win32 {

void register_builtin_module(const char* file_name, const BuiltinExport* exports)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    // The table is kept by pointer, so it has to stay alive as long as the loader, and it must end
    // with a null name.
    l.builtins.emplace_back(utf8_to_wide(file_name), exports);
}

bool module_resources(HMODULE module, const BYTE** bytes, std::size_t* size)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    if (module == nullptr || !is_live(l, module) || bytes == nullptr || size == nullptr)
        return false;
    // The bytes are the module's own memory, not a copy, so they are good only while the module
    // stays loaded.
    if (module->kind == HINSTANCE__::Kind::data) {
        *bytes = reinterpret_cast<const BYTE*>(module->data.data());
        *size = module->data_size;
        return true;
    }
    if (module->kind == HINSTANCE__::Kind::builtin)
        return false;
    const void* blob = own_symbol(l, module, "win32_module_resources");
    const void* length = dlsym(module->dl, "win32_module_resources_size");
    if (blob == nullptr || length == nullptr)
        return false;
    *bytes = static_cast<const BYTE*>(blob);
    *size = *static_cast<const unsigned long*>(length);
    return true;
}

bool resource_at(const void* address, DWORD* type, DWORD* name)
{
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.mutex);
    // Works on a copy of the list, to which the program is added because the list does not hold
    // it.
    std::vector<HMODULE> modules = l.modules;
    modules.push_back(&l.program);
    const auto* at = static_cast<const BYTE*>(address);
    for (HMODULE module : modules) {
        const BYTE* bytes = nullptr;
        std::size_t size = 0;
        ResourceTable table;
        // Passes over modules without resources and those whose container does not span the
        // address; `bytes` and `size` are set only when module_resources succeeds, so it is asked
        // first.
        if (!module_resources(module, &bytes, &size) || at < bytes || at >= bytes + size ||
            !resource_table_parse(bytes, size, table))
            continue;
        for (DWORD i = 0; i < table.count; ++i) {
            const ResourceTableEntry& e = table.entries[i];
            // The end is exclusive: offset 100 with size 20 covers bytes 100 to 119.
            if (at >= bytes + e.offset && at < bytes + e.offset + e.size) {
                *type = e.type;
                *name = e.name;
                return true;
            }
        }
        // The address lies in this container but in no resource, such as in its tables. Containers
        // do not overlap, so the other modules need no look.
        return false;
    }
    return false;
}

}  // namespace win32
