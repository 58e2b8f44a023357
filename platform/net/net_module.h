// The socket and IP Helper libraries as loadable modules: open one by its Windows file name and
// find its functions by name, as the framework binds them at run time.
#pragma once

#include "platform/win32/types.h"

// One exported function of a module.
struct NetExport {
    const char* name;
    void* function;
};

// A module: its file name and its export table. Tests may build their own to stand for an
// older or incomplete library.
struct NetModule {
    const char* file_name;
    const NetExport* exports;
    std::size_t export_count;
};

// The built-in module of that file name ("ws2_32.dll", "wsock32.dll", "iphlpapi.dll"; case
// does not matter), or null with ERROR_MOD_NOT_FOUND.
const NetModule* net_load_module(const char* file_name);
// The function of that name, or null with ERROR_PROC_NOT_FOUND.
void* net_find_export(const NetModule* module, const char* name);
