// Decoded pages as PNG files.
#pragma once

#include <string>

#include "outside/printer_sim/pclxl_reader.h"

namespace printer_sim {

// Writes the page as an RGB PNG file through cairo; false when it cannot be written.
bool page_write_png(const DecodedPage& page, const std::string& path);

}  // namespace printer_sim
