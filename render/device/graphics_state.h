// GraphicsStateCache: the one object of a document through which every drawing operation of the
// front end, and the job composition's page steps and sheet marks, reach the device layer. It remembers the last value of each drawing attribute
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
#include "render/device/engine_adapters.h"

struct DeviceChannel;
struct PDEV;

// Kinds of gs_SendJobBlock.
constexpr int GS_JOB_TRAILER = 0;
constexpr int GS_JOB_HEADER = 1;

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

// The axis: sent when it differs from the one sent last, taken as the one sent without sending
// it (a page being stored keeps it in a block), and read back.
int gs_SetAxis(GraphicsStateCache* cache, const float axis[6]);
int gs_NoteAxis(GraphicsStateCache* cache, const float axis[6]);
int gs_GetAxis(const GraphicsStateCache* cache, float axis[6]);

// The two mode words: mode 2 at 1 makes a page reset forget the pattern resolutions too.
int gs_SetModes(GraphicsStateCache* cache, LONG mode1, LONG mode2);
// Clears both pattern-resolution slots and the words behind them.
int gs_Invalidate(GraphicsStateCache* cache);
// Gives every cached value its reset value (the pattern resolutions too while mode word 2 is 1)
// and frees the raster-pattern copy.
int gs_ResetPage(GraphicsStateCache* cache);
// Replaces the cache word and answers the old one; 0 makes every value go out.
LONG gs_SetStateWord(GraphicsStateCache* cache, LONG word);
int gs_SetGraphicsMode(GraphicsStateCache* cache, LONG a, LONG b);
int gs_AdjustStroke(GraphicsStateCache* cache, LONG value);
// One slot for kind 1, one for every other kind.
int gs_SetPatternResolution(GraphicsStateCache* cache, BYTE kind, WORD resolution);

// Line attributes. Integer forms: a whole width within 16 bits, a whole miter limit within
// -128..127.
int gs_SetLineWidth(GraphicsStateCache* cache, float width);
int gs_SetLineCap(GraphicsStateCache* cache, LONG cap);
int gs_SetLineJoin(GraphicsStateCache* cache, LONG join);
int gs_SetMiterLimit(GraphicsStateCache* cache, float limit);
// A style other than 6 is cached; style 6 (a dash list) always goes out and makes the next
// plain style go out again.
int gs_SetLineType(GraphicsStateCache* cache, BYTE style, float offset, BYTE count, const float* dashes);
int gs_SetLineTypeInt(GraphicsStateCache* cache, BYTE style, LONG offset, BYTE count, const LONG* dashes);

// Draw modes, fills, colours and patterns; colour bytes are one gray byte (kind 3) or three
// (kind 4).
int gs_SetDrawMode(GraphicsStateCache* cache, LONG mode);
int gs_SetFillMode(GraphicsStateCache* cache, LONG mode);
int gs_SetRopMode(GraphicsStateCache* cache, LONG target, DWORD rop);
int gs_GetRopMode(const GraphicsStateCache* cache, BYTE* target, DWORD* rop);
int gs_SetSolidColor(GraphicsStateCache* cache, BYTE target, BYTE kind, const BYTE* colour);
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
int gs_InitClip(GraphicsStateCache* cache);
int gs_SetRectangleClip(GraphicsStateCache* cache, LONG left, LONG top, LONG right, LONG bottom);
int gs_ClipPath(GraphicsStateCache* cache);

// Paths; points in 28.4 fixed point. The integer forms take whole points within
// -0x80000..0x7FFFF and keep the current point.
int gs_InitPath(GraphicsStateCache* cache);
int gs_MovePoint(GraphicsStateCache* cache, LONG x, LONG y);
int gs_AddLinePath(GraphicsStateCache* cache, WORD count, const LONG* points);
int gs_AddBezierPath(GraphicsStateCache* cache, WORD count, const LONG* points);
int gs_ClosePath(GraphicsStateCache* cache);
int gs_DrawPath(GraphicsStateCache* cache);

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

// Job and pages.
int gs_EndJob(GraphicsStateCache* cache);
// A JobBlock of `length` bytes (its total size) for the engine's header or trailer (`kind`).
int gs_SendJobBlock(GraphicsStateCache* cache, DWORD length, const BYTE* block, int kind);
// The page's colour class, media byte, paper kind and custom size (tenths of a millimetre) are
// those the page set-up already put into the engine state's page records, which the page
// starts with; they are not sent again.
int gs_StartPage(GraphicsStateCache* cache, LONG colour_class, LONG media, LONG paper_kind, LONG custom_width,
                 LONG custom_height);
int gs_ShowPage(GraphicsStateCache* cache);
int gs_EndPage(GraphicsStateCache* cache);

// Job start: the flags packed as c | (b | a << 2) << 4, d and e sent as the smoothing values; the
// job composition calls it (2, 1, option byte, smoothing value, 0).
int gs_StartJob(GraphicsStateCache* cache, BYTE a, BYTE b, BYTE c, WORD d, WORD e);
int gs_WriteComment(GraphicsStateCache* cache);

// A run list as the replay decodes it from a recorded "C," command: the replay hands every
// decoded list over, and nothing is drawn from it.
struct RunListEntry {
    SHORT start_x;
    SHORT end_x;             // start x plus the run's length
    SHORT y;
};

// Does nothing and answers 0.
int gs_NoOp(const RunListEntry* runs, WORD count);
