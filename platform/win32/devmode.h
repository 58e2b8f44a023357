// The standard wide DEVMODE record (printer view of its unions), byte-exact with Windows.
#pragma once

#include "platform/win32/types.h"

// Fixes the memory layout of the Windows printer settings records, wide and ANSI, and of the two
// LOGFONT records. The DM_ bits go into dmFields and say which members of a record carry a value,
// while the DMORIENT_, DMCOLOR_, DMDUP_ and DMCOLLATE_ constants are values for the members
// themselves. The static assertions stop the build when a size or a checked offset moves, so a
// field can't be added, dropped or widened unnoticed.
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;
constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields bits
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;
constexpr DWORD DM_LOGPIXELS = 0x00020000;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD DM_ICMMETHOD = 0x00800000;
constexpr DWORD DM_ICMINTENT = 0x01000000;
constexpr DWORD DM_MEDIATYPE = 0x02000000;
constexpr DWORD DM_DITHERTYPE = 0x04000000;
// Bit 0x40 falls between DM_SCALE (0x10) and DM_COPIES (0x100), out of the ascending order above;
// it marks dmNup.
constexpr DWORD DM_NUP = 0x00000040;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMDUP_VERTICAL = 2;
constexpr short DMDUP_HORIZONTAL = 3;
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;

struct DEVMODEW {
    // 32 characters of two bytes fill 64 bytes, which puts dmSpecVersion at 64; a four-byte WCHAR
    // would shift everything behind it.
    WCHAR dmDeviceName[CCHDEVICENAME];  // 0
    WORD dmSpecVersion;                 // 64
    WORD dmDriverVersion;               // 66
    // dmSize counts the public record and dmDriverExtra the driver's private bytes that follow it,
    // so a whole block is the sum of the two and can be longer than sizeof(DEVMODEW).
    WORD dmSize;                        // 68
    WORD dmDriverExtra;                 // 70
    DWORD dmFields;                     // 72
    // The eight shorts from here to dmPrintQuality are the printer side of a 16-byte union, bytes
    // 76 to 91. A display's record keeps its position and orientation there, so these names only
    // make sense for a printer.
    short dmOrientation;                // 76
    short dmPaperSize;                  // 78
    short dmPaperLength;                // 80
    short dmPaperWidth;                 // 82
    short dmScale;                      // 84
    short dmCopies;                     // 86
    short dmDefaultSource;              // 88
    short dmPrintQuality;               // 90
    short dmColor;                      // 92
    short dmDuplex;                     // 94
    short dmYResolution;                // 96
    short dmTTOption;                   // 98
    short dmCollate;                    // 100
    // 64 bytes from 102 end at 166, and the two bytes of dmLogPixels reach 168, a multiple of
    // four, so the DWORDs that follow need no padding.
    WCHAR dmFormName[CCHFORMNAME];      // 102
    WORD dmLogPixels;                   // 166
    DWORD dmBitsPerPel;                 // 168
    DWORD dmPelsWidth;                  // 172
    DWORD dmPelsHeight;                 // 176
    DWORD dmNup;                        // 180 (dmDisplayFlags on displays)
    DWORD dmDisplayFrequency;           // 184
    DWORD dmICMMethod;                  // 188
    DWORD dmICMIntent;                  // 192
    DWORD dmMediaType;                  // 196
    DWORD dmDitherType;                 // 200
    DWORD dmReserved1;                  // 204
    DWORD dmReserved2;                  // 208
    DWORD dmPanningWidth;               // 212
    DWORD dmPanningHeight;              // 216
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;

// The last field starts at 216 and takes 4 bytes, hence 220.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// The ANSI DEVMODE: the same fields with byte names, 64 bytes shorter.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];  // 0
    WORD dmSpecVersion;                // 32
    WORD dmDriverVersion;              // 34
    WORD dmSize;                       // 36
    WORD dmDriverExtra;                // 38
    DWORD dmFields;                    // 40
    short dmOrientation;               // 44
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;                   // 68
    // 70 + 32 = 102, and dmLogPixels brings it to 104, so here too the DWORDs follow without a
    // gap.
    BYTE dmFormName[CCHFORMNAME];      // 70
    WORD dmLogPixels;                  // 102
    DWORD dmBitsPerPel;                // 104
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;             // 152
};
// Two names of 32 characters, each one byte narrower than in DEVMODEW: 220 - 2 * 32 = 156.
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DEVMODEA, dmCollate) == 68);
static_assert(offsetof(DEVMODEA, dmFormName) == 70);
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104);
static_assert(offsetof(DEVMODEA, dmPanningHeight) == 152);

// LOGFONTA / LOGFONTW
constexpr int LF_FACESIZE = 32;
// Five LONGs, eight single bytes and 32 one-byte characters: 20 + 8 + 32 = 60. The sum holds only
// while LONG is 32 bits wide.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
// Matches LOGFONTA up to byte 28; the face name then takes 64 bytes in place of 32, which gives
// 92.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(LOGFONTW) == 92);
