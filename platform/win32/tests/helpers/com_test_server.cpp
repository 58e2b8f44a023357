// An in-process COM server for the tests: one class whose objects add two numbers and count
// themselves, and a class factory that refuses aggregation.
#include <atomic>

#include "platform/win32/com.h"

namespace {

// {6F1D2C84-3A5B-4E07-9C1D-2B3A4C5D6E7F}
constexpr CLSID kAdderClass = {0x6F1D2C84, 0x3A5B, 0x4E07, {0x9C, 0x1D, 0x2B, 0x3A, 0x4C, 0x5D, 0x6E, 0x7F}};
// {0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}
constexpr IID kAdderInterface = {0x0A1B2C3D, 0x4E5F, 0x4061, {0x82, 0x73, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9}};

std::atomic<int> g_live{0};

struct Adder;
struct AdderVtbl {
    HRESULT (*QueryInterface)(Adder* self, REFIID iid, void** out);
    ULONG (*AddRef)(Adder* self);
    ULONG (*Release)(Adder* self);
    HRESULT (*Add)(Adder* self, int a, int b, int* sum);
};
struct Adder {
    const AdderVtbl* lpVtbl;
    ULONG references;
};

HRESULT adder_query(Adder* self, REFIID iid, void** out)
{
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kAdderInterface)) {
        ++self->references;
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG adder_add_ref(Adder* self) { return ++self->references; }
ULONG adder_release(Adder* self)
{
    const ULONG left = --self->references;
    if (left == 0) {
        delete self;
        --g_live;
    }
    return left;
}
HRESULT adder_add(Adder*, int a, int b, int* sum)
{
    *sum = a + b;
    return S_OK;
}
const AdderVtbl kAdderVtbl = {adder_query, adder_add_ref, adder_release, adder_add};

HRESULT factory_query(IClassFactory* self, REFIID iid, void** out)
{
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory) ? self : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
}
ULONG factory_add_ref(IClassFactory*) { return 2; }
ULONG factory_release(IClassFactory*) { return 1; }
HRESULT factory_create(IClassFactory*, IUnknown* outer, REFIID iid, void** out)
{
    *out = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    auto* adder = new Adder{&kAdderVtbl, 1};
    ++g_live;
    const HRESULT hr = adder_query(adder, iid, out);
    adder_release(adder);
    return hr;
}
HRESULT factory_lock(IClassFactory*, BOOL) { return S_OK; }
const IClassFactoryVtbl kFactoryVtbl = {factory_query, factory_add_ref, factory_release, factory_create, factory_lock};
IClassFactory g_factory{&kFactoryVtbl};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!IsEqualGUID(clsid, kAdderClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory_query(&g_factory, iid, out);
}

extern "C" __attribute__((visibility("default"))) int com_test_live_objects() { return g_live; }
