// What the recording test modules (a rendering module and a user-interface module installed
// as a printer's driver) were called with, and how they are to answer: one shared library, so
// the test and both modules see the same record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/devmode.h"

namespace gdi_recorder {

struct Settings {
    int failing_event = 0;          // the document event that answers -1
    bool hand_out_devmode = true;   // CREATEDCPRE and RESETDCPRE hand out a DEVMODE of their own
    bool fail_enable_pdev = false;  // DrvEnablePDEV answers NULL
    bool fail_reset_pdev = false;   // DrvResetPDEV answers FALSE
    FLONG hooks = HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;
    FLONG caps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    BOOL draw_answer = TRUE;        // what the drawing calls answer
    bool hand_off_masked = false;   // masked ROP4s go to EngBitBlt and EngStretchBltROP
    std::string document_bytes;     // DrvStartDoc writes them through WritePrinter on its hDriver
    std::string page_bytes;         // so does DrvSendPage
    std::string end_bytes;          // and DrvEndDoc, unless aborting
    int escape_in_startdoc = 0;     // the STARTDOC event sends this escape to the driver first
    // Called by DrvTextOut with its string, font and bars, for tests of what they hand out.
    std::function<void(STROBJ*, FONTOBJ*, RECTL*)> text_probe;
};

// An answer of DrvEscape in place of the recording one, given the escape as the driver got
// it (tests of a module's own escape protocol); empty: the recording answer.
using EscapeAnswer = std::function<ULONG(ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out)>;
EscapeAnswer& escape_answer();

// Where the driver's document calls left the last PDEV: a document open (DrvStartDoc to
// DrvEndDoc) and a page open (DrvStartPage to DrvSendPage).
struct DriverDocument {
    bool open = false;
    bool page = false;
};
DriverDocument& driver_document();

// Back to the defaults, the record emptied.
void reset();
Settings& settings();
void record(const std::string& line);
// The calls recorded since the last take, in order.
std::vector<std::string> take();

// The DEVMODEs the user-interface module handed out, and the printer handles it and the
// rendering module were given.
std::vector<const DEVMODEW*>& handed_devmodes();
// The bytes of the DEVMODE the last PDEV was enabled with (dmSize + dmDriverExtra of them).
std::vector<BYTE>& enabled_devmode();
HANDLE& event_printer();
HANDLE& driver_printer();

}  // namespace gdi_recorder
