// The colour adjustment matrix (brightness, saturation, contrast) and the ICC profile check.
#pragma once

#include "platform/win32/types.h"

// Twelve 16.16 numbers: R<-R, R<-G, R<-B, G<-R, G<-G, G<-B, B<-R, B<-G, B<-B, then the
// offsets of R, G and B.
struct ColorAdjustMatrix {
    LONG m[9];
    LONG offset[3];
};
static_assert(sizeof(ColorAdjustMatrix) == 48);

// 0 and the matrix (inputs clamped to -100..100); -1 without an output.
int clr_BuildAdjustMatrix(ColorAdjustMatrix* out, SHORT brightness, SHORT saturation, SHORT contrast);
// Pixels are blue, green, red bytes; without a matrix they are copied unchanged.
void clr_ApplyMatrix(const ColorAdjustMatrix* matrix, const BYTE* source, BYTE* destination, DWORD pixels);
// 0 usable (an RGB monitor or scanner profile with an XYZ or Lab connection space); -1 no
// path, -2 cannot open, -3 shorter than 132 bytes, -4 cannot close, -5 not an ICC profile,
// -6 wrong colour space or device class, -7 wrong connection space.
int clr_CheckIccProfile(const char* path);
// The same check of a wide path, which needs no ANSI form.
int clr_CheckIccProfileW(const WCHAR* path);
