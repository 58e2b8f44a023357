// The colour tables that map the document's RGB to sRGB for the engine: built from a white point
// and a gamma here, or from an ICC profile (icc_profile.h), and run over pixel runs.
#pragma once

#include "platform/win32/types.h"

constexpr int kTableCurveEntries = 256;
constexpr int kOutputCurveEntries = 4096;
constexpr int kGridNodes = 17;  // a side of the grid of a table made from a lookup table
constexpr DWORD kGridValues = kGridNodes * kGridNodes * kGridNodes * 3;
constexpr DWORD kGridBytes = kGridValues * sizeof(WORD);  // 29478
constexpr int kTableCorners = 8;

// Table modes.
constexpr LONG TABLE_NONE = -1;  // pixels pass unchanged
constexpr LONG TABLE_MATRIX = 0;
constexpr LONG TABLE_GRID = 1;

// One colour table. Curves map an 8-bit input to a 16-bit value (in grid mode a grid position
// in 4.12 form: cell = value >> 12, fraction = value & 0xFFF).
struct ColourTable {
    WORD curves[3][kTableCurveEntries];  // red, green, blue
    LONG matrix[9];                      // 16.16, row-major, rows giving red, green, blue
    HANDLE grid_memory;                  // movable global memory, kept locked while the table lives
    WORD* grid;                          // kGridNodes^3 nodes of red, green, blue; red outermost
    LONG mode;                           // TABLE_*
    LONG corners[kTableCorners * 3];     // the top cube of a white-adapted matrix
    LONG white_adapted;                  // the matrix comes from the 5000 K or 9300 K white point
};

// The sRGB encoding of a 12-bit linear value, shared by every table: 4096 bytes.
const BYTE* icc_OutputCurve();

// Clears a table before its first use: no grid, mode TABLE_NONE.
void icc_InitTable(ColourTable* table);

// Builds a matrix table from a white point (5000, 6500 or 9300 K) and a gamma x 10 (10, 14, 18,
// 22 or 26). 0, or -1 (mode TABLE_NONE) for any other value.
int icc_BuildWhitePointTable(ColourTable* table, LONG kelvin, LONG gamma_x10);

// Converts `count` triplets in blue, green, red order from `in` to `out` (which may be `in`).
// Without a table, or with a mode other than matrix and grid, the pixels are copied.
void icc_ConvertRun(const ColourTable* table, const BYTE* in, BYTE* out, DWORD count);

// Frees the grid; the table is left with mode TABLE_NONE and not white-adapted.
void icc_FreeTable(ColourTable* table);

// For the profile reader: XYZ (D65) to linear sRGB, the adaptation of a source white to D65,
// and the matrix of a table stored from its coefficients.
extern const double kXyzToSrgb[3][3];
void icc_AdaptationToD65(const double white[3], double out[3][3]);
void icc_MultiplyMatrix(const double a[3][3], const double b[3][3], double out[3][3]);
// False, with nothing stored, when a coefficient is not a number a 16.16 value can hold.
bool icc_StoreMatrix(ColourTable* table, const double m[3][3]);
// Allocates the table's grid (zeroed); false when memory runs out.
bool icc_AllocGrid(ColourTable* table);
