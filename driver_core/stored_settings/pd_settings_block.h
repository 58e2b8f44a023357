// The printer's settings block: loaded from "PrinterData" or the model defaults, saved without
// personal values; the rendering module's copy and the upgrade's printer data.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

int LoadSettingsBlock(HANDLE printer, BYTE* block, DddContext* context);
int SaveSettingsBlock(HANDLE printer, BYTE* block, DddContext* context, int store);
int SetRenderModuleData(HANDLE printer, DddContext* context);
int NoUpgradeNeeded(HANDLE printer);
extern "C" BOOL GetUpgradedPrinterData(HANDLE printer, BYTE* buffer, DWORD* size);
