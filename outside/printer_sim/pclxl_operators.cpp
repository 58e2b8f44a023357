// The operators of the subset: each checks where it stands and its attributes against its
// table row, then changes the session, page or image.
#include <cmath>

#include "outside/printer_sim/pclxl_format.h"
#include "outside/printer_sim/pclxl_media.h"
#include "outside/printer_sim/pclxl_reader_state.h"

namespace printer_sim::pclxl {
namespace {

// ---- Constants

constexpr double kLargestMediaInches = 64;
// With the 64 inch limit on custom media this bounds a page side to 64 * 1200 = 76800 pixels, so
// the rounded sizes in begin_page fit an int.
constexpr double kHighestDpi = 1200;
// begin_image tests against this while the sizes are still doubles, before it narrows them to 32
// bits.
constexpr std::uint32_t kLargestSourceSide = 65535;

// ---- Structures

enum class Kind : std::uint8_t {
    ubyte,            // an enumeration or small number
    unsigned_number,  // ubyte, uint16 or uint32
    xy,               // a pair of any element type
};

// One attribute an operator may take. Entries a list in kOperators leaves out are zeroed, so their
// id is 0 and they match nothing.
struct AttributeRule {
    std::uint16_t id;  // 0 ends the list
    Kind kind;
    bool required;
};

// Declared ahead because the handler's type names the rule, and the rule holds a handler.
struct OperatorRule;
using OperatorRun = void (*)(PclxlReader& reader, const OperatorRule& rule);

// An operator's tag, its handler and the attributes it accepts. BeginPage fills all eight places
// and so has no closing zero entry; loops over the list must stop at the array's end and skip id
// 0. A ninth attribute needs a larger array.
struct OperatorRule {
    std::uint8_t tag;
    OperatorRun run;
    AttributeRule attributes[8];
};

// ---- Local function prototypes

void begin_session(PclxlReader& reader, const OperatorRule& rule);
void end_session(PclxlReader& reader, const OperatorRule& rule);
void open_data_source(PclxlReader& reader, const OperatorRule& rule);
void close_data_source(PclxlReader& reader, const OperatorRule& rule);
void begin_page(PclxlReader& reader, const OperatorRule& rule);
void end_page(PclxlReader& reader, const OperatorRule& rule);
void set_color_space(PclxlReader& reader, const OperatorRule& rule);
void set_cursor(PclxlReader& reader, const OperatorRule& rule);
void begin_image(PclxlReader& reader, const OperatorRule& rule);
void read_image(PclxlReader& reader, const OperatorRule& rule);
void end_image(PclxlReader& reader, const OperatorRule& rule);

// ---- The subset

static const OperatorRule kOperators[] = {
    {kOpBeginSession, begin_session,
     {{kAttrMeasure, Kind::ubyte, true}, {kAttrUnitsPerMeasure, Kind::xy, true}, {kAttrErrorReport, Kind::ubyte, false}}},
    {kOpEndSession, end_session, {}},
    {kOpOpenDataSource, open_data_source,
     {{kAttrSourceType, Kind::ubyte, true}, {kAttrDataOrg, Kind::ubyte, true}}},
    {kOpCloseDataSource, close_data_source, {}},
    {kOpBeginPage, begin_page,
     {{kAttrOrientation, Kind::ubyte, true},
      {kAttrMediaSize, Kind::ubyte, false},
      {kAttrCustomMediaSize, Kind::xy, false},
      {kAttrCustomMediaSizeUnits, Kind::ubyte, false},
      {kAttrMediaSource, Kind::ubyte, false},
      {kAttrSimplexPageMode, Kind::ubyte, false},
      {kAttrDuplexPageMode, Kind::ubyte, false},
      {kAttrDuplexPageSide, Kind::ubyte, false}}},
    {kOpEndPage, end_page, {{kAttrPageCopies, Kind::unsigned_number, false}}},
    {kOpSetColorSpace, set_color_space, {{kAttrColorSpace, Kind::ubyte, true}}},
    {kOpSetCursor, set_cursor, {{kAttrPoint, Kind::xy, true}}},
    {kOpBeginImage, begin_image,
     {{kAttrColorMapping, Kind::ubyte, true},
      {kAttrColorDepth, Kind::ubyte, true},
      {kAttrSourceWidth, Kind::unsigned_number, true},
      {kAttrSourceHeight, Kind::unsigned_number, true},
      {kAttrDestinationSize, Kind::xy, true}}},
    {kOpReadImage, read_image,
     {{kAttrStartLine, Kind::unsigned_number, true},
      {kAttrBlockHeight, Kind::unsigned_number, true},
      {kAttrCompressMode, Kind::ubyte, true},
      {kAttrPadBytesMultiple, Kind::ubyte, false},
      {kAttrBlockByteLength, Kind::unsigned_number, false}}},
    {kOpEndImage, end_image, {}},
};

// ---- Attributes

bool kind_fits(Kind kind, std::uint8_t tag)
{
    // An enumeration must come as exactly a ubyte: the same number sent as uint16 is refused. A
    // pair may have any element type, reals included, so handlers must test pairs for infinities
    // and NaN themselves.
    switch (kind) {
    case Kind::ubyte: return tag == kTagUbyte;
    case Kind::unsigned_number: return value_shape(tag) == kShapeScalar && value_is_unsigned(tag);
    case Kind::xy: return value_shape(tag) == kShapeXy;
    }
    return false;
}

// Checks the gathered attributes against the rule: each one known, of its kind, given once;
// every required one there. Records the first fault.
bool attributes_fit(PclxlReader& reader, const OperatorRule& rule)
{
    // At most eight ids can be known, so by the ninth attribute one is unknown or repeated and the
    // loop has returned. This keeps the search for repeats below short however many attributes
    // were sent.
    for (std::size_t i = 0; i < reader.attributes.size(); ++i) {
        const Attribute& given = reader.attributes[i];
        const AttributeRule* known = nullptr;
        for (const AttributeRule& row : rule.attributes)
            if (row.id != 0 && row.id == given.id) known = &row;
        bool twice = false;
        for (std::size_t j = 0; j < i; ++j) twice = twice || reader.attributes[j].id == given.id;
        // The second of two equal ids is the one that faults, even when both carry the same value.
        if (known == nullptr || twice) {
            reader_fail(reader, PclxlError::illegal_attribute);
            return false;
        }
        if (!kind_fits(known->kind, given.value.tag)) {
            reader_fail(reader, PclxlError::illegal_attribute_type);
            return false;
        }
    }
    // Only attributes whose need is unconditional are marked required. Choices such as MediaSize
    // or CustomMediaSize are optional here and settled in take_media.
    for (const AttributeRule& row : rule.attributes) {
        if (row.id == 0 || !row.required) continue;
        bool found = false;
        for (const Attribute& given : reader.attributes) found = found || given.id == row.id;
        if (!found) {
            reader_fail(reader, PclxlError::missing_attribute);
            return false;
        }
    }
    return true;
}

// NULL when the attribute was not given. Handlers use the result unchecked only for required
// attributes, and only after attributes_fit has returned true.
const Value* attribute(const PclxlReader& reader, std::uint16_t id)
{
    for (const Attribute& given : reader.attributes)
        if (given.id == id) return &given.value;
    return nullptr;
}

// A scalar's value, or `otherwise` when the attribute was not given.
double scalar(const PclxlReader& reader, std::uint16_t id, double otherwise)
{
    const Value* value = attribute(reader, id);
    return value == nullptr ? otherwise : value->number[0];
}

// A ubyte attribute (an enumeration), or `otherwise` when it was not given.
int enumeration(const PclxlReader& reader, std::uint16_t id, int otherwise)
{
    const Value* value = attribute(reader, id);
    return value == nullptr ? otherwise : static_cast<int>(value->number[0]);
}

// Comparing alone would let infinity through; isfinite refuses it together with NaN before sizes
// are computed from the value.
bool positive(double value) { return std::isfinite(value) && value > 0; }

// Inches in one unit of a Measure; 0 for a value outside the enumeration.
double inches_per_unit(int measure)
{
    // The 0 for an unknown measure must be tested before the result is used, since begin_session
    // divides by it.
    if (measure == eInch) return 1;
    if (measure == eMillimeter) return 1 / 25.4;
    if (measure == eTenthsOfAMillimeter) return 1 / 254.0;
    return 0;
}

// ---- Where an operator may stand

// True when a page is open and not dropped; a fault when none is open.
bool page_usable(PclxlReader& reader)
{
    // A dropped page gives false with no new fault, so the operators on it are passed over
    // quietly; an operator outside any page is a fault of its own.
    if (!reader.page.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return false;
    }
    return !reader.page.dropped;
}

// Lets go of the page and whatever image was open on it. A finished page must have been moved into
// reader.pages before this, as end_page does; otherwise it is lost. The dropped flag stays as it
// was until begin_page resets the state.
void close_page(PclxlReader& reader)
{
    reader.page.open = false;
    reader.page.page = DecodedPage{};
    reader.image = ImageState{};
}

// ---- Session and data source

void begin_session(PclxlReader& reader, const OperatorRule& rule)
{
    // A page can be open without a session, because begin_page opens it before it looks for one.
    // The refused operator leaves the present session as it was.
    if (reader.session.open || reader.page.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // The session counts as open even when its attributes are refused below, so its EndSession
    // still matches. The failed flag then makes begin_page drop each page of the session.
    reader.session = SessionState{};
    reader.session.open = true;
    if (!attributes_fit(reader, rule)) {
        reader.session.failed = true;
        return;
    }
    const double inches = inches_per_unit(enumeration(reader, kAttrMeasure, -1));
    const Value* units = attribute(reader, kAttrUnitsPerMeasure);
    // The -1 given for a missing measure and any value outside the enumeration both arrive here as
    // 0 inches.
    if (inches == 0 || !positive(units->number[0]) || !positive(units->number[1])) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        reader.session.failed = true;
        return;
    }
    // Units per measure over inches per measure gives dots per inch: 600 units an inch is 600 dpi,
    // and 24 units a millimetre is 24 * 25.4 = 609.6 dpi.
    reader.session.x_dpi = units->number[0] / inches;
    reader.session.y_dpi = units->number[1] / inches;
    if (reader.session.x_dpi > kHighestDpi || reader.session.y_dpi > kHighestDpi) {
        reader_fail(reader, PclxlError::page_too_large);
        reader.session.failed = true;
    }
}

void end_session(PclxlReader& reader, const OperatorRule& rule)
{
    if (!reader.session.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // A page still open is discarded with a fault, not delivered, and the session ends all the
    // same.
    if (reader.page.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        close_page(reader);
    }
    // The result is not needed: an attribute here is recorded as a fault, but the session closes
    // either way.
    attributes_fit(reader, rule);
    reader.session = SessionState{};
}

void open_data_source(PclxlReader& reader, const OperatorRule& rule)
{
    // One source at a time, and only inside a session. A second OpenDataSource leaves the first
    // one and its byte order in force.
    if (!reader.session.open || reader.session.source_open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    if (!attributes_fit(reader, rule)) return;
    const int source = enumeration(reader, kAttrSourceType, -1);
    const int order = enumeration(reader, kAttrDataOrg, -1);
    if (source != eDefaultDataSource || (order != eBinaryHighByteFirst && order != eBinaryLowByteFirst)) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    reader.session.source_open = true;
    // Kept for the session and copied by read_image into each block, where it decides how the byte
    // counts of delta rows are read.
    reader.session.high_byte_first = order == eBinaryHighByteFirst;
}

void close_data_source(PclxlReader& reader, const OperatorRule& rule)
{
    if (!reader.session.source_open || reader.image.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // The operator's list is empty, so any attribute is a fault and leaves the source open.
    if (attributes_fit(reader, rule)) reader.session.source_open = false;
}

// ---- Pages

// The media of BeginPage into the page; false after recording a fault.
bool take_media(PclxlReader& reader, DecodedPage& page)
{
    const Value* named = attribute(reader, kAttrMediaSize);
    const Value* custom = attribute(reader, kAttrCustomMediaSize);
    const Value* custom_units = attribute(reader, kAttrCustomMediaSizeUnits);
    // The table cannot say that one of two attributes is needed, so that rule is kept here: a
    // named size alone, or a custom size together with its units.
    if (named == nullptr && custom == nullptr) {
        reader_fail(reader, PclxlError::missing_attribute);
        return false;
    }
    // Units without a custom size are refused as well, even beside a valid named size.
    if ((named != nullptr && custom != nullptr) || (custom == nullptr && custom_units != nullptr)) {
        reader_fail(reader, PclxlError::illegal_attribute);
        return false;
    }
    if (named != nullptr) {
        const MediaSizeRow* row = media_size_row(static_cast<int>(named->number[0]));
        if (row == nullptr) {
            reader_fail(reader, PclxlError::illegal_attribute_value);
            return false;
        }
        page.media_size = row->code;
        page.media_name = row->name;
        page.media_width_inches = row->width_inches;
        page.media_height_inches = row->height_inches;
        return true;
    }
    if (custom_units == nullptr) {
        reader_fail(reader, PclxlError::missing_attribute);
        return false;
    }
    const double inches = inches_per_unit(static_cast<int>(custom_units->number[0]));
    if (inches == 0 || !positive(custom->number[0]) || !positive(custom->number[1])) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return false;
    }
    // Stands for no enumeration value; the codes in the media table start at 0.
    page.media_size = -1;
    page.media_name = "Custom";
    page.media_width_inches = custom->number[0] * inches;
    page.media_height_inches = custom->number[1] * inches;
    // Checked in inches, before begin_page multiplies by the resolution and rounds to int.
    if (page.media_width_inches > kLargestMediaInches || page.media_height_inches > kLargestMediaInches) {
        reader_fail(reader, PclxlError::page_too_large);
        return false;
    }
    return true;
}

// Simplex or duplex of BeginPage into the page; false after recording a fault.
bool take_sides(PclxlReader& reader, DecodedPage& page)
{
    const bool simplex = attribute(reader, kAttrSimplexPageMode) != nullptr;
    const bool duplex = attribute(reader, kAttrDuplexPageMode) != nullptr;
    const bool side_given = attribute(reader, kAttrDuplexPageSide) != nullptr;
    // A side makes sense only with a duplex mode; without one it is refused, whatever its value.
    if ((simplex && duplex) || (side_given && !duplex)) {
        reader_fail(reader, PclxlError::illegal_attribute);
        return false;
    }
    // Attributes not given take defaults that pass the test below, so only values really sent can
    // fail it.
    const int simplex_mode = enumeration(reader, kAttrSimplexPageMode, eSimplexFrontSide);
    const int duplex_mode = enumeration(reader, kAttrDuplexPageMode, eDuplexHorizontalBinding);
    const int side = enumeration(reader, kAttrDuplexPageSide, eFrontMediaSide);
    if (simplex_mode != eSimplexFrontSide ||
        (duplex_mode != eDuplexHorizontalBinding && duplex_mode != eDuplexVerticalBinding) ||
        (side != eFrontMediaSide && side != eBackMediaSide)) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return false;
    }
    // The duplex default must not decide this: for a simplex page duplex_mode also holds
    // horizontal binding, so whether the attribute was given is asked first.
    page.sides = !duplex                                 ? PageSides::simplex
                 : duplex_mode == eDuplexHorizontalBinding ? PageSides::duplex_horizontal_binding
                                                           : PageSides::duplex_vertical_binding;
    page.back_side = side == eBackMediaSide;
    return true;
}

void begin_page(PclxlReader& reader, const OperatorRule& rule)
{
    if (reader.page.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // The fresh state also resets cursor, colour space and the dropped flag, so nothing set on one
    // page reaches the next. The page is open from here on even if a check below fails, and its
    // EndPage then still finds it.
    reader.page = PageState{};
    reader.page.open = true;
    // Counts each page begun, including those that fail later, so the numbers of delivered pages
    // can have gaps.
    reader.page.page.number = ++reader.pages_begun;
    // What the device's records laid over this page.
    reader.page.page.forms = std::move(reader.device.forms);
    // Taken before the checks below, so the records of a page that fails go with it and do not
    // turn up on the page after.
    reader.page.page.texts = std::move(reader.device.texts);
    // A moved-from vector is valid but its contents are unspecified; clearing makes sure the next
    // page starts with none.
    reader.device.forms.clear();
    reader.device.texts.clear();
    if (!reader.session.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // The session's fault was recorded at BeginSession, so its pages are dropped without another
    // one.
    if (reader.session.failed) {
        reader.page.dropped = true;
        return;
    }
    DecodedPage& page = reader.page.page;
    // The order matters: take_media and take_sides read values whose types attributes_fit has just
    // checked, and the first fault stops the rest.
    if (!attributes_fit(reader, rule) || !take_media(reader, page) || !take_sides(reader, page)) return;
    const int orientation = enumeration(reader, kAttrOrientation, -1);
    if (orientation < ePortraitOrientation || orientation > eReverseLandscape) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    page.orientation = static_cast<PageOrientation>(orientation);
    page.media_source = static_cast<int>(enumeration(reader, kAttrMediaSource, 0));
    page.x_dpi = reader.session.x_dpi;
    page.y_dpi = reader.session.y_dpi;
    // Media sizes are stored upright, so the landscape orientations swap the two edges. Letter at
    // 600 dpi is 5100 by 6600 pixels in portrait and 6600 by 5100 in landscape.
    const bool across = page.orientation == PageOrientation::landscape ||
                        page.orientation == PageOrientation::reverse_landscape;
    const double across_inches = across ? page.media_height_inches : page.media_width_inches;
    const double down_inches = across ? page.media_width_inches : page.media_height_inches;
    page.width = static_cast<int>(std::lround(across_inches * page.x_dpi));
    page.height = static_cast<int>(std::lround(down_inches * page.y_dpi));
    // Rounding can bring a tiny custom size to nothing: 0.001 inch at 300 dpi is 0.3 pixels, which
    // gives 0.
    if (page.width < 1 || page.height < 1) reader_fail(reader, PclxlError::illegal_attribute_value);
}

void end_page(PclxlReader& reader, const OperatorRule& rule)
{
    if (!reader.page.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // An image left open is a fault, but control goes on so that the page is still closed below.
    if (reader.image.open) reader_fail(reader, PclxlError::illegal_operator_sequence);
    if (!reader.page.dropped && attributes_fit(reader, rule)) {
        DecodedPage& page = reader.page.page;
        const double copies = scalar(reader, kAttrPageCopies, 1);
        // The attribute may be any unsigned scalar, so 0 and values beyond 16 bits can arrive;
        // when it is not given, the count is 1.
        if (copies < 1 || copies > 65535)
            reader_fail(reader, PclxlError::illegal_attribute_value);
        else if (!page_make_pixels(page, reader.page.wants_rgb ? PageColour::rgb : PageColour::gray,
                                   reader.limits.page_bytes, &reader.spare_pixels))
            reader_fail(reader, PclxlError::insufficient_memory);
        else {
            page.copies = static_cast<int>(copies);
            reader.pages.push_back(std::move(page));
        }
    }
    // Reached on each path once a page was open, so a refused page does not block the next
    // BeginPage.
    close_page(reader);
}

void set_color_space(PclxlReader& reader, const OperatorRule& rule)
{
    if (!page_usable(reader) || !attributes_fit(reader, rule)) return;
    const int space = enumeration(reader, kAttrColorSpace, -1);
    if (space != eGray && space != eRGB) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    // The colour space holds for images begun later on this page; begin_image copies it into the
    // placement.
    reader.page.colour_space = space == eRGB ? PageColour::rgb : PageColour::gray;
    // Once RGB was asked for, the page stays RGB: going back to gray changes how later image data
    // is read, not the pixels the page is made with.
    reader.page.wants_rgb = reader.page.wants_rgb || space == eRGB;
}

void set_cursor(PclxlReader& reader, const OperatorRule& rule)
{
    if (!page_usable(reader) || !attributes_fit(reader, rule)) return;
    const Value* point = attribute(reader, kAttrPoint);
    if (!std::isfinite(point->number[0]) || !std::isfinite(point->number[1])) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    // Kept unrounded; begin_image rounds it when it places an image.
    reader.page.cursor_x = point->number[0];
    reader.page.cursor_y = point->number[1];
}

// ---- Images

void begin_image(PclxlReader& reader, const OperatorRule& rule)
{
    if (reader.image.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    if (!page_usable(reader)) return;
    // Opened before the checks, with usable still false. If one fails, the blocks that follow are
    // discarded by read_image without a sequence fault, and EndImage still matches.
    reader.image = ImageState{};
    reader.image.open = true;
    if (!attributes_fit(reader, rule)) return;
    const double width = scalar(reader, kAttrSourceWidth, 0);
    const double height = scalar(reader, kAttrSourceHeight, 0);
    const Value* destination = attribute(reader, kAttrDestinationSize);
    // Only direct pixels of 8 bits a component are taken. The -1 defaults match no enumeration
    // value.
    if (enumeration(reader, kAttrColorMapping, -1) != eDirectPixel || enumeration(reader, kAttrColorDepth, -1) != e8Bit ||
        width < 1 || width > kLargestSourceSide || height < 1 || height > kLargestSourceSide ||
        !positive(destination->number[0]) || !positive(destination->number[1])) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    ImagePlacement& placement = reader.image.placement;
    placement.colour = reader.page.colour_space;
    placement.source_width = static_cast<std::uint32_t>(width);
    placement.source_height = static_cast<std::uint32_t>(height);
    // The colour's value doubles as the bytes of a pixel, so a 1000 by 1000 RGB source counts as
    // 3000000 bytes against the page limit.
    const std::size_t source_bytes = std::size_t{placement.source_width} * placement.source_height *
                                     static_cast<std::size_t>(placement.colour);
    if (source_bytes > reader.limits.page_bytes) {
        reader_fail(reader, PclxlError::insufficient_memory);
        return;
    }
    DecodedPage& page = reader.page.page;
    // Corner and size are rounded separately: a cursor at 10.4 and a width of 99.6 give pixels 10
    // up to, not including, 110.
    const double x = std::round(reader.page.cursor_x);
    const double y = std::round(reader.page.cursor_y);
    const double across = std::round(destination->number[0]);
    const double down = std::round(destination->number[1]);
    // Compared as doubles, so a huge coordinate is refused here and never reaches the casts to int
    // below. An image may touch the right and bottom edges but not cross them.
    if (x < 0 || y < 0 || across < 1 || down < 1 || x + across > page.width || y + down > page.height) {
        reader_fail(reader, PclxlError::image_outside_page);
        return;
    }
    placement.x = static_cast<int>(x);
    placement.y = static_cast<int>(y);
    placement.width = static_cast<int>(across);
    placement.height = static_cast<int>(down);
    if (!page_make_pixels(page, reader.page.wants_rgb ? PageColour::rgb : PageColour::gray,
                          reader.limits.page_bytes, &reader.spare_pixels)) {
        reader_fail(reader, PclxlError::insufficient_memory);
        return;
    }
    image_map_columns(placement);
    // Set last: read_image takes data only when placement, pixels and column map are all ready.
    reader.image.usable = true;
}

void read_image(PclxlReader& reader, const OperatorRule& rule)
{
    // Set first, so that each early return below leaves the block's data to be skipped; only the
    // last line asks for it to be decoded.
    reader.data_for = DataFor::discard;
    if (!reader.image.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // No fault here, since what made the image or page unusable was dealt with where it happened.
    if (reader.page.dropped || !reader.image.usable) return;
    if (!reader.session.source_open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    if (!attributes_fit(reader, rule)) return;
    const ImagePlacement& placement = reader.image.placement;
    const double start = scalar(reader, kAttrStartLine, 0);
    const double lines = scalar(reader, kAttrBlockHeight, 0);
    const int compression = enumeration(reader, kAttrCompressMode, -1);
    const int pad = enumeration(reader, kAttrPadBytesMultiple, kDefaultPadBytesMultiple);
    if (compression != eNoCompression && compression != eRLECompression && compression != eJPEGCompression &&
        compression != eDeltaRowCompression) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    if (pad < 1 || pad > 4 || lines < 1) {
        reader_fail(reader, PclxlError::illegal_attribute_value);
        return;
    }
    // Added as doubles, so two large 32-bit values cannot wrap round to a small sum. With 100
    // source lines, a start of 90 and 10 lines just fit; 11 do not.
    if (start + lines > placement.source_height) {
        reader_fail(reader, PclxlError::image_outside_page);
        return;
    }
    // The block is described completely here, because reader_run_image_data decodes from this
    // record and no longer looks at the attributes.
    ImageBlock& block = reader.image.block;
    block.start_line = static_cast<std::uint32_t>(start);
    block.height = static_cast<std::uint32_t>(lines);
    block.compression = static_cast<std::uint8_t>(compression);
    block.pad_multiple = static_cast<unsigned>(pad);
    block.width = placement.source_width;
    block.pixel_bytes = static_cast<unsigned>(placement.colour);
    block.high_byte_first = reader.session.high_byte_first;
    const Value* length = attribute(reader, kAttrBlockByteLength);
    // The flag tells a length given as 0 from one not given, which is also stored as 0.
    reader.image.block_length_given = length != nullptr;
    reader.image.block_length = length == nullptr ? 0 : static_cast<std::uint32_t>(length->number[0]);
    reader.data_for = DataFor::image_block;
}

void end_image(PclxlReader& reader, const OperatorRule& rule)
{
    if (!reader.image.open) {
        reader_fail(reader, PclxlError::illegal_operator_sequence);
        return;
    }
    // Reset before the attributes are checked, so a faulty EndImage still closes the image and the
    // next BeginImage can follow.
    reader.image = ImageState{};
    if (!reader.page.dropped) attributes_fit(reader, rule);
}

// The destination rows of the block's source lines, as image_paint_row maps them, joined to the
// range before when they meet it.
void note_lossy_rows(DecodedPage& page, const ImagePlacement& image, const ImageBlock& block)
{
    // Widened to 64 bits because line times height can pass 32: 65535 * 76800 is about 5.03
    // billion.
    const std::uint64_t height = static_cast<std::uint64_t>(image.height);
    const auto row_of = [&](std::uint64_t line) {
        return image.y + static_cast<int>((line * height + image.source_height - 1) / image.source_height);
    };
    const int top = row_of(block.start_line), bottom = row_of(std::uint64_t{block.start_line} + block.height);
    if (top >= bottom) return;
    if (!page.lossy_rows.empty() && page.lossy_rows.back().second == top)
        page.lossy_rows.back().second = bottom;
    else
        page.lossy_rows.emplace_back(top, bottom);
}

// The RowSink that reader_run_image_data hands to block_decode; the context is the reader, whose
// open page and image receive the row.
void paint_row(void* context, std::uint32_t line, const std::uint8_t* row)
{
    auto* reader = static_cast<PclxlReader*>(context);
    image_paint_row(reader->page.page, reader->image.placement, line, row);
}

}  // namespace

// Finds the tag's rule and runs its handler, which checks the gathered attributes. Afterwards
// data_for tells what to do with embedded data that follows: decode it as an image block, discard
// it, or expect none.
void reader_run_operator(PclxlReader& reader, std::uint8_t tag)
{
    reader.op = tag;
    // Cleared for each operator, so a choice made by an earlier ReadImage cannot carry over to a
    // later one's data.
    reader.data_for = DataFor::nothing;
    for (const OperatorRule& rule : kOperators) {
        if (rule.tag != tag) continue;
        // An image takes only its blocks until it ends; the page's and session's ends say
        // so themselves.
        if (reader.image.open && tag != kOpReadImage && tag != kOpEndImage && tag != kOpEndPage &&
            tag != kOpEndSession) {
            reader_fail(reader, PclxlError::illegal_operator_sequence);
            return;
        }
        rule.run(reader, rule);
        return;
    }
    // Data may follow an operator that is not in the table, so it is marked for discarding.
    reader_fail(reader, PclxlError::unsupported_operator);
    reader.data_for = DataFor::discard;
}

// Needs the block that read_image described and its whole data in reader.data. Rows are painted as
// they are decoded, so those before a damaged spot are already on the page when the fault is
// recorded.
void reader_run_image_data(PclxlReader& reader)
{
    if (!block_decode(reader.image.block, reader.data.data(), reader.data.size(), paint_row, &reader,
                      reader.limits.page_bytes)) {
        reader_fail(reader, PclxlError::damaged_image_data);
        return;
    }
    // Only JPEG loses detail, so only its rows are noted, and only after the whole block decoded.
    if (reader.image.block.compression == eJPEGCompression)
        note_lossy_rows(reader.page.page, reader.image.placement, reader.image.block);
}

// A page still open is lost with a fault, whereas a session left open without a page ends quietly.
// Pages already delivered stay in reader.pages.
void reader_end_stream(PclxlReader& reader)
{
    if (reader.page.open) {
        reader_fail(reader, PclxlError::stream_unfinished);
        close_page(reader);
    }
    reader.session = SessionState{};
    reader.phase = Phase::ended;
}

}  // namespace printer_sim::pclxl
