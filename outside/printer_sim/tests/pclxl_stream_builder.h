// Test side: PCL XL streams of the little-endian binding written by hand, token by token,
// and the run-length and JPEG coders their image blocks need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pclxl_test {

// Tag bytes as the format gives them, so a test reads as the stream it writes.
constexpr std::uint8_t kUbyte = 0xc0, kUint16 = 0xc1, kUint32 = 0xc2, kReal32 = 0xc5;
constexpr std::uint8_t kUint16Xy = 0xd1, kSint16Xy = 0xd3, kReal32Xy = 0xd5;
constexpr std::uint8_t kUbyteArray = 0xc8;

constexpr std::uint8_t kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44;
constexpr std::uint8_t kOpenDataSource = 0x48, kCloseDataSource = 0x49;
constexpr std::uint8_t kSetColorSpace = 0x6a, kSetCursor = 0x6b;
constexpr std::uint8_t kBeginImage = 0xb0, kReadImage = 0xb1, kEndImage = 0xb2;

constexpr std::uint16_t kColorSpace = 3, kMediaSize = 37, kMediaSource = 38, kOrientation = 40;
constexpr std::uint16_t kCustomMediaSize = 47, kCustomMediaSizeUnits = 48, kPageCopies = 49;
constexpr std::uint16_t kSimplexPageMode = 52, kDuplexPageMode = 53, kDuplexPageSide = 54, kPoint = 76;
constexpr std::uint16_t kColorDepth = 98, kBlockHeight = 99, kColorMapping = 100, kCompressMode = 101;
constexpr std::uint16_t kDestinationSize = 103, kSourceHeight = 107, kSourceWidth = 108, kStartLine = 109;
constexpr std::uint16_t kPadBytesMultiple = 110, kBlockByteLength = 111, kDataOrg = 130, kMeasure = 134;
constexpr std::uint16_t kSourceType = 136, kUnitsPerMeasure = 137;

constexpr std::uint8_t kInch = 0, kMillimeter = 1, kGray = 1, kRgb = 2;
constexpr std::uint8_t kLetter = 0, kA4 = 2;
constexpr std::uint8_t kNoCompression = 0, kRunLength = 1, kJpeg = 2, kDeltaRow = 3;

extern const char kHeader[];        // ") HP-PCL XL;2;0;..." with its LF
extern const char kUniversalExit[];

// A picture of `width` by `height` pixels of 1 or 3 bytes, rows without padding.
struct Picture {
    int width;
    int height;
    int pixel_bytes;
    std::vector<std::uint8_t> pixels;
};

struct Stream {
    std::string bytes;

    Stream& raw(const std::string& text);
    Stream& byte(std::uint8_t value);
    Stream& ubyte(std::uint8_t value);
    Stream& uint16(std::uint16_t value);
    Stream& uint32(std::uint32_t value);
    Stream& uint16_xy(std::uint16_t x, std::uint16_t y);
    Stream& sint16_xy(std::int16_t x, std::int16_t y);
    Stream& real32_xy(float x, float y);
    Stream& attr(std::uint16_t id);
    Stream& op(std::uint8_t tag);
    Stream& data(const std::string& block);

    // Whole operators of the subset with their usual attributes.
    Stream& begin_session(std::uint16_t dpi);
    Stream& open_data_source();
    Stream& begin_page(std::uint8_t media, std::uint8_t orientation = 0);
    Stream& color_space(std::uint8_t space);
    Stream& cursor(std::int16_t x, std::int16_t y);
    Stream& begin_image(std::uint16_t width, std::uint16_t height, std::uint16_t across, std::uint16_t down);
    Stream& read_image(std::uint16_t start, std::uint16_t lines, std::uint8_t compression, const std::string& block);
    Stream& end_image();
    // SetCursor, then the whole picture as one image of one block, shown `across` by `down`.
    Stream& image(std::int16_t x, std::int16_t y, const Picture& picture, std::uint16_t across, std::uint16_t down,
                  std::uint8_t compression);
    Stream& end_page();
    Stream& close_data_source();
    Stream& end_session();
};

// A picture with stripes, steps and smooth parts, so run-length and JPEG coding both see
// something to do.
Picture test_picture(int width, int height, int pixel_bytes);
// Rows from `first` on, each padded to `pad` bytes with zeros.
std::string padded_rows(const Picture& picture, int first, int lines, int pad = 4);
// PackBits over the bytes: runs of three or more as repeats, the rest as literals.
std::string run_length(const std::string& bytes);
// A baseline JPEG of the rows through libjpeg, colour not subsampled.
std::string jpeg(const Picture& picture, int first, int lines, int quality = 90);

}  // namespace pclxl_test
