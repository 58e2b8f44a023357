// A recording user-interface module: DrvDocumentEvent records each event and answers as the
// recorder's settings say, handing out DEVMODEs of its own at CREATEDCPRE and RESETDCPRE.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/printer/doc_event.h"
#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/recorder.h"
#include "platform/win32/wide_string.h"

using namespace gdi_recorder;

namespace {

// A null string is written as "(none)", so a record tells a name that was not given from one that
// is empty.
std::string text(LPCWSTR wide) { return wide ? win32::wide_to_utf8(wide) : std::string("(none)"); }

std::string devmode_name(const DEVMODEW* dm) { return dm ? text(dm->dmDeviceName) : std::string("none"); }

// A DEVMODE of the module's own, named by its number so the driver's record shows which it got.
void hand_out(const DEVMODEW* asked, PVOID out)
{
    // With the setting off, the caller's output pointer is left exactly as it was.
    if (!settings().hand_out_devmode)
        return;
    // Comes from calloc because give_back releases it with std::free. Only the fixed part of the
    // asked DEVMODE is copied, which is why dmDriverExtra is set to 0 below: no private bytes
    // follow this block.
    auto* dm = static_cast<DEVMODEW*>(std::calloc(1, sizeof(DEVMODEW)));
    if (asked)
        std::memcpy(dm, asked, sizeof(DEVMODEW));
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 0;
    // The number is taken before the push_back below, so the first block is "handed 1" and the
    // next "handed 2".
    const std::u16string name = win32::utf8_to_wide("handed " + std::to_string(handed_devmodes().size() + 1));
    // The copy below brings no terminator. Clearing the whole field first ends the name and
    // removes what is left of a longer copied one.
    std::memset(dm->dmDeviceName, 0, sizeof dm->dmDeviceName);
    std::memcpy(dm->dmDeviceName, name.c_str(), name.size() * sizeof(WCHAR));
    handed_devmodes().push_back(dm);
    *static_cast<DEVMODEW**>(out) = dm;
}

// What the POST events give back: the module's own DEVMODE, freed here.
std::string give_back(PVOID in)
{
    DEVMODEW* dm = *static_cast<DEVMODEW**>(in);
    // The name has to be read before the block is freed.
    const std::string name = devmode_name(dm);
    std::free(dm);
    return name;
}

}  // namespace

extern "C" int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG, PVOID pvIn, ULONG cbOut, PVOID pvOut)
{
    event_printer() = hPrinter;
    std::string line = "event " + std::to_string(iEsc);
    switch (iEsc) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn);
        line += " " + text(pre->pszDriver) + " " + text(pre->pszDevice) + " devmode=" + devmode_name(pre->pdm);
        // The event set to fail hands out nothing and is answered with DOCUMENTEVENT_FAILURE at
        // the end.
        if (settings().failing_event != iEsc)
            hand_out(pre->pdm, pvOut);
        break;
    }
    case DOCUMENTEVENT_RESETDCPRE: {
        // Here the input is a pointer to a DEVMODE pointer, not a structure as at CREATEDCPRE.
        const DEVMODEW* asked = *static_cast<DEVMODEW**>(pvIn);
        line += " devmode=" + devmode_name(asked);
        if (settings().failing_event != iEsc)
            hand_out(asked, pvOut);
        break;
    }
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: line += " devmode=" + give_back(pvIn); break;
    case DOCUMENTEVENT_STARTDOC: {
        const DOCINFOW* info = *static_cast<DOCINFOW**>(pvIn);
        line += " doc=" + text(info->lpszDocName);
        // Zero means no escape. This line is recorded only after ExtEscape returns, so anything
        // the escape itself causes to be recorded stands before it.
        if (settings().escape_in_startdoc) {
            const int answer = ExtEscape(hdc, settings().escape_in_startdoc, 3, "abc", 0, nullptr);
            line += " escape answered " + std::to_string(answer);
        }
        break;
    }
    case DOCUMENTEVENT_STARTDOCPOST: line += " job=" + std::to_string(*static_cast<DWORD*>(pvIn)); break;
    case DOCUMENTEVENT_ESCAPE: {
        const auto* e = static_cast<const DOCEVENT_ESCAPE*>(pvIn);
        line += " escape=" + std::to_string(e->iEscape) + " in=" + std::to_string(e->cjInput) +
                " out=" + std::to_string(cbOut) + (pvOut ? " with buffer" : "");
        break;
    }
    default: break;
    }
    if (!hdc)
        line += " without dc";
    record(line);
    return iEsc == settings().failing_event ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}
