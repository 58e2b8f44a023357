// One adapter per engine operation, for the device layer and the replayer: each takes the
// document's channel, passes the engine handle first with its arguments converted, and answers
// the engine's own result (every result but 0 is a failure for the device layer), or -1 when the
// channel holds no engine or a counted block cannot be had. Integer forms convert to the floats
// the engine takes. Job blocks fail only on -1.
#pragma once

#include "platform/win32/types.h"

struct DeviceChannel;
struct HbEnginePath;
struct HbPageExtension;
struct HbPageRecord;

// What the device layer hands over for an image: the placement, the sizes, which runs follow
// and how the data is coded. The presences are 2 when the run follows, 1 when it does not.
struct ImageCommandRecord {
    float placement[8];
    WORD width;
    WORD height;
    BYTE mask_presence;
    BYTE mask_option;
    DWORD mask_length;
    BYTE image_presence;
    BYTE pixel_format;       // 3 gray, 4 colour, 8 to 11 indexed with a palette
    BYTE palette_entry_size;
    WORD palette_entries;
    WORD palette_length;     // bytes
    const BYTE* palette;
    BYTE data_option;
    BYTE bits;               // per component
    BYTE compression;        // 1 none
    DWORD data_length;
};

struct ImageMaskCommandRecord {
    float x;
    float y;
    WORD width;
    WORD height;
    BYTE polarity;
    float transform[6];
    DWORD data_length;
};

// Axis and clip.
int hbl_SetAxis(DeviceChannel* channel, float m0, float m1, float m2, float m3, float m4, float m5);
int hbl_InitClip(DeviceChannel* channel);
int hbl_SetRectangleClip(DeviceChannel* channel, LONG left, LONG top, LONG right, LONG bottom);
int hbl_ClipPath(DeviceChannel* channel);

// Lines.
int hbl_SetLineWidth(DeviceChannel* channel, float width);
int hbl_SetLineWidthInt(DeviceChannel* channel, DWORD width);
int hbl_SetLineCap(DeviceChannel* channel, WORD cap);
int hbl_SetLineJoin(DeviceChannel* channel, WORD join);
int hbl_SetMiterLimit(DeviceChannel* channel, float limit);
int hbl_SetMiterLimitInt(DeviceChannel* channel, DWORD limit);
int hbl_SetLineType(DeviceChannel* channel, WORD style, float base, WORD count, const float* values);
int hbl_SetLineTypeInt(DeviceChannel* channel, WORD style, LONG base, WORD count, const LONG* values);
int hbl_AdjustStroke(DeviceChannel* channel, LONG value);

// Fills and colours. Colour kinds 3 (one gray byte) and 4 (three bytes); any other fails.
int hbl_SetFillMode(DeviceChannel* channel, WORD mode);
int hbl_SetDrawMode(DeviceChannel* channel, WORD mode);
int hbl_SetRopMode(DeviceChannel* channel, WORD target, DWORD rop);
int hbl_SetSolidColor(DeviceChannel* channel, WORD target, WORD kind, const BYTE* colour);
int hbl_SetHatchPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, DWORD hatch,
                        const BYTE* colour, WORD bg_kind, const BYTE* bg_colour, WORD bg_mode);
// The background comes from the engine state.
int hbl_SetMaskPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, const BYTE* colour,
                       WORD width, WORD height, const BYTE* mask);
// Refused with -1 for more than 0xFFFF bytes, which the engine's length could not carry.
int hbl_SetRasterPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, WORD bits, WORD width,
                         WORD height, WORD flag, DWORD length, const BYTE* data);
int hbl_SetPatternResolution(DeviceChannel* channel, WORD resolution);
int hbl_SetGraphicsMode(DeviceChannel* channel, WORD b, WORD a);

// Paths.
int hbl_InitPath(DeviceChannel* channel);
int hbl_ClosePath(DeviceChannel* channel);
int hbl_DrawPath(DeviceChannel* channel);
int hbl_MovePoint(DeviceChannel* channel, float x, float y);
int hbl_AddLinePath(DeviceChannel* channel, WORD count, const float* points);
int hbl_AddLinePathInt(DeviceChannel* channel, WORD count, const SHORT* points);
int hbl_AddRectanglePath(DeviceChannel* channel, float x, float y);
// Points in 28.4 fixed point, three per curve; no curves calls nothing and answers 0.
int hbl_AddBezierPath(DeviceChannel* channel, WORD count, const LONG* points);
// The same with the points as floats.
int hbl_AddBezierPathF(DeviceChannel* channel, WORD count, const float* points);
int hbl_AddEllipseArcPath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_AddEllipseChordPath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_AddEllipsePiePath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_AddRoundRectanglePath(DeviceChannel* channel, float left, float top, float right, float bottom, float width,
                              float height);

// Shapes.
int hbl_DrawLine(DeviceChannel* channel, WORD count, const float* points);  // count + 1 points
int hbl_DrawRectangle(DeviceChannel* channel, float x0, float y0, float x1, float y1);
int hbl_DrawCircleArc(DeviceChannel* channel, float cx, float cy, float r, float start, float sweep);
int hbl_DrawCirclePie(DeviceChannel* channel, float cx, float cy, float r, float start, float sweep);
int hbl_DrawEllipseArc(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_DrawEllipseChord(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_DrawEllipsePie(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);
int hbl_DrawRoundRectangle(DeviceChannel* channel, float left, float top, float right, float bottom, float width,
                           float height);
int hbl_DrawBezier(DeviceChannel* channel, WORD count, float x, float y, const float* points);
int hbl_DrawDataFont(DeviceChannel* channel, float x, float y, DWORD code, const BYTE* glyph);

// Images: the command first; without data it is drawn at once, else its data is gathered by
// hbl_AddImageData and drawn when exactly the announced bytes have come. A second command
// while one is pending drops the first.
int hbl_BeginImage(DeviceChannel* channel, const ImageCommandRecord* command);
int hbl_BeginImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* command);
// -1 without a pending image, and for a run past the announced bytes, which drops the image.
int hbl_AddImageData(DeviceChannel* channel, const BYTE* bytes, DWORD length);
// The direct forms, for data that is all there: the image with the command's palette, its
// mask bytes and its image bytes; the image mask with its data.
int hbl_DrawImage(DeviceChannel* channel, const ImageCommandRecord* command, const BYTE* mask, const BYTE* image);
int hbl_DrawImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* command, const BYTE* data);

// Job and pages.
// HB_StartJob; on 0 HB_SetRasterSmoothingMode follows and its result is the answer.
int hbl_StartJob(DeviceChannel* channel, WORD mode, WORD smoothing1, WORD smoothing2);
int hbl_EndJob(DeviceChannel* channel);
// The page with the engine state's page record and extension and the engine path; its colour
// parameters follow unless the start answers -1. Only -1 from either fails.
int hbl_StartPage(DeviceChannel* channel);
// The same with the page's own records, as a recorded page carries them.
int hbl_StartPageWith(DeviceChannel* channel, const HbPageRecord* page_record, const HbEnginePath* engine_path,
                      const HbPageExtension* page_extension);
int hbl_EndPage(DeviceChannel* channel);
int hbl_ShowPage(DeviceChannel* channel);
// A JobBlock: HbJobBlockHead and its data.
int hbl_SendJobHeader(DeviceChannel* channel, const BYTE* block);
int hbl_SendJobTrailer(DeviceChannel* channel, const BYTE* block);
