// Modules: LoadLibraryW over dlopen (".dll" names find the ".so" of the same stem), data-only
// modules for resource containers, built-in modules, and module file names.
#pragma once

#include "platform/win32/types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using FARPROC = INT_PTR (*)();

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;
constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

extern "C" {
// A code module that exports "DllMain" (BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)) gets
// DLL_PROCESS_ATTACH after loading and DLL_PROCESS_DETACH before its last unload; a FALSE
// answer to the attach unloads it again and the load fails with ERROR_DLL_INIT_FAILED.
// A bare name without an extension ("kernel32") gets ".dll".
HMODULE LoadLibraryW(LPCWSTR file_name);
HMODULE LoadLibraryA(LPCSTR file_name);
// DONT_RESOLVE_DLL_REFERENCES and the LOAD_LIBRARY_AS_* flags load the file as data: its
// code is never run and only its resources are used. A data module must be a resource
// container (ERROR_BAD_FORMAT otherwise). With LOAD_WITH_ALTERED_SEARCH_PATH and a path
// that names a directory, the bare names the module loads while its DllMain attaches are
// looked for in that directory first, in place of the program's.
HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE reserved, DWORD flags);
// The same with an ANSI name (CP_ACP).
HMODULE LoadLibraryExA(LPCSTR file_name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// A name that no ELF symbol can carry (a decorated C++ name holds '@', which the linker
// reads as a symbol version) is found in the code module's exported table
// "win32_module_exports" (win32::BuiltinExport entries ending with a null name).
FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
// Null names the main program.
HMODULE GetModuleHandleW(LPCWSTR module_name);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR module_name_or_address, HMODULE* module);
// The Windows form of the module's path (see platform/win32/state_dir.h). Null names the
// main program. A short buffer gets a cut, terminated path, the answer `size` and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
}

namespace win32 {

// An export found by GetProcAddress as the function type it has.
template <typename Function>
Function proc_as(FARPROC proc)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(proc));
}

// One export of a built-in module.
struct BuiltinExport {
    const char* name;
    FARPROC function;
};

// "kernel32.dll" is always there as a built-in module (GetModuleHandleW(u"KERNEL32")) whose
// exports are the module functions above, so that code may look them up by name.

// A module provided inside the process under a Windows file name ("ws2_32.dll"): LoadLibraryW
// of that name (any case, any directory) finds it before the file system. `exports` ends
// with a null name. The tables must outlive the process.
void register_builtin_module(const char* file_name, const BuiltinExport* exports);

// The resources of a module as one container (platform/win32/resource_table.h); false when
// the module has none. A code module carries them as the exported data symbols
// "win32_module_resources" and "win32_module_resources_size" (written by rescomp).
bool module_resources(HMODULE module, const BYTE** bytes, std::size_t* size);
// The type and name of the resource of a loaded module whose data holds the address; false
// for an address in no resource (what a drawing record names a picture by).
bool resource_at(const void* address, DWORD* type, DWORD* name);

}  // namespace win32
