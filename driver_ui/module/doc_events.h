// The work of the document events past the DC's DEVMODE: the document's start, its hand-over
// to the document monitor and the job program, the push of its state to the rendering module,
// and the print-time entry prompt.
#pragma once

#include "driver_core/base/private_escape.h"
#include "driver_ui/module/driver_exports.h"
#include "platform/gdi/printer/printing.h"

struct DddContext;
struct DocEventRecord;

extern "C" {
// GDI's events around a printer DC and its documents (DOCUMENTEVENT_*): 1 success, -1 failure
// (GDI then fails the call), 0 for an event the module does not handle; -1 for a null printer.
UI_EXPORT int DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG in_size, PVOID in, ULONG out_size, PVOID out);
}

// STARTDOC: the document's settings, identity, texts and prompt, and the DEVMODE handed to
// the rendering module; 1 or -1.
int HandleStartDoc(HANDLE printer, HDC dc, const DOCINFOW* info);

// STARTDOCPOST: the warning before a job is kept on a shared network printer (-1 when the
// user cancels), the document monitor and the job program, then the push.
int CheckKeptJobShare(HANDLE printer, HDC dc);
int HandOverToDocMonitor(HANDLE printer);
int LaunchJobProgram(HANDLE printer, HDC dc, DWORD job_id);

// STARTDOCPOST and RESETDCPOST: the job headers built and everything the document needs sent
// between the two settings locks; 1, or -1 when an escape failed or there is no model data.
int BuildJobHeaderTable(HANDLE printer, HDC dc);
int PushJobState(HANDLE printer, HDC dc);

// The print-time entry: a job mode that needs a user name without one shows a message and
// fails the document; the entries asked through the component or the entry dialog.
int CheckJobUserId(HDC dc, HANDLE printer);
int PromptJobEntry(HANDLE printer, HDC dc, BYTE* devmode, BYTE* settings, DddContext* model);
