// Resource modules of the model data: string tables loaded as data from the driver directory.
#pragma once

#include <string>

#include "platform/win32/types.h"

// Loads a resource module by its full path; none when it cannot be had.
void* ddd_res_Load(const std::u16string& path);
// Copies string id into buffer (at most limit characters with the terminator); the count
// copied, 0 when the module lacks the id.
int ddd_res_String(void* module, WORD id, WCHAR* buffer, int limit);
void ddd_res_Free(void* module);

// The directory of the driver module with its trailing separator: the one set below, else
// the runtime services' module directory.
std::u16string ddd_GetModuleDirectory();
// Names the directory that model data looks for its companions in (tests, and programs whose
// model data is not beside their code); an empty text goes back to the module directory.
void ddd_SetModuleDirectory(const std::u16string& directory);
