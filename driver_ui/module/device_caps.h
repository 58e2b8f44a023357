// Device capabilities: DrvDeviceCapabilities, its table of DC_ handlers and the paper, tray
// and extent lists they answer from.
#pragma once

#include <vector>

#include "driver_ui/module/driver_exports.h"

struct DddContext;

// Validity flags of one query: what could be opened and read for it.
constexpr WORD CAPS_MODEL = 1;     // the model context is open
constexpr WORD CAPS_DEVMODE = 2;   // the printer's DEVMODE was read (and the caller's merged)
constexpr WORD CAPS_SETTINGS = 4;  // the printer's settings block was read; always with CAPS_DEVMODE

// What every handler is given. The buffers belong to the query.
struct CapsQuery {
    HANDLE printer;
    WORD index;
    void* output;  // the caller's, or null to ask for the count
    WORD flags;
    void* devmode;   // a whole DevmodeBuffer
    void* settings;  // the SettingsBlock
    DddContext* context;
};

// A handler's answer: a count or value, or CAPS_FAILED.
constexpr LONG CAPS_FAILED = -1;

using CapsHandler = LONG (*)(const CapsQuery& query);

struct CapsTableRow {
    WORD index;
    CapsHandler handler;
};

// The table in its fixed order, ended by a row without handler.
const CapsTableRow* DeviceCapsTable();
// The handler of the query's index; CAPS_FAILED for an index the table lacks.
LONG CapsDispatch(const CapsQuery& query);

// One paper as the paper queries answer it; sizes in tenths of a millimetre.
struct PaperListEntry {
    WORD number;  // the dmPaperSize an application gives for it
    WCHAR name[CCH_PAPER_NAME];
    DWORD width;
    DWORD length;
};

// One tray as the tray queries answer it.
struct BinListEntry {
    WORD value;  // the dmDefaultSource an application gives for it
    WCHAR name[CCH_BIN_NAME + 1];
};

// The model's papers (FuncID 8 options in order) as the printer offers them: paper 256 only
// with `with_custom`; custom slots by their names in the settings block, each only while a
// printer form of its name exists (its number and size are that form's). A paper no
// application could name (no number) is left out. The count, or -1 when the printer's forms
// cannot be listed.
int BuildPaperList(HANDLE printer, const void* devmode, const void* settings, DddContext* context, bool with_custom,
                   std::vector<PaperListEntry>& papers);

// The trays (FuncID 13 options in order) whose choice the setting rules allow. False when a
// rule cannot be run.
bool BuildBinList(HANDLE printer, DddContext* context, void* devmode, void* settings, std::vector<BinListEntry>& bins);

// DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES.
LONG CapsPapers(const CapsQuery& query);
// DC_MINEXTENT, DC_MAXEXTENT: (length << 16) | width.
LONG CapsExtent(const CapsQuery& query);
// DC_BINS, DC_BINNAMES.
LONG CapsBins(const CapsQuery& query);

extern "C" {
// The answer to a DeviceCapabilities query for the printer's settings merged with the
// caller's DEVMODE (or none): a count or value, or (DWORD)-1 for an index not answered or a
// failure. With an output buffer the caller's buffer must hold the count the query without
// one answered.
UI_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR device_name, WORD index, void* output,
                                      DEVMODEW* devmode);
}
