// Counting the installed queues (local and connected) that use the setup ini's drivers, and
// those whose installed driver file is older than the version the ini ships.
#include <strings.h>

#include <string>
#include <vector>

#include "installer/base/os_code.h"
#include "installer/file_copy/copy_decision.h"
#include "installer/file_copy/file_paths.h"
#include "installer/setup_model/setup_ini.h"
#include "installer/setup_model/setup_model.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"

namespace {

constexpr const char* kMissingKey = " ";  // the default that tells a missing PDL key

// The models' drivers for the key and the installed printers. Answers the count's final
// result (0 or -1) when it ends there, or 1 when both lists are filled.
int drivers_and_printers(SetupModel& model, const char* pdl_key, std::vector<std::string>& drivers,
                         std::vector<BYTE>& buffer, DWORD& count)
{
    if (pdl_key == nullptr || !inst_EnsureModelList(model))
        return -1;
    for (const std::string& section : model.models) {
        // Windows drops the default's trailing blank, so a missing key reads as an empty one:
        // the key list tells the two apart.
        const std::string driver = inst_ReadIniValue(model.ini_path, section, pdl_key, kMissingKey);
        if (driver.empty() || driver == kMissingKey)
            return inst_IniKeyPresent(model.ini_path, section, pdl_key) ? -1 : 0;
        drivers.push_back(driver);
    }
    DWORD needed = 0;
    count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if (!EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &count) && needed == 0)
        return -1;
    if (needed == 0)
        return 0;
    buffer.assign(needed, 0);
    if (!EnumPrintersA(flags, nullptr, 2, buffer.data(), needed, &needed, &count))
        return -1;
    return 1;
}

bool uses_driver(const PRINTER_INFO_2A& printer, const std::string& driver)
{
    return printer.pDriverName != nullptr && strcasecmp(printer.pDriverName, driver.c_str()) == 0;
}

// The folder of the driver file installed for a printer; false when it cannot be read.
bool installed_driver_folder(char* printer_name, std::string& folder)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterA(printer_name, &printer, nullptr))
        return false;
    DWORD needed = 0;
    GetPrinterDriverA(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    const bool read = needed != 0 && GetPrinterDriverA(printer, nullptr, 3, info.data(), needed, &needed);
    ClosePrinter(printer);
    if (!read)
        return false;
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3A*>(info.data());
    if (driver->pDriverPath == nullptr)
        return false;
    std::string file;
    inst_SplitPath(driver->pDriverPath, folder, file);
    return !folder.empty();
}

}  // namespace

int inst_CountQueuesOfIniDrivers(SetupModel& model, const char* pdl_key)
{
    std::vector<std::string> drivers;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (const int ended = drivers_and_printers(model, pdl_key, drivers, buffer, count); ended != 1)
        return ended;
    int total = 0;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        for (const std::string& driver : drivers)
            if (uses_driver(printers[i], driver))
                ++total;
    return total;
}

int inst_CountOutdatedQueues(SetupModel& model, const char* pdl_key)
{
    std::vector<std::string> drivers;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (const int ended = drivers_and_printers(model, pdl_key, drivers, buffer, count); ended != 1)
        return ended;
    // Only the NT x86 and x64 version-3 drivers ship a version to compare with.
    const char* suffix = model.platform_class == PLATFORM_CLASS_NT_X86 ? "x863"
                         : model.platform_class == PLATFORM_CLASS_X64  ? "x643"
                                                                       : nullptr;
    int total = 0;
    auto* printers = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        for (const std::string& driver : drivers) {
            if (!uses_driver(printers[i], driver))
                continue;
            std::string folder;
            if (suffix == nullptr || !installed_driver_folder(printers[i].pPrinterName, folder))
                return -1;
            const std::string key = std::string(pdl_key) + suffix + "VER";
            const std::vector<std::string> shipped = inst_SplitList(inst_ReadIniValue(model.ini_path, model.models.back(), key));
            std::string installed;
            if (shipped.size() < 2 || !inst_VersionString(model.platform_class, inst_JoinPath(folder, shipped[1]), installed))
                return -1;
            if (inst_CompareVersions(shipped[0], installed) <= 0)
                return -1;  // the installed driver is as new as the shipped one
            ++total;
        }
    }
    return total;
}
