// The exports of the user-interface module that are not property sheets, document events or
// device capabilities, with the spooler's records they take.
#pragma once

#include "platform/spooler/driver_calls.h"
#include "platform/win32/devmode.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Marks the module's exports; the rest of the module is built hidden.
#define UI_EXPORT __attribute__((visibility("default")))

constexpr ULONG QCP_DEVICEPROFILE = 0;
constexpr FLONG QCP_PROFILEDISK = 2;  // the answer names a file in the colour directory

extern "C" {
// The module's entry (DllInitialize): the settings core's locks and the module handle at
// process attach, which fails when a lock cannot be made; the locks go at detach.
UI_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// Converts a DEVMODE of another release or makes the driver's default (mode CDM_*). A size
// below 1576 is set to 1576 with ERROR_INSUFFICIENT_BUFFER; an unknown printer or one
// without model data is ERROR_INVALID_PARAMETER.
UI_EXPORT BOOL DrvConvertDevMode(LPWSTR printer_name, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
// TRUE when the record's DEVMODE (or none) can be printed; else the reason in its error
// buffer, cchNeeded the characters it takes with its terminator, and FALSE.
UI_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
// The name of the model's colour profile file, flags QCP_PROFILEDISK; only QCP_DEVICEPROFILE.
UI_EXPORT BOOL DrvQueryColorProfile(HANDLE printer, DEVMODEW* devmode, ULONG query_mode, void* profile, ULONG* size,
                          FLONG* flags);
// A connection to the printer was made (ADD_CONNECTION) or the printer was made (INITIALIZE):
// the driver's printer data, identity, status-monitor key and forms. FALSE when one of those
// events cannot open the printer or its model data or a step fails; TRUE for other events.
UI_EXPORT BOOL DrvPrinterEvent(LPWSTR printer_name, int event, DWORD flags, LPARAM param);
// A new driver for an existing printer: its stored data in the current format, its forms.
UI_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info);
}
