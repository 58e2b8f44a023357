// Fonts and glyphs of the printer-driver interface (Windows x64 layout): the metrics a driver
// answers for its own device fonts, the glyphs GDI hands out for the fonts it realises (paths
// in 28.4 device units from the glyph origin, or 1-bit bitmaps), and the services over FONTOBJ
// and STROBJ that a driver's DrvTextOut calls.
#pragma once

#include "platform/gdi/ddi/ddi.h"

using FWORD = SHORT;   // a distance in the font's design units
using FSHORT = USHORT;
using PTRDIFF = LONG_PTR;

// ---------------------------------------------------------------- constants

// What FONTOBJ_cGetGlyphs answers for each glyph (and DrvGetGlyphMode's answers).
constexpr ULONG FO_HGLYPHS = 0;
constexpr ULONG FO_GLYPHBITS = 1;
constexpr ULONG FO_PATHOBJ = 2;

// DrvQueryFontTree modes.
constexpr ULONG QFT_LIGATURES = 1;
constexpr ULONG QFT_KERNPAIRS = 2;
constexpr ULONG QFT_GLYPHSET = 3;

// DrvQueryFontData modes.
constexpr ULONG QFD_GLYPHANDBITMAP = 1;
constexpr ULONG QFD_GLYPHANDOUTLINE = 2;
constexpr ULONG QFD_MAXEXTENTS = 3;

// DrvQueryAdvanceWidths modes.
constexpr ULONG QAW_GETWIDTHS = 0;
constexpr ULONG QAW_GETEASYWIDTHS = 1;

constexpr LONG FD_ERROR = -1;

// IFIMETRICS.flInfo.
constexpr FLONG FM_INFO_TECH_TRUETYPE = 0x00000001;
constexpr FLONG FM_INFO_TECH_BITMAP = 0x00000002;
constexpr FLONG FM_INFO_TECH_STROKE = 0x00000004;
constexpr FLONG FM_INFO_TECH_OUTLINE_NOT_TRUETYPE = 0x00000008;
constexpr FLONG FM_INFO_ARB_XFORMS = 0x00000010;
constexpr FLONG FM_INFO_1BPP = 0x00000020;
constexpr FLONG FM_INFO_INTEGER_WIDTH = 0x00000800;
constexpr FLONG FM_INFO_CONSTANT_WIDTH = 0x00001000;
constexpr FLONG FM_INFO_NOT_CONTIGUOUS = 0x00002000;
constexpr FLONG FM_INFO_RETURNS_OUTLINES = 0x00008000;
constexpr FLONG FM_INFO_RETURNS_BITMAPS = 0x00020000;
constexpr FLONG FM_INFO_RIGHT_HANDED = 0x00080000;
constexpr FLONG FM_INFO_OPTICALLY_FIXED_PITCH = 0x00400000;
constexpr FLONG FM_INFO_DBCS_FIXED_PITCH = 0x10000000;

// IFIMETRICS.fsSelection and FONTDIFF.fsSelection.
constexpr FSHORT FM_SEL_ITALIC = 0x0001;
constexpr FSHORT FM_SEL_UNDERSCORE = 0x0002;
constexpr FSHORT FM_SEL_NEGATIVE = 0x0004;
constexpr FSHORT FM_SEL_OUTLINED = 0x0008;
constexpr FSHORT FM_SEL_STRIKEOUT = 0x0010;
constexpr FSHORT FM_SEL_BOLD = 0x0020;
constexpr FSHORT FM_SEL_REGULAR = 0x0040;

// IFIMETRICS.fsType.
constexpr FSHORT FM_NO_EMBEDDING = 0x0002;

// ---------------------------------------------------------------- records

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// The metrics of one simulated style (bold, italic, bold italic) of a face.
struct FONTDIFF {
    BYTE jReserved1;
    BYTE jReserved2;
    BYTE jReserved3;
    BYTE bWeight;  // the PANOSE weight
    USHORT usWinWeight;
    FSHORT fsSelection;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    POINTL ptlCaret;
};
static_assert(sizeof(FONTDIFF) == 20);

// Offsets of the simulated styles' FONTDIFF records from the FONTSIM record (0: none).
struct FONTSIM {
    PTRDIFF dpBold;
    PTRDIFF dpItalic;
    PTRDIFF dpBoldItalic;
};
static_assert(sizeof(FONTSIM) == 24);

// The metrics of a face in its design units; the names and the FONTSIM record follow it at the
// offsets it gives (from its own start).
struct IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    FLONG flInfo;
    FSHORT fsSelection;
    FSHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
    PVOID Align;
};
static_assert(sizeof(IFIMETRICS) == 224);
static_assert(offsetof(IFIMETRICS, dpCharSets) == 64);
static_assert(offsetof(IFIMETRICS, flInfo) == 76);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 84);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 136);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 148);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 172);
static_assert(offsetof(IFIMETRICS, panose) == 200);

struct FD_KERNINGPAIR {
    WCHAR wcFirst;
    WCHAR wcSecond;
    FWORD fwdKern;
};
static_assert(sizeof(FD_KERNINGPAIR) == 6);

struct POINTE {
    FLOATL x;
    FLOATL y;
};
static_assert(sizeof(POINTE) == 8);

struct FD_XFORM {
    FLOATL eXX;
    FLOATL eXY;
    FLOATL eYX;
    FLOATL eYY;
};
static_assert(sizeof(FD_XFORM) == 16);

// The extents of a realised device font (DrvQueryFontData, QFD_MAXEXTENTS).
struct FD_DEVICEMETRICS {
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeOut;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, fdxQuantized) == 76);

// A glyph's 1-bit picture: its top-left corner from the glyph origin (device pixels, y down),
// its size, and its rows top-down, each padded to a whole byte, the first pixel in the high bit.
struct GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
};
static_assert(sizeof(GLYPHBITS) == 20);
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};
static_assert(sizeof(GLYPHDEF) == 8);

// A 64-bit fixed-point pair: the 28.4 value in the high part of each.
struct POINTQF {
    LONGLONG x;
    LONGLONG y;
};
static_assert(sizeof(POINTQF) == 16);

// One glyph as FONTOBJ_cGetGlyphs answers it: its picture or outline and its metrics (28.4
// device units; the ink box in pixels from the glyph origin).
struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;          // the advance along the baseline
    FIX fxA;          // the leading bearing
    FIX fxAB;         // the bearing and the ink's width
    FIX fxInkTop;     // the ink above the baseline
    FIX fxInkBottom;  // the ink below it, negative
    RECTL rclInk;
    POINTQF ptqD;  // the advance as a device vector
};
static_assert(sizeof(GLYPHDATA) == 64);
static_assert(offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48);

// ---------------------------------------------------------------- Eng services of text

extern "C" {
// The glyph of `*phg` in the form `iMode` asks (FO_PATHOBJ: its outline as a path in 28.4 device
// units from the glyph origin, without the style GDI simulates; FO_GLYPHBITS: its picture);
// `*ppvGlyph` receives its GLYPHDATA, valid until the next call for this font. Answers 1, or 0
// for a glyph or mode it cannot give. Only one glyph a call.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The font's notional-to-device transform: design units (the face's fwdUnitsPerEm to the em,
// y up) to device pixels (y down), turned by the font's escapement; XFORMOBJ_bApplyXform with
// XF_LTOFX gives 28.4 device units. NULL for a font that is none of GDI's.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The metrics of the font's face, in its design units; NULL for a font that is none of GDI's.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);

// The glyph positions of a string in batches (one batch of all of them when `pgp` is set):
// bEnum answers TRUE while more batches follow, with the count and the positions of the next
// one; after the last, a count of 0. vEnumStart starts again from the first glyph.
void STROBJ_vEnumStart(STROBJ* pstro);
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
}
