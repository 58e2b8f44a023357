// The stamp preview's numbers: the font and pen scaled to the miniature page, the frame box
// around the text, and the size, place and tiling of a bitmap stamp.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/devmode.h"
#include "platform/win32/types.h"

// The page area of the preview in pixels: portrait (orientation 1) and landscape.
constexpr LONG kStampPageShortSide = 106;
constexpr LONG kStampPageLongSide = 151;
constexpr LONG kDefaultPreviewResolution = 600;
constexpr LONG kDefaultPixelsPerMetre = 3780;  // 96 dpi, for a bitmap that states none

// The resolution r the preview scales by: the print quality (setting 20) when above 0, else
// 600, so that no code or 0 divides by zero.
LONG StampPreviewResolution(LONG print_quality);

// The text stamp's font settings.
struct StampFontSettings {
    LONG print_quality;  // 20
    LONG size;           // 306, points
    LONG width;          // 319
    LONG angle;          // 311, tenths of a degree
    LONG weight;         // 307
    BYTE italic;         // 308
};

// Scales `font` to the preview, s = 106 / (r * 202 / 25.4): height -(max(4, MulDiv(size, r,
// 72) * s)), width MulDiv(width, r, 72) * s, escapement and orientation the angle, weight and
// italic as set; its other fields stay. The frame pen is MulDiv(size, r, 72) * 0.06 * s wide,
// at least 1.
void ScaleStampFont(const StampFontSettings& settings, LOGFONTW* font, LONG* pen_width);

constexpr int STAMP_FRAME_NONE = 0;
constexpr int STAMP_FRAME_RECTANGLE = 1;
constexpr int STAMP_FRAME_CIRCLE = 2;

// The box a text stamp takes and where its text lies in it.
struct StampBox {
    LONG width;
    LONG height;
    LONG text_x;
    LONG text_y;
};

// From the measured text (w, h; an italic text is h * 0.2679492 wider) and the pen width p:
// no frame w x h with the text at the origin; a rectangle w * 1.2 + p by h * 1.2 + p; a
// circle a square of sqrt(w^2 + h^2) + 2p; with a frame the text is centred. 0 for another
// frame style.
int ComputeStampBox(int frame_style, LONG text_width, LONG text_height, bool italic, LONG pen_width, StampBox* box);

// The bitmap stamp drawn on the preview, in preview pixels: on each axis the image's size in
// metres (pixels over pixels per metre, 3780 when below 1) times the scale (setting 1856,
// per mille) over the millimetres of one preview pixel. 0 (nothing to draw) when either side
// comes out at 0 or less.
int StampBitmapSize(const BITMAPINFOHEADER& header, LONG scale, double mm_per_pixel, SIZE* drawn);

// Millimetres of one preview pixel for bitmap stamps: 210 (portrait) or 297 over the page
// picture's width in pixels.
double StampBitmapMmPerPixel(bool portrait, LONG picture_width);

// Where a bitmap of size `image` lies on a page of size `page` for the position (setting 303:
// column in the high byte, row in the low byte, 1 to 3 each); any other value is top-left.
POINT StampBitmapOrigin(WORD position, SIZE page, SIZE image);

// The tiles of a repeated bitmap, from the top-left corner to the page edge; 0 when the image
// has no size.
int StampBitmapTiles(SIZE page, SIZE image, LONG* columns, LONG* rows);
