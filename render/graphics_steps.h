// The operations of the graphics-state cache that the job composition calls: the axis of the
// page and the job and page steps. The front end's cache (render/frontend/graphics_state.h)
// implements them over the device layer; each answers 0, or -1 when the device layer failed or
// without a cache.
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
