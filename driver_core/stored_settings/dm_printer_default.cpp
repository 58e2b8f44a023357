// The printer's default DEVMODE brought into the caller's buffer in the current form.
#include "driver_core/stored_settings/dm_printer_default.h"

#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

// Fetches the printer's record and converts its DEVMODE, or a freshly built default, into the
// caller's buffer. On success the record is returned with pDevMode pointing at that buffer; the
// caller frees the record and must keep the buffer as long as pDevMode is used. On failure the
// record is freed here and null is returned.
PRINTER_INFO_2W* dm_ValidateForPrinter(HANDLE printer, DddContext* context, void* out, DWORD size, BOOL* converted)
{
    if (converted)
        *converted = FALSE;
    if (!printer || !context || !out || !converted)
        return nullptr;
    auto* record = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (!record)
        return nullptr;
    std::vector<BYTE> built;
    const void* source = record->pDevMode;
    DWORD source_bytes = 0;
    if (source) {
        // The header's own two lengths give the source size.
        source_bytes = DWORD{record->pDevMode->dmSize} + record->pDevMode->dmDriverExtra;
    } else {
        built.assign(kDevmodeBufferSize, 0);
        BuildDefaultDevmode(context, built.data(), nullptr, record->pPrinterName);
        source = built.data();
        source_bytes = static_cast<DWORD>(kDevmodeAreaSize);
    }
    DWORD out_size = size;
    int result = dm_ConvertDevMode(record->pPrinterName, context, source, source_bytes, out, &out_size, CDM_CONVERT);
    // Code 3, the defaults, also counts as converted; negative codes are failures.
    if (result >= 1 && result <= 3) {
        *converted = TRUE;
        // Overrides come after the conversion, which would otherwise overwrite them.
        if (context->overrides)
            dme_ApplyOverrides(context->overrides, out, nullptr, 1);
        record->pDevMode = static_cast<DEVMODEW*>(out);
        return record;
    }
    GlobalFree(record);
    return nullptr;
}
