// Drawing on a device context: pens, brushes, modes, saved states and origins, lines, shapes,
// paths, pattern blits, device-independent bitmaps and clip regions (in device units). On a printer DC each call reaches the driver as a path call
// (DrvStrokePath, DrvFillPath, DrvStrokeAndFillPath) or as DrvBitBlt; GDI draws nothing itself.
#pragma once

#include "platform/gdi/gdi.h"

struct HPEN__;
struct HBRUSH__;
struct HRGN__;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HRGN = HRGN__*;
using FLOAT = float;

// Object types (GetObjectType) of drawing objects.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_EXTPEN = 11;

// Stock objects (GetStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Pen styles.
constexpr DWORD PS_SOLID = 0;
constexpr DWORD PS_DASH = 1;
constexpr DWORD PS_DOT = 2;
constexpr DWORD PS_DASHDOT = 3;
constexpr DWORD PS_DASHDOTDOT = 4;
constexpr DWORD PS_NULL = 5;
constexpr DWORD PS_INSIDEFRAME = 6;
constexpr DWORD PS_USERSTYLE = 7;
constexpr DWORD PS_ALTERNATE = 8;
constexpr DWORD PS_STYLE_MASK = 0x0000000F;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
constexpr DWORD PS_ENDCAP_MASK = 0x00000F00;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
constexpr DWORD PS_JOIN_MITER = 0x00002000;
constexpr DWORD PS_JOIN_MASK = 0x0000F000;
constexpr DWORD PS_COSMETIC = 0x00000000;
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr DWORD PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERNPT = 6;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Polygon fill modes and background modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mapping modes: only MM_TEXT, logical units that are device pixels.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_ANISOTROPIC = 8;

// Ternary raster operations of PatBlt and the blits (the ROP3 in bits 16 to 23).
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATPAINT = 0x00FB0A09;

// MaskBlt's pair of raster operations: `fore` where the mask is 1, `back` where it is 0.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

// Stretching modes (SetStretchBltMode).
constexpr int STRETCH_ANDSCANS = 1;
constexpr int STRETCH_ORSCANS = 2;
constexpr int STRETCH_DELETESCANS = 3;
constexpr int STRETCH_HALFTONE = 4;

// Region combinations and the kinds of region a call answers.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);

struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};
static_assert(sizeof(EXTLOGPEN) == 32);

extern "C" {
// The DC's state: SaveDC answers the new depth of saved states (0 on failure); RestoreDC puts
// back a saved state, the last one for -1 (negative: counted back from the last), the one of
// that depth for a positive number, dropping it and every later one.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
// Logical points are device points moved by the origins: device = logical - window origin +
// viewport origin. SetMapMode takes MM_TEXT only and answers the previous mode (0 on failure).
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);

// Pens: a width of 0 or 1 makes a cosmetic pen (one pixel wide); a wider one is geometric with
// round ends and joins. ExtCreatePen takes the type, ends and joins from the style; a user
// style is `cStyle` dash and gap lengths.
HPEN CreatePen(int style, int width, COLORREF colour);
// CreatePen of the record's style, width (lopnWidth.x) and colour.
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD cStyle, const DWORD* pstyle);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Pens, brushes and regions (a region is copied as the clip); answers the object replaced, or
// the region kind for a region, NULL (ERROR) on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* previous);

// Lines and shapes. Rectangle and Ellipse draw inside left..right-1, top..bottom-1.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);

// Paths: between BeginPath and EndPath the calls above add figures instead of drawing.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

// Pattern brushes: the brush keeps its own copy of the picture. A 1-bit bitmap's brush draws its
// 0 bits in the DC's text colour and its 1 bits in its background colour; a packed bitmap's
// (header, colour table, rows) draws in its own colours.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage);

// Pattern blits: the ROP3 may use the brush and the destination, not a source.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Blits from the bitmap selected into a memory DC (its logical units moved by its own origins)
// through a ROP3 of source, brush and destination. On a printer DC a blit of the same size
// reaches the driver as DrvCopyBits (SRCCOPY, when hooked) or DrvBitBlt, a stretched or mirrored
// one (negative extents mirror) as DrvStretchBlt (SRCCOPY) or DrvStretchBltROP, and one the
// surface does not hook as GDI's own EngBitBlt or EngStretchBltROP. BitBlt cuts the source to
// its bitmap and the destination with it; StretchBlt's source must lie inside its bitmap. An
// operation without a source is a PatBlt. Only printer DCs are drawn on here.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, int width_src,
                int height_src, DWORD rop);
// BitBlt through a monochrome mask: MAKEROP4's foreground operation where the mask's bit is 1,
// its background operation where it is 0; without a mask, the foreground operation alone.
BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int x_src, int y_src, HBITMAP mask,
             int x_mask, int y_mask, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// A rectangle of a device-independent bitmap (1, 4, 8, 16, 24 or 32 bits, BI_RGB or
// BI_BITFIELDS, colours from its table) to a rectangle of the DC through a ROP3 of source,
// brush and destination, reaching the driver as StretchBlt does; on a memory DC each pixel
// takes the nearest picture pixel, as StretchBlt between memory DCs does. The source rectangle counts
// rows from the picture's bottom for a bottom-up bitmap and must lie inside the picture;
// negative extents mirror. The rows copied, 0 on failure.
int StretchDIBits(HDC dc, int x_dest, int y_dest, int width_dest, int height_dest, int x_src, int y_src,
                  int width_src, int height_src, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// A rectangle of a device-independent bitmap copied at its size (SRCCOPY), from scans of it: the
// caller's bits hold `scans` rows from `first_scan` on, counted as the picture lies in memory
// (from the bottom for a bottom-up bitmap), and so is `y_src`; what the rectangle has outside
// those scans is not drawn. The scans given, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x_dest, int y_dest, DWORD width, DWORD height, int x_src, int y_src,
                      UINT first_scan, UINT scans, const void* bits, const BITMAPINFO* info, UINT usage);

// Regions and the clip of a DC (device units, right and bottom edges outside).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int GetRgnBox(HRGN region, RECT* box);
int OffsetRgn(HRGN region, int x, int y);
// A null region removes the clip.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);
}
