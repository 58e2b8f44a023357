// The media sizes the MediaSize enumeration names.
#pragma once

namespace printer_sim::pclxl {

struct MediaSizeRow {
    int code;             // the MediaSize enumeration
    const char* name;
    double width_inches;  // short edge
    double height_inches;
};

// The row of a MediaSize enumeration, NULL for one outside the table.
const MediaSizeRow* media_size_row(int code);

}  // namespace printer_sim::pclxl
