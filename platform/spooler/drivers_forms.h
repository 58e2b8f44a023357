// Printer drivers and forms of the spooler, with their Windows x64 records.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct DRIVER_INFO_1W {
    LPWSTR pName;
};
static_assert(sizeof(DRIVER_INFO_1W) == 8);

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
static_assert(sizeof(DRIVER_INFO_2W) == 48);

struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;  // names each ended by a zero, then one more zero
    LPWSTR pMonitorName;     // the driver's language monitor, NULL when none
    LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3W) == 80);
// The spooler reads and fills the level-2 part of a level-3 record through DRIVER_INFO_2W.
static_assert(offsetof(DRIVER_INFO_3W, pConfigFile) == offsetof(DRIVER_INFO_2W, pConfigFile));

struct DRIVER_INFO_1A {
    LPSTR pName;
};
struct DRIVER_INFO_2A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
};
struct DRIVER_INFO_3A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
    LPSTR pHelpFile;
    LPSTR pDependentFiles;
    LPSTR pMonitorName;
    LPSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_1A) == 8);
static_assert(sizeof(DRIVER_INFO_2A) == 48);
static_assert(sizeof(DRIVER_INFO_3A) == 80);
static_assert(offsetof(DRIVER_INFO_3A, pDependentFiles) == 56);

struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;           // 0.001 mm
    RECTL ImageableArea;  // 0.001 mm
};
static_assert(sizeof(FORM_INFO_1W) == 40);

constexpr DWORD FORM_USER = 0;
constexpr DWORD FORM_BUILTIN = 1;
constexpr DWORD FORM_PRINTER = 2;

extern "C" {
// Levels 2 and 3. The environment (null: the running system's) must be known
// (ERROR_INVALID_ENVIRONMENT) and accept the version (3 on "Windows x64", 2 or 3 on
// "Windows NT x86", 0 on "Windows 4.0"; ERROR_INVALID_PARAMETER). Each file named bare and
// found in the environment's driver folder is copied into its version subfolder ("\3", "\2",
// none) and named by its full path there; a file in use there is replaced at the restart.
// Other names stay as given. The driver gets its key in the environment's registry tree.
BOOL AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
BOOL AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo);
BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
// Levels 1 to 3 over the wide call, texts in the ANSI code page.
BOOL GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
// An added form's size and imageable area (level 1); its name and flags stay. AddFormW,
// SetFormW and DeleteFormW need a handle with PRINTER_ACCESS_ADMINISTER (ERROR_ACCESS_DENIED);
// SetFormW fails with ERROR_INVALID_FORM_NAME for a missing form and ERROR_INVALID_PARAMETER
// for a built-in one.
BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
}

namespace spooler {

struct DriverRecord {
    std::u16string name;
    std::u16string environment = u"Windows x64";
    DWORD version = 3;
    std::u16string driver_path;
    std::u16string data_file;
    std::u16string config_file;
    std::u16string help_file;
    std::vector<std::u16string> dependent_files;
    std::u16string monitor_name;  // the language monitor, empty when none
    std::u16string default_datatype;
};

struct FormRecord {
    std::u16string name;
    DWORD flags = FORM_USER;
    SIZEL size{};
    RECTL imageable{};
};

// Changes are saved at once; each is false, with the records as they were and the last
// error saying why (ERROR_DISK_FULL, ERROR_ACCESS_DENIED), when the file cannot be written.
// A driver by its name (case-blind): the running system's environment's, else the first of
// another environment.
std::optional<DriverRecord> store_find_driver(const std::u16string& name);
std::optional<DriverRecord> store_find_driver(const std::u16string& name, const std::u16string& environment);
std::vector<DriverRecord> store_drivers();
// Replaces the driver of the same name and environment, or adds it.
bool store_put_driver(const DriverRecord& driver);
// The built-in forms followed by those added, in order.
std::vector<FormRecord> store_forms();
std::optional<FormRecord> store_find_form(const std::u16string& name);
bool store_put_form(const FormRecord& form);  // ERROR_FILE_EXISTS when a built-in form has that name
bool store_delete_form(const std::u16string& name);  // ERROR_INVALID_FORM_NAME for no such form

}  // namespace spooler
