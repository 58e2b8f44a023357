// Documents of a printer DC: StartDocW starts a spool job on the DC's printer handle and the
// driver's document, pages go to the driver and the spooler, EndDoc and AbortDoc end both.
// Each step raises its document event to the user-interface module; an event answering
// failure fails the call, and a step already made is undone where it can be.
#include "platform/gdi/printer/printer_device.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Runs a document call on the printer device of a DC and its surface; SP_ERROR with the last
// error set for a DC without them.
template <typename Call>
int on_document(HDC dc, Call call)
{
    Dc* d = nullptr;
    PrinterDevice* printer = nullptr;
    if (!printer_dc(dc, &d, &printer))
        return SP_ERROR;
    SURFOBJ* surface = surface_object(printer->device.surface);
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    return call(*printer, surface);
}

int fail(DWORD error)
{
    SetLastError(error);
    return SP_ERROR;
}

// A driver step that answered FALSE fails with the driver's error, or a general one.
int driver_failed()
{
    return fail(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_GEN_FAILURE);
}

bool event_fails(PrinterDevice& printer, HDC dc, int event, ULONG in_size = 0, PVOID in = nullptr)
{
    return raise_document_event(printer, dc, event, in_size, in, 0, nullptr) == DOCUMENTEVENT_FAILURE;
}

// Ends the open page: ENDPAGE, DrvSendPage, EndPagePrinter. A page the driver failed to send
// is closed all the same.
int end_page(HDC dc, PrinterDevice& printer, SURFOBJ* surface)
{
    if (event_fails(printer, dc, DOCUMENTEVENT_ENDPAGE))
        return fail(ERROR_CANCELLED);
    SetLastError(ERROR_SUCCESS);
    auto send_page = driver_function<PFN_DrvSendPage>(*printer.driver, INDEX_DrvSendPage);
    const bool sent = !send_page || send_page(surface);
    const DWORD error = GetLastError();
    printer.page = false;
    const bool ended = EndPagePrinter(printer.printer) != FALSE;
    if (!sent) {
        SetLastError(error);
        return driver_failed();
    }
    return ended ? 1 : SP_ERROR;
}

}  // namespace

int abort_document(HDC dc, PrinterDevice& printer, bool forced)
{
    SURFOBJ* surface = surface_object(printer.device.surface);
    if (!printer.document || !surface)
        return fail(ERROR_INVALID_PARAMETER);
    if (event_fails(printer, dc, DOCUMENTEVENT_ABORTDOC) && !forced)
        return fail(ERROR_CANCELLED);
    if (auto end_doc = driver_function<PFN_DrvEndDoc>(*printer.driver, INDEX_DrvEndDoc))
        end_doc(surface, ED_ABORTDOC);
    AbortPrinter(printer.printer);
    printer.document = false;
    printer.page = false;
    printer.job = 0;
    return 1;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

int StartDocW(HDC dc, const DOCINFOW* info)
{
    return on_document(dc, [&](PrinterDevice& printer, SURFOBJ* surface) {
        if (!info)
            return fail(ERROR_INVALID_PARAMETER);
        if (printer.document)
            return fail(ERROR_INVALID_PRINTER_STATE);
        DOCINFOW* asked = const_cast<DOCINFOW*>(info);
        if (event_fails(printer, dc, DOCUMENTEVENT_STARTDOC, sizeof asked, &asked))
            return fail(ERROR_CANCELLED);
        std::u16string name = info->lpszDocName ? info->lpszDocName : u"";
        DOC_INFO_1W spool{name.data(), const_cast<LPWSTR>(info->lpszOutput), const_cast<LPWSTR>(u"RAW")};
        DWORD job = StartDocPrinterW(printer.printer, 1, reinterpret_cast<LPBYTE>(&spool));
        if (job == 0)
            return SP_ERROR;
        SetLastError(ERROR_SUCCESS);
        if (auto start_doc = driver_function<PFN_DrvStartDoc>(*printer.driver, INDEX_DrvStartDoc)) {
            if (!start_doc(surface, name.data(), job)) {
                const DWORD error = GetLastError();
                AbortPrinter(printer.printer);
                SetLastError(error);
                return driver_failed();
            }
        }
        printer.document = true;
        printer.job = job;
        if (event_fails(printer, dc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job)) {
            // The module refused the document it was told of: the driver's and the spooler's go.
            if (auto end_doc = driver_function<PFN_DrvEndDoc>(*printer.driver, INDEX_DrvEndDoc))
                end_doc(surface, ED_ABORTDOC);
            AbortPrinter(printer.printer);
            printer.document = false;
            printer.job = 0;
            return fail(ERROR_CANCELLED);
        }
        return static_cast<int>(job);
    });
}

int StartPage(HDC dc)
{
    return on_document(dc, [&](PrinterDevice& printer, SURFOBJ* surface) {
        if (!printer.document)
            return fail(ERROR_INVALID_PARAMETER);
        if (event_fails(printer, dc, DOCUMENTEVENT_STARTPAGE))
            return fail(ERROR_CANCELLED);
        // A second StartPage is the driver's to answer; the spooler counts the page once.
        if (!printer.page && !StartPagePrinter(printer.printer))
            return SP_ERROR;
        printer.page = true;
        SetLastError(ERROR_SUCCESS);
        auto start_page = driver_function<PFN_DrvStartPage>(*printer.driver, INDEX_DrvStartPage);
        if (start_page && !start_page(surface))
            return driver_failed();
        return 1;
    });
}

int EndPage(HDC dc)
{
    return on_document(dc, [&](PrinterDevice& printer, SURFOBJ* surface) {
        return printer.page ? end_page(dc, printer, surface) : fail(ERROR_INVALID_PARAMETER);
    });
}

int EndDoc(HDC dc)
{
    return on_document(dc, [&](PrinterDevice& printer, SURFOBJ* surface) {
        if (!printer.document)
            return fail(ERROR_INVALID_PARAMETER);
        if (printer.page && end_page(dc, printer, surface) == SP_ERROR)
            return SP_ERROR;
        if (event_fails(printer, dc, DOCUMENTEVENT_ENDDOC))
            return fail(ERROR_CANCELLED);
        SetLastError(ERROR_SUCCESS);
        auto end_doc = driver_function<PFN_DrvEndDoc>(*printer.driver, INDEX_DrvEndDoc);
        const bool driver_ended = !end_doc || end_doc(surface, 0);
        printer.document = false;
        printer.job = 0;
        if (!driver_ended) {
            // A document the driver could not end is not queued half written.
            const DWORD error = GetLastError();
            AbortPrinter(printer.printer);
            SetLastError(error);
            return driver_failed();
        }
        if (!EndDocPrinter(printer.printer))
            return SP_ERROR;
        if (event_fails(printer, dc, DOCUMENTEVENT_ENDDOCPOST))
            return fail(ERROR_CANCELLED);
        return 1;
    });
}

int AbortDoc(HDC dc)
{
    return on_document(dc, [&](PrinterDevice& printer, SURFOBJ*) { return abort_document(dc, printer, false); });
}

}  // extern "C"
