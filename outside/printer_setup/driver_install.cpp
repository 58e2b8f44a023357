// The driver install of the printer set-up program.
#include "outside/printer_setup/driver_install.h"

namespace printer_setup {

bool install_driver_from_inf(const DriverRequest&, std::string& reason)
{
    // To be the driver-package functions' install: no driver is installed until then.
    reason = "driver install from an INF is not available";
    return false;
}

}  // namespace printer_setup
