// The records of the sheets' tabs, with the variants some models take: the tab assembly, which
// puts each tab's own tables (declared by the tab's header) and its sub-dialogs together.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

// The tabs of the printing-preferences sheet and their variants.
extern const WndInfo kTabMain;           // 1
extern const WndInfo kTabMainVariant2;   // 1, for finishers of kind 3 and 4
extern const WndInfo kTabMainVariant3;   // 1, with model flag 47
extern const WndInfo kTabPaper;          // 2
extern const WndInfo kTabQuality;        // 3
extern const WndInfo kTabQualityMetric;  // 3, on models that measure in millimetres
extern const WndInfo kTabOther;          // 13
extern const WndInfo kTabStamp;          // 17
extern const WndInfo kTabFax;            // 52, on models of class 4
extern const WndInfo kTabFaxVariant;     // 52, with model flag 41
// The tab of the printer-properties sheet and its variant.
extern const WndInfo kTabDevice;         // 5
extern const WndInfo kTabDeviceOptions;  // 46, with the model flag mask 0x2000000
// The device options tab, which follows the device tab.
extern const WndInfo kTabInstalledOptions;  // 6
