// Rendering modules of printer DCs: loaded by the first DC of a module, enabled once per load
// through DrvEnableDriver, disabled and unloaded after the module's last DC.
#include <algorithm>
#include <mutex>

#include "platform/gdi/printer/printer_device.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

struct ModuleTable {
    std::mutex lock;
    std::vector<std::unique_ptr<DriverModule>> modules;
};

ModuleTable& module_table()
{
    static ModuleTable* table = new ModuleTable;  // never destroyed: DCs may outlive statics
    return *table;
}

// Enables a module just loaded and keeps its function table; false with the last error set.
bool enable(DriverModule& driver)
{
    auto enable_driver = win32::proc_as<PFN_DrvEnableDriver>(GetProcAddress(driver.module, "DrvEnableDriver"));
    if (!enable_driver) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    DRVENABLEDATA data{0, 0, nullptr};
    if (!enable_driver(DDI_DRIVER_VERSION_NT5, sizeof data, &data)) {
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return false;
    }
    for (ULONG i = 0; data.pdrvfn && i < data.c; ++i)
        if (data.pdrvfn[i].iFunc < INDEX_LAST)
            driver.functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
    // DrvDisableDriver is an export, whether the table names it or not.
    if (!driver.functions[INDEX_DrvDisableDriver])
        driver.functions[INDEX_DrvDisableDriver] = GetProcAddress(driver.module, "DrvDisableDriver");
    return true;
}

}  // namespace

DriverModule* driver_module_acquire(LPCWSTR driver_path)
{
    HMODULE module = LoadLibraryW(driver_path);
    if (!module)
        return nullptr;
    ModuleTable& table = module_table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const auto& loaded : table.modules) {
        if (loaded->module == module) {
            FreeLibrary(module);  // the module's own load stays
            ++loaded->dcs;
            return loaded.get();
        }
    }
    auto driver = std::make_unique<DriverModule>();
    driver->module = module;
    if (!enable(*driver)) {
        const DWORD error = GetLastError();
        FreeLibrary(module);
        SetLastError(error);
        return nullptr;
    }
    driver->dcs = 1;
    table.modules.push_back(std::move(driver));
    return table.modules.back().get();
}

void driver_module_release(DriverModule* driver)
{
    if (!driver)
        return;
    ModuleTable& table = module_table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (--driver->dcs > 0)
        return;
    if (auto disable = driver_function<PFN_DrvDisableDriver>(*driver, INDEX_DrvDisableDriver))
        disable();
    FreeLibrary(driver->module);
    table.modules.erase(std::find_if(table.modules.begin(), table.modules.end(),
                                     [&](const auto& m) { return m.get() == driver; }));
}

}  // namespace gdi
