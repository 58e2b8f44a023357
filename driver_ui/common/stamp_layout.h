// The geometry of stamps and of header and footer texts: where a turned box lies in its area,
// how it repeats over the area, and its frame's outline. All in device pixels of the printer
// DC; the stamp preview of the property pages uses the same layout.
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/gdi/draw/draw.h"

struct FloatPair {
    float x;  // or a width
    float y;  // or a height
};

// A box turned by the stamp angle a and placed in its area: placement i of a box point (x, y)
// is (x m11 + y m12 + offsetX + tileWidth (i mod columns), x m21 + y m22 + offsetY +
// tileHeight (i div columns)); without columns and rows the tile terms are absent.
struct StampLayout {
    float m11;  // cos a
    float m12;  // sin a
    float m21;  // -sin a
    float m22;  // cos a
    float offsetX;
    float offsetY;
    float tileWidth;
    float tileHeight;
    WORD columns;  // 0 for a single placement
    WORD rows;
};
static_assert(sizeof(StampLayout) == 36);

// Position codes: bits 8-11 the horizontal alignment, bits 0-3 the vertical one; 0 repeats the
// stamp over the whole area.
constexpr WORD kStampRepeat = 0;
constexpr WORD kStampAlignCentre = 0x200;
constexpr WORD kStampAlignRight = 0x300;
constexpr WORD kStampAlignMiddle = 2;
constexpr WORD kStampAlignBottom = 3;

// Frame kinds of a text stamp.
constexpr WORD kStampNoFrame = 0;
constexpr WORD kStampRectangle = 1;
constexpr WORD kStampCircle = 2;  // also the layout mode that turns the box about its centre

constexpr DWORD kStampMaxPlacements = 0x7FFFFFF;

// Fills the layout of a box turned by `angle` degrees (-90 to 90) in an area: 1 for a single
// placement, columns x rows (at most kStampMaxPlacements) for a repeated one, -1 for a missing
// argument. Columns and rows are at most 65535.
int ComputeStampLayout(const FloatPair* area, const FloatPair* box, SHORT angle, WORD mode, WORD position,
                       StampLayout* layout);
// Placement `index` of a box point (row by row for a repeated layout): 0, or -1 for a missing
// argument or an index past the layout's placements.
int MapStampPoint(const StampLayout* layout, const FloatPair* point, DWORD index, FloatPair* result);
// The outline of a frame of `frame_size` whose top-left corner before the layout is `origin`,
// inset by half the pen's width: a rectangle's four corners, or a circle's bounding rectangle
// in points[0..3]. 1, or 0 for another kind or a placement the layout does not have.
int ComputeStampFramePoints(const StampLayout* layout, WORD kind, const FloatPair* origin, const FloatPair* frame_size,
                            const LOGPEN* pen, DWORD index, LONG points[8]);
// The size of a drawing's area: frame A of the page for a non-zero choice, frame B for 0.
int GetStampAreaSize(HDC dc, const PrvPageFrame* frame, WORD area_choice, FloatPair* size);
