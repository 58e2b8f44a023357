// The driver module's handle and directory, and the reference-counted resource module.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// String resources that the driver module itself carries.
constexpr UINT RT_STR_RESOURCE_MODULE_NAME = 32767;  // "dorvkzir.xrs"
constexpr UINT RT_STR_ITEM_LIBRARY_NAME = 32766;     // the settings item library (rendering module)

void SetModuleHandle(HMODULE module);
HMODULE GetModuleHandleOfDriver();

// 1 and the directory of the driver module with its trailing backslash; 0 (buffer unchanged)
// when `size_bytes` is below 520 or the module path cannot be read.
int GetModuleDirectory(WCHAR* buffer, DWORD size_bytes);

// Adds one reference to the resource module, loading it (as data) when it is not loaded.
void LoadResourceModule();
// Drops one reference; the last one unloads the module.
void ReleaseResourceModule();
// The resource module, loaded on first use; null when it cannot be loaded.
HMODULE GetResourceModule();
HINSTANCE GetResourceInstance();
// The number of references now held (for tests of the bracketing).
LONG rt_ResourceModuleReferences();
