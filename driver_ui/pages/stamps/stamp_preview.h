// The stamp preview: the three preview controls (1451 on the stamp tab, 1453 in the text stamp
// dialogs, 1470 in the bitmap stamp dialogs) subclassed and painted with the current stamp on
// a miniature page, off-screen and through a 16-colour palette.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/stamp_palette.h"
#include "driver_ui/sheet/control_kinds.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"

// The pictures of the miniature page and the page area's origin within them.
constexpr int kLandscapePagePicture = 529;
constexpr int kPortraitPagePicture = 530;
constexpr int kPageAreaInset = 2;

// The item handler of the three previews: on WM_INITDIALOG the control is subclassed with
// StampPreviewProc (the sheet keeps the first previous procedure) and loses WS_EX_LAYOUTRTL;
// on activation and refresh (and for 1470 on WM_PAINT) it is painted again. Never the kind's
// default; 0.
LONG_PTR StampPreviewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                 void* descriptor);
// The previews' window procedure: paints WM_PAINT; 1451 captures its background on
// WM_ERASEBKGND; everything else goes to the previous procedure.
LRESULT StampPreviewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Draws a packed DIB (header, colour table, pixels) with StretchDIBits and DIB_RGB_COLORS into
// the destination; without a DIB the destination is filled by PatBlt with the operation.
// The block is checked (ReadDibHeader) before its bits are read. TRUE, or FALSE.
BOOL DrawDib(HDC dc, const RECT* destination, HGLOBAL dib, const RECT* source, DWORD rop);

// The preview's palette for the settings: the seven colour samples, the stamp colour (301) and
// their tints, grey when `grey`. The caller deletes it.
HPALETTE CreateStampPalette(const void* devmode, const void* settings, bool grey);

// The page picture for the orientation (7: 1 portrait) centred in `client` of the DC on the
// background (none: nothing behind it); *area gets the page area (106 x 151, or 151 x 106
// for landscape) and *picture_width the picture's width. TRUE, or FALSE without the picture.
constexpr COLORREF kNoBackground = 0xFFFFFFFF;
BOOL DrawPreviewPage(HDC dc, const RECT* client, LONG orientation, COLORREF background, RECT* area, LONG* picture_width);

// Paints the stamp of the settings onto the page area of the DC: the text with its frame, or
// the bitmap. `page` is the dialog whose sheet resolves the font and owns the loader's boxes.
// 1 when something (or nothing, for an empty stamp) was painted, 0 when a step failed.
int PaintStampPreview(HDC dc, HWND page, const RECT* area, LONG picture_width, const void* devmode,
                      const void* settings, bool grey);

// Draws a frame of the style (1 rectangle: a four-point polygon; 2 circle: its bounding
// rectangle in points[0..3]) with the pen and no brush. TRUE, or FALSE.
BOOL DrawStampFrame(HDC dc, int frame_style, const LONG points[8], const LOGPEN* pen);
