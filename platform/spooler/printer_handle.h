// Printer handles of OpenPrinterW: a printer, or the data exchange of a port or monitor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace spooler {

enum class PrinterHandleKind { printer, xcv_port, xcv_monitor, server };

struct PrinterHandle {
    PrinterHandleKind kind = PrinterHandleKind::printer;
    std::u16string name;  // printer, port or monitor name
    DWORD access = 0;
    std::vector<BYTE> devmode;  // the DEVMODE of OpenPrinterW's defaults, for the handle's jobs
};

// The record behind an open handle; nothing for a closed or unknown handle.
std::optional<PrinterHandle> printer_handle_lookup(HANDLE handle);

// Called as the handle closes: the job of a document it left open is deleted.
void document_close_handle(HANDLE handle);

}  // namespace spooler
