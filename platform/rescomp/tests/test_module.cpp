// A small code module for the loader tests: an entry point that counts attach and detach.
#include "platform/win32/module.h"

extern "C" {

__attribute__((visibility("default"))) int test_module_attached = 0;
__attribute__((visibility("default"))) int* test_module_detach_counter = nullptr;

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ++test_module_attached;
    if (reason == DLL_PROCESS_DETACH && test_module_detach_counter != nullptr)
        ++*test_module_detach_counter;
    return TRUE;
}

__attribute__((visibility("default"))) int test_module_add(int a, int b)
{
    return a + b;
}

// The module's own handle, found from one of its addresses.
__attribute__((visibility("default"))) HMODULE test_module_self()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&test_module_add), &self);
    return self;
}

// A name no ELF symbol can carry, exported through the module's table.
__attribute__((visibility("default"))) extern const win32::BuiltinExport win32_module_exports[] = {
    {"?test_module_add@@YAHHH@Z", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&test_module_add))},
    {nullptr, nullptr},
};
}
