// A second process for the status manager's tests: loads "QOTRAZ.DLL" by name as the status
// window does and, for the printer named, writes a value or sends a direct request.
//   status_manager_peer <state dir> <printer> write <name> <text>
//   status_manager_peer <state dir> <printer> request <name> <text> [mode]   (prints the answer)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

using OpenManagerExA = int (*)(LPCSTR, LPCSTR, DWORD, HANDLE*);
using CloseManager = int (*)(HANDLE);
using UpdatePrinterStatusA = int (*)(HANDLE, LPCSTR, const BYTE*, DWORD);
using SetPrinterStatusDirectA = int (*)(HANDLE, LPCSTR, const BYTE*, DWORD);

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) return 2;
    win32::set_state_directory(argv[1]);
    HMODULE manager_module = LoadLibraryW(u"QOTRAZ.DLL");
    if (manager_module == nullptr) return 3;
    auto open = win32::proc_as<OpenManagerExA>(GetProcAddress(manager_module, "OpenManagerExA"));
    auto close = win32::proc_as<CloseManager>(GetProcAddress(manager_module, "CloseManager"));
    auto update = win32::proc_as<UpdatePrinterStatusA>(GetProcAddress(manager_module, "UpdatePrinterStatusA"));
    auto direct = win32::proc_as<SetPrinterStatusDirectA>(GetProcAddress(manager_module, "SetPrinterStatusDirectA"));
    if (open == nullptr || close == nullptr || update == nullptr || direct == nullptr) return 4;
    HANDLE manager = nullptr;
    const DWORD mode = argc == 7 ? static_cast<DWORD>(std::strtoul(argv[6], nullptr, 10)) : 3;
    if (open(argv[2], nullptr, mode, &manager) != 0) return 5;
    const std::string command = argv[3];
    const auto* data = reinterpret_cast<const BYTE*>(argv[5]);
    const DWORD size = static_cast<DWORD>(std::strlen(argv[5]));
    int result = 0;
    if (command == "write") {
        result = update(manager, argv[4], data, size) == 0 ? 0 : 6;
    } else if (command == "request") {
        std::printf("%d\n", direct(manager, argv[4], data, size));
    } else {
        result = 7;
    }
    close(manager);
    FreeLibrary(manager_module);
    return result;
}
