// The driver install that "/ia" asks for.
#pragma once

#include <string>

#include "outside/printer_setup/print_ui_entry.h"

namespace printer_setup {

// Installs the model's driver from the INF into the spooler for the request's environment and
// version. Not wired yet: it is to call the spooler's driver-package functions (stage the INF,
// then install from the package) once they exist; until then it fails with a reason.
bool install_driver_from_inf(const DriverRequest& request, std::string& reason);

}  // namespace printer_setup
