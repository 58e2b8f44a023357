// The driver behind a printer DC: its printer handle, its two modules, its PDEV with the
// device's capabilities, and the state of its document.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/printer/doc_event.h"
#include "platform/win32/module.h"

namespace gdi {

// A rendering module loaded for printer DCs, enabled once per load.
struct DriverModule {
    HMODULE module = nullptr;
    PFN functions[INDEX_LAST] = {};  // from the DRVFN table, by index
    int dcs = 0;                     // printer DCs using it
};

// The module of a driver path: loaded and enabled (DrvEnableDriver) by its first DC; NULL
// with the last error set when it cannot be loaded or enabled.
DriverModule* driver_module_acquire(LPCWSTR driver_path);
// Given back by a DC; the last DC disables (DrvDisableDriver) and unloads the module.
void driver_module_release(DriverModule* module);

template <typename Function>
Function driver_function(const DriverModule& module, ULONG index)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(module.functions[index]));
}

// One PDEV of the driver: what DrvEnablePDEV reported and the surface it enabled.
struct DeviceState {
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    HSURF surface = nullptr;
    GDIINFO caps{};
    DEVINFO info{};
    ColourFormat colours;
    HSURF patterns[HS_DDI_MAX] = {};
};

struct PrinterDevice {
    HANDLE printer = nullptr;  // the DC's own printer handle, the driver's hDriver
    std::u16string name;
    std::u16string port;  // the logical address DrvEnablePDEV is given
    HMODULE ui_module = nullptr;
    PFN_DrvDocumentEvent document_event = nullptr;
    DriverModule* driver = nullptr;
    DeviceState device;
    bool in_event = false;  // the user-interface module is in an event of this DC
    bool document = false;
    bool page = false;
    DWORD job = 0;
};

// Raises a document event to the user-interface module (DOCUMENTEVENT_UNSUPPORTED without
// one); the module's own calls from inside it (escapes, pages) raise no further event.
int raise_document_event(PrinterDevice& printer, HDC dc, int event, ULONG in_size, PVOID in, ULONG out_size,
                         PVOID out);

// Aborts the DC's document: the ABORTDOC event (whose failure keeps the document unless the
// abort is forced, as DeleteDC's is), DrvEndDoc with ED_ABORTDOC, AbortPrinter.
int abort_document(HDC dc, PrinterDevice& printer, bool forced);

// Makes a printer DC for a printer name; NULL with the last error set when it cannot.
HDC create_printer_dc(LPCWSTR device, const DEVMODEW* devmode);
// Ends what the DC's driver holds: an open document is aborted, the PDEV disabled, the
// modules released and the printer closed.
void delete_printer_dc(HDC dc, Dc& d);

// The printer DC of a handle and its device; false (ERROR_INVALID_HANDLE) for another DC.
bool printer_dc(HDC dc, Dc** d, PrinterDevice** printer);

}  // namespace gdi
