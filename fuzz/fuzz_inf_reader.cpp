// Fuzzes the installer's INF reader: any bytes as the driver INF through every operation, on
// several systems; every file listed is a plain name, the two lists stay parallel and the
// models section is one the INF lists (or "NULL", or none).
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "installer/inf/file_lists.h"

namespace {

// OsCode and platform class of the systems tried, one for each row kind of the models table.
const struct {
    LONG os_code;
    LONG platform_class;
} kSystems[] = {{1, 0}, {13, 3}, {16, 2}, {19, 3}, {101, 6}, {102, 3}, {115, 6}, {0, 3}};

void check_lists(const InfFileLists& lists)
{
    if (lists.files.size() != lists.folders.size())
        __builtin_trap();
    for (const std::string& file : lists.files)
        if (!inst_PlainInfName(file))
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzz_drive_c_folder("fuzz_inf_reader", "Medium");
    fuzz_write_file(folder + "/driver.inf", std::string(reinterpret_cast<const char*>(data), size));
    const std::string inf = "c:\\Medium\\driver.inf";
    for (const auto& system : kSystems) {
        InfState state;
        state.os_code = system.os_code;
        state.platform_class = system.platform_class;
        state.saved_platform_class = system.platform_class;
        state.driver_directory = "c:\\Windows\\System32\\Spool\\Drivers\\x64";
        state.system_directory = "c:\\Windows\\System32";
        const std::string models = inst_ModelsSection(state, inf);
        bool listed = models.empty() || models == kInfNoSection;
        for (const std::string& section : state.models_sections)
            listed = listed || section == models;
        if (!listed)
            __builtin_trap();
        InfDriverInfo info;
        if (inst_DriverDescription(state, inf, "QX", info) &&
            (!inst_PlainInfName(info.data_file) || !inst_PlainInfName(info.driver_file)))
            __builtin_trap();
        for (int type = INF_TARGET_OWN; type <= INF_TARGET_NT_X86_V3; ++type) {
            InfFileLists lists;
            inst_FileLists(state, inf, "QX", type, lists);
            check_lists(lists);
        }
        InfFileLists pnp;
        inst_PnpFileLists(state, inf, "QX", pnp);
        check_lists(pnp);
        std::string profile;
        if (inst_ColourProfile(state, inf, "QX", profile) && !profile.empty() && !inst_PlainInfName(profile))
            __builtin_trap();
    }
    inst_OemUrl(inf);
    return 0;
}
