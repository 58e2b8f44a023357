// The device-access library, loaded by its path for each single call and freed right after.
// The module functions are looked up once in kernel32; the path is the first connection's.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_sources.h"
#include "outside/device_access/device_access.h"
#include "platform/win32/code_page.h"
#include "platform/win32/module.h"

namespace {

using LoadLibraryExAFunction = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryFunction = BOOL (*)(HMODULE);
using GetProcAddressFunction = FARPROC (*)(HMODULE, LPCSTR);

// The library writes at most 264 bytes, its terminator included, and is not told the size:
// it gets room to spare on the heap, never our stack.
constexpr std::size_t kTextBufferBytes = 2 * TQZKMV_STRING_BUFFER_BYTES;

struct ModuleFunctions {
    LoadLibraryExAFunction load = nullptr;
    FreeLibraryFunction free = nullptr;
    GetProcAddressFunction lookup = nullptr;
};

// Once per process; all three or none.
const ModuleFunctions& module_functions()
{
    static const ModuleFunctions functions = [] {
        ModuleFunctions f;
        HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
        if (kernel32 == nullptr)
            return f;
        f.load = win32::proc_as<LoadLibraryExAFunction>(GetProcAddress(kernel32, "LoadLibraryExA"));
        f.free = win32::proc_as<FreeLibraryFunction>(GetProcAddress(kernel32, "FreeLibrary"));
        f.lookup = win32::proc_as<GetProcAddressFunction>(GetProcAddress(kernel32, "GetProcAddress"));
        if (f.load == nullptr || f.free == nullptr || f.lookup == nullptr)
            f = ModuleFunctions{};
        return f;
    }();
    return functions;
}

// The path of the process's connections, empty until the first.
struct LibraryPath {
    std::mutex lock;
    std::string path;
};

LibraryPath& library_path()
{
    static LibraryPath* path = new LibraryPath;  // outlives every caller in the process
    return *path;
}

std::string fixed_path()
{
    LibraryPath& p = library_path();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.path;
}

// Loads the library, calls `use` with the named function (null when missing) and frees it.
template <typename Function, typename Use>
auto with_function(const char* name, Use use)
{
    const ModuleFunctions& m = module_functions();
    const std::string path = fixed_path();
    HMODULE module = nullptr;
    Function function = nullptr;
    if (m.load != nullptr && !path.empty()) {
        module = m.load(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module != nullptr)
            function = win32::proc_as<Function>(m.lookup(module, name));
    }
    auto result = use(function);
    if (module != nullptr)
        m.free(module);
    return result;
}

}  // namespace

int SetDeviceLibraryName(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return 0;
    LibraryPath& p = library_path();
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.path.empty())
        p.path = path;
    return p.path == path ? 1 : 0;
}

HANDLE DeviceOpen(const char* first_file, const char* data_file)
{
    return with_function<TqzkmvOpenDeviceFunction>("TQZKMV_OpenDevice", [&](TqzkmvOpenDeviceFunction f) {
        return f != nullptr ? f(first_file, data_file, 0) : nullptr;
    });
}

DWORD DeviceSetAttribute(HANDLE device, const char* attribute, const void* value)
{
    return with_function<TqzkmvSetAttributeFunction>("TQZKMV_SetAttribute", [&](TqzkmvSetAttributeFunction f) {
        return f != nullptr ? f(device, attribute, value) : TQZKMV_REFUSED;
    });
}

DWORD DeviceSelect(HANDLE device, HWND window, const char* port, const char* model, const char* info)
{
    return with_function<TqzkmvSelectDeviceFunction>("TQZKMV_SelectDevice", [&](TqzkmvSelectDeviceFunction f) {
        return f != nullptr ? f(device, window, port, model, info) : TQZKMV_REFUSED;
    });
}

DWORD DeviceGetBoolean(HANDLE device, const char* attribute, WORD index, DWORD* value)
{
    return with_function<TqzkmvGetValueBooleanFunction>(
        "TQZKMV_GetValueBoolean", [&](TqzkmvGetValueBooleanFunction f) {
            return f != nullptr ? f(device, attribute, index, value) : TQZKMV_REFUSED;
        });
}

DWORD DeviceGetInteger(HANDLE device, const char* attribute, WORD index, LONG* value)
{
    return with_function<TqzkmvGetValueIntegerFunction>(
        "TQZKMV_GetValueInteger", [&](TqzkmvGetValueIntegerFunction f) {
            return f != nullptr ? f(device, attribute, index, value) : TQZKMV_REFUSED;
        });
}

DWORD DeviceGetUInteger(HANDLE device, const char* attribute, WORD index, DWORD* value)
{
    return with_function<TqzkmvGetValueUIntegerFunction>(
        "TQZKMV_GetValueUInteger", [&](TqzkmvGetValueUIntegerFunction f) {
            return f != nullptr ? f(device, attribute, index, value) : TQZKMV_REFUSED;
        });
}

DWORD DeviceGetText(HANDLE device, const char* attribute, WORD index, WCHAR* text)
{
    auto* buffer = static_cast<char*>(std::calloc(1, kTextBufferBytes));
    if (buffer == nullptr)
        return TQZKMV_REFUSED;
    DWORD result = with_function<TqzkmvGetValueStringFunction>(
        "TQZKMV_GetValueString", [&](TqzkmvGetValueStringFunction f) {
            return f != nullptr ? f(device, attribute, index, buffer) : TQZKMV_REFUSED;
        });
    // The library's text ends within its own 264 bytes; whatever it wrote past them is not read.
    buffer[TQZKMV_STRING_BUFFER_BYTES - 1] = 0;
    if (result == TQZKMV_OK) {
        const int length = static_cast<int>(std::strlen(buffer));
        const int chars = length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, buffer, length, nullptr, 0);
        if (length != 0 && (chars <= 0 || chars >= kDeviceTextChars)) {
            result = TQZKMV_REFUSED;
        } else {
            if (chars != 0)
                MultiByteToWideChar(CP_ACP, 0, buffer, length, text, chars);
            text[chars] = 0;
        }
    }
    std::free(buffer);
    return result;
}

void DeviceClose(HANDLE device)
{
    with_function<TqzkmvCloseDeviceFunction>("TQZKMV_CloseDevice", [&](TqzkmvCloseDeviceFunction f) {
        return f != nullptr ? f(device) : TQZKMV_REFUSED;
    });
}
