// The two sources of device attributes behind GetDeviceValue: the language monitor's
// printer-data values and the device-access library, each a call at a time.
#pragma once

#include <vector>

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// ---- The language monitor (monitor_values.cpp) ---------------------------------------------

// "LM_InputTray": a 32-bit count, then 32-byte entries of eight 32-bit words.
constexpr DWORD kMonitorTrayEntryBytes = 32;
constexpr DWORD kMonitorTrayNumber = 0;
constexpr DWORD kMonitorTrayCapacityClass = 4;
constexpr DWORD kMonitorTrayVariant = 8;
constexpr DWORD kMonitorTrayMediaCode = 12;
constexpr DWORD kMonitorTrayFeed = 20;
constexpr DWORD kMonitorTrayCross = 24;
constexpr DWORD kMonitorTrayDirection = 28;
// A record larger than this is not believed (a thousand trays).
constexpr DWORD kMostMonitorTrayBytes = 4 + 1000 * kMonitorTrayEntryBytes;

// "LM_<attribute>" of the printer: kind 1 (an answer of 2 bytes, asked with 4 so that the
// monitor's 32-bit -1 fits), 4 and 5 (4 bytes, -1 not available) into a 32-bit cell, kind 6
// (1 to 512 bytes holding a terminator, the monitor's ANSI text) into kDeviceTextChars wide
// characters. 1, or 0.
int ReadMonitorValue(HANDLE printer, const WCHAR* attribute, WORD kind, void* out);
// The printer's "LM_InputTray" record, asked for its size and then read: 1 when the two sizes
// agree, the count is not -1 and the entries are all there.
int ReadMonitorTrayRecord(HANDLE printer, std::vector<BYTE>* record);
// A whole record's count, or -1 when the bytes do not hold one (fewer than 4 bytes, a count
// of -1 or below, or entries missing).
LONG MonitorTrayCount(const BYTE* record, DWORD size);
// 1 for the tray attributes that come from "LM_InputTray".
int IsMonitorTrayAttribute(const WCHAR* attribute);
// A tray attribute out of a whole record: "NumberOfInputTray" whatever the index, the others
// of the entry at `index` (below the count). 1, or 0.
int MonitorTrayValue(const BYTE* record, DWORD size, const WCHAR* attribute, WORD index, WORD kind, void* out);
// The word at `offset` of the entry whose tray number is `number`; 0 when there is none.
int MonitorTrayWordByNumber(const BYTE* record, DWORD size, DWORD number, DWORD offset, DWORD* out);
// The name of a monitor media-type code ("Anything" for a code not in the table).
const char* MonitorMediaTypeName(DWORD code);

// ---- The device-access library (device_library.cpp) ----------------------------------------

// The library's path is fixed by the first connection of the process: 1 for that path or the
// same one again, 0 for another (nothing is loaded then).
int SetDeviceLibraryName(const char* path);
// The eight calls, each loading the library by the fixed path, looking the function up by
// name and freeing the library again. A missing library, function or module function counts
// as a refusal: a null handle, or TQZKMV_REFUSED.
HANDLE DeviceOpen(const char* first_file, const char* data_file);
DWORD DeviceSetAttribute(HANDLE device, const char* attribute, const void* value);
DWORD DeviceSelect(HANDLE device, HWND window, const char* port, const char* model, const char* info);
DWORD DeviceGetBoolean(HANDLE device, const char* attribute, WORD index, DWORD* value);
DWORD DeviceGetInteger(HANDLE device, const char* attribute, WORD index, LONG* value);
DWORD DeviceGetUInteger(HANDLE device, const char* attribute, WORD index, DWORD* value);
// A text of the library into `text` (kDeviceTextChars wide characters): the library writes
// into a heap buffer larger than its own limit whose last byte is then forced to 0, and the
// text is taken only when it converts to fewer than 256 characters.
DWORD DeviceGetText(HANDLE device, const char* attribute, WORD index, WCHAR* text);
void DeviceClose(HANDLE device);
