// An in-process COM server for the tests: one class whose objects add two numbers and count
// themselves, and a class factory that refuses aggregation.
#include <atomic>

#include "platform/win32/tests/helpers/com_test_adder.h"

namespace {

using namespace com_test;

// An object: the interface first, then its count.
struct AdderObject {
    Adder obj;
    ULONG references;
};
// The cast holds because obj is the first member, so both have the same address; keep it first.
AdderObject* object_of(Adder* self) { return reinterpret_cast<AdderObject*>(self); }

// Goes up in factory_create and down with an object's last release; com_test_live_objects reports
// it, so a test can see whether any object is left over.
std::atomic<int> g_live{0};

HRESULT adder_query(Adder* self, REFIID iid, void** out)
{
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kAdderInterface)) {
        // The reference handed out belongs to the caller, who has to release it.
        ++object_of(self)->references;
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG adder_add_ref(Adder* self) { return ++object_of(self)->references; }
ULONG adder_release(Adder* self)
{
    // The count is copied out first, since the object may be deleted before the return.
    const ULONG left = --object_of(self)->references;
    if (left == 0) {
        delete object_of(self);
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
// The factory is a static object that is never deleted, so it keeps no count and these answers are
// fixed.
ULONG factory_add_ref(IClassFactory*) { return 2; }
ULONG factory_release(IClassFactory*) { return 1; }
HRESULT factory_create(IClassFactory*, IUnknown* outer, REFIID iid, void** out)
{
    *out = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    // The count starts at 1 for this function itself. A successful query makes it 2 and the
    // release below leaves 1, the caller's. With an unknown interface the query adds nothing, the
    // release reaches 0 and the object is deleted.
    auto* adder = new AdderObject{{&kAdderVtbl}, 1};
    ++g_live;
    const HRESULT hr = adder_query(&adder->obj, iid, out);
    adder_release(&adder->obj);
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
