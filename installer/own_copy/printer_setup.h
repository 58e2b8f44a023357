// The system's printer set-up program ("rundll32.exe printui.dll,PrintUIEntry /ia ...") that
// installs a driver from an INF including the system printer INF: the line each case gets, as
// data, its arguments quoted safely, and the program run and waited for.
#pragma once

#include <string>
#include <string_view>

#include "installer/base/install_result.h"
#include "platform/win32/types.h"

// The program the lines start, given as application name too.
inline constexpr const char kPrinterSetupProgram[] = "rundll32.exe";

// One row of the table: the environment and version the line names, and whether it keeps an
// installed driver's files ("/K", the first form) or not (the second form).
struct PrinterSetupLine {
    const char* environment;
    const char* version;
    bool keep_existing;
};

// The row for a flow: the x64 flow's, else class 2's, else that of OsCode 13 and 14, else the
// other x86 classes'.
const PrinterSetupLine& inst_PrinterSetupLineFor(LONG os_code, LONG platform_class, bool x64_flow);

// "rundll32.exe printui.dll,PrintUIEntry /ia [/K] /f "<inf>" /h "<env>" /v "<ver>" /m "<driver>"".
// False when an argument holds a double quote (it would end its quoting and add arguments of
// its own) or a line break; backslashes before a closing quote are doubled, so the program
// receives every argument as given.
bool inst_PrinterSetupCommandLine(const PrinterSetupLine& line, std::string_view inf_path,
                                  std::string_view driver_name, std::string& command_line);

// Starts the program without a window and waits for its end. 0 when it ended with exit code
// 0; INSTALL_FAIL_ADD_DRIVER when the line is refused, the program does not start or it ends
// with another code.
InstallResult inst_RunPrinterSetup(const PrinterSetupLine& line, std::string_view inf_path,
                                   std::string_view driver_name);
