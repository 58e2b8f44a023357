// COM in process: the thread's initialisation count, the class registrations read from
// HKEY_CLASSES_ROOT, and the server modules a thread loaded, unloaded at its last
// CoUninitialize.
#include "platform/win32/com.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/registry.h"

namespace {

// Creates in-process COM objects for the calling thread. CoCreateInstance turns the class id into
// registry key text, reads the module path there, loads the module and asks its exported class
// factory for the object. The count and the module list are thread-local, so no lock guards them,
// and a thread must call CoInitialize itself before it can create anything. Modules stay loaded
// until the count returns to zero.
struct ThreadCom {
    int initialised = 0;
    std::vector<HMODULE> servers;  // each held once, in load order
};

ThreadCom& thread_com()
{
    thread_local ThreadCom com;
    return com;
}

// The module path of a class's in-process server; empty when the class has none.
std::u16string inproc_server(REFCLSID clsid)
{
    WCHAR name[40];
    StringFromGUID2(clsid, name, 40);
    const std::u16string key_name = std::u16string(u"CLSID\\") + name + u"\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key_name.c_str(), 0, KEY_QUERY_VALUE, &key) != 0)
        return {};
    DWORD type = 0, size = 0;
    std::u16string path;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == 0 && (type == REG_SZ || type == REG_EXPAND_SZ) &&
        size >= sizeof(WCHAR)) {
        // The spare zeroed element terminates the text even if the stored value has no terminator:
        // 10 bytes give 6 elements, of which the query may fill 5.
        std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) == 0)
            path = text.data();
    }
    RegCloseKey(key);
    return path;
}

// The server module, loaded once per thread and kept until the thread's last CoUninitialize.
HMODULE load_server(const std::u16string& path)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr)
        return nullptr;
    ThreadCom& com = thread_com();
    for (HMODULE held : com.servers) {
        if (held == module) {
            // LoadLibraryW counts every load, so a repeated one is given back here; CoUninitialize
            // frees each listed module just once.
            FreeLibrary(module);  // the thread's own load stays
            return module;
        }
    }
    com.servers.push_back(module);
    return module;
}

}  // namespace

extern "C" {

HRESULT CoInitialize(LPVOID reserved)
{
    if (reserved != nullptr)
        return E_INVALIDARG;
    return thread_com().initialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    ThreadCom& com = thread_com();
    // The zero test comes first, so an unmatched call cannot drive the count negative. With a
    // count of 2, the first call leaves 1 and returns; the second reaches 0 and unloads.
    if (com.initialised == 0 || --com.initialised > 0)
        return;
    for (auto it = com.servers.rbegin(); it != com.servers.rend(); ++it)
        FreeLibrary(*it);
    com.servers.clear();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (thread_com().initialised == 0)
        return CO_E_NOTINITIALIZED;
    // Either in-process bit is enough; CLSCTX_LOCAL_SERVER alone (0x4) leaves 0 and is refused
    // before the registry is read.
    if ((context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) == 0)
        return REGDB_E_CLASSNOTREG;
    const std::u16string path = inproc_server(clsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    HMODULE module = load_server(path);
    if (module == nullptr)
        return CO_E_DLLNOTFOUND;
    auto get_class_object = win32::proc_as<PFN_DllGetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    if (get_class_object == nullptr)
        return CO_E_ERRORINDLL;
    IClassFactory* factory = nullptr;
    HRESULT hr = get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // A server that reports success but hands back no factory is turned into a failure, so the
    // call below never goes through null.
    if (FAILED(hr) || factory == nullptr)
        return FAILED(hr) ? hr : CLASS_E_CLASSNOTAVAILABLE;
    hr = factory->lpVtbl->CreateInstance(factory, outer, iid, out);
    // The factory is needed for one call only, so its reference is dropped whether or not creation
    // succeeded.
    factory->lpVtbl->Release(factory);
    if (FAILED(hr))
        *out = nullptr;
    return hr;
}

int StringFromGUID2(const GUID& guid, LPOLESTR text, int chars)
{
    // 38 characters (32 digits, 4 hyphens, 2 braces) plus the terminator make 39.
    if (text == nullptr || chars < 39)
        return 0;
    char narrow[40];
    std::snprintf(narrow, sizeof narrow, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    for (int i = 0; i < 39; ++i)
        text[i] = static_cast<WCHAR>(narrow[i]);
    return 39;
}

}  // extern "C"
