// The status values of the port life cycle.
#include "language_monitor/lm_status.h"

#include "language_monitor/lm_module.h"

// Creates, fills and frees the status table that hangs on a port. The table must be created before
// a printer status is set, because without one the three words are dropped silently.
bool LmCreateStatusTable(LmPortContext* port)
{
    port->statusVariables = static_cast<LmStatusTable*>(LmAlloc(sizeof(LmStatusTable)));
    return port->statusVariables != nullptr;
}

void LmFreeStatusTable(LmPortContext* port)
{
    LmFree(port->statusVariables);
    // Cleared so that a later LmSetPrinterStatus sees there is no table.
    port->statusVariables = nullptr;
}

void LmSetPrinterStatus(LmPortContext* port, DWORD word0, DWORD word1, DWORD word2)
{
    if (port->statusVariables == nullptr) return;
    port->statusVariables->printerStatus[0] = word0;
    port->statusVariables->printerStatus[1] = word1;
    port->statusVariables->printerStatus[2] = word2;
}

void LmPublishStatus(LmPortContext*) {}

void PushPortStatusAll(LmPortContext*) {}
