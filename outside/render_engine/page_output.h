// A shown page leaves the engine twice: as one page of PCL XL printer data in the spool job,
// and, when asked for, as a picture "page-0001.png" and on.
#pragma once

#include <string>

#include "outside/render_engine/engine.h"
#include "outside/render_engine/pclxl/pclxl_writer.h"

namespace hbre {

constexpr int kBandRows = 128;
constexpr int kJpegQuality = 92;

// How BeginPage describes the open page: a known media size matched by the sheet's size, or
// the custom size; the tray; simplex or the duplex binding of the job.
pclxl::PageSetup page_setup(const Engine& engine);

// Writes the open page's sheet as one page, band by band; false when a write fails.
bool page_write_pclxl(Engine& engine);

// Writes "page-NNNN.png" for the open page into `dir`; false when it cannot be written.
bool page_write_picture(const Engine& engine, const std::string& dir, int number);

}  // namespace hbre
