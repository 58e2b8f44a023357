// Stored tick counts and the spooler's last-page notice.
#include "language_monitor/port/lm_port_channel.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"

bool TickElapsed(DWORD* stored, bool start, DWORD milliseconds)
{
    const DWORD now = GetTickCount();
    if (start) {
        *stored = now == 0 ? 1 : now;
        return true;
    }
    if (*stored == 0) return false;
    // A count that wrapped since counts as passed.
    if (now < *stored) return true;
    return now - *stored >= milliseconds;
}

void MarkLastPageEjected(LmPortContext* port, DWORD jobId)
{
    if (port->printerName == nullptr) return;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(port->printerName, &printer, nullptr)) return;
    SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    ClosePrinter(printer);
}
