// Processes (CreateProcessW): a program started with posix_spawn from a Windows path, its
// command line split by the Windows rules into the program's arguments, and a process handle
// that is signalled when the program has ended. Every start is recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/handle.h"

constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;

// STARTUPINFOW.dwFlags: wShowWindow is meant.
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == (sizeof(void*) == 8 ? 104 : 68));

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOA) == sizeof(STARTUPINFOW));

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == (sizeof(void*) == 8 ? 24 : 16));

extern "C" {
// The program is `application` (a Windows path; "x.exe" may stand for the file "x"), else the
// first argument of `command_line`. A bare name ("EXPAND", "rundll32.exe") is found
// case-blind, ".exe" added, in this program's folder, the system folder, the folder of the
// system's own programs (beside this library) and the build's program folder
// (PACKAGE_BIN_DIR), in that order. It gets the arguments of the command line (the first one
// included) and this process's environment with its state directory, and starts in
// `directory` or here. FALSE with ERROR_FILE_NOT_FOUND for a missing program,
// ERROR_ACCESS_DENIED for one that cannot be run, ERROR_DIRECTORY for a missing directory,
// ERROR_NOT_SUPPORTED for an environment block or a suspended start. The thread handle names
// the same process.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCWSTR directory, STARTUPINFOW* startup, PROCESS_INFORMATION* information);
// The ANSI form: texts pass through the ANSI code page.
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCSTR directory, STARTUPINFOA* startup, PROCESS_INFORMATION* information);
// A started program takes input at once here: 0 for a process handle, WAIT_FAILED otherwise.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// STILL_ACTIVE while the program runs, then its exit status (128 + n after signal n).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
}

namespace win32 {

// The arguments of a command line as the Windows rules split it: blanks part arguments
// outside quotes; 2n backslashes before a quote give n and the quote toggles quoting, 2n + 1
// give n and a literal quote; "" inside quotes is a literal quote; the first argument (the
// program) ends at its closing quote and keeps its backslashes.
std::vector<std::u16string> split_command_line(std::u16string_view command_line);

// What CreateProcessW was asked, in order, and the error it ended with (0: started).
struct ProcessStart {
    std::u16string application;  // empty for none
    std::u16string command_line;
    std::u16string directory;
    DWORD flags = 0;
    BOOL inherit_handles = FALSE;
    DWORD error = 0;
};
std::vector<ProcessStart> process_starts();
void clear_process_starts();

}  // namespace win32
