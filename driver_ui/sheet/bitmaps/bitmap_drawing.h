// Drawing layer lists: opaque copies, or layers whose magenta pixels let what lies below show
// through, over a background of a pattern, a captured picture of the parent or the button face.
#pragma once

#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"

// The colour of the pixels a composed layer leaves out.
constexpr COLORREF kTransparentColour = RGB(255, 0, 255);
// PaintCtrlBackground's colours that stand for something else than themselves.
constexpr COLORREF kCapturedBackground = 0;           // the control's captured background
constexpr COLORREF kPatternBackground = 0x808000;     // a pattern of resource bitmap 374
constexpr int kBackgroundPatternBitmap = 374;

// A new mask of the picture's size compatible with the DC: white where the picture is magenta,
// black elsewhere; null on failure.
HBITMAP BuildTransparencyMask(HDC dc, HBITMAP bitmap, SIZE size);
// Draws the layer at its x and y, opaque or with magenta left out: non-zero on success.
BOOL DrawBitmapLayer(HDC dc, const BitmapLayer* layer, BOOL transparent);
// Fills the rectangle: kPatternBackground with the pattern, kCapturedBackground with the
// control's captured background when it has one, anything else with the button face.
void PaintCtrlBackground(HINSTANCE module, HWND control, HDC dc, const RECT* rect, COLORREF colour,
                         HPALETTE palette);
// The layers in list order onto the rectangle, the background first when asked; composed: in
// a memory picture first, every layer with magenta left out, then copied onto the DC. A layer
// that fails stops the drawing; what was composed is still copied. PICTURE_OK,
// PICTURE_BAD_ARGUMENT or PICTURE_FAILED.
WORD DrawBitmapLayers(HINSTANCE module, HWND control, HDC dc, const RECT* rect, const BitmapLayer* layers,
                      HPALETTE palette, BOOL composed, BOOL with_background, COLORREF colour);
// The same on the control's client area through its own DC.
WORD DrawBitmapLayersToWindow(HINSTANCE module, HWND control, const BitmapLayer* layers, HPALETTE palette,
                              BOOL composed, BOOL with_background, COLORREF colour);
