// The option settings of a device query: the model's device-information records mapped into
// list A (the options the tray rules test) and list B.
#pragma once

#include "driver_ui/device_info/device_info.h"

struct DeviceOptionLists {
    DWORD list_a_count;
    SettingEntry* list_a;
    DWORD list_b_count;
    SettingEntry* list_b;
};

// The entries of every record that yields one, in directory order; records without the flags
// field, that cannot be read or whose attributes fail are left out. 1, or 0 (out of memory)
// with nothing left.
int BuildDeviceOptionLists(HANDLE printer, HANDLE connection, DddContext* model, DeviceOptionLists* out);
void FreeDeviceOptionLists(DeviceOptionLists* lists);

// The texts of text entries, and with them the entries.
void FreeSettingEntryTexts(SettingEntry* entries, DWORD count);
void FreeSettingEntries(SettingEntry* entries, DWORD count);
