// Fuzzes the package INF reader: any bytes read as an INF give sections whose lines each have
// a field, and a package install from them either installs the driver or fails, never writing
// a file outside the driver, system and colour folders.
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/setup/inf_file.h"
#include "platform/spooler/driver_packages.h"

namespace {

// Files of the machine's drives outside the system folder (the driver, monitor and colour
// folders lie below it).
std::size_t files_outside_system(const std::string& drives)
{
    const std::string system = drives + "/c/Windows/System32/";
    std::size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(drives, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().string().rfind(system, 0) != 0)
            ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SetupInf inf = setup_ParseInf(text);
    for (const SetupInfSection& section : inf.sections) {
        if (section.lines.size() > kSetupInfSectionLines)
            __builtin_trap();
        for (const SetupInfLine& line : section.lines)
            if (line.fields.empty())
                __builtin_trap();
    }
    // The package's files lie beside the INF; only plain names may be copied anywhere.
    const std::string folder = fuzz_drive_c_folder("fuzz_setup_inf", "Medium");
    fuzz_write_file(folder + "/package.inf", text);
    for (const char* file : {"a.dll", "b.dll", "c.icc"})
        fuzz_write_file(folder + "/" + file, file);
    const std::string state = fuzz_state_directory(nullptr);
    const std::size_t before = files_outside_system(state + "/drives");
    InstallPrinterDriverFromPackageA(nullptr, "c:\\Medium\\package.inf", "QX", nullptr, 0);
    InstallPrinterDriverFromPackageA(nullptr, "c:\\Medium\\package.inf", "QX", "Windows NT x86", 0);
    if (files_outside_system(state + "/drives") != before)
        __builtin_trap();
    return 0;
}
