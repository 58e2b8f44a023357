// Escapes of a printer DC: ExtEscape and Escape raise the ESCAPE event and reach DrvEscape with
// the caller's sizes and buffers.
#include "platform/gdi/printer/printer_device.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The output sizes Escape gives the standard escapes whose output has a fixed form.
struct EscapeOutput {
    int escape;
    int output_size;
};
static const EscapeOutput kEscapeOutputs[] = {
    {SETCOPYCOUNT, sizeof(int)},  // the copy count the driver takes
};

int escape_output_size(int escape)
{
    for (const EscapeOutput& e : kEscapeOutputs)
        if (e.escape == escape)
            return e.output_size;
    return 0;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

int ExtEscape(HDC dc, int escape, int input_size, LPCSTR input, int output_size, LPSTR output)
{
    Dc* d = nullptr;
    PrinterDevice* printer = nullptr;
    if (!printer_dc(dc, &d, &printer))
        return 0;
    SURFOBJ* surface = surface_object(printer->device.surface);
    if (!surface || input_size < 0 || output_size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    DOCEVENT_ESCAPE asked{escape, input_size, const_cast<LPSTR>(input)};
    if (raise_document_event(*printer, dc, DOCUMENTEVENT_ESCAPE, sizeof asked, &asked, static_cast<ULONG>(output_size),
                             output) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    auto drv_escape = driver_function<PFN_DrvEscape>(*printer->driver, INDEX_DrvEscape);
    if (!drv_escape)
        return 0;
    return static_cast<int>(drv_escape(surface, static_cast<ULONG>(escape), static_cast<ULONG>(input_size),
                                       const_cast<LPSTR>(input), static_cast<ULONG>(output_size), output));
}

int Escape(HDC dc, int escape, int input_size, LPCSTR input, LPVOID output)
{
    return ExtEscape(dc, escape, input_size, input, output ? escape_output_size(escape) : 0,
                     static_cast<LPSTR>(output));
}

}  // extern "C"
