// The port's status values that the port life cycle sets, and their publication.
#pragma once

#include "language_monitor/lm_port_context.h"

struct LmStatusTable {
    DWORD printerStatus[3];
    DWORD printerExtStatus;
    DWORD jobStatus;
};

// Makes the port's table with its initial values; false when memory runs out.
bool LmCreateStatusTable(LmPortContext* port);
void LmFreeStatusTable(LmPortContext* port);

void LmSetPrinterStatus(LmPortContext* port, DWORD word0, DWORD word1, DWORD word2);
// Sends changed values to the bound status managers.
void LmPublishStatus(LmPortContext* port);
// Pushes the port's status to the spooler.
void PushPortStatusAll(LmPortContext* port);
