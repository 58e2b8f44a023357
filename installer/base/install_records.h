// The records the setup program hands the installer (device and printer records in sequences)
// and the installer's own driver install records, byte for byte as they cross the boundary.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// Fixed text fields: 259 characters and a terminating zero unless a width is given.
constexpr std::size_t kInstallTextWidth = 260;

// Page-description languages of a queue; each also names its setup-ini key.
constexpr LONG PDL_PCL = 1;
constexpr LONG PDL_PS_COLOR = 2;
constexpr LONG PDL_PS_MONO = 3;
constexpr LONG PDL_FAX = 4;
constexpr LONG PDL_HB = 5;
constexpr LONG PDL_XPS = 6;

// Port kinds of a device record.
constexpr LONG PORT_KIND_NETWORK = 1;
constexpr LONG PORT_KIND_UNC = 2;
constexpr LONG PORT_KIND_LOCAL = 3;
constexpr LONG PORT_KIND_OTHER = 4;

// One target device and its port.
struct TargetDeviceRecord {
    char existing_queue[kInstallTextWidth];  // the queue a printer record with the reuse flag renames
    char model_section[kInstallTextWidth];   // model section of the setup ini
    BYTE not_read_520[4];
    char port_name[kInstallTextWidth];
    LONG port_kind;                          // PORT_KIND_*
    char ip_address[129];                    // dotted, used when the host name is empty
    char host_name[151];
    LONG port_present;                       // non-zero: the port exists and is not created
    BYTE not_read_1072[12];
};
static_assert(sizeof(TargetDeviceRecord) == 1084);
static_assert(offsetof(TargetDeviceRecord, model_section) == 260);
static_assert(offsetof(TargetDeviceRecord, port_name) == 524);
static_assert(offsetof(TargetDeviceRecord, port_kind) == 784);
static_assert(offsetof(TargetDeviceRecord, ip_address) == 788);
static_assert(offsetof(TargetDeviceRecord, host_name) == 917);
static_assert(offsetof(TargetDeviceRecord, port_present) == 1068);

// One print queue.
struct TargetPrinterRecord {
    char driver_name[kInstallTextWidth];     // filled from the setup ini, whatever the caller put
    LONG pdl_type;                           // PDL_*
    char printer_name[kInstallTextWidth];    // requested queue name
    LONG shared;
    char share_name[kInstallTextWidth];
    LONG make_default;
    LONG settings_option;                    // 2 or 3: the stored-settings patch; 3 also the text
    char not_read_796[kInstallTextWidth];
    char settings_text[kInstallTextWidth];   // stored for option 3
    LONG device_index;                       // the TargetDeviceRecord of this queue
    LONG selected;                           // only selected records take part
    LONG reuse;                              // the device's existing queue is renamed instead
    LONG created;                            // set to 0 in the caller's records, never set after
};
static_assert(sizeof(TargetPrinterRecord) == 1332);
static_assert(offsetof(TargetPrinterRecord, pdl_type) == 260);
static_assert(offsetof(TargetPrinterRecord, printer_name) == 264);
static_assert(offsetof(TargetPrinterRecord, shared) == 524);
static_assert(offsetof(TargetPrinterRecord, share_name) == 528);
static_assert(offsetof(TargetPrinterRecord, make_default) == 788);
static_assert(offsetof(TargetPrinterRecord, settings_option) == 792);
static_assert(offsetof(TargetPrinterRecord, settings_text) == 1056);
static_assert(offsetof(TargetPrinterRecord, device_index) == 1316);
static_assert(offsetof(TargetPrinterRecord, selected) == 1320);
static_assert(offsetof(TargetPrinterRecord, reuse) == 1324);
static_assert(offsetof(TargetPrinterRecord, created) == 1328);

// Additional-driver flags of a driver install record.
constexpr LONG ADDITIONAL_DRIVER_NT_X86 = 4;  // also the "Windows NT x86" version-3 driver

// One distinct driver to install, built by GetInstallNumber.
struct DriverInstallRecord {
    char model_section[kInstallTextWidth];
    char driver_name[kInstallTextWidth];
    char inf_path[kInstallTextWidth];        // empty when the setup ini names none
    LONG pdl_type;
    LONG additional_wish;                    // 1: setup mode 1 and a shared queue uses the driver
    LONG additional_flags;                   // ADDITIONAL_DRIVER_*
    LONG driver_present;                     // the reuse flag of the first record that brought it
};
static_assert(sizeof(DriverInstallRecord) == 796);
static_assert(offsetof(DriverInstallRecord, driver_name) == 260);
static_assert(offsetof(DriverInstallRecord, inf_path) == 520);
static_assert(offsetof(DriverInstallRecord, pdl_type) == 780);
static_assert(offsetof(DriverInstallRecord, additional_wish) == 784);
static_assert(offsetof(DriverInstallRecord, additional_flags) == 788);
static_assert(offsetof(DriverInstallRecord, driver_present) == 792);

// The setup program's description of one record sequence: contiguous records from `first` to
// just before `last`. The two words around the pointers are not read.
struct RecordSequence {
    DWORD not_read_first;
    BYTE* first;
    BYTE* last;
    DWORD not_read_last;
};
static_assert(sizeof(RecordSequence) == (sizeof(void*) == 8 ? 32 : 16));
