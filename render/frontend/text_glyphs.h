// The glyph records text is drawn with: a glyph's outline as points and packed operations
// (begin figure, line, Bézier, close, end), or its 1-bit picture, each in the layout the
// engine's data-font operation takes; and the emboldening step of a simulated bold face.
#pragma once

#include <vector>

#include "platform/gdi/ddi/ddi_fonts.h"
#include "platform/win32/types.h"

struct PDEV;

// Record types and outline operations.
constexpr BYTE GLYPH_OUTLINE = 1;
constexpr BYTE GLYPH_BITMAP = 2;
constexpr BYTE GLYPH_OP_BEGIN = 1;
constexpr BYTE GLYPH_OP_LINE = 2;
constexpr BYTE GLYPH_OP_BEZIER = 4;
constexpr BYTE GLYPH_OP_CLOSE = 5;
constexpr BYTE GLYPH_OP_END = 6;

constexpr DWORD kOutlineGlyphHead = 16;
constexpr DWORD kBitmapGlyphHead = 22;
// The widest picture a bitmap record's 8-bit row length holds.
constexpr LONG kBitmapGlyphMaxWidth = 255 * 8;

// (((ops + 1) / 2) + points × 8 + 19) rounded down to a multiple of 4.
DWORD txt_OutlineRecordSize(DWORD points, DWORD operations);
// (row bytes × height + 25) rounded down to a multiple of 4.
DWORD txt_BitmapRecordSize(DWORD row_bytes, DWORD height);

// The outline record of a glyph path (28.4 from the glyph origin): false for a Bézier run that
// is not whole curves, or more points or operations than the record counts.
bool txt_BuildOutlineGlyph(PATHOBJ* path, float em_points, BYTE embolden, bool italic, std::vector<BYTE>* out);
// The bitmap record of a glyph picture; false when it is wider than kBitmapGlyphMaxWidth or
// taller than the record counts.
bool txt_BuildBitmapGlyph(const GLYPHBITS* bits, std::vector<BYTE>* out);

// The emboldening step sent for a simulated bold face of `points` to the em: 0 for none, else
// step + 8; from the resource module's emboldening number, the Windows version class (1 or 2:
// Windows 2000 or older) and the print quality.
BYTE txt_EmboldenStep(PDEV* pdev, float points);
BYTE txt_EmboldenStepFor(LONG number, LONG version_class, LONG quality, float points);
