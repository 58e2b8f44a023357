// Our printer as a setup program leaves it: the driver of a directory installed, a local port
// and the printer added on them (so its driver set it up).
#pragma once

#include <string>

// False when the driver or the printer cannot be added.
bool add_our_printer(const std::string& driver_directory, const char16_t* printer, const char16_t* port);
