// The device layer: one operation per drawing or job operation, below the graphics-state cache
// (its only caller) and above the engine adapters and the device channel.
//
// Every operation reads the channel's mode once. Mode 1 (spooler) calls the engine; modes 2
// (page store) and 3 (file) write the operation as a command of the recorded stream into the
// channel; mode 4 (spooler and file) calls the engine and, only once the engine accepted it,
// writes the command. Mode 0, or any mode outside 1 to 4, does nothing. Each answers 0, or -1
// when the engine failed, a write failed or an operand is invalid (a colour kind other than 3
// or 4 fails before anything is called or written, in every mode); -1 without a channel.
//
// Coordinates given as 28.4 fixed point (16 to a device pixel) become floats × 0.0625; the
// integer forms carry the low 16 bits of each coordinate.
#pragma once

#include "platform/win32/types.h"
#include "render/device/engine_adapters.h"

struct DeviceChannel;

// Targets and pattern-background modes.
constexpr BYTE DEV_TARGET_STROKE = 1;
constexpr BYTE DEV_TARGET_FILL = 2;

// Axis and clip.
int dev_SetAxis(DeviceChannel* channel, const float axis[6]);
int dev_InitClip(DeviceChannel* channel);
int dev_SetRectangleClip(DeviceChannel* channel, LONG left, LONG top, LONG right, LONG bottom);
// The engine gets the floats truncated toward zero; the stream carries the floats.
int dev_SetRectangleClipF(DeviceChannel* channel, float left, float top, float right, float bottom);
int dev_ClipPath(DeviceChannel* channel);

// Paths.
int dev_InitPath(DeviceChannel* channel);
int dev_ClosePath(DeviceChannel* channel);
int dev_DrawPath(DeviceChannel* channel);
int dev_MovePoint(DeviceChannel* channel, LONG x, LONG y);
int dev_MovePointF(DeviceChannel* channel, float x, float y);
// `count` points of two whole device pixels each.
int dev_AddLinePath(DeviceChannel* channel, WORD count, const LONG* points);
int dev_AddLinePathEx(DeviceChannel* channel, WORD count, const LONG* points, LONG ignored);
// `count` points of two 28.4 values each.
int dev_AddLinePathF(DeviceChannel* channel, WORD count, const LONG* points);
// `count` curves of three 28.4 points each; no curves calls no engine operation.
int dev_AddBezierPath(DeviceChannel* channel, WORD count, const LONG* points);

// Line attributes.
int dev_SetLineWidth(DeviceChannel* channel, WORD width);
int dev_SetLineWidthF(DeviceChannel* channel, float width);
int dev_SetLineCap(DeviceChannel* channel, BYTE cap);
int dev_SetLineJoin(DeviceChannel* channel, BYTE join);
int dev_SetMiterLimit(DeviceChannel* channel, BYTE limit);
int dev_SetMiterLimitF(DeviceChannel* channel, float limit);
// Style 6 (a dash list) carries its base and `count` dash values; any other style carries
// nothing more, and the engine gets it without a list.
int dev_SetLineType(DeviceChannel* channel, BYTE style, SHORT base, BYTE count, const SHORT* values);
int dev_SetLineTypeF(DeviceChannel* channel, BYTE style, float base, BYTE count, const float* values);
int dev_AdjustStroke(DeviceChannel* channel, BYTE flag);

// Fills and colours; colours packed as 0x00RRGGBB (the gray level in the low byte).
int dev_SetFillMode(DeviceChannel* channel, BYTE mode);
int dev_SetDrawMode(DeviceChannel* channel, BYTE mode);
int dev_SetRopMode(DeviceChannel* channel, BYTE target, DWORD rop);
int dev_SetSolidColor(DeviceChannel* channel, BYTE target, BYTE kind, DWORD colour);
// Hatch and mask patterns carry the pattern background of the engine state; they fail while
// none was set.
int dev_SetHatchPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, BYTE hatch, DWORD colour);
int dev_SetHatchPatternF(DeviceChannel* channel, float x, float y, BYTE target, BYTE kind, BYTE hatch, DWORD colour);
// The mask: rows of (width + 7) / 8 bytes.
int dev_SetMaskPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* mask);
int dev_SetMaskPatternF(DeviceChannel* channel, float x, float y, BYTE target, BYTE kind, DWORD colour, WORD width,
                        WORD height, const BYTE* mask);
int dev_SetRasterPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD length, const BYTE* data);
// Stores the background of the hatch and mask patterns that follow in the engine state: mode 1
// is kept as 2, any other as 1. Calls and writes nothing; -1 only without an engine state.
int dev_SetPatternBackground(DeviceChannel* channel, BYTE target, BYTE kind, BYTE mode, DWORD colour);
// The engine gets only the resolution; the kind travels in the stream.
int dev_SetPatternResolution(DeviceChannel* channel, BYTE kind, WORD resolution);
// The engine gets b and a as they are; the stream carries bit 0 for a and bit 2 for b.
int dev_SetGraphicsMode(DeviceChannel* channel, LONG a, LONG b);

// Shapes.
int dev_DrawRectangle(DeviceChannel* channel, LONG x0, LONG y0, LONG x1, LONG y1);
int dev_DrawRectangleF(DeviceChannel* channel, float x0, float y0, float x1, float y1);
int dev_DrawEllipseArc(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep);

// Images, in three kinds of call: the command; its tail, only for a compressed image; then the
// data runs, mask bytes first. The engine draws once every announced byte has come.
int dev_DrawImage(DeviceChannel* channel, const ImageCommandRecord* image);
int dev_WriteImageData(DeviceChannel* channel, const ImageCommandRecord* image);
int dev_SendImageData(DeviceChannel* channel, const BYTE* bytes, DWORD length);
// An image mask; its data follows through dev_SendImageData unless its length is 0.
int dev_DrawImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* mask);

// Glyphs: the record's first 8 bytes are a head whose second little-endian word counts the
// whole record.
int dev_DrawDataFont(DeviceChannel* channel, float x, float y, DWORD code, const BYTE* glyph);
int dev_DrawDataFontAt(DeviceChannel* channel, SHORT x, SHORT y, const BYTE* glyph);
int dev_DrawDataFontF(DeviceChannel* channel, float x, float y, const BYTE* glyph);

// Job and pages. The engine's start mode is the flags' bits 7 and 6.
int dev_StartJob(DeviceChannel* channel, BYTE flags, WORD smoothing1, WORD smoothing2);
int dev_EndJob(DeviceChannel* channel);
// The page with the page record, engine path and page extension of the engine state; the
// stream carries all three, so that a replay starts the page as it was recorded.
int dev_StartPage(DeviceChannel* channel);
int dev_EndPage(DeviceChannel* channel);
int dev_ShowPage(DeviceChannel* channel);
// A JobBlock (total and data length in the machine's order, then the data) of `length` bytes
// for the engine's header (`header` non-zero) or trailer; the file modes get its data as raw
// bytes. Refused in mode 2: the page store holds commands only.
int dev_SendJobBlock(DeviceChannel* channel, const BYTE* block, DWORD length, int header);
