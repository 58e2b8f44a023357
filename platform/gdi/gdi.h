// GDI substitute (gdi32/user32-like): device contexts, bitmaps, palettes and icons as opaque
// handles. Each concern has its own source file; records are byte-exact.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct HDC__;
struct HBITMAP__;
struct HICON__;
struct HPALETTE__;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using HICON = HICON__*;
using HPALETTE = HPALETTE__*;
using HGDIOBJ = void*;

using COLORREF = DWORD;  // 0x00BBGGRR

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// Colours relative to the palette selected into the DC: an entry of it, or the RGB matched
// to it.
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// Object types (GetObjectType).
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

// Stock objects (GetStockObject).
constexpr int DEFAULT_PALETTE = 15;

// Device-independent bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// CreateIconFromResourceEx and LoadImageW flags.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
static_assert(sizeof(RGBTRIPLE) == 3);

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32);

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
static_assert(sizeof(DIBSECTION) == 104);
static_assert(offsetof(DIBSECTION, dshSection) == 88);

// PALETTEENTRY flags.
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
static_assert(sizeof(ICONINFO) == 32);

extern "C" {
// Device contexts (gdi_dc.cpp): only the display device "DISPLAY" is known.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* init);
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Palettes (gdi_palette.cpp).
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);

// Bitmaps (gdi_bitmap.cpp): a device bitmap of the display, 32 bits a pixel.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// Bitmaps of bits (gdi_dib_section.cpp). A DIB section of 1 to 32 bits, BI_RGB or BI_BITFIELDS,
// zeroed, its colours from the table (DIB_PAL_COLORS: from the DC's palette); `*bits` receives
// its rows, laid out as the header says. Sections of a file mapping are not made.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A device bitmap of 1 (monochrome), 24 or 32 bits; `bits` (or none: zeroed) holds its rows
// top-down, each a whole number of 16-bit words.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);

// Memory DCs (gdi_memory_dc.cpp): a DC whose surface is the bitmap selected into it (SelectObject),
// a 1 x 1 monochrome one at first. A bitmap is selected into one memory DC at a time.
HDC CreateCompatibleDC(HDC dc);

// Icons (gdi_icon.cpp): the icon copies both bitmaps.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// An icon of a resource image (a DIB of twice the icon's height, the image's rows then the
// mask's, or a PNG picture), stretched to width x height unless they are 0 (then its own size,
// or the display's icon size with LR_DEFAULTSIZE); only icons (`icon` TRUE) are read.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int width, int height,
                               UINT flags);
// Copies of the icon's mask (monochrome, 1: transparent) and image (32 bits a pixel), which
// the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// Objects (gdi_objects.cpp).
HGDIOBJ GetStockObject(int which);
DWORD GetObjectType(HGDIOBJ object);
// BITMAP for bitmaps, the WORD entry count for palettes; the bytes written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* out);
BOOL DeleteObject(HGDIOBJ object);
}
