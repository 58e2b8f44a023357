// A printer driver's user-interface module that records the sheet calls the spooler makes into
// it: the owner window, the printer, the DEVMODEs and the mode, answering as the test set.
#include <string>
#include <vector>

#include "platform/spooler/driver_calls.h"
#include "platform/spooler/tests/helpers/sheet_probe.h"

namespace {

SheetProbe g_probe;

void record(const char* entry, HWND parent, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in, DWORD mode)
{
    g_probe.calls.push_back({entry, parent, printer, device != nullptr ? device : u"", out, in, mode});
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) SheetProbe* sheet_probe()
{
    return &g_probe;
}

__attribute__((visibility("default"))) LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR device,
                                                                  DEVMODEW* out, DEVMODEW* in, DWORD mode)
{
    record("DrvDocumentProperties", parent, printer, device, out, in, mode);
    return g_probe.answer;
}

__attribute__((visibility("default"))) LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device,
                                                                          DEVMODEW* out, DEVMODEW* in)
{
    record("DrvAdvancedDocumentProperties", parent, printer, device, out, in, 0);
    return g_probe.answer;
}

__attribute__((visibility("default"))) BOOL PrinterProperties(HWND parent, HANDLE printer)
{
    record("PrinterProperties", parent, printer, nullptr, nullptr, nullptr, 0);
    return g_probe.answer > 0 ? TRUE : FALSE;
}
}
