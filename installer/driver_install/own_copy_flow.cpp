// The installer's own copying of a driver's files. The x86 flow checks its record, reads the
// driver's description and, for the x86 driver of a 5.2 system under WOW64, hands the install
// to the printer set-up program; its copying steps are not built yet and fail as an
// AddPrinterDriverA that failed, as the x64 flow does.
#include "installer/driver_install/own_copy_flow.h"

#include "installer/base/ansi_field.h"
#include "installer/base/os_code.h"
#include "installer/own_copy/printer_setup.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"

namespace {

// The line of the x86 driver of a 64-bit system: the spooler's names, the kept files' form.
const PrinterSetupLine kWow64X86Line = {"Windows NT x86", "3", true};

// The set-up program installs the x86 driver; the x86 language monitor file it leaves in the
// system folder is not the 64-bit system's, so it goes.
InstallResult install_wow64_x86_driver(const DriverFlowState& flow, const std::string& inf_path,
                                       const std::string& driver_name, const InfDriverInfo& info)
{
    const InstallResult result = inst_RunPrinterSetup(kWow64X86Line, inf_path, driver_name);
    if (result != INSTALL_OK)
        return result;
    if (info.monitor_file.empty())
        return INSTALL_OK;
    const std::string monitor = flow.inf.system_directory + "\\" + info.monitor_file;
    if (GetFileAttributesA(monitor.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileA(monitor.c_str()))
        return INSTALL_FAIL_DELETE_OLD;
    return INSTALL_OK;
}

}  // namespace

InstallResult inst_X86OwnCopyFlow(SetupModel&, DriverFlowState& flow, const DriverInstallRecord& record,
                                  bool additional)
{
    const std::string driver_name = inst_FieldText(record.driver_name);
    const std::string inf_path = inst_FieldText(record.inf_path);
    if (driver_name.empty() || inf_path.empty())
        return INSTALL_FAIL_RECORD;
    InfDriverInfo info;
    if (!inst_DriverDescription(flow.inf, inf_path, driver_name, info))
        return INSTALL_FAIL_DESCRIPTION;
    // The saved class is the running one outside a class switch, so "additional" tells the
    // switched install apart.
    if (additional && flow.inf.saved_platform_class == PLATFORM_CLASS_X64)
        return install_wow64_x86_driver(flow, inf_path, driver_name, info);
    return INSTALL_FAIL_ADD_DRIVER;
}

InstallResult inst_X64OwnCopyFlow(SetupModel&, DriverFlowState&, const DriverInstallRecord&)
{
    return INSTALL_FAIL_ADD_DRIVER;
}
