// The raster-operation tables of the marks: a GDI mix as the ROP4 the brush code reads, and a
// ROP4's pattern-and-destination bytes as the engine's binary raster codes.
#pragma once

#include "platform/gdi/ddi/ddi.h"

// ROP mode kinds of gs_SetRopMode.
constexpr LONG ROP_KIND_BINARY = 1;  // a binary raster code, 1 to 16
constexpr LONG ROP_KIND_ROP3 = 2;
constexpr LONG ROP_KIND_ROP4 = 3;

// The binary codes the marks set themselves.
constexpr DWORD kBinaryInvert = 6;      // R2_NOT
constexpr DWORD kBinaryLeave = 11;      // R2_NOP
constexpr DWORD kBinaryCopyPen = 13;    // R2_COPYPEN

// The ROP4 of a mix: each binary code (low byte the foreground, the next the background) as
// its pattern-and-destination ROP3.
ROP4 rop_MixToRop4(MIX mix);
// The binary codes of a ROP4's two bytes, the high byte's code in bits 8 to 15; a byte that is
// not a pattern-and-destination operation counts as copy pen.
DWORD rop_Rop4ToR2(ROP4 rop4);
