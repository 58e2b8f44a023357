// PCL XL stream bytes through the simulated printer's reader, fed in pieces, with its
// pages taken as they end, within a small page memory limit.
#include <cstdint>
#include <cstring>

#include "outside/printer_sim/pclxl_reader.h"

namespace {

const char kHeader[] = ") HP-PCL XL;2;0;fuzz\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte: bit 0 puts a stream header in front, the rest chooses the piece size.
    const std::uint8_t control = data[0];
    const std::size_t piece = 1 + (control >> 1) % 64;
    printer_sim::PclxlLimits limits;
    limits.page_bytes = std::size_t(4) << 20;
    printer_sim::PclxlReader* reader = printer_sim::pclxl_open(limits);
    if ((control & 1) != 0)
        printer_sim::pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(kHeader), std::strlen(kHeader));
    for (std::size_t at = 1; at < size && !printer_sim::pclxl_ended(reader); at += piece) {
        const std::size_t count = size - at < piece ? size - at : piece;
        printer_sim::pclxl_feed(reader, data + at, count);
        printer_sim::pclxl_take_pages(reader);
    }
    printer_sim::pclxl_finish(reader);
    printer_sim::pclxl_take_pages(reader);
    printer_sim::pclxl_take_errors(reader);
    printer_sim::pclxl_close(reader);
    return 0;
}
