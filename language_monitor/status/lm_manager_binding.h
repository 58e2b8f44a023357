// The printers bound on a port: which printers are the package's own, their status-manager
// connections and the watcher thread that follows each of them.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/status/lm_binding.h"

constexpr DWORD LM_BINDING_SEEN = 0x10000;  // found by the last SyncBindings

// The package's own printers: driver "QUARN <name>" or "<name>" where <name> is a printer of
// the status monitor's list.
BOOL IsOurPrinter(LPCWSTR printer);
// The model mask of the printer's driver (0 when the driver is not a supported model).
ULONGLONG DriverModelMaskOf(LPCWSTR printer);
// Sets the port's driverModelMask from the printer's driver.
void ReadDriverModelMask(LPCWSTR printer, LmPortContext* port);

// Makes, appends and connects a binding; NULL when the printer gets none. With `publishAll`
// the new manager receives every published value.
LmPrinterBinding* AddPrinterBinding(LPCWSTR printer, LmPortContext* port, BOOL publishAll);
// Opens the manager for every binding that has none.
void BindStatusManager(LmPortContext* port);
// The bindings follow the printers that share the port.
void SyncBindings(LmPortContext* port);
// The manager's "Port" value (516 bytes at `portValue`) lets the binding serve this port: it is
// not in use, or it names this port and no second one.
bool LmManagerPortMatches(LmPortContext* port, const void* portValue);
// Reads "Port" and "TerminateManager"; false when the binding must go.
bool LmManagerStillOurs(LmPortContext* port, LmPrinterBinding* binding);
// The watcher thread of one binding (the parameter is the binding; its port is found from it).
DWORD PrinterWatchThread(LPVOID binding);
// True when the spooler holds a job of the binding's printer that waits to print.
bool LmPrinterHasWaitingJob(LmPrinterBinding* binding);
// Ends the binding's watcher (stop event) and waits for it; the binding stays.
void StopPrinterWatcher(LmPrinterBinding* binding);
