// Fuzzes the diagnostics trace configuration "dorvkz.cfg": the flag word and the item list
// read from any file beside the driver module.
#include <cstdint>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/trace.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32/module.h"
#include "platform/win32/resource_table.h"

namespace {

// The trace looks for its file in the driver module's directory: a module with no resources
// stands in for the driver in "c:\driver".
const std::string& driver_directory()
{
    static const std::string dir = [] {
        const std::string made = fuzz_drive_c_folder("fuzz_trace_config", "driver");
        fuzz_write_file(made + "/dorvkziu.xrs", win32::resource_table_build({}));
        HMODULE driver = LoadLibraryExW(u"c:\\driver\\dorvkziu.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (driver == nullptr)
            __builtin_trap();
        SetModuleHandle(driver);
        return made;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file(driver_directory() + "/dorvkz.cfg", std::string(reinterpret_cast<const char*>(data), size));
    log_Reset();
    log_ReadConfig();
    log_IsEnabled();
    const LogItemList* items = log_GetItemList();
    if (items->count > kLogItemListSize)
        __builtin_trap();
    for (WORD i = 0; i < items->count; ++i)
        for (WORD j = 0; j < i; ++j)
            if (items->items[i] == items->items[j])
                __builtin_trap();
    return 0;
}
