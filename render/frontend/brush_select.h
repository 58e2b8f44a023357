// The brushes of every mark: a GDI brush set as the engine's pen or fill (hatch, mask pattern,
// raster pattern, solid colour, or the overlay pattern of marks drawn inside an overlay), its
// pattern's background opaque or transparent, and graphics colours converted for the engine.
#pragma once

#include "platform/gdi/ddi/ddi.h"
#include "platform/win32/types.h"

struct PDEV;
struct RealizedBrush;

// Brush targets of brush_Select.
constexpr BYTE BRUSH_PEN = 1;
constexpr BYTE BRUSH_FILL = 2;
constexpr BYTE BRUSH_BOTH = 3;

// A device colour 0x00RRGGBB as the triplet it is in memory: blue, green, red.
void brush_ColourBytes(ULONG colour, BYTE out[3]);
// Converts one triplet as a graphics colour: `out` gets three bytes (kind 4) or one gray ink
// byte (kind 3) and `*kind` the colour kind. 0, or -1 when the conversion failed. Without a
// colour context the triplet is taken as it is.
int brush_ConvertColour(PDEV* pdev, const BYTE in[3], BYTE out[3], BYTE* kind);

// Sets `brush` as the target's paint with the brush origin (0,0 when none); with a ROP4 the
// binary code of its foreground byte is set first. 1, or 0 (no brush, a realisation GDI could
// not give, a pattern that does not fit 16 bits, a failed conversion or send).
int brush_Select(PDEV* pdev, BYTE target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4);
// The background of the target's pattern: transparent (the colour unconverted) when the ROP4's
// background code leaves the destination, else the converted colour, opaque. 1 or 0.
int brush_SetBackground(PDEV* pdev, ULONG colour, BYTE target, const ROP4* rop4);
// The pattern of a realised 4-, 8- or 24-bit brush as width x height triplets, top row first,
// into `out`; false for another format or an index outside the palette.
bool brush_PatternToRgb(const RealizedBrush* brush, BYTE* out);
