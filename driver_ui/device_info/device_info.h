// Printer information for the printer-properties pages: which options are installed, what is
// loaded in each tray, the printer's address and SNMP settings. A printer on a bidirectional
// local port answers through the language monitor of its port (printer-data values "LM_<name>"),
// any other through the device-access library the model names. The pages apply the answer to
// their settings copy.
#pragma once

#include "driver_core/model/setting_ids.h"
#include "driver_ui/sheet/ctrl_states.h"

struct DddContext;

// One value for the pages (the form of LinkState): FuncID 0 is an empty slot; a text's value
// holds a pointer to a wide text the query owns, and its size is (length + 1) * 2.
using SettingEntry = LinkState;

// Kinds of device attributes.
constexpr WORD DEVICE_KIND_BOOLEAN = 1;
constexpr WORD DEVICE_KIND_INTEGER = 4;
constexpr WORD DEVICE_KIND_UNSIGNED = 5;
constexpr WORD DEVICE_KIND_TEXT = 6;
// A text attribute's buffer: at most 255 characters and the terminator.
constexpr int kDeviceTextChars = 256;

// Settings a query fills and reads.
constexpr WORD FUNC_DEVICE_NAME = 1;
// FUNC_MODEL_NAME (259) is the model's.
constexpr WORD FUNC_SNMP_COMMUNITY = 8212;
constexpr WORD FUNC_DEVICE_ADDRESS = 8213;
constexpr WORD FUNC_SNMP_VERSION = 8214;

// Model flags of the queries.
constexpr DWORD kFlagCommunityEntry = 0xFFFF0000u + 49;
constexpr DWORD kFlagTqusbPorts = 0xFFFF0000u + 59;
constexpr DWORD kFlagSnmpVersionEntry = 0xFFFF0000u + 60;  // also the library's newer file name
constexpr DWORD kFlagLptPorts = 0xFFFF0000u + 65;

// The answer of QueryDeviceInfo, freed by FreeDeviceQuery.
struct DeviceQuery {
    SettingEntry address;       // FuncID 8213, a text; empty slot for a local port
    SettingEntry community;     // FuncID 8212, a text; only with model flag 49
    SettingEntry snmp_version;  // FuncID 8214, a byte; only with model flag 60
    DWORD list_a_count;
    SettingEntry* list_a;  // device-information records of list code 3
    DWORD tray_count;
    SettingEntry* trays;  // six slots per device tray
    DWORD list_b_count;
    SettingEntry* list_b;  // the other device-information records
};

// One user-defined paper as the tray matching reads it (tenths of a millimetre).
struct UserFormSize {
    WORD code;
    WORD width;
    WORD length;
};
static_assert(sizeof(UserFormSize) == 6);
constexpr int kUserFormSlots = 20;

// The parameter texts of a device-access connection (ANSI, owned): 0 the printer's port, 1 the
// model name, 2 the device name, 3 the library's path, 4 and 5 the files the library opens
// with, 6 the model's device information text.
constexpr int kDeviceParameterCount = 7;
struct DeviceParameters {
    char* text[kDeviceParameterCount];
};

// 1 and the answer for the printer of the page's sheet; 0 otherwise (nothing is left open).
int QueryDeviceInfo(HWND page, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                    const WCHAR* device_name, int form_count, const UserFormSize* forms, DeviceQuery** out);
// Frees the entries with their texts and the record; closes nothing. 0 for a null answer.
int FreeDeviceQuery(DeviceQuery* query);

// One attribute: from the language monitor when a printer is given, else from the library
// connection; the computed "EMU_" attributes first. Kinds 1, 4 and 5 write a 32-bit cell
// (a boolean 0 or 1); kind 6 a wide buffer of kDeviceTextChars. 1 on success, 0 on failure.
int GetDeviceValue(WORD kind, HANDLE printer, HANDLE connection, const WCHAR* attribute, WORD index, void* out);

// The parameters of a connection for the printer's model; 1, or 0 with nothing left.
int BuildDeviceParameters(HANDLE printer, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                          const WCHAR* device_name, DeviceParameters* out);
void FreeDeviceParameters(DeviceParameters* parameters);
// A connection in mode 1 (query a device) or 2 (look a device up by `address`), with the
// community and SNMP version of the page's settings; 0 when the library, the device or the
// selection refuses.
HANDLE OpenDeviceConnection(HWND page, const DeviceParameters* parameters, WORD mode, const char* address);
void CloseDeviceConnection(HANDLE connection);
// The printer's current address from the library, looked up by the stored one, into a buffer
// of kDeviceTextChars: 1, or 0.
int GetDeviceNetworkAddress(HWND page, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                            const WCHAR* device_name, const WCHAR* stored, WCHAR* out);

// 1 when the printer's port is one the language monitor answers for: "LPT1:" to "LPT3:" on
// a model with flag 65, "USB..." or, with flag 59, "TQUSB...", and the printer's attributes
// enable bidirectional support.
int IsBidiLocalPort(HANDLE printer, DddContext* model);

// The setting utility's path from the machine's settings (the caller frees it), or null.
WCHAR* GetUtilityPath(HWND page);
// Starts the setting utility for the page's printer; the result of CreateProcessW.
BOOL LaunchSettingUtility(HWND page);
// Opens the setting utility for a local bidirectional printer, else the printer's web page;
// 1 when one opened.
int OpenPrinterWebPage(HWND page);
// 1 when `address` may go into "http://%s/": a host name, an IPv4 address or a bracketed IPv6
// address.
int IsWebPageAddress(const WCHAR* address);

// Slot 0 with every out null: the slot count (20) into *slot. Slots 1 to 20: that slot's
// paper code and its width, length and name settings (the name points into the block). 1, or 0.
int GetUserFormSlot(int* slot, const void* settings, WORD* code, WORD* width, WORD* length, const WCHAR** name);
// 1 when a FuncID of the zero-ended list is a device option.
int HasDeviceOptionIds(const WORD* func_ids);
