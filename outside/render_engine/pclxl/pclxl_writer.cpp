// The PCL XL subset as bytes: every value is written before its attribute id, the
// attributes before their operator, numbers little-endian.
#include "outside/render_engine/pclxl/pclxl_writer.h"

#include <cstring>

#include "outside/render_engine/pclxl/pclxl_tags.h"

namespace hbre::pclxl {

namespace {

// Appends PCL XL operators and their attribute lists to a byte vector that the caller owns and
// sends on. Small helpers put down a type tag, the value and then the attribute id; the public
// functions string these together and close them with an operator. Calls must follow the nesting
// of the stream: header, session start, then for each page its start, its bands and its end, and
// last the session end. No state is kept between calls, so nothing here checks that order.
void put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies the float's bits unchanged, so it relies on float being 32-bit IEEE, as the format's
// real32 is.
void put_real32(Bytes& out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}

void attribute(Bytes& out, BYTE id)
{
    out.push_back(kAttrUbyte);
    out.push_back(id);
}

void ubyte_attribute(Bytes& out, BYTE value, BYTE id)
{
    out.push_back(kUbyte);
    out.push_back(value);
    attribute(out, id);
}

void uint16_attribute(Bytes& out, WORD value, BYTE id)
{
    out.push_back(kUint16);
    put16(out, value);
    attribute(out, id);
}

void uint16_xy_attribute(Bytes& out, WORD x, WORD y, BYTE id)
{
    out.push_back(kUint16Xy);
    put16(out, x);
    put16(out, y);
    attribute(out, id);
}

}  // namespace

void write_stream_header(Bytes& out)
{
    // The array's size counts its terminating zero, which must not reach the stream.
    out.insert(out.end(), kStreamHeader, kStreamHeader + sizeof kStreamHeader - 1);
    out.push_back('\n');
}

void write_session_start(Bytes& out, WORD x_resolution, WORD y_resolution)
{
    ubyte_attribute(out, eInch, kMeasure);
    uint16_xy_attribute(out, x_resolution, y_resolution, kUnitsPerMeasure);
    out.push_back(kBeginSession);
    ubyte_attribute(out, eDefaultDataSource, kSourceType);
    ubyte_attribute(out, eBinaryLowByteFirst, kDataOrg);
    out.push_back(kOpenDataSource);
}

void write_session_end(Bytes& out)
{
    out.push_back(kCloseDataSource);
    out.push_back(kEndSession);
}

void write_page_start(Bytes& out, const PageSetup& setup)
{
    ubyte_attribute(out, setup.orientation, kOrientation);
    // Zero is a valid size code, so only a negative value selects the custom size; the duplex
    // binding below is tested the same way.
    if (setup.media_size >= 0) {
        ubyte_attribute(out, static_cast<BYTE>(setup.media_size), kMediaSize);
    } else {
        out.push_back(kReal32Xy);
        put_real32(out, setup.custom_width);
        put_real32(out, setup.custom_height);
        attribute(out, kCustomMediaSize);
        ubyte_attribute(out, eInch, kCustomMediaSizeUnits);
    }
    ubyte_attribute(out, setup.media_source, kMediaSource);
    if (setup.duplex_binding < 0)
        ubyte_attribute(out, eSimplexFrontSide, kSimplexPageMode);
    else {
        ubyte_attribute(out, static_cast<BYTE>(setup.duplex_binding), kDuplexPageMode);
        ubyte_attribute(out, setup.back_side ? eBackMediaSide : eFrontMediaSide, kDuplexPageSide);
    }
    out.push_back(kBeginPage);

    ubyte_attribute(out, setup.gray ? eGray : eRGB, kColorSpace);
    out.push_back(kSetColorSpace);
}

void write_band(Bytes& out, WORD x, WORD width, WORD start_line, WORD rows, BYTE compress_mode, const BYTE* data,
                std::size_t size)
{
    out.push_back(kSint16Xy);
    put16(out, x);
    put16(out, start_line);
    attribute(out, kPoint);
    out.push_back(kSetCursor);

    ubyte_attribute(out, eDirectPixel, kColorMapping);
    ubyte_attribute(out, e8Bit, kColorDepth);
    uint16_attribute(out, width, kSourceWidth);
    uint16_attribute(out, rows, kSourceHeight);
    // The same as the source size, so that pixels land one to one on the session's units and the
    // printer does not scale them.
    uint16_xy_attribute(out, width, rows, kDestinationSize);
    out.push_back(kBeginImage);

    // Counted within this image, which starts afresh with each band; the band's place on the sheet
    // is given by the cursor alone.
    uint16_attribute(out, 0, kStartLine);
    uint16_attribute(out, rows, kBlockHeight);
    ubyte_attribute(out, compress_mode, kCompressMode);
    out.push_back(kReadImage);
    out.push_back(kEmbeddedData);
    put32(out, static_cast<std::uint32_t>(size));
    // `data` must not point into `out`, as the insertion can move the vector's storage.
    out.insert(out.end(), data, data + size);
    out.push_back(kEndImage);
}

void write_page_end(Bytes& out)
{
    out.push_back(kEndPage);
}

}  // namespace hbre::pclxl
