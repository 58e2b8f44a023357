// Memory DCs: a DC over a bitmap of the process, which GDI draws into itself (the window
// substitute's owner-drawn controls paint into one), with the bitmap calls, the system
// colours and icons drawn into a DC.
//
// A memory DC starts with a stock monochrome bitmap of 1 x 1 pixel selected, as on Windows,
// so that a bitmap compatible with it is monochrome too. Lines, shapes, paths, pattern blits
// (draw.h) and text (text.h) draw into the selected bitmap under the DC's clip and modes, all
// without antialiasing, as GDI's plain drawing is: each covered pixel takes the pen's, brush's
// or text colour through the binary raster operation (text: copied). BitBlt and StretchBlt
// from another memory DC combine its bitmap's nearest pixels with the brush and the
// destination through the ROP3 (a monochrome source in the text and background colours, a
// monochrome destination white where the source has its DC's background colour). Solid, hatched and pattern
// brushes paint (a pattern tiled from the brush origin). A monochrome bitmap takes every colour
// as black or white by its brightness. In a right-to-left layout a blit lands mirrored in the
// destination bitmap (its picture too, unless LAYOUT_BITMAPORIENTATIONPRESERVED); other
// drawing does not follow the layout.
#pragma once

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi.h"

// GetLayout and SetLayout.
constexpr DWORD LAYOUT_RTL = 0x00000001;
constexpr DWORD LAYOUT_BITMAPORIENTATIONPRESERVED = 0x00000008;

// GetPixel's answer for a point outside the bitmap or a DC that has none.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// DrawIconEx flags.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DI_NOMIRROR = 0x0010;

// The icon size of the display (GetSystemMetrics SM_CXICON, SM_CYICON).
constexpr int kIconSize = 32;

// System colours (GetSysColor).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

extern "C" {
// A bitmap of the size like the bitmap selected into the DC: monochrome for a memory DC that
// still has its stock bitmap, else 32 bits a pixel; its pixels are black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The bitmap's pixels in CreateBitmap's order (gdi.h; a DIB section's of other depths as 32
// bits): the bytes copied, at most `size`.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// Rows of the bitmap as a DIB of 1, 24 or 32 bits a pixel (DIB_RGB_COLORS), `first` and
// `count` in the DIB's row order (bottom-up unless the height is negative). With no bits and a
// bit count of 0 the header is filled in with the bitmap's own. The rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT first, UINT count, void* bits, BITMAPINFO* info, UINT usage);
// Rows of a DIB (as CreateDIBitmap reads them) into the bitmap; the rows copied.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT first, UINT count, const void* bits, const BITMAPINFO* info, UINT usage);
// GDI_ERROR for a DC that is not one.
DWORD GetLayout(HDC dc);
DWORD SetLayout(HDC dc, DWORD layout);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// The icon at (x, y) in `width` x `height` pixels (0: its own size, or the display's icon
// size with DI_DEFAULTSIZE): its mask ANDed and its image XORed (DI_NORMAL), or one of them;
// with a brush the rectangle is filled with it first. Memory DCs only.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background,
                UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// A fixed table of the colours of a plain desktop theme; 0 for an index it has no colour for.
DWORD GetSysColor(int index);
// A stock solid brush of the colour, never deleted.
HBRUSH GetSysColorBrush(int index);
}
