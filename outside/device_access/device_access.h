// The device-access library "tqzkmv.dll": a connection to one printer on the network, the
// attributes a caller sets on it, the device it selects, and the attribute values it reads.
// Results: 0 is success for every function but TQZKMV_OpenDevice, which gives a handle or 0.
#pragma once

#include "platform/win32/types.h"

using HWND = void*;  // as platform/win32/message_box.h has it

constexpr DWORD TQZKMV_OK = 0;
constexpr DWORD TQZKMV_REFUSED = 1;
// TQZKMV_GetValueString writes at most this many bytes, its terminator included.
constexpr DWORD TQZKMV_STRING_BUFFER_BYTES = 264;

// Attributes a caller sets (SetAttribute): the 16-bit language id and mode (1 query a
// device, 2 look a device up by its address), the address to try (ANSI text), the SNMP
// version (a byte) and the community name (ANSI text).
inline constexpr const char* TQZKMV_ATTR_LANG_ID = "_TQZKMV_LangId";
inline constexpr const char* TQZKMV_ATTR_MODE = "_TQZKMV_Mode";
inline constexpr const char* TQZKMV_ATTR_EWS_TRY_ADDRESS = "_TQZKMV_EWSTryAddress";
inline constexpr const char* TQZKMV_ATTR_SNMP_VERSION = "_TQZKMV_SNMPVersion";
inline constexpr const char* TQZKMV_ATTR_COMMUNITY_NAME = "_TQZKMV_CommunityName";
// Read only: the selected device's address (text).
inline constexpr const char* TQZKMV_ATTR_NETWORK_ADDRESS = "_TQZKMV_NetworkAddress";

constexpr WORD TQZKMV_MODE_QUERY = 1;
constexpr WORD TQZKMV_MODE_BY_ADDRESS = 2;

extern "C" {
HANDLE TQZKMV_OpenDevice(const char* first_file, const char* data_file, DWORD flags);
// `value` points at the attribute's value in its own form (see the names above); an
// attribute the library does not know is refused without reading it.
DWORD TQZKMV_SetAttribute(HANDLE device, const char* attribute, const void* value);
// Selects the device the connection answers for; needs the mode.
DWORD TQZKMV_SelectDevice(HANDLE device, HWND window, const char* port, const char* model, const char* info);
DWORD TQZKMV_GetValueBoolean(HANDLE device, const char* attribute, WORD index, DWORD* value);
DWORD TQZKMV_GetValueInteger(HANDLE device, const char* attribute, WORD index, LONG* value);
DWORD TQZKMV_GetValueUInteger(HANDLE device, const char* attribute, WORD index, DWORD* value);
// `buffer` holds TQZKMV_STRING_BUFFER_BYTES bytes; it gets a terminated ANSI text.
DWORD TQZKMV_GetValueString(HANDLE device, const char* attribute, WORD index, char* buffer);
DWORD TQZKMV_CloseDevice(HANDLE device);
}

// The functions as a caller looks them up by name.
using TqzkmvOpenDeviceFunction = HANDLE (*)(const char*, const char*, DWORD);
using TqzkmvSetAttributeFunction = DWORD (*)(HANDLE, const char*, const void*);
using TqzkmvSelectDeviceFunction = DWORD (*)(HANDLE, HWND, const char*, const char*, const char*);
using TqzkmvGetValueBooleanFunction = DWORD (*)(HANDLE, const char*, WORD, DWORD*);
using TqzkmvGetValueIntegerFunction = DWORD (*)(HANDLE, const char*, WORD, LONG*);
using TqzkmvGetValueUIntegerFunction = DWORD (*)(HANDLE, const char*, WORD, DWORD*);
using TqzkmvGetValueStringFunction = DWORD (*)(HANDLE, const char*, WORD, char*);
using TqzkmvCloseDeviceFunction = DWORD (*)(HANDLE);
