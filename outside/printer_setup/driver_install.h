// The driver install that "/ia" asks for.
#pragma once

#include <string>

#include "outside/printer_setup/print_ui_entry.h"

namespace printer_setup {

// Installs the model's driver from the INF into the spooler for the request's environment and
// version by the spooler's package install; false with the reason (its HRESULT) when not.
bool install_driver_from_inf(const DriverRequest& request, std::string& reason);

}  // namespace printer_setup
