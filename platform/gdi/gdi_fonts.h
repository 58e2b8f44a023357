// Font families of a device context (EnumFontFamiliesW): the desktop's installed fonts, read
// through fontconfig, or a fixed list that a test installs.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/devmode.h"

// Font types of the enumeration.
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

constexpr int LF_FULLFACESIZE = 64;

// Pitch-and-family bits of a text metric.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct ENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

struct NEWTEXTMETRICW {
    TEXTMETRICW tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);

// The font is an ENUMLOGFONTW and the metric a NEWTEXTMETRICW; 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD font_type, LPARAM data);

extern "C" {
// Without a family: one call per family (its first style). With one: a call per style of that
// family (names compare without regard to case). The answer is the last callback's, or 1 when
// there was no call; 0 without a device context or callback.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data);
}

namespace gdi {

struct InstalledFont {
    std::u16string family;
    std::u16string style;
    std::u16string full_name;
    DWORD type = TRUETYPE_FONTTYPE;
    LONG weight = 400;
    BYTE italic = 0;
    BYTE pitch_and_family = 0;
};

// The fonts EnumFontFamiliesW reports from now on, in this order (tests).
void set_installed_fonts(const std::vector<InstalledFont>& fonts);
// Back to the desktop's fonts, read once per process.
void use_system_fonts();
// What is installed now: the fixed list, or the desktop's fonts by family and style.
std::vector<InstalledFont> installed_fonts();

// cairo and fontconfig were used (the pictures of windows draw with them too): their caches are
// let go once, when this library is, after its own faces.
void font_caches_used();

}  // namespace gdi
