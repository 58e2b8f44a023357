// The rendering engine "dvhbre.dll": the 59 HB_* entry points the rendering module binds by
// name, and two exports for tests (the call log and a failure switch).
//
// Every entry but HB_Initialize takes the engine handle first and answers 0 for success and
// -1 for failure. Counts and 16-bit values are WORD; coordinates are floats in the units of
// the current axis, which maps them to device dots of the sheet (x right, y down).
//
// Codes: targets 1 pen (strokes) and 2 brush (fills, images, glyphs), 3 both; colour kinds 3
// gray (one byte that counts ink: 0 white, 255 black) and 4 triplets (blue, green, red);
// draw modes 1 stroke, 2 fill, 3 fill then stroke; fill modes 1 even-odd, 2 winding; caps 1
// butt, 2 round, 3 square; joins 1 miter, 2 round, 3 bevel; line types 1 solid, 6 dashed.
// Angles are degrees, counter-clockwise as the sheet is seen.
#pragma once

#include "outside/render_engine/hb_records.h"

// The 59 entry points in the rendering module's slot order (slot 1 first), for tables that
// bind them by name: X(name) for each HB_name.
#define HB_ENTRY_POINTS(X)                                                                                            \
    X(SetAxis) X(InitClip) X(SetRectangleClip) X(ClipPath) X(SetLineWidth) X(SetLineCap) X(SetLineJoin)             \
    X(SetMiterLimit) X(SetLineType) X(AdjustStroke) X(SetFillMode) X(SetDrawMode) X(SetRopMode) X(SetSolidColor)    \
    X(SetHatchPattern) X(SetMaskPattern) X(SetRasterPattern) X(SetGraphicsMode) X(InitPath) X(ClosePath)           \
    X(DrawPath) X(AddLinePath) X(AddRectanglePath) X(DrawLine) X(DrawScanline) X(DrawRectangle) X(DrawImageMask)   \
    X(DrawImage) X(DrawFont) X(StartJob) X(EndJob) X(StartPage) X(EndPage) X(ShowPage) X(SetPatternResolution)     \
    X(SetColorParameter) X(MovePoint) X(Initialize) X(Finalize) X(GetMemSize) X(AddEllipseArcPath)                 \
    X(AddEllipseChordPath) X(AddEllipsePiePath) X(AddBezierPath) X(AddRoundRectanglePath) X(DrawCircleArc)         \
    X(DrawEllipseArc) X(DrawEllipseChord) X(DrawCirclePie) X(DrawEllipsePie) X(DrawBezier) X(DrawRoundRectangle)   \
    X(SetLogFont) X(DrawCodeFont) X(DrawDataFont) X(SendJobHeader) X(SendJobTrailer) X(ErrorFinalize)              \
    X(SetRasterSmoothingMode)

extern "C" {

// ---- Engine life ----------------------------------------------------------------------------

// Called once per document: checks the size words of the records (null on a wrong one),
// answers the output kind in word 22 of the integer block, keeps the printer handle at
// offset 8 of the engine path. The data path is read during the call only.
void* HB_Initialize(HbJobInfo* job_info, HbEnginePath* engine_path, HbIntBlock* int_block,
                    HbColorBlock* color_block, HbDebugPath* debug_path, HbDataPath* data_path);
// Called at the end of the document: frees the engine; writes nothing.
int HB_Finalize(void* h);
// Never called by the module: frees the engine like HB_Finalize and answers 0.
int HB_ErrorFinalize(void* h);
// Never called by the module: answer 0 and do nothing.
int HB_GetMemSize(void* h);
int HB_DrawScanline(void* h);
int HB_DrawFont(void* h);
int HB_SetLogFont(void* h);
int HB_DrawCodeFont(void* h);

// ---- Job -------------------------------------------------------------------------------------

// Starts the job; the header, pages and trailer follow.
int HB_StartJob(void* h, WORD mode);
// Called right after HB_StartJob when its mode was 0.
int HB_SetRasterSmoothingMode(void* h, WORD first, WORD second);
// Writes the block's payload as it comes, then opens the printer-language session.
int HB_SendJobHeader(void* h, const BYTE* block);
// Closes the session, then writes the block's payload.
int HB_SendJobTrailer(void* h, const BYTE* block);
// Ends the job; closes a session no trailer closed.
int HB_EndJob(void* h);

// ---- Pages ----------------------------------------------------------------------------------

// Opens a white sheet of the extension's paper size in dots (gray when its colour word is
// 1); opens the session when no header did. The clip and the path start afresh; the axis
// and the other drawing state carry on from the page before.
int HB_StartPage(void* h, const HbPageExtension* extension, const HbEnginePath* engine_path,
                 const HbPageRecord* page_record);
// Called right after HB_StartPage.
int HB_SetColorParameter(void* h, const HbColorBlock* color_block);
// Writes the sheet as one page of printer data (and its picture when asked for).
int HB_ShowPage(void* h);
// Drops the sheet.
int HB_EndPage(void* h, void* reserved);

// ---- Drawing state --------------------------------------------------------------------------

// The axis (m0..m5: x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5) for what follows; points
// already in the path stay where they are.
int HB_SetAxis(void* h, float m0, float m1, float m2, float m3, float m4, float m5);
int HB_SetLineWidth(void* h, float width);
int HB_SetLineCap(void* h, WORD cap);
int HB_SetLineJoin(void* h, WORD join);
int HB_SetMiterLimit(void* h, float limit);
int HB_SetLineType(void* h, WORD style, float base, WORD count, const float* values);
int HB_AdjustStroke(void* h, LONG value);
int HB_SetFillMode(void* h, WORD mode);
int HB_SetDrawMode(void* h, WORD mode);
// ROP kind 1 binary code (1 to 16), 2 ROP3 byte, 3 ROP4 (low byte where a mask bit is 1).
int HB_SetRopMode(void* h, WORD kind, DWORD rop);
int HB_SetSolidColor(void* h, WORD target, WORD kind, const BYTE* colour);
// Hatch code = the low nibble (2 horizontal, 3 vertical, 4 forward diagonal, 5 backward
// diagonal, 6 cross, 7 diagonal cross); background mode 2 opaque, 1 transparent.
int HB_SetHatchPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bg_kind, DWORD hatch_high,
                       const BYTE* colour, const BYTE* bg_colour, WORD bg_mode, BYTE hatch_low);
// A 1-bit pattern, rows of (width + 7) / 8 bytes: a 0 bit is the colour, a 1 bit the background.
int HB_SetMaskPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bg_kind, DWORD format,
                      const BYTE* colour, const BYTE* bg_colour, WORD bg_mode, WORD width, WORD height,
                      const BYTE* mask);
// Pixels of 8-bit components (kind 4 triplets, kind 3 gray), rows packed; `length` is the
// data length, or its low 16 bits.
int HB_SetRasterPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bits, WORD width,
                        WORD height, WORD flag, DWORD length, const BYTE* data);
// Pattern pixels per inch: each pattern pixel covers device resolution / this many dots.
int HB_SetPatternResolution(void* h, WORD resolution);
int HB_SetGraphicsMode(void* h, WORD b, WORD a);

// ---- Clip -----------------------------------------------------------------------------------

int HB_InitClip(void* h);
// Intersects the clip with the rectangle (left, top) to (right, bottom), right and bottom
// outside it.
int HB_SetRectangleClip(void* h, WORD count, const LONG* left_top, const LONG* right_bottom);
// Intersects the clip with the current path (filled by the fill mode); the path is used up.
int HB_ClipPath(void* h, WORD mode);

// ---- Paths ----------------------------------------------------------------------------------

int HB_InitPath(void* h);
int HB_MovePoint(void* h, float x, float y);
int HB_AddLinePath(void* h, WORD count, const float* points);
// A closed rectangle from the current point to (x, y).
int HB_AddRectanglePath(void* h, float x, float y);
int HB_AddBezierPath(void* h, WORD count, const float* points);
// Centre x, y, radii x, y, start angle, sweep.
int HB_AddEllipseArcPath(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
int HB_AddEllipseChordPath(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
int HB_AddEllipsePiePath(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
// Left, top, right, bottom, corner ellipse width and height.
int HB_AddRoundRectanglePath(void* h, float left, float top, float right, float bottom, float width, float height);
int HB_ClosePath(void* h);
// Draws the path by the draw mode; the path is used up.
int HB_DrawPath(void* h);

// ---- Shapes (drawn by the draw mode, except the poly-line, which is stroked) ----------------

int HB_DrawLine(void* h, WORD count, const float* points);  // count + 1 points
int HB_DrawRectangle(void* h, float x0, float y0, float x1, float y1, WORD one);
int HB_DrawCircleArc(void* h, float cx, float cy, float r, float start, float sweep);
int HB_DrawCirclePie(void* h, float cx, float cy, float r, float start, float sweep);
int HB_DrawEllipseArc(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
int HB_DrawEllipseChord(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
int HB_DrawEllipsePie(void* h, float cx, float cy, float rx, float ry, float start, float sweep);
int HB_DrawRoundRectangle(void* h, float left, float top, float right, float bottom, float width, float height);
int HB_DrawBezier(void* h, WORD count, float x, float y, const float* points);

// ---- Images and glyphs ----------------------------------------------------------------------

// Placement: source pixel = (point - (x, y)) x [m11 m12; m21 m22] + (dx, dy), the point in
// axis units. The brush is painted where a mask bit is 0 (polarity 1) or 1 (polarity 0).
int HB_DrawImageMask(void* h, float x, float y, float m11, float m12, float m21, float m22, float dx, float dy,
                     WORD width, WORD height, DWORD polarity, DWORD length, const BYTE* data);
// p0, p1 the destination point, p2..p7 the placement matrix as for the mask. Pixel formats 3
// gray, 4 triplets, 8 to 11 indexed (palette of triplets or of gray bytes), 5 JPEG data
// (compression 4); rows packed. With a mask, pixels whose mask bit is 0 (1 with the mask
// option) are left alone, or take the ROP4's high byte.
int HB_DrawImage(void* h, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
                 WORD width, WORD height, DWORD mask_flag, DWORD mask_option, DWORD mask_length, DWORD image_flag,
                 WORD pixel_format, WORD entry_size, WORD entry_count, WORD palette_length, const BYTE* palette,
                 WORD data_option, WORD bits, WORD compression, DWORD data_length, const BYTE* mask,
                 const BYTE* image, ULONGLONG reserved);
// A glyph record at (x, y): outlines filled with the brush, bitmaps painted with it.
int HB_DrawDataFont(void* h, float x, float y, DWORD code, const BYTE* glyph);

// ---- For tests --------------------------------------------------------------------------------

// Every call since the last reset, one a line, oldest first ("HB_SetLineCap(2)"), with the
// engine's notes ("note: ...") after the call they concern.
const char* render_engine_calls();
// Makes the n-th call (1 the next) of the named entry point fail; null or "" clears.
void render_engine_fail(const char* function_name, int nth);
// Clears the call log and the failure switch.
void render_engine_reset();
}
