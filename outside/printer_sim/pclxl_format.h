// The numbers of the PCL XL binary format that the simulated printer reads: data type
// tags, attribute and embedded-data tags, operator tags, attribute ids and enumerations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace printer_sim::pclxl {

// ---- Stream header: binding character, then " HP-PCL XL;class;revision[;comment]" and LF.
constexpr char kBindingAscii = '\'';
constexpr char kBindingBigEndian = '(';
constexpr char kBindingLittleEndian = ')';
constexpr char kHeaderName[] = " HP-PCL XL;";

// The universal exit: at a token boundary it ends the stream.
constexpr char kUniversalExit[] = "\x1b%-12345X";
constexpr std::size_t kUniversalExitBytes = sizeof kUniversalExit - 1;

// Follows the universal exit through bytes taken one at a time; true at its last byte.
// Its escape stands only first, so a mismatch starts again at that byte alone.
inline bool universal_exit_step(std::size_t& matched, char byte)
{
    if (byte == kUniversalExit[matched])
        ++matched;
    else
        matched = byte == kUniversalExit[0] ? 1 : 0;
    if (matched < kUniversalExitBytes) return false;
    matched = 0;
    return true;
}

// ---- Data type tags. The low three bits are the element type; the high bits the shape.
constexpr std::uint8_t kTagUbyte = 0xc0;
constexpr std::uint8_t kTagUint16 = 0xc1;
constexpr std::uint8_t kTagUint32 = 0xc2;
constexpr std::uint8_t kTagSint16 = 0xc3;
constexpr std::uint8_t kTagSint32 = 0xc4;
constexpr std::uint8_t kTagReal32 = 0xc5;
constexpr std::uint8_t kTagUbyteArray = 0xc8;  // ... 0xcd: arrays of the six element types
constexpr std::uint8_t kTagUbyteXy = 0xd0;     // ... 0xd5: pairs
constexpr std::uint8_t kTagUint16Xy = 0xd1;
constexpr std::uint8_t kTagSint16Xy = 0xd3;
constexpr std::uint8_t kTagReal32Xy = 0xd5;
constexpr std::uint8_t kTagUbyteBox = 0xe0;  // ... 0xe5: boxes of four

constexpr std::uint8_t kShapeScalar = 0xc0;
constexpr std::uint8_t kShapeArray = 0xc8;
constexpr std::uint8_t kShapeXy = 0xd0;
constexpr std::uint8_t kShapeBox = 0xe0;

// ---- Attribute id and embedded data tags.
constexpr std::uint8_t kTagAttributeUbyte = 0xf8;   // one-byte attribute id follows
constexpr std::uint8_t kTagAttributeUint16 = 0xf9;  // two-byte attribute id follows
constexpr std::uint8_t kTagDataLength = 0xfa;       // uint32 length, then the data
constexpr std::uint8_t kTagDataLengthByte = 0xfb;   // ubyte length, then the data

// Operator tags lie in this range; the rest of it are operators outside our subset.
constexpr std::uint8_t kFirstOperator = 0x40;
constexpr std::uint8_t kLastOperator = 0xbf;

// ---- Operators of the subset.
constexpr std::uint8_t kOpBeginSession = 0x41;
constexpr std::uint8_t kOpEndSession = 0x42;
constexpr std::uint8_t kOpBeginPage = 0x43;
constexpr std::uint8_t kOpEndPage = 0x44;
constexpr std::uint8_t kOpOpenDataSource = 0x48;
constexpr std::uint8_t kOpCloseDataSource = 0x49;
constexpr std::uint8_t kOpSetColorSpace = 0x6a;
constexpr std::uint8_t kOpSetCursor = 0x6b;
constexpr std::uint8_t kOpBeginImage = 0xb0;
constexpr std::uint8_t kOpReadImage = 0xb1;
constexpr std::uint8_t kOpEndImage = 0xb2;

// ---- Attribute ids of the subset.
constexpr std::uint16_t kAttrColorSpace = 3;
constexpr std::uint16_t kAttrMediaSize = 37;
constexpr std::uint16_t kAttrMediaSource = 38;
constexpr std::uint16_t kAttrOrientation = 40;
constexpr std::uint16_t kAttrCustomMediaSize = 47;
constexpr std::uint16_t kAttrCustomMediaSizeUnits = 48;
constexpr std::uint16_t kAttrPageCopies = 49;
constexpr std::uint16_t kAttrSimplexPageMode = 52;
constexpr std::uint16_t kAttrDuplexPageMode = 53;
constexpr std::uint16_t kAttrDuplexPageSide = 54;
constexpr std::uint16_t kAttrPoint = 76;
constexpr std::uint16_t kAttrColorDepth = 98;
constexpr std::uint16_t kAttrBlockHeight = 99;
constexpr std::uint16_t kAttrColorMapping = 100;
constexpr std::uint16_t kAttrCompressMode = 101;
constexpr std::uint16_t kAttrDestinationSize = 103;
constexpr std::uint16_t kAttrSourceHeight = 107;
constexpr std::uint16_t kAttrSourceWidth = 108;
constexpr std::uint16_t kAttrStartLine = 109;
constexpr std::uint16_t kAttrPadBytesMultiple = 110;
constexpr std::uint16_t kAttrBlockByteLength = 111;
constexpr std::uint16_t kAttrDataOrg = 130;
constexpr std::uint16_t kAttrMeasure = 134;
constexpr std::uint16_t kAttrSourceType = 136;
constexpr std::uint16_t kAttrUnitsPerMeasure = 137;
constexpr std::uint16_t kAttrErrorReport = 143;

// ---- Enumerations.
enum Measure : std::uint8_t { eInch = 0, eMillimeter = 1, eTenthsOfAMillimeter = 2 };
enum ColorSpace : std::uint8_t { eGray = 1, eRGB = 2 };
enum Orientation : std::uint8_t {
    ePortraitOrientation = 0,
    eLandscapeOrientation = 1,
    eReversePortrait = 2,
    eReverseLandscape = 3,
};
enum SimplexPageMode : std::uint8_t { eSimplexFrontSide = 0 };
enum DuplexPageMode : std::uint8_t { eDuplexHorizontalBinding = 0, eDuplexVerticalBinding = 1 };
enum DuplexPageSide : std::uint8_t { eFrontMediaSide = 0, eBackMediaSide = 1 };
enum ColorMapping : std::uint8_t { eDirectPixel = 0, eIndexedPixel = 1 };
enum ColorDepth : std::uint8_t { e1Bit = 0, e4Bit = 1, e8Bit = 2 };
enum CompressMode : std::uint8_t {
    eNoCompression = 0,
    eRLECompression = 1,
    eJPEGCompression = 2,
    eDeltaRowCompression = 3
};
enum DataOrg : std::uint8_t { eBinaryHighByteFirst = 0, eBinaryLowByteFirst = 1 };
enum SourceType : std::uint8_t { eDefaultDataSource = 0 };

// Rows of uncompressed and run-length image data are padded to this many bytes unless
// ReadImage says otherwise.
constexpr unsigned kDefaultPadBytesMultiple = 4;

}  // namespace printer_sim::pclxl
