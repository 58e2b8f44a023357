// What the sheet probe module records, read by the tests through its export "sheet_probe".
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/driver_calls.h"

struct SheetProbeCall {
    std::string entry;
    HWND parent;
    HANDLE printer;
    std::u16string device;
    DEVMODEW* out;
    DEVMODEW* in;
    DWORD mode;
};

struct SheetProbe {
    std::vector<SheetProbeCall> calls;
    LONG answer = 1;  // what every entry answers (PrinterProperties: TRUE when above 0)
};

using PFN_sheet_probe = SheetProbe* (*)();
