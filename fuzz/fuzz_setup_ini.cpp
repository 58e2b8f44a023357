// Fuzzes the setup ini: any bytes as the setup program's ini through GetInstallNumber and
// GetPrinterNumber on several running systems, with a device for each section the ini has and
// a queue of every PDL on each. Every text the installer keeps or hands out ends within its
// 260-byte field, a second GetInstallNumber gives the same lists, and counts stay in range.
// The same bytes as the four per-language model tables give the INF paths Plug-and-Play
// preparation holds: each one non-empty and within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "installer/own_copy/pnp_inf_files.h"
#include "installer/setup_model/setup_ini.h"
#include "installer/target_printer.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/profile.h"
#include "platform/win32/system_info.h"

namespace {

const char* const kSystems[] = {"6.2.9200 program=32", "6.2.9200", "6.0.6002 product=3 program=32", "5.0.2195",
                                "4.0.1381", "4.0.950 platform=1", "6.3.9600"};
constexpr std::size_t kMostDevices = 4;
constexpr LONG kPdlTypes[] = {1, 2, 3, 4, 5, 6, 7};

const std::string& setup_ini_file()
{
    static const std::string* path = [] {
        const std::string& state = fuzz_state_directory("fuzz_setup_ini");
        win32::make_directories(state + "/drives/d");
        // Installed queues for the counts, by driver names a model may give.
        for (const char16_t* driver : {u"QUARN QX-M470", u"quarn qx-m470", u"QX PCL"}) {
            spooler::PrinterRecord queue;
            queue.name = std::u16string(u"Queue of ") + driver;
            queue.driver = driver;
            queue.port = u"LPT1:";
            spooler::store_put_printer(queue);
        }
        return new std::string(state + "/drives/d/setup.ini");
    }();
    return *path;
}

bool ends_in_field(const char* field, std::size_t width)
{
    return std::memchr(field, 0, width) != nullptr;
}

void check_lists(const SetupModel& model, int count)
{
    if (count < 0 || static_cast<std::size_t>(count) != model.accepted.size() || model.installs.size() > model.accepted.size())
        __builtin_trap();
    for (const DriverInstallRecord& install : model.installs)
        if (!ends_in_field(install.model_section, sizeof install.model_section) ||
            !ends_in_field(install.driver_name, sizeof install.driver_name) || install.driver_name[0] == 0 ||
            !ends_in_field(install.inf_path, sizeof install.inf_path))
            __builtin_trap();
    for (const TargetPrinterRecord& accepted : model.accepted)
        if (!ends_in_field(accepted.driver_name, sizeof accepted.driver_name) || accepted.driver_name[0] == 0)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size, 2);
    const std::string& ini = setup_ini_file();
    fuzz_write_file(ini, input.bytes);
    const std::string folder = ini.substr(0, ini.size() - std::strlen("setup.ini"));
    for (const char* table : kSetupModelTables)
        fuzz_write_file(folder + table, input.bytes);
    win32::VersionSettings system;
    win32::parse_version_text(kSystems[input.choice % std::size(kSystems)], system);
    win32::set_version(system);

    // A device for each of the ini's first sections, a queue of each PDL on each, half shared.
    char names[4096];
    const DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", names, sizeof names, "d:\\setup.ini");
    std::vector<TargetDeviceRecord> devices;
    for (DWORD at = 0; at < length && devices.size() < kMostDevices; at += static_cast<DWORD>(std::strlen(names + at)) + 1) {
        TargetDeviceRecord device{};
        std::strncpy(device.model_section, names + at, sizeof device.model_section - 1);
        devices.push_back(device);
    }
    std::vector<TargetPrinterRecord> printers;
    for (std::size_t d = 0; d <= devices.size(); ++d)  // one past the devices too
        for (LONG pdl : kPdlTypes) {
            TargetPrinterRecord printer{};
            printer.pdl_type = pdl;
            std::memset(printer.printer_name, 'q', sizeof printer.printer_name);  // no terminator given
            printer.device_index = static_cast<LONG>(d);
            printer.selected = 1;
            printer.shared = pdl % 2;
            printers.push_back(printer);
        }
    RecordSequence device_sequence{0, reinterpret_cast<BYTE*>(devices.data()), reinterpret_cast<BYTE*>(devices.data() + devices.size()), 0};
    RecordSequence printer_sequence{0, reinterpret_cast<BYTE*>(printers.data()), reinterpret_cast<BYTE*>(printers.data() + printers.size()), 0};
    RecordSequence *device_list = &device_sequence, *printer_list = &printer_sequence;

    CTargetPrinter installer;
    installer.InitializePrinterInfo(&device_list, &printer_list, "d:\\setup.ini", static_cast<int>((input.choice >> 3) & 1));
    installer.SetSetupMode(1);
    const int count = installer.GetInstallNumber();
    check_lists(installer.Model(), count);
    const std::size_t installs = installer.Model().installs.size();
    if (installer.GetInstallNumber() != count || installer.Model().installs.size() != installs)
        __builtin_trap();
    for (int i = -1; i <= count; ++i) {
        char name[kInstallTextWidth + 8];
        std::memset(name, 0x7E, sizeof name);
        const int got = installer.GetCreatePrinterName(i, name);
        if (got != (i >= 0 && i < count ? 1 : 0) || !ends_in_field(name, kInstallTextWidth))
            __builtin_trap();
        for (std::size_t guard = kInstallTextWidth; guard < sizeof name; ++guard)
            if (name[guard] != 0x7E)
                __builtin_trap();
    }
    for (const std::string& path :
         inst_CollectModelInfPaths(installer.Model().ini_path, installer.Model().ini_folder, installer.Model().models))
        if (path.empty() || path.size() >= kInstallTextWidth)
            __builtin_trap();
    for (const char* pdl : {"HB", "PCL", "FAX", ""}) {
        const int queues = installer.GetPrinterNumber(nullptr, pdl);
        if (queues < -1 || queues > 3 * static_cast<int>(installer.Model().models.size()))
            __builtin_trap();
    }
    return 0;
}
