// Component objects in process (ole32-like): COM initialised per thread, and objects of a
// class whose HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 default value names its module,
// made through the module's DllGetClassObject and class factory. Interfaces are records whose
// first member points to their function table, methods in their declared order.
#pragma once

#include "platform/win32/system_info.h"
#include "platform/win32/types.h"

using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;
using LPOLESTR = WCHAR*;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct IUnknown;
struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* self, REFIID iid, void** out);
    ULONG (*AddRef)(IUnknown* self);
    ULONG (*Release)(IUnknown* self);
};
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

struct IClassFactory;
struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* self, REFIID iid, void** out);
    ULONG (*AddRef)(IClassFactory* self);
    ULONG (*Release)(IClassFactory* self);
    HRESULT (*CreateInstance)(IClassFactory* self, IUnknown* outer, REFIID iid, void** out);
    HRESULT (*LockServer)(IClassFactory* self, BOOL lock);
};
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The export of an in-process server module.
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);

inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

extern "C" {
// S_OK for the thread's first call, S_FALSE for a nested one; each success wants its
// CoUninitialize. The reserved argument must be null (E_INVALIDARG otherwise).
HRESULT CoInitialize(LPVOID reserved);
// The thread's last CoUninitialize unloads the server modules it loaded.
void CoUninitialize();
// CO_E_NOTINITIALIZED before CoInitialize; REGDB_E_CLASSNOTREG for a class without an
// in-process server (or a context that asks for none); CO_E_DLLNOTFOUND when its module
// cannot be loaded, CO_E_ERRORINDLL when it has no DllGetClassObject; otherwise the class
// factory's answer. `*out` is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals: the characters written with the
// terminator (39), 0 when `chars` is too small.
int StringFromGUID2(const GUID& guid, LPOLESTR text, int chars);
}
