// CreateStatusMonitorBaseKey and ReadStatusMonitorBaseKey.
#include "driver_ui/device_info/status_monitor_key.h"

#include <cstdlib>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// The name of the printer-data value, from the resource module.
std::u16string value_name()
{
    WCHAR name[kStatusMonitorKeyChars] = {};
    LoadStringW(GetResourceInstance(), STR_STATUS_MONITOR_BASE_VALUE, name, kStatusMonitorKeyChars);
    return name;
}

// Whether the model data gives a per-user registry base (registry key name 1) that is not empty.
bool has_user_base(DddContext* context)
{
    WCHAR* base = nullptr;
    const bool given = ddd_GetRegistryKeyName(&context->primary, 1, &base) == DDD_OK && base != nullptr && base[0] != 0;
    std::free(base);
    return given;
}

}  // namespace

int CreateStatusMonitorBaseKey(HANDLE printer, DddContext* context, WCHAR* out)
{
    if (printer == nullptr || context == nullptr || !has_user_base(context))
        return 0;
    std::u16string name = value_name();
    // The caller's handle may only use the printer: the identity and the text are stored
    // through one of our own.
    std::u16string printer_name = usr_PrinterName(printer);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE full = nullptr;
    if (name.empty() || printer_name.empty() || !OpenPrinterW(printer_name.data(), &full, &defaults))
        return 0;
    // The text is the path of the printer's per-user key: the base and the identity's digits.
    WCHAR text[kStatusMonitorKeyChars] = {};
    bool stored = usr_GetKeyPath(full, context, nullptr, 1, text, kStatusMonitorKeyChars) != 0;
    const DWORD bytes = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
    stored = stored &&
             SetPrinterDataW(full, name.data(), REG_SZ, reinterpret_cast<LPBYTE>(text), bytes) == ERROR_SUCCESS;
    ClosePrinter(full);
    if (stored && out != nullptr)
        lstrcpynW(out, text, kStatusMonitorKeyChars);
    return stored ? 1 : 0;
}

int ReadStatusMonitorBaseKey(HANDLE printer, WCHAR* out)
{
    std::u16string name = value_name();
    if (printer == nullptr || out == nullptr || name.empty())
        return 0;
    WCHAR text[kStatusMonitorKeyChars] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(text), sizeof text - sizeof(WCHAR),
                        &needed) != ERROR_SUCCESS ||
        type != REG_SZ)
        return 0;
    lstrcpynW(out, text, kStatusMonitorKeyChars);
    return 1;
}
