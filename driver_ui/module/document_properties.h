// The DEVMODE entries of the spooler that need no sheet: DrvDocumentProperties and
// DrvAdvancedDocumentProperties, the request record they build, and its answer without a
// sheet.
#pragma once

#include "driver_ui/module/driver_exports.h"

// The size of the driver's DEVMODE (public part and driver part).
constexpr LONG kDriverDevmodeBytes = 1576;
// The public part alone, which callers that keep no driver part get.
constexpr LONG kPublicDevmodeOnlyBytes = 220;

// Builds the request record and answers it: with DM_PROMPT through the document sheet,
// otherwise with DocPropsNoUI.
LONG DocumentPropertiesEntry(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out, DEVMODEW* in,
                             DWORD mode);

// The answer without a sheet: 1576 for a size query; with DM_UPDATE or DM_COPY the printer's
// validated DEVMODE, merged with the caller's input unless DM_USER_DEFAULT, copied to the
// output (1576 bytes, or the 220 public bytes with dmDriverExtra 0 where the output or the
// input has no room or use for the driver part); 1, or -1 when the printer's settings cannot
// be read or the input does not merge.
LONG DocPropsNoUI(DOCUMENTPROPERTYHEADER* header);

// On Windows 8 and later the input's dmColor, when its dmFields asks for it, goes into the
// output buffer.
void CarryColorRequest(const DEVMODEW* in, void* out);

// The document sheet of a DM_PROMPT request: the host's result, -1 when there is no sheet.
LONG ShowDocumentSheet(HWND parent, DOCUMENTPROPERTYHEADER* header);

extern "C" {
// A size query (mode 0 or no output) answers 1576; otherwise IDOK (1) when the output was
// written, IDCANCEL (2) when the user cancelled, or the negative failure.
UI_EXPORT LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out, DEVMODEW* in,
                                     DWORD mode);
// The advanced settings (DM_PROMPT | DM_COPY | DM_ADVANCED): 1576 without an output, else 1
// when the output was written and 0 when not.
UI_EXPORT LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out,
                                             DEVMODEW* in);
}
