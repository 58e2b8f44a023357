// The records of the sheets' tabs and of their sub-dialogs, with the variants some models take,
// and the dialog records of the framework's own nested page and sub-dialogs. The control tables
// are empty until the pages fill them.
#pragma once

#include "driver_ui/shell/sheet/sheet_tables.h"

// The tabs of the printing-preferences sheet and their variants.
extern const WndInfo kTabMain;           // 1
extern const WndInfo kTabMainVariant2;   // 1, for finishers of kind 3 and 4
extern const WndInfo kTabMainVariant3;   // 1, with model flag 47
extern const WndInfo kTabPaper;          // 2
extern const WndInfo kTabQuality;        // 3
extern const WndInfo kTabQualityMetric;  // 3, on models that measure in millimetres
extern const WndInfo kTabOther;          // 13
extern const WndInfo kTabFax;            // 52, on models of class 4
extern const WndInfo kTabFaxVariant;     // 52, with model flag 41
// The tab of the printer-properties sheet and its variant.
extern const WndInfo kTabDevice;         // 5
extern const WndInfo kTabDeviceOptions;  // 46, with the model flag mask 0x2000000

// The dialogs of the framework itself: a nested page (tab 39) and two sub-dialogs (tabs 40, 41).
extern const PageInfoHead kNestedPage39;
extern const PageInfoHead kSubDialog40;
extern const PageInfoHead kSubDialog41;
