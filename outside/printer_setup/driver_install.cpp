// The driver install of the printer set-up program: the spooler's package install, for the
// version the line asks for, from the INF the line names (its files lie beside it).
#include "outside/printer_setup/driver_install.h"

#include <cstdio>

#include "platform/spooler/driver_packages.h"
#include "platform/win32/system_info.h"

namespace printer_setup {

bool install_driver_from_inf(const DriverRequest& request, std::string& reason)
{
    const HRESULT result = spooler::install_package_driver_version(
        request.inf_path.c_str(), request.model.c_str(), request.environment.c_str(), request.version);
    if (result == S_OK)
        return true;
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    reason = "driver " + request.model + " not installed for " + request.environment + " version " +
             std::to_string(request.version) + ": " + code;
    return false;
}

}  // namespace printer_setup
