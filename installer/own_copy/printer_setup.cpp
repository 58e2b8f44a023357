// The printer set-up lines: which environment and version each case names, the line built
// from its words, and the program started as a process and waited for.
#include "installer/own_copy/printer_setup.h"

#include <vector>

#include "installer/base/os_code.h"
#include "platform/ui/window.h"
#include "platform/win32/handle.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

// Case                          environment       version         form
const PrinterSetupLine kClass2 = {"Windows NT x86", "2", true};
const PrinterSetupLine kWindows2000 = {"intel", "windows 2000", false};
const PrinterSetupLine kOtherX86 = {"Windows NT x86", "3", true};
const PrinterSetupLine kX64 = {"Windows x64", "3", true};

// The words before the quoted arguments, the keeping flag after "/ia" in the first form.
const char kEntry[] = "printui.dll,PrintUIEntry";
const char kInstall[] = "/ia";
const char kKeep[] = "/K";
const char kInfFlag[] = "/f";
const char kEnvironmentFlag[] = "/h";
const char kVersionFlag[] = "/v";
const char kModelFlag[] = "/m";

constexpr LONG kWindows2000First = 13;
constexpr LONG kWindows2000Last = 14;

// `"argument"`, with the backslashes before the closing quote doubled; false for a quote or a
// line break inside.
bool append_quoted(std::string& line, std::string_view argument)
{
    if (argument.find_first_of("\"\r\n") != std::string_view::npos)
        return false;
    std::size_t trailing = 0;
    while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == '\\')
        ++trailing;
    line += " \"";
    line += argument;
    line.append(trailing, '\\');
    line += '"';
    return true;
}

}  // namespace

const PrinterSetupLine& inst_PrinterSetupLineFor(LONG os_code, LONG platform_class, bool x64_flow)
{
    if (x64_flow)
        return kX64;
    if (platform_class == PLATFORM_CLASS_NT_X86_V2)
        return kClass2;
    if (os_code >= kWindows2000First && os_code <= kWindows2000Last)
        return kWindows2000;
    return kOtherX86;
}

bool inst_PrinterSetupCommandLine(const PrinterSetupLine& line, std::string_view inf_path,
                                  std::string_view driver_name, std::string& command_line)
{
    std::string text = std::string(kPrinterSetupProgram) + " " + kEntry + " " + kInstall;
    if (line.keep_existing)
        text += std::string(" ") + kKeep;
    const std::pair<const char*, std::string_view> arguments[] = {
        {kInfFlag, inf_path}, {kEnvironmentFlag, line.environment}, {kVersionFlag, line.version},
        {kModelFlag, driver_name}};
    for (const auto& [flag, value] : arguments) {
        text += std::string(" ") + flag;
        if (!append_quoted(text, value))
            return false;
    }
    command_line = std::move(text);
    return true;
}

InstallResult inst_RunPrinterSetup(const PrinterSetupLine& line, std::string_view inf_path,
                                   std::string_view driver_name)
{
    std::string text;
    if (!inst_PrinterSetupCommandLine(line, inf_path, driver_name, text))
        return INSTALL_FAIL_ADD_DRIVER;
    std::vector<char> command_line(text.begin(), text.end());
    command_line.push_back(0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(kPrinterSetupProgram, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process))
        return INSTALL_FAIL_ADD_DRIVER;
    // The program installs a driver: it is waited for as long as it takes, and its exit code
    // tells whether it did.
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code))
        code = 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0 ? INSTALL_OK : INSTALL_FAIL_ADD_DRIVER;
}
