// Setting the close event of the port's printer.
#include "language_monitor/port/lm_close_event.h"

#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/sync.h"

// Opens the event named after the port's printer, sets it and closes its own handle again; without
// a printer name or an existing event it returns false.
bool LmSignalCloseEvent(const LmPortContext* port)
{
    if (port->printerName == nullptr) return false;
    std::u16string name = u"Global\\LMCLOSE:";
    name += port->printerName;
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (event == nullptr) return false;
    SetEvent(event);
    CloseHandle(event);
    return true;
}
