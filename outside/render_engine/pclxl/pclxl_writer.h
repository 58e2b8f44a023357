// Writing the PCL XL subset: the session around the pages, and each page as direct-pixel
// images, one a band.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"

namespace hbre::pclxl {

using Bytes = std::vector<BYTE>;

// The stream header line (with its line end) for a job whose header brought none.
void write_stream_header(Bytes& out);
// BeginSession in inches at the resolution, and OpenDataSource with little-endian data.
void write_session_start(Bytes& out, WORD x_resolution, WORD y_resolution);
// CloseDataSource and EndSession.
void write_session_end(Bytes& out);

// How BeginPage describes the sheet.
struct PageSetup {
    BYTE orientation = 0;
    int media_size = -1;          // an enumerated size, or -1 for the custom size below
    float custom_width = 0;       // inches
    float custom_height = 0;
    BYTE media_source = 1;
    int duplex_binding = -1;      // -1 simplex, else the DuplexPageMode value
    bool back_side = false;       // with a duplex binding: the sheet's back (DuplexPageSide)
    bool gray = false;
    WORD width = 0;               // dots
    WORD height = 0;
};

// BeginPage and SetColorSpace.
void write_page_start(Bytes& out, const PageSetup& setup);
// One band of the sheet as an image of its own, so that each image keeps one compression, as
// a printer takes it: SetCursor at the band's row and first drawn dot `x`, BeginImage of `rows`
// rows `width` dots wide, one ReadImage with its data embedded, EndImage.
void write_band(Bytes& out, WORD x, WORD width, WORD start_line, WORD rows, BYTE compress_mode, const BYTE* data,
                std::size_t size);
// EndPage.
void write_page_end(Bytes& out);

}  // namespace hbre::pclxl
