// The spooler's driver-package functions, which "WinSpool.drv" exports to programs that bind
// them at run time: a driver found in staged INFs is installed for an environment, its files
// copied through the setup file queue, its language monitor registered and the driver added.
#pragma once

#include "platform/win32/types.h"

using HWND = void*;  // as platform/win32/message_box.h has it

constexpr DWORD UPLOAD_PRINTER_DRIVER_PACKAGE_UPLOAD_ALWAYS = 2;

extern "C" {
// Installs `pszDriverName` for the environment (null: the running system's) from the INF
// `pszInfPath`, a staged one, or (null) the first staged INF that has the driver for that
// environment: S_OK, or an HRESULT of the Windows error (ERROR_UNKNOWN_PRINTER_DRIVER when
// no INF has it, ERROR_INVALID_PARAMETER for a file name that would leave its folder, nothing
// written then). A file in use is replaced at the next restart.
HRESULT InstallPrinterDriverFromPackageA(LPCSTR pszServer, LPCSTR pszInfPath, LPCSTR pszDriverName,
                                         LPCSTR pszEnvironment, DWORD dwFlags);
// Stages the INF for the environment and answers its staged path in the caller's buffer of
// *pcchDestInfPath characters (the size needed on ERROR_INSUFFICIENT_BUFFER).
HRESULT UploadPrinterDriverPackageA(LPCSTR pszServer, LPCSTR pszInfPath, LPCSTR pszEnvironment, DWORD dwFlags,
                                    HWND hwnd, LPSTR pszDestInfPath, ULONG* pcchDestInfPath);
}

namespace spooler {

constexpr DWORD kPackageFirstVersion = 0xFFFFFFFF;  // the first version the environment takes

// InstallPrinterDriverFromPackageA for one driver version of the environment, as the printer
// set-up program asks for it; a version the environment does not take fails with
// ERROR_INVALID_PARAMETER before anything is copied.
HRESULT install_package_driver_version(const char* inf_path, const char* driver_name, const char* environment,
                                       DWORD version);

}  // namespace spooler
