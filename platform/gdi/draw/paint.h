// Hands drawing to a printer DC's driver: figures as the driver's path calls, rectangles of
// a pattern as DrvBitBlt. GDI draws nothing itself: a call the surface does not hook becomes
// one it hooks, and a driver's FALSE or DDI_ERROR fails the call.
#pragma once

#include <vector>

#include "platform/gdi/draw/draw_objects.h"

namespace gdi {

constexpr int kStroke = 1;
constexpr int kFill = 2;

// Strokes with the DC's pen and/or fills with its brush (`parts`), under its clip and modes;
// `flags` adds PO_ELLIPSE for an ellipse. TRUE when nothing is to be drawn.
BOOL paint_figures(Dc& dc, std::vector<Figure> figures, int parts, FLONG flags);
// A rectangle of the device painted with a brush (by handle) and a ROP3 of pattern and
// destination.
BOOL paint_rect(Dc& dc, const RECTL& rect, void* brush, BYTE rop3);

// The BRUSHOBJ of a brush (by handle) for the DC's driver, kept with its realisation while the DC
// uses it; NULL for no brush or a null one, or (with the last error) a pattern it cannot copy.
BRUSHOBJ* fill_brush_object(Dc& dc, const DrawTarget& t, void* brush);

// A driver call's answer as the drawing call's: TRUE, or FALSE with the driver's error (or a
// general one) for FALSE or DDI_ERROR.
BOOL driver_answer(BOOL driver);
// A call the surface does not hook: FALSE with ERROR_NOT_SUPPORTED.
BOOL not_hooked();

// The figures with every Bézier run turned into lines, for a driver that draws no curves.
std::vector<Figure> flatten_figures(const std::vector<Figure>& figures);

}  // namespace gdi
