// DrvDocumentEvent: GDI's events around each printer DC and its documents.
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/job_settings.h"
#include "driver_ui/module/page_marks.h"
#include "platform/gdi/printer/doc_event.h"

namespace {

// The DEVMODE GDI gives back at a POST event: freed when it is the one the record handed out.
void give_back(HANDLE printer, PVOID in)
{
    // `in` holds the address of a DEVMODE pointer, not the DEVMODE itself, hence the extra
    // dereference.
    DocEventRecord* r = FindDocEventRecord(printer);
    DEVMODEW* returned = in ? *static_cast<DEVMODEW**>(in) : nullptr;
    // Any other pointer is left alone, and the record keeps its own DEVMODE until the next
    // hand_out or the record's deletion frees it.
    if (r && returned && returned == r->handed) {
        FreeDcDevmode(returned);
        r->handed = nullptr;
    }
}

// CREATEDCPRE and RESETDCPRE: the DEVMODE for the DC, kept on the record until given back.
int hand_out(HANDLE printer, const DEVMODEW* asked, PVOID out)
{
    DEVMODEW* made = nullptr;
    const int result = BuildCreateDcDevmode(printer, asked, &made);
    // When nothing was made, the record and `out` stay as they were and only the result is passed
    // on.
    if (made) {
        DocEventRecord* r = FindDocEventRecord(printer);
        // A second PRE event without a POST between them would otherwise lose the earlier DEVMODE.
        if (r && r->handed)
            FreeDcDevmode(r->handed);
        if (r)
            r->handed = made;
        // GDI gets the same pointer that the record holds, which lets give_back recognise it later
        // by comparing addresses.
        if (out)
            *static_cast<DEVMODEW**>(out) = made;
    }
    return result;
}

int document_event(HANDLE printer, HDC dc, int event, PVOID in, PVOID out)
{
    // What `in` points at depends on the event: the CREATEDCPRE structure itself, a DEVMODE or
    // DOCINFO pointer, or the job number at STARTDOCPOST.
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        // The record has to exist before hand_out runs, because hand_out looks it up to store the
        // DEVMODE.
        if (!CreateDocEventRecord(printer))
            return DOCUMENTEVENT_FAILURE;
        const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(in);
        return hand_out(printer, pre ? pre->pdm : nullptr, out);
    }
    case DOCUMENTEVENT_CREATEDCPOST: give_back(printer, in); return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_RESETDCPRE: return hand_out(printer, in ? *static_cast<DEVMODEW**>(in) : nullptr, out);
    case DOCUMENTEVENT_RESETDCPOST: give_back(printer, in); return PushJobState(printer, dc);
    case DOCUMENTEVENT_STARTDOC: return HandleStartDoc(printer, dc, in ? *static_cast<DOCINFOW**>(in) : nullptr);
    case DOCUMENTEVENT_STARTPAGE: return SendPageFrame(printer, dc);
    case DOCUMENTEVENT_ENDPAGE: return dc ? DrawPageMarks(dc, kPrvThisPage) : DOCUMENTEVENT_FAILURE;
    case DOCUMENTEVENT_ENDDOC: return dc ? DrawPageMarks(dc, kPrvDocumentEnd) : DOCUMENTEVENT_FAILURE;
    case DOCUMENTEVENT_DELETEDC: DeleteDocEventRecord(printer); return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOCPOST: {
        if (!dc)
            return DOCUMENTEVENT_FAILURE;
        // Anything but 1 ends the event with that value, so a document the user cancels (-1)
        // reaches neither the document monitor nor the job program.
        const int warned = CheckKeptJobShare(printer, dc);
        if (warned != 1)
            return warned;
        // The results of the monitor and the job program are not looked at; the push alone decides
        // the answer.
        HandOverToDocMonitor(printer);
        LaunchJobProgram(printer, dc, in ? *static_cast<DWORD*>(in) : 0);
        return PushJobState(printer, dc);
    }
    default: return DOCUMENTEVENT_UNSUPPORTED;
    }
}

}  // namespace

extern "C" int DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG, PVOID in, ULONG, PVOID out)
{
    export_enter(u"DrvDocumentEvent");
    // The null test comes first because the records are looked up by this handle.
    const int result = printer ? document_event(printer, dc, event, in, out) : DOCUMENTEVENT_FAILURE;
    export_leave(u"DrvDocumentEvent RetValue = %d", result);
    return result;
}
