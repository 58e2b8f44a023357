// Accepting the setup program's queues against the setup ini, and counting the queues of its
// drivers that the spooler has.
#include "installer/setup_model/setup_model.h"

#include <cstring>
#include <strings.h>

#include "installer/base/ansi_field.h"
#include "installer/base/os_code.h"
#include "installer/setup_model/setup_ini.h"
#include "platform/spooler/winspool.h"

namespace {

// Copies whole records out of a caller's sequence.
template <typename Record>
std::size_t sequence_count(RecordSequence* const* sequence)
{
    if (sequence == nullptr || *sequence == nullptr)
        return 0;
    const RecordSequence& s = **sequence;
    if (s.first == nullptr || s.last == nullptr || s.last < s.first)
        return 0;
    return static_cast<std::size_t>(s.last - s.first) / sizeof(Record);
}

void end_fields(TargetDeviceRecord& d)
{
    d.existing_queue[sizeof d.existing_queue - 1] = 0;
    d.model_section[sizeof d.model_section - 1] = 0;
    d.port_name[sizeof d.port_name - 1] = 0;
    d.ip_address[sizeof d.ip_address - 1] = 0;
    d.host_name[sizeof d.host_name - 1] = 0;
}

void end_fields(TargetPrinterRecord& p)
{
    p.driver_name[sizeof p.driver_name - 1] = 0;
    p.printer_name[sizeof p.printer_name - 1] = 0;
    p.share_name[sizeof p.share_name - 1] = 0;
    p.not_read_796[sizeof p.not_read_796 - 1] = 0;
    p.settings_text[sizeof p.settings_text - 1] = 0;
}

// PDL types 1, 4, 5 and 6 on every class; the PostScript ones only where the class has them
// or the setup program asked for them.
bool pdl_admitted(const SetupModel& model, LONG pdl_type)
{
    if (pdl_type == PDL_PCL || pdl_type == PDL_FAX || pdl_type == PDL_HB || pdl_type == PDL_XPS)
        return true;
    return model.platform_class == PLATFORM_CLASS_NT_X86 || model.platform_class == PLATFORM_CLASS_X64 ||
           model.postscript != 0;
}

bool is_listed_model(const SetupModel& model, const std::string& section)
{
    for (const std::string& listed : model.models)
        if (listed == section)
            return true;
    return false;
}

// The additional drivers a wished-for record gets: the 32-bit clients' one on x64 systems.
LONG additional_flags(const SetupModel& model, LONG pdl_type)
{
    if (model.platform_class != PLATFORM_CLASS_X64)
        return 0;
    return pdl_type == PDL_PCL || pdl_type == PDL_FAX || pdl_type == PDL_HB || pdl_type == PDL_XPS
               ? ADDITIONAL_DRIVER_NT_X86
               : 0;
}

bool wishes_additional(const SetupModel& model, const TargetPrinterRecord& printer)
{
    return model.setup_mode == SETUP_MODE_ADDITIONAL_DRIVERS && printer.shared != 0;
}

// Finds or adds the install record of an accepted queue's driver.
void record_driver(SetupModel& model, const TargetPrinterRecord& printer, const std::string& section,
                   const std::string& driver, const char* pdl_name)
{
    for (DriverInstallRecord& install : model.installs) {
        if (inst_FieldText(install.driver_name) != driver)
            continue;
        if (install.additional_wish == 0 && wishes_additional(model, printer)) {
            install.additional_wish = 1;
            install.additional_flags = additional_flags(model, install.pdl_type);
        }
        return;
    }
    DriverInstallRecord install{};
    inst_SetField(install.model_section, section);
    inst_SetField(install.driver_name, driver);
    inst_SetField(install.inf_path, inst_InfPath(model.ini_path, model.ini_folder, section, pdl_name,
                                                 inst_PlatformEnvironment(model.platform_class).key_suffix));
    install.pdl_type = printer.pdl_type;
    install.driver_present = printer.reuse;
    if (wishes_additional(model, printer)) {
        install.additional_wish = 1;
        install.additional_flags = additional_flags(model, printer.pdl_type);
    }
    model.installs.push_back(install);
}

}  // namespace

void inst_StoreIniPath(SetupModel& model, const char* ini_path)
{
    if (model.ini_stored || ini_path == nullptr)
        return;
    char path[kInstallTextWidth];
    inst_SetField(path, ini_path);
    model.ini_path = path;
    model.ini_folder = inst_PathFolder(model.ini_path);
    model.ini_stored = true;
}

void inst_TakeDevices(SetupModel& model, RecordSequence* const* sequence)
{
    const std::size_t count = sequence_count<TargetDeviceRecord>(sequence);
    for (std::size_t i = 0; i < count; ++i) {
        TargetDeviceRecord device;
        std::memcpy(&device, (*sequence)->first + i * sizeof device, sizeof device);
        end_fields(device);
        model.devices.push_back(device);
    }
}

void inst_TakePrinters(SetupModel& model, RecordSequence* const* sequence)
{
    const std::size_t count = sequence_count<TargetPrinterRecord>(sequence);
    for (std::size_t i = 0; i < count; ++i) {
        BYTE* caller = (*sequence)->first + i * sizeof(TargetPrinterRecord);
        const LONG not_created = 0;
        std::memcpy(caller + offsetof(TargetPrinterRecord, created), &not_created, sizeof not_created);
        TargetPrinterRecord printer;
        std::memcpy(&printer, caller, sizeof printer);
        end_fields(printer);
        model.printers.push_back(printer);
    }
}

bool inst_EnsureModelList(SetupModel& model)
{
    if (model.models_read)
        return true;
    // A list that failed before is read again whole, so no model comes twice.
    model.models.clear();
    model.models_read = inst_ReadModelList(model.ini_path, model.models);
    return model.models_read;
}

int inst_AcceptPrinters(SetupModel& model)
{
    if (!inst_EnsureModelList(model) || !inst_ModelsOfferPdls(model.ini_path, model.models))
        return 0;
    // Every call builds the lists afresh: a second call must not queue the same printers again.
    model.accepted.clear();
    model.installs.clear();
    bool default_given = model.printers_existed;
    for (TargetPrinterRecord& printer : model.printers) {
        if (printer.selected == 0 || !pdl_admitted(model, printer.pdl_type))
            continue;
        if (printer.device_index < 0 || static_cast<std::size_t>(printer.device_index) >= model.devices.size())
            continue;  // names no device the setup program handed in
        const std::string section = inst_FieldText(model.devices[static_cast<std::size_t>(printer.device_index)].model_section);
        if (!is_listed_model(model, section))
            continue;
        const char* pdl_name = inst_PdlName(printer.pdl_type);
        const std::string driver = pdl_name != nullptr ? inst_ReadIniValue(model.ini_path, section, pdl_name) : std::string();
        inst_SetField(printer.driver_name, driver);
        if (driver.empty())
            continue;
        record_driver(model, printer, section, driver, pdl_name);
        // The first accepted queue becomes the default printer when there was none; only its
        // accepted copy says so, so that a later call gives the same answer.
        TargetPrinterRecord accepted = printer;
        if (!default_given) {
            accepted.make_default = 1;
            default_given = true;
        }
        model.accepted.push_back(accepted);
    }
    return static_cast<int>(model.accepted.size());
}
