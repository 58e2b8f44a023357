// The PCL XL reader's state, shared by its token loop and its operators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/printer_sim/pclxl_image_data.h"
#include "outside/printer_sim/pclxl_page.h"
#include "outside/printer_sim/pclxl_reader.h"
#include "outside/printer_sim/pclxl_tokens.h"

namespace printer_sim::pclxl {

struct Attribute {
    std::uint16_t id;
    Value value;
};

// More attributes than any operator of the subset takes; past this a list is refused.
constexpr std::size_t kMostAttributes = 16;
// Errors kept per stream; later ones are not recorded.
constexpr std::size_t kMostErrors = 1000;

enum class Phase : std::uint8_t {
    header,     // reading the stream header line
    tokens,
    data,       // gathering an image block's embedded data
    skip_data,  // passing over embedded data nobody uses
    lost,       // after a byte that is no tag: looking for the universal exit
    ended,
};

// What the next embedded data belongs to.
enum class DataFor : std::uint8_t {
    nothing,      // data here is a fault
    image_block,  // the ReadImage just run
    discard,      // an operator that failed or is outside the subset: passed over quietly
};

struct SessionState {
    bool open = false;
    bool failed = false;  // its pages are dropped
    bool source_open = false;
    bool high_byte_first = false;  // the data source's DataOrg
    double x_dpi = 0;
    double y_dpi = 0;
};

struct PageState {
    bool open = false;
    bool dropped = false;  // a fault was met: the page is not kept
    bool wants_rgb = false;  // eRGB was set on it
    PageColour colour_space = PageColour::gray;
    double cursor_x = 0;
    double cursor_y = 0;
    DecodedPage page;
};

struct ImageState {
    bool open = false;
    bool usable = false;  // BeginImage was accepted
    ImagePlacement placement;
    ImageBlock block;     // of the last ReadImage
    bool block_length_given = false;
    std::uint32_t block_length = 0;
};

// The fax model's records before a page: what they lay over it, and the font and size
// texts are set in.
struct DeviceRecords {
    std::vector<std::string> forms;
    std::vector<DeviceText> texts;
    int font = 0;
    double em = 0;
};

}  // namespace printer_sim::pclxl

struct printer_sim::PclxlReader {
    PclxlLimits limits;
    pclxl::Phase phase = pclxl::Phase::header;
    std::vector<std::uint8_t> pending;  // bytes fed and not yet used
    std::size_t at = 0;                 // the first unused byte in `pending`
    std::uint64_t pending_offset = 0;   // stream offset of pending[0]
    std::uint64_t token_offset = 0;     // of the token being handled
    std::uint8_t op = 0;                // the operator being run, or the last one
    std::size_t exit_matched = 0;       // bytes of the universal exit seen while lost

    bool have_value = false;
    pclxl::Value value;
    std::vector<pclxl::Attribute> attributes;

    pclxl::DataFor data_for = pclxl::DataFor::nothing;
    std::uint64_t data_left = 0;
    std::vector<std::uint8_t> data;

    int pages_begun = 0;
    pclxl::SessionState session;
    pclxl::PageState page;
    pclxl::ImageState image;
    pclxl::DeviceRecords device;

    std::vector<DecodedPage> pages;
    std::vector<PclxlErrorRecord> errors;
    std::vector<std::uint8_t> spare_pixels;  // memory of a page let go, for the next page
};

namespace printer_sim::pclxl {

// Records a fault at the current token. In a page it drops the page (only its first fault
// is recorded); outside a page it is recorded as is.
void reader_fail(PclxlReader& reader, PclxlError code);
// Runs the operator `tag` over the gathered attributes.
void reader_run_operator(PclxlReader& reader, std::uint8_t tag);
// Decodes the gathered data of the image block of the last ReadImage.
void reader_run_image_data(PclxlReader& reader);
// The universal exit or the end of input: an open page is lost.
void reader_end_stream(PclxlReader& reader);
// At a token between pages of a session: 1 when a device record was read (its bytes used), 0
// when the bytes are no device record, -1 when more bytes are needed.
int reader_device_record(PclxlReader& reader);

}  // namespace printer_sim::pclxl
