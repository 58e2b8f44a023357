// A module for the loader tests: its DllMain loads a neighbour by its bare name, which only
// a load with an altered search path finds (the neighbour lies beside this module alone).
#include "platform/win32/module.h"

namespace {
HMODULE g_neighbour = nullptr;
}

extern "C" {
__attribute__((visibility("default"))) int altered_path_neighbour_found = 0;
}

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_neighbour = LoadLibraryW(u"altered_path_neighbour.dll");
        altered_path_neighbour_found = g_neighbour != nullptr ? 1 : 0;
    } else if (reason == DLL_PROCESS_DETACH && g_neighbour != nullptr) {
        FreeLibrary(g_neighbour);
        g_neighbour = nullptr;
    }
    return TRUE;
}
