// The units the pages show lengths in, and the small value services of the pages: decimal
// places, device pixels, margin quads and custom paper sizes.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

struct DddContext;

// Unit kinds of the display: lengths in hundredths of an inch, or in tenths of a millimetre.
constexpr int UNIT_INCH = 1;
constexpr int UNIT_MM = 2;

// The model's unit kind: UNIT_INCH for a model that measures in U.S. units, UNIT_MM for the
// others, -1 when the model does not say.
int GetModelUnitKind(DddContext* context);
// The unit kind of the settings: -1 when the model's kind or FuncID 270 cannot be read;
// UNIT_INCH for a U.S. model; otherwise UNIT_INCH when FuncID 270 holds 1, else UNIT_MM.
int GetUnitKind(const void* devmode, DddContext* context);
// The unit kind of a sheet's unit setting (1 inch, 0 millimetre).
int UnitKindOfSheetUnit(int sheet_unit);

// 1 and the decimal places a setting is shown with in the unit kind; 0 for a setting shown
// without them.
int GetDecimalPlaces(WORD func_id, int unit_kind, int* places);

// A length laid out for 96 pixels per inch in the device's pixels along the axis (88:
// LOGPIXELSX, anything else LOGPIXELSY).
int ScaleToDevicePixels(HDC dc, int value, int axis);

// A quad of four margins: side 0 to 3 one of them, side 4 all four. 1, or 0 for another side.
constexpr int QUAD_ALL_SIDES = 4;
int SetQuadValue(LONG quad[4], int side, LONG v0, LONG v1, LONG v2, LONG v3);
int GetQuadValue(const LONG quad[4], int side, LONG* v0, LONG* v1, LONG* v2, LONG* v3);

// The width and length of the custom paper slot of `paper_code` (tenths of a millimetre). 1
// when the slot is found and both are read.
int GetCustomPaperSize(const void* devmode, const void* settings, WORD paper_code, LONG* width, LONG* length,
                       int value_type);
