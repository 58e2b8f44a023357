// The simulated printer's PCL XL reader: a little-endian binary stream of the subset below,
// fed in pieces as it arrives, decoded into pages; every fault is recorded and costs at
// most the page it is on.
//
// The subset (anything else is recorded as an error):
//   stream header  ") HP-PCL XL;<class>;<revision>[;<comment>]" ending in LF
//   BeginSession   Measure (ubyte), UnitsPerMeasure (xy), [ErrorReport (ubyte)]
//   OpenDataSource SourceType (ubyte eDefaultDataSource), DataOrg (ubyte)
//   BeginPage      Orientation (ubyte 0-3), MediaSize (ubyte, the table in pclxl_media.cpp)
//                  or CustomMediaSize (xy) with CustomMediaSizeUnits (ubyte Measure),
//                  [MediaSource (ubyte)], [SimplexPageMode or DuplexPageMode, DuplexPageSide]
//   SetColorSpace  ColorSpace (ubyte eGray or eRGB)
//   SetCursor      Point (xy)
//   BeginImage     ColorMapping (eDirectPixel), ColorDepth (e8Bit), SourceWidth, SourceHeight
//                  (unsigned), DestinationSize (xy)
//   ReadImage      StartLine, BlockHeight (unsigned), CompressMode (eNoCompression,
//                  eRLECompression, eJPEGCompression, eDeltaRowCompression), [PadBytesMultiple 1-4],
//                  [BlockByteLength], then one embedded data block
//   EndImage, EndPage [PageCopies], CloseDataSource, EndSession
//   and the universal exit ESC "%-12345X" at a token boundary ends the stream.
// Between pages of a session the fax model also takes its own records, two letters and
// big-endian operands, which lay forms and texts over the next page:
//   "Eg" u16 n, n name bytes, six floats (the identity), a zero byte   a registered form
//   "AR"; "AK" byte; "AL" byte, u32; "AM" byte, byte, three colour bytes   the text preamble
//   "DA" u16 font code; "Db" six floats (the font's matrix, its first value the size in pixels)
//   "Dd" float x, float y, byte, u16 n, n floats (advances), u16 m, m text bytes
// User units are the session's UnitsPerMeasure: one unit is one pixel of the decoded page,
// whose origin is the top left corner of the page as oriented, x to the right, y down.
// Images are placed at the cursor and scaled from source to destination size by nearest
// neighbour; uncompressed and run-length rows are padded to PadBytesMultiple; run-length
// data is one PackBits run over the block's padded rows; delta-row data is each row (its pixels,
// unpadded) as a byte count in the data's byte order and the commands that change the row
// before it (zeros before the first); a JPEG block is one baseline JPEG image of the block's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace printer_sim {

enum class PageOrientation : std::uint8_t { portrait = 0, landscape = 1, reverse_portrait = 2, reverse_landscape = 3 };
enum class PageSides : std::uint8_t { simplex, duplex_horizontal_binding, duplex_vertical_binding };
// The value is the bytes of one pixel.
enum class PageColour : std::uint8_t { gray = 1, rgb = 3 };

// A text the fax model's cover records put on a page; the device sets it in its own font.
struct DeviceText {
    double x = 0;                 // where the text starts, in the page's pixels
    double y = 0;
    double em = 0;                // the font's size in pixels, from the size record
    int font = 0;                 // the font code of the font record before it
    std::vector<double> advances; // one a character, in pixels
    std::string text;             // the bytes as sent
};

// One decoded page. Pixels: rows top to bottom, each `width * bytes of a pixel` bytes with
// no padding; gray is one byte, 0 black to 255 white; RGB is three bytes in the order red,
// green, blue. A page whose images were all gray stays gray; one RGB image makes the page
// RGB (its gray parts are copied into all three channels). Unpainted pixels are white.
struct DecodedPage {
    int number = 0;                // the page's place in its stream, from 1
    int media_size = -1;           // the MediaSize enumeration; -1 for a custom size
    std::string media_name;        // "A4", "Letter", ... or "Custom"
    double media_width_inches = 0; // the media as fed: named sizes short edge first
    double media_height_inches = 0;
    PageOrientation orientation = PageOrientation::portrait;
    int media_source = 0;          // the MediaSource enumeration as given (0: default)
    PageSides sides = PageSides::simplex;
    bool back_side = false;        // DuplexPageSide eBackMediaSide
    int copies = 1;
    double x_dpi = 0;              // the session's units per inch
    double y_dpi = 0;
    int width = 0;                 // pixels across the page as oriented
    int height = 0;
    PageColour colour = PageColour::gray;
    std::vector<std::uint8_t> pixels;
    // The [top, bottom) row ranges painted from JPEG blocks, in the order painted: another
    // decoder may decode those a few levels apart.
    std::vector<std::pair<int, int>> lossy_rows;
    // What the device's own records before the page laid over it: forms registered in the
    // device, by name, and texts.
    std::vector<std::string> forms;
    std::vector<DeviceText> texts;
};

enum class PclxlError : std::uint8_t {
    unsupported_binding,        // a stream header of the big-endian or ASCII binding
    bad_stream_header,
    illegal_tag,                // a byte that is no tag: the rest of the stream is skipped
    unsupported_operator,       // an operator of the format outside the subset
    illegal_attribute,          // an attribute the operator does not take, or one given twice
    illegal_attribute_type,
    missing_attribute,
    illegal_attribute_value,
    illegal_operator_sequence,  // e.g. EndPage outside a page, a value without its id
    missing_data,               // ReadImage not followed by its data, or data after another operator
    data_past_end,              // the stream ended inside a token or its data
    image_outside_page,
    page_too_large,             // over 64 by 64 inches or 1200 dots per inch
    insufficient_memory,        // a page or image past the reader's memory limit
    damaged_image_data,         // data that does not decode to its block: damaged compressed
                                // data, or uncompressed data of another length
    stream_unfinished,          // the stream ended with a page open
};

struct PclxlErrorRecord {
    PclxlError code;
    int page;               // the page it cost (its number in the stream), 0 outside pages
    std::uint64_t offset;   // stream offset of the token that met the fault
    std::uint8_t op;        // the operator tag it belongs to, 0 for none
};

const char* pclxl_error_name(PclxlError code);

struct PclxlLimits {
    // The most bytes one page's pixels, or one image's source pixels, may take.
    std::size_t page_bytes = std::size_t(1) << 30;
};

struct PclxlReader;

PclxlReader* pclxl_open(const PclxlLimits& limits = {});
void pclxl_close(PclxlReader* reader);
// Feeds the stream's next bytes, from the header on. Returns how many were the stream's:
// all `size` until the universal exit ends it, then those up to and with the exit.
std::size_t pclxl_feed(PclxlReader* reader, const std::uint8_t* data, std::size_t size);
bool pclxl_ended(const PclxlReader* reader);
// The input ends without the universal exit: an unfinished token or page is recorded.
void pclxl_finish(PclxlReader* reader);
// Moves out the pages ended and the errors recorded so far.
std::vector<DecodedPage> pclxl_take_pages(PclxlReader* reader);
std::vector<PclxlErrorRecord> pclxl_take_errors(PclxlReader* reader);
// Hands back the pixels of a page taken and let go: the next page uses their memory rather
// than faulting in its own.
void pclxl_give_pixels(PclxlReader* reader, std::vector<std::uint8_t>&& pixels);

struct PclxlResult {
    std::vector<DecodedPage> pages;
    std::vector<PclxlErrorRecord> errors;
};
// A whole stream at once.
PclxlResult pclxl_decode(const std::string& stream, const PclxlLimits& limits = {});

}  // namespace printer_sim
