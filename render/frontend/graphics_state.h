// GraphicsStateCache: the one object of a document through which every drawing operation of the
// front end reaches the device layer. It remembers the last value of each drawing attribute
// it sent and forwards an attribute only when it changed; it chooses the integer form of an
// operation where the values allow it and the float form otherwise; it keeps the current point
// of integer path segments. Operations without state pass straight through.
//
// A cached operation compares only while the cache word is non-zero (0 makes every value go
// out) and stores a value only once the device layer took it, so a failed send is repeated by
// the next request. Every operation answers 0, or -1 when the device layer failed (or without
// a cache).
//
// Life: gs_Create at the document start -> gs_ResetPage at each page and sheet -> gs_Destroy at
// the document's clean-up.
#pragma once

#include "platform/win32/types.h"
#include "render/graphics_steps.h"
#include "render/job/engine_adapters.h"

struct DeviceChannel;
struct PDEV;

// Brush targets.
constexpr BYTE GS_TARGET_STROKE = 1;
constexpr BYTE GS_TARGET_FILL = 2;

struct GsRasterPattern {
    LONG origin[2];
    BYTE target;
    BYTE kind;
    BYTE bits;
    SHORT width;
    SHORT height;
    BYTE flag;
    LONG length;
    BYTE* data;              // the copy of the pattern's data, or none
};

struct GsPatternBackground {
    BYTE target;
    BYTE kind;
    BYTE flag;
    LONG colour;
};

// The values last sent, with the value each takes at a page reset.
struct GsCachedValues {
    LONG cache_word;         // not reset; 1 at allocation, 0: nothing compares equal
    BYTE axis[24];           // zero
    float line_width;        // 0
    LONG line_join;          // -1 (the argument's low byte, signed)
    LONG line_cap;           // -1
    float miter_limit;       // -1.0
    LONG stroke_adjustment;  // -1
    SHORT fill_rule;         // 0
    SHORT draw_mode;         // 0
    BYTE rop_target;         // 0
    LONG rop_value;          // not reset
    BYTE solid_target;       // 0
    BYTE solid_kind;         // 0
    LONG solid_colour;       // -1
    SHORT word1;
    BYTE line_style;         // 255
    GsRasterPattern raster;  // data freed
    GsPatternBackground background;  // all 0
    LONG graphics_mode[2];   // -1, -1
    SHORT words2[2];
    SHORT pattern_resolution[2];  // kind 1, every other kind; cleared by gs_Invalidate
    SHORT word3;
    BYTE bytes24[24];
};

struct GraphicsStateCache {
    LONG mode1;              // 1 after creation
    LONG mode2;              // 1 after creation: a page reset also forgets the pattern resolutions
    LONG float_only;         // every operation of two forms takes its float form
    LONG values_present;
    LONG engine_value;
    LONG point_known;        // the current point below is known
    LONG point_x;            // device pixels
    LONG point_y;
    GsCachedValues* values;
    DeviceChannel* channel;
    LONG cleared;
    DWORD protocol_version;  // setting 8205 at creation
    LONG axis_sent;          // cleared whenever the axis is sent or the cache word swapped
    LONG version_class;      // 1 Windows major version 4 or lower, 2 for 5.0, 3 later
};

// A cache for the PDEV's document channel, also for an engine value of 0 (a form
// registration's); none without a PDEV or when the values record or the version cannot be had.
GraphicsStateCache* gs_Create(PDEV* pdev, LONG engine_value);
int gs_Destroy(GraphicsStateCache* cache);

// gs_SetAxis, gs_NoteAxis, and the mode, reset, line, draw, clip and path operations the job
// composition calls: render/graphics_steps.h.
int gs_GetAxis(const GraphicsStateCache* cache, float axis[6]);

// Line attributes. Integer forms: a whole width within 16 bits, a whole miter limit within
// -128..127.
int gs_SetMiterLimit(GraphicsStateCache* cache, float limit);
// A style other than 6 is cached; style 6 (a dash list) always goes out and makes the next
// plain style go out again.
int gs_SetLineTypeInt(GraphicsStateCache* cache, BYTE style, LONG offset, BYTE count, const LONG* dashes);

// Fills, colours and patterns; colour bytes are one gray byte (kind 3) or three (kind 4).
int gs_SetFillMode(GraphicsStateCache* cache, LONG mode);
int gs_GetRopMode(const GraphicsStateCache* cache, BYTE* target, DWORD* rop);
// The hatch code of a brush's hatch style: the six standard styles, in their order, 2 to 7;
// any other style 1.
BYTE gs_HatchCode(ULONG style);
// A hatch pattern of the brush's hatch style; the integer form while both origin values fit 16
// bits. Afterwards the solid colour and the raster pattern go out again when asked for.
int gs_SetHatchPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, ULONG style,
                       const BYTE* colour);
int gs_SetMaskPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                      WORD width, WORD height, const BYTE* mask);
int gs_SetRasterPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                        WORD height, BYTE flag, DWORD length, const BYTE* data);
int gs_SetPatternBackground(GraphicsStateCache* cache, BYTE target, BYTE kind, BYTE flag, const BYTE* colour);
// The pattern of marks drawn inside an overlay bracket: an 8 × 8 mask in `rgb` over a
// background of black, flag 2.
int gs_SetOverlayPattern(GraphicsStateCache* cache, BYTE target, DWORD rgb);

// Clip; a rectangle of device pixels.
int gs_SetRectangleClip(GraphicsStateCache* cache, LONG left, LONG top, LONG right, LONG bottom);
int gs_ClipPath(GraphicsStateCache* cache);

// Paths; points in 28.4 fixed point. The integer forms take whole points within
// -0x80000..0x7FFFF and keep the current point.
int gs_ClosePath(GraphicsStateCache* cache);
int gs_AddBezierPath(GraphicsStateCache* cache, WORD count, const LONG* points);

// Shapes. The ellipse arc: centre and radii as floats (a whole y radius would squash an
// ellipse of a fractional height), the start and sweep angles (degrees) as integers.
int gs_DrawEllipseArc(GraphicsStateCache* cache, float cx, float cy, float rx, float ry, LONG start, LONG sweep);
// A rectangle in 28.4 fixed point, and one in device pixels.
int gs_DrawRectangle(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1);
int gs_DrawRectangleInt(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1);

// Images: the command (with the tail of a compressed image), then the data runs.
int gs_DrawImage(GraphicsStateCache* cache, const ImageCommandRecord* image);
int gs_DrawImageMask(GraphicsStateCache* cache, const ImageMaskCommandRecord* mask);
int gs_SendImageData(GraphicsStateCache* cache, const BYTE* bytes, DWORD length);
// A glyph record at (x, y); the integer position while both are whole values within 16 bits.
int gs_DrawDataFont(GraphicsStateCache* cache, float x, float y, const BYTE* glyph);

// Job and pages: gs_StartJob, gs_EndJob, gs_SendJobBlock, gs_StartPage, gs_ShowPage and gs_EndPage
// in render/graphics_steps.h.
int gs_WriteComment(GraphicsStateCache* cache);
