// Printer device contexts and their documents: CreateDCW of a printer loads the printer's
// driver (its rendering module through the DRVFN table, its user-interface module for the
// document events), and the document calls reach both modules and the spooler.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/devmode.h"

constexpr int SP_ERROR = -1;

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;  // none: the job goes to the printer's port
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
static_assert(sizeof(DOCINFOW) == 40);

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMMARKERS = 20;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int PDEVICESIZE = 26;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int BLTALIGNMENT = 119;
constexpr int SHADEBLENDCAPS = 120;

// Technologies (TECHNOLOGY).
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// What GDI offers every printer DC, since it hands each drawing call to the driver.
constexpr int CC_CIRCLES = 1, CC_PIE = 2, CC_CHORD = 4, CC_ELLIPSES = 8, CC_WIDE = 16, CC_STYLED = 32,
              CC_WIDESTYLED = 64, CC_INTERIORS = 128, CC_ROUNDRECT = 256;
constexpr int LC_POLYLINE = 2, LC_MARKER = 4, LC_POLYMARKER = 8, LC_WIDE = 16, LC_STYLED = 32, LC_WIDESTYLED = 64,
              LC_INTERIORS = 128;
constexpr int PC_POLYGON = 1, PC_RECTANGLE = 2, PC_WINDPOLYGON = 4, PC_SCANLINE = 8, PC_WIDE = 16, PC_STYLED = 32,
              PC_WIDESTYLED = 64, PC_INTERIORS = 128;
constexpr int CP_RECTANGLE = 1;
constexpr int RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8, RC_GDI20_OUTPUT = 0x10,
              RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_BIGFONT = 0x400,
              RC_STRETCHBLT = 0x800, RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000;

// Standard escapes that need GDI to know the output size (Escape).
constexpr int QUERYESCSUPPORT = 8;
constexpr int SETCOPYCOUNT = 17;
constexpr int GETTECHNOLOGY = 20;

extern "C" {
// CreateDCW(driver, printer name, output, DEVMODE) makes a printer DC when `device` names a
// printer (`driver` is then "WINSPOOL" or null); `init` is the application's DEVMODE, else
// the printer's own. ResetDCW changes the DC's DEVMODE, also inside a document.
HDC ResetDCW(HDC dc, const DEVMODEW* devmode);
int GetDeviceCaps(HDC dc, int index);

// Documents: StartDocW answers the spooler's job id, the others a value above 0; SP_ERROR on
// failure. EndDoc ends a page left open; DeleteDC aborts a document left open.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// Escapes to the driver (DrvEscape) with the caller's sizes and buffers: the driver's answer.
int ExtEscape(HDC dc, int escape, int input_size, LPCSTR input, int output_size, LPSTR output);
// Escape knows no output size: the escapes of the table in printer/escapes.cpp get theirs,
// any other reaches the driver with an output size of 0.
int Escape(HDC dc, int escape, int input_size, LPCSTR input, LPVOID output);
}
