// DrvPrinterEvent: what the driver sets up when a printer or a connection to it is made.
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/device_info/status_monitor_key.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/paper_forms.h"
#include "driver_ui/module/printer_session.h"
#include "driver_ui/module/stored_data.h"
#include "platform/spooler/winspool.h"

namespace {

// A connection: the printer data names the rendering module.
BOOL add_connection(LPWSTR printer_name)
{
    PrinterSession session;
    if (!open_printer_session(printer_name, PRINTER_ALL_ACCESS, session))
        return FALSE;
    return SetRenderModuleData(session.printer, session.context) ? TRUE : FALSE;
}

// A new printer: every step runs, and the answer says whether all of them were done.
BOOL initialize(LPWSTR printer_name)
{
    PrinterSession session;
    if (!open_printer_session(printer_name, PRINTER_ALL_ACCESS, session))
        return FALSE;
    BYTE id[kPrnidBytes];
    bool done = CreateStatusMonitorBaseKey(session.printer, session.context, nullptr) != 0;
    done = SetRenderModuleData(session.printer, session.context) != 0 && done;
    done = usr_EnsurePRNID(session.printer, id) != 0 && done;
    done = RefreshStoredPrinterData(session.printer, session.context, 1) != FALSE && done;
    done = AddMissingForms(session.printer, session.context) != FALSE && done;
    return done ? TRUE : FALSE;
}

}  // namespace

extern "C" BOOL DrvPrinterEvent(LPWSTR printer_name, int event, DWORD flags, LPARAM param)
{
    export_enter(u"DrvPrinterEvent");
    BOOL result = TRUE;
    if (event == PRINTER_EVENT_ADD_CONNECTION)
        result = add_connection(printer_name);
    else if (event == PRINTER_EVENT_INITIALIZE)
        result = initialize(printer_name);
    export_leave(u"DrvPrinterEvent", result);
    return result;
}
