// AddPrinterDriverW and GetPrinterDriverW over the driver store: a printer's driver by its name.
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/record_packer.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

std::u16string text_or_empty(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

// The names of a zero-separated list ended by an empty name.
std::vector<std::u16string> names_of(LPCWSTR list)
{
    std::vector<std::u16string> out;
    for (LPCWSTR at = list; at != nullptr && *at != 0; at += out.back().size() + 1) out.emplace_back(at);
    return out;
}

std::u16string names_list(const std::vector<std::u16string>& names)
{
    std::u16string out;
    for (const std::u16string& n : names) out += n + u'\0';
    return out + u'\0';
}

}  // namespace

extern "C" BOOL AddPrinterDriverW(LPWSTR, DWORD Level, LPBYTE pDriverInfo)
{
    if (Level != 2 && Level != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
    if (!info || !info->pName || !info->pName[0] || !info->pDriverPath || !info->pDataFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    spooler::DriverRecord driver;
    driver.name = info->pName;
    if (info->pEnvironment && info->pEnvironment[0])
        driver.environment = info->pEnvironment;
    driver.version = info->cVersion;
    driver.driver_path = info->pDriverPath;
    driver.data_file = info->pDataFile;
    driver.config_file = text_or_empty(info->pConfigFile);
    if (Level == 3) {
        // The level-3 record begins with the level-2 one.
        auto* more = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
        driver.help_file = text_or_empty(more->pHelpFile);
        driver.dependent_files = names_of(more->pDependentFiles);
        driver.monitor_name = text_or_empty(more->pMonitorName);
        driver.default_datatype = text_or_empty(more->pDefaultDataType);
    }
    const std::optional<spooler::DriverRecord> replaced = spooler::store_find_driver(driver.name);
    if (!spooler::store_put_driver(driver))
        return FALSE;
    // Printers of a replaced driver are brought to the new one by the new driver itself.
    if (replaced) {
        const std::u16string old_directory = spooler::driver_directory_of(replaced->driver_path);
        for (const spooler::PrinterRecord& printer : spooler::store_printers())
            if (lstrcmpiW(printer.driver.c_str(), driver.name.c_str()) == 0)
                spooler::driver_upgrade_printer(printer.name, old_directory);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                  LPDWORD pcbNeeded)
{
    std::optional<spooler::PrinterHandle> handle = spooler::printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != spooler::PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level < 1 || Level > 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(handle->name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(printer->driver);
    if (!driver) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    static const DWORD kFixed[] = {0, sizeof(DRIVER_INFO_1W), sizeof(DRIVER_INFO_2W), sizeof(DRIVER_INFO_3W)};
    spooler::RecordPacker packer(pDriverInfo, cbBuf, kFixed[Level]);
    if (Level == 1) {
        DRIVER_INFO_1W info{};
        info.pName = packer.text(driver->name);
        if (LPBYTE fixed = packer.fixed(0))
            std::memcpy(fixed, &info, sizeof info);
    } else {
        DRIVER_INFO_3W info{};
        info.cVersion = driver->version;
        info.pName = packer.text(driver->name);
        info.pEnvironment = packer.text(driver->environment);
        info.pDriverPath = packer.text(driver->driver_path);
        info.pDataFile = packer.text(driver->data_file);
        info.pConfigFile = packer.text(driver->config_file);
        if (Level == 3) {
            info.pHelpFile = packer.text(driver->help_file);
            const std::u16string files = names_list(driver->dependent_files);
            info.pDependentFiles = static_cast<LPWSTR>(
                packer.blob(files.data(), static_cast<DWORD>(files.size() * sizeof(WCHAR)), alignof(WCHAR)));
            info.pMonitorName = driver->monitor_name.empty() ? nullptr : packer.text(driver->monitor_name);
            info.pDefaultDataType = packer.text(driver->default_datatype);
        }
        if (LPBYTE fixed = packer.fixed(0))
            std::memcpy(fixed, &info, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
    }
    if (pcbNeeded)
        *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}
