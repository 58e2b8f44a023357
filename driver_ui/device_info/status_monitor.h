// The links to the outside status monitor: the configuration it reads from the user's
// registry, the count of open printing-preferences sheets, the value it writes back, and its
// start.
#pragma once

#include <string>

#include "driver_ui/device_info/status_monitor_key.h"
#include "platform/win32/message_box.h"

struct SheetState;

constexpr UINT STR_STATUS_MONITOR_SUBKEY = 5324;    // below the base key text
constexpr UINT STR_STATUS_MONITOR_POLLING = 5325;   // the polling interval, decimal
constexpr UINT STR_STATUS_MONITOR_PROGRAM = 5326;   // below the driver directory
constexpr UINT STR_STATUS_MONITOR_FAILED = 5327;    // the warning, with the program's file name
constexpr DWORD kHelpFileTopic = 1300;

// What the driver writes for the status monitor; a null text is not written.
struct StatusMonitorConfig {
    WCHAR* device_address;  // setting 8213
    WCHAR* community;       // setting 8212
    WCHAR* data_file_name;  // model-data file 20
    WCHAR* ambrel_file_name;  // model-data file 8
    WCHAR* help_file_id;      // the help file's name, "," and 1300
    DWORD polling_interval;
    DWORD reference_counter;  // from the stored value, else 0
    DWORD snmp_version;       // setting 8214
};

// Codes of ReadBidiLink.
constexpr int BIDI_LINK_NO_MEMORY = 0;
constexpr int BIDI_LINK_READ = 1;
constexpr int BIDI_LINK_NO_BASE_KEY = 2;
constexpr int BIDI_LINK_MISSING = 3;

// Setting 5199 is set in the settings and the sheet's model lacks flag 50.
int StatusMonitorEnabledFor(const SheetState* state, const void* devmode, const void* settings);
// The same for the page's sheet and its current settings.
int StatusMonitorEnabled(HWND page);

// A new record from the settings and the model (the counter from the stored one): 1, or 0 for
// a null model or short memory.
int BuildStatusMonitorConfig(HANDLE printer, DddContext* context, const void* devmode, const void* settings,
                             StatusMonitorConfig** out);
// Writes the values in their order, stopping at the first that fails: 1 when all were written.
int WriteStatusMonitorConfig(HANDLE printer, DddContext* context, const StatusMonitorConfig* config);
void FreeStatusMonitorConfig(StatusMonitorConfig* config);

// Base key text, "\" and string 5324 (kStatusMonitorKeyChars): 1, or 0.
int BuildStatusMonitorKeyPath(const WCHAR* base, WCHAR* out);
// One value of the key into a new buffer (std::free) with its size: BIDI_LINK_*.
int ReadBidiLink(HANDLE printer, BYTE** out, DWORD* size, const WCHAR* value_name);
// One value into the key, the base key text and the key made when missing: 1, or 0.
int WriteStatusMonitorValue(HANDLE printer, DddContext* context, const void* data, DWORD size, DWORD type,
                            const WCHAR* value_name);
// "ReferenceCounter" one lower, never below 0: 1 when written.
int ReleaseStatusMonitorReference(HANDLE printer, DddContext* context);

// The help file's name after its last backslash (the whole path without one), "," and 1300.
std::u16string MakeHelpFileId(const WCHAR* help_path);

// Starts the program (driver directory and string 5326) with the printer's name in quotes and
// " -u" for the user flag: 1 when it started. A name holding a quote is refused; a program that
// does not start is reported with a warning owned by `owner`.
int LaunchStatusMonitor(HANDLE printer, HWND owner, int user_flag);
