// Test side: PCL XL streams written by hand, and the coders of their image blocks.
#include "outside/printer_sim/tests/pclxl_stream_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace pclxl_test {

// Appends PCL XL tokens to a string, so a test can write a stream operator by operator. The Stream
// calls return the stream itself and chain; the small ones write tagged values low byte first, and
// the larger ones put attribute values, attribute ids and an operator tag together from them.
// Nothing checks the order of operators, so the caller keeps it: header, session, data source,
// page, colour space, images, then the closing calls. The free functions make a test picture and
// code its rows as the blocks that read_image embeds.
const char kHeader[] = ") HP-PCL XL;2;0;Comment written by the test\n";
const char kUniversalExit[] = "\x1b%-12345X";

Stream& Stream::raw(const std::string& text)
{
    bytes += text;
    return *this;
}

Stream& Stream::byte(std::uint8_t value)
{
    bytes += static_cast<char>(value);
    return *this;
}

Stream& Stream::ubyte(std::uint8_t value) { return byte(kUbyte).byte(value); }

// Low byte first, as the little-endian binding wants: 600 is 0x0258 and goes out as c1 58 02.
Stream& Stream::uint16(std::uint16_t value) { return byte(kUint16).byte(value & 0xff).byte(value >> 8); }

Stream& Stream::uint32(std::uint32_t value)
{
    byte(kUint32);
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(value >> shift));
    return *this;
}

Stream& Stream::uint16_xy(std::uint16_t x, std::uint16_t y)
{
    return byte(kUint16Xy).byte(x & 0xff).byte(x >> 8).byte(y & 0xff).byte(y >> 8);
}

Stream& Stream::sint16_xy(std::int16_t x, std::int16_t y)
{
    // The casts keep the two's complement bits, so masking and shifting work on plain unsigned
    // values: -2 becomes 0xfffe and goes out as fe ff.
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    return byte(kSint16Xy).byte(ux & 0xff).byte(ux >> 8).byte(uy & 0xff).byte(uy >> 8);
}

Stream& Stream::real32_xy(float x, float y)
{
    byte(kReal32Xy);
    for (float value : {x, y}) {
        std::uint32_t bits;
        // Copies the bits of the float instead of converting its value: 1.0f is 0x3f800000 and
        // goes out as 00 00 80 3f.
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(bits >> shift));
    }
    return *this;
}

Stream& Stream::attr(std::uint16_t id)
{
    // Ids below 256 take the one-byte form and larger ones the two-byte form; the ids named in the
    // header all fit the first.
    if (id < 256) return byte(0xf8).byte(static_cast<std::uint8_t>(id));
    return byte(0xf9).byte(id & 0xff).byte(id >> 8);
}

Stream& Stream::op(std::uint8_t tag) { return byte(tag); }

Stream& Stream::data(const std::string& block)
{
    // The length has two forms: 255 bytes go out as fb ff and the block, 256 bytes as fa 00 01 00
    // 00 and the block.
    if (block.size() < 256) {
        byte(0xfb).byte(static_cast<std::uint8_t>(block.size()));
    } else {
        byte(0xfa);
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(block.size() >> shift));
    }
    return raw(block);
}

Stream& Stream::begin_session(std::uint16_t dpi)
{
    // Each value comes before the attribute id that names it, and the operator comes last, after
    // its whole attribute list.
    return ubyte(kInch).attr(kMeasure).uint16_xy(dpi, dpi).attr(kUnitsPerMeasure).op(kBeginSession);
}

Stream& Stream::open_data_source() { return ubyte(0).attr(kSourceType).ubyte(1).attr(kDataOrg).op(kOpenDataSource); }

Stream& Stream::begin_page(std::uint8_t media, std::uint8_t orientation)
{
    return ubyte(orientation).attr(kOrientation).ubyte(media).attr(kMediaSize).op(kBeginPage);
}

Stream& Stream::color_space(std::uint8_t space) { return ubyte(space).attr(kColorSpace).op(kSetColorSpace); }

Stream& Stream::cursor(std::int16_t x, std::int16_t y) { return sint16_xy(x, y).attr(kPoint).op(kSetCursor); }

Stream& Stream::begin_image(std::uint16_t width, std::uint16_t height, std::uint16_t across, std::uint16_t down)
{
    // The source size counts pixels of the picture, the destination size is in session units. The
    // number of colour channels is not among these attributes, so color_space has to be called
    // with a matching space before.
    return ubyte(0)
        .attr(kColorMapping)
        .ubyte(2)
        .attr(kColorDepth)
        .uint16(width)
        .attr(kSourceWidth)
        .uint16(height)
        .attr(kSourceHeight)
        .uint16_xy(across, down)
        .attr(kDestinationSize)
        .op(kBeginImage);
}

Stream& Stream::read_image(std::uint16_t start, std::uint16_t lines, std::uint8_t compression, const std::string& block)
{
    return uint16(start)
        .attr(kStartLine)
        .uint16(lines)
        .attr(kBlockHeight)
        .ubyte(compression)
        .attr(kCompressMode)
        .op(kReadImage)
        .data(block);
}

Stream& Stream::end_image() { return op(kEndImage); }

Stream& Stream::image(std::int16_t x, std::int16_t y, const Picture& picture, std::uint16_t across,
                      std::uint16_t down, std::uint8_t compression)
{
    // The format carries these sizes in 16 bits, so a picture's sides must stay below 65536.
    const auto width = static_cast<std::uint16_t>(picture.width);
    const auto height = static_cast<std::uint16_t>(picture.height);
    const std::string rows = padded_rows(picture, 0, picture.height);
    // Run-length coding works on the padded rows, so the zeros are part of what it codes. JPEG
    // takes the picture itself, as its rows carry no padding.
    const std::string block = compression == kRunLength ? run_length(rows)
                              : compression == kJpeg   ? jpeg(picture, 0, picture.height)
                                                       : rows;
    return cursor(x, y).begin_image(width, height, across, down).read_image(0, height, compression, block).end_image();
}
Stream& Stream::end_page() { return op(kEndPage); }
Stream& Stream::close_data_source() { return op(kCloseDataSource); }
Stream& Stream::end_session() { return op(kEndSession); }

Picture test_picture(int width, int height, int pixel_bytes)
{
    Picture picture{width, height, pixel_bytes, std::vector<std::uint8_t>(std::size_t(width) * height * pixel_bytes)};
    std::uint8_t* out = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs from 0 in the first column to 255 in the last; a picture one pixel wide divides
            // by 1 instead of 0. At width 600, column 7 gives 7 * 255 / 599 = 2.
            const auto ramp = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            const std::uint8_t band = (y / 16) % 2 == 0 ? 60 : 190;
            // The remainder is taken before 40 is added, so the value stays between 40 and 232.
            // Column 576 gives 9 * 24 = 216, then 16, then 56.
            const auto step = static_cast<std::uint8_t>(40 + (x / 64) * 24 % 200);
            // Gray pictures show the ramp on the left half and the bands on the right. Any other
            // pixel size writes three bytes, so pixel_bytes must be 1 or 3 to match the buffer.
            if (pixel_bytes == 1) {
                *out++ = x < width / 2 ? ramp : band;
            } else {
                *out++ = ramp;
                *out++ = band;
                *out++ = step;
            }
        }
    }
    return picture;
}

std::string padded_rows(const Picture& picture, int first, int lines, int pad)
{
    const std::size_t row = std::size_t(picture.width) * picture.pixel_bytes;
    // Rounds up to the next multiple of pad, which must not be 0: a row of 301 bytes becomes 304,
    // one of 1800 stays as it is.
    const std::size_t padded = (row + pad - 1) / pad * pad;
    std::string bytes;
    for (int y = first; y < first + lines; ++y) {
        bytes.append(reinterpret_cast<const char*>(picture.pixels.data()) + y * row, row);
        bytes.append(padded - row, '\0');
    }
    return bytes;
}

std::string run_length(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t run = 1;
        while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i]) ++run;
        if (run >= 3) {
            // A repeat count byte is 257 minus the run, so 3 gives 254 and the longest run, 128,
            // gives 129. "aaab" becomes fe 61 00 62.
            out += static_cast<char>(257 - run);
            out += bytes[i];
            i += run;
            continue;
        }
        std::size_t j = i;
        while (j < bytes.size() && j - i < 128) {
            // A literal stops where three equal bytes begin, while a pair stays inside it. The run
            // test above failed at i, so this cannot stop at once and the literal holds at least
            // one byte.
            if (j + 2 < bytes.size() && bytes[j] == bytes[j + 1] && bytes[j] == bytes[j + 2]) break;
            ++j;
        }
        out += static_cast<char>(j - i - 1);
        out.append(bytes, i, j - i);
        i = j;
    }
    return out;
}

std::string jpeg(const Picture& picture, int first, int lines, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard handler prints its message and ends the process on an error, so no call below
    // returns a failure to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(lines);
    info.input_components = picture.pixel_bytes;
    info.in_color_space = picture.pixel_bytes == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour, as a printer's bands want it.
    info.comp_info[0].h_samp_factor = 1;
    // The factors must be set after jpeg_set_defaults, which would write its own over them, and
    // before compression starts.
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const std::size_t row = std::size_t(picture.width) * picture.pixel_bytes;
    for (int y = first; y < first + lines; ++y) {
        JSAMPROW pointer = const_cast<JSAMPROW>(picture.pixels.data() + y * row);
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size hold their final values only after jpeg_finish_compress. Destroying the
    // compressor does not free this buffer, hence the copy and the free.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace pclxl_test
