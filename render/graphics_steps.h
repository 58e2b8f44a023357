// The operations of the graphics-state cache that the job composition calls: the axis of the
// page, the job and page steps, the cache's modes and resets, and the line, draw, clip and path
// operations of the frames it draws round the pages of a sheet side. The front end's cache
// (render/frontend/graphics_state.h) implements them over the device layer; each answers 0, or -1
// when the device layer failed or without a cache.
#pragma once

#include "platform/win32/types.h"

struct GraphicsStateCache;

// Kinds of gs_SendJobBlock.
constexpr int GS_JOB_TRAILER = 0;
constexpr int GS_JOB_HEADER = 1;

// Sends the axis when it differs from the one sent last.
int gs_SetAxis(GraphicsStateCache* cache, const float axis[6]);
// Takes the axis as the one sent without sending it (a page being stored keeps it in a block).
int gs_NoteAxis(GraphicsStateCache* cache, const float axis[6]);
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

// Line attributes: the integer form for a whole width within 16 bits.
int gs_SetLineWidth(GraphicsStateCache* cache, float width);
int gs_SetLineCap(GraphicsStateCache* cache, LONG cap);
int gs_SetLineJoin(GraphicsStateCache* cache, LONG join);
// A style other than 6 is cached; style 6 (a dash list) always goes out.
int gs_SetLineType(GraphicsStateCache* cache, BYTE style, float offset, BYTE count, const float* dashes);
int gs_SetDrawMode(GraphicsStateCache* cache, LONG mode);
int gs_SetRopMode(GraphicsStateCache* cache, LONG target, DWORD rop);
// Colour bytes: one gray byte (kind 3) or three (kind 4).
int gs_SetSolidColor(GraphicsStateCache* cache, BYTE target, BYTE kind, const BYTE* colour);

int gs_InitClip(GraphicsStateCache* cache);
// Paths; points in 28.4 fixed point, the integer forms for whole points within -0x80000..0x7FFFF.
int gs_InitPath(GraphicsStateCache* cache);
int gs_MovePoint(GraphicsStateCache* cache, LONG x, LONG y);
int gs_AddLinePath(GraphicsStateCache* cache, WORD count, const LONG* points);
int gs_DrawPath(GraphicsStateCache* cache);
