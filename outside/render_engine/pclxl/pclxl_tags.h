// The PCL XL tags the engine writes: data types, attribute ids, operators and the values
// of the enumerations it uses, as the PCL XL format numbers them.
#pragma once

#include "platform/win32/types.h"

namespace hbre::pclxl {

// Data types.
constexpr BYTE kUbyte = 0xC0;
constexpr BYTE kUint16 = 0xC1;
constexpr BYTE kUint16Xy = 0xD1;
constexpr BYTE kSint16Xy = 0xD3;
constexpr BYTE kReal32Xy = 0xD5;
constexpr BYTE kAttrUbyte = 0xF8;
constexpr BYTE kEmbeddedData = 0xFA;  // followed by a uint32 length

// Attribute ids.
constexpr BYTE kColorSpace = 0x03;
constexpr BYTE kMediaSize = 0x25;
constexpr BYTE kMediaSource = 0x26;
constexpr BYTE kOrientation = 0x28;
constexpr BYTE kCustomMediaSize = 0x2F;
constexpr BYTE kCustomMediaSizeUnits = 0x30;
constexpr BYTE kSimplexPageMode = 0x34;
constexpr BYTE kDuplexPageMode = 0x35;
constexpr BYTE kDuplexPageSide = 0x36;
constexpr BYTE kPoint = 0x4C;
constexpr BYTE kColorDepth = 0x62;
constexpr BYTE kBlockHeight = 0x63;
constexpr BYTE kColorMapping = 0x64;
constexpr BYTE kCompressMode = 0x65;
constexpr BYTE kDestinationSize = 0x67;
constexpr BYTE kSourceHeight = 0x6B;
constexpr BYTE kSourceWidth = 0x6C;
constexpr BYTE kStartLine = 0x6D;
constexpr BYTE kDataOrg = 0x82;
constexpr BYTE kMeasure = 0x86;
constexpr BYTE kSourceType = 0x88;
constexpr BYTE kUnitsPerMeasure = 0x89;

// Operators.
constexpr BYTE kBeginSession = 0x41;
constexpr BYTE kEndSession = 0x42;
constexpr BYTE kBeginPage = 0x43;
constexpr BYTE kEndPage = 0x44;
constexpr BYTE kOpenDataSource = 0x48;
constexpr BYTE kCloseDataSource = 0x49;
constexpr BYTE kSetColorSpace = 0x6A;
constexpr BYTE kSetCursor = 0x6B;
constexpr BYTE kBeginImage = 0xB0;
constexpr BYTE kReadImage = 0xB1;
constexpr BYTE kEndImage = 0xB2;

// Enumerations.
constexpr BYTE eInch = 0;
constexpr BYTE eDefaultDataSource = 0;
constexpr BYTE eBinaryLowByteFirst = 1;
constexpr BYTE ePortraitOrientation = 0;
constexpr BYTE eLandscapeOrientation = 1;
constexpr BYTE eDefaultSource = 0;
constexpr BYTE eAutoSelect = 1;
constexpr BYTE eSimplexFrontSide = 0;
constexpr BYTE eDuplexHorizontalBinding = 0;
constexpr BYTE eDuplexVerticalBinding = 1;
constexpr BYTE eFrontMediaSide = 0;
constexpr BYTE eBackMediaSide = 1;
constexpr BYTE eGray = 1;
constexpr BYTE eRGB = 2;
constexpr BYTE eDirectPixel = 0;
constexpr BYTE e8Bit = 2;
constexpr BYTE eNoCompression = 0;
constexpr BYTE eRLECompression = 1;
constexpr BYTE eJPEGCompression = 2;
constexpr BYTE eDeltaRowCompression = 3;

// The stream header line of the little-endian binding, protocol class 2.0.
constexpr char kStreamHeader[] = ") HP-PCL XL;2;0";

}  // namespace hbre::pclxl
