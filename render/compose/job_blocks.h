// The job header and trailer blocks that frame every engine job: the header carries the PJL job
// header (the user-interface module's prebuilt one for the destination, patched with the values
// known only now, or one written here) and, when the engine writes PCL XL, the stream's header
// line; the trailer closes the PJL job, with the job-information comment on models that want it.
//
// A block is {u32 total = length + 8, u32 length, data}, taken from the channel's counted blocks
// and kept in the engine state's header or trailer slot until the engine is torn down.
#pragma once

#include "platform/win32/types.h"
#include "render/device/graphics_state.h"

struct PDEV;

constexpr int JOB_BLOCK_TRAILER = GS_JOB_TRAILER;
constexpr int JOB_BLOCK_HEADER = GS_JOB_HEADER;

// The PCL XL stream header line ") HP-PCL XL;2;0;TQVGL2-a.b.c" LF with the protocol version of
// setting 8205, written into `buffer` when one is given (at least 48 bytes); its length, or 0
// when the engine does not write PCL XL.
int job_BuildPclXlHeader(PDEV* pdev, BYTE* buffer);
// In manual duplex, the sheet after which the second sides start: the sheet sides of the pages
// recorded, halved, times the copies the driver collates. The paper snapshot is cleared. 0 when
// the plan prints no manual duplex.
int job_CountSide2Start(PDEV* pdev);
// Builds the header (kind 1, for destination `destination`) or the trailer (kind 0), keeps it in
// its slot and sends it through the graphics-state cache. 0; -1, or a writer's negative result,
// before anything is sent.
int job_BuildJobBlock(PDEV* pdev, int kind, WORD destination);
