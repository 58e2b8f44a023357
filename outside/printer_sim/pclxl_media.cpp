// The MediaSize enumeration: the sizes the format names, as data.
#include "outside/printer_sim/pclxl_media.h"

namespace printer_sim::pclxl {
namespace {

// Millimetre sizes are turned into inches here, as the table holds inches throughout: A4's 210 mm
// become about 8.27.
constexpr double kMm = 1.0 / 25.4;

// Codes 12 and 13 have no row, so a code is not an index into the table.
static const MediaSizeRow kMediaSizes[] = {
    // code name               width        height
    {0, "Letter", 8.5, 11.0},
    {1, "Legal", 8.5, 14.0},
    {2, "A4", 210 * kMm, 297 * kMm},
    {3, "Executive", 7.25, 10.5},
    {4, "Ledger", 11.0, 17.0},
    {5, "A3", 297 * kMm, 420 * kMm},
    {6, "COM10 Envelope", 4.125, 9.5},
    {7, "Monarch Envelope", 3.875, 7.5},
    {8, "C5 Envelope", 162 * kMm, 229 * kMm},
    {9, "DL Envelope", 110 * kMm, 220 * kMm},
    {10, "JIS B4", 257 * kMm, 364 * kMm},
    {11, "JIS B5", 182 * kMm, 257 * kMm},
    {14, "Postcard", 100 * kMm, 148 * kMm},
    {15, "Double Postcard", 148 * kMm, 200 * kMm},
    {16, "A5", 148 * kMm, 210 * kMm},
    {17, "A6", 105 * kMm, 148 * kMm},
};

}  // namespace

// The row returned is static, so its pointer and name stay valid for the whole run.
const MediaSizeRow* media_size_row(int code)
{
    for (const MediaSizeRow& row : kMediaSizes)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace printer_sim::pclxl
