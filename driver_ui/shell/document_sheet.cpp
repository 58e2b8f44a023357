// The document sheet behind a DM_PROMPT request of DocumentPropertiesEntry.
#include "driver_ui/shell/document_properties.h"
#include "platform/win32/last_error.h"

// The property-sheet host shows the printing-preferences sheet through
// DrvDocumentPropertySheets; until the sheet's pages exist there is nothing to show, and the
// request fails as it does when the host is missing.
LONG ShowDocumentSheet(HWND, DOCUMENTPROPERTYHEADER*)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
}
