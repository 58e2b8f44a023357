// Grey conversion of colours, colour tables and the pixels of packed DIBs, for the previews
// of a printer that prints only in black.
#pragma once

#include "driver_ui/common/dib_format.h"

// ((R + B) * 85 + G * 86) / 256, the grey that stands for a colour.
BYTE GreyValue(BYTE red, BYTE green, BYTE blue);

// Every entry turned to its grey value in all three channels.
void GreyColorTable(RGBQUAD* table, DWORD count);

// Turns the 16-, 24- and 32-bit pixels of `pixels` to grey: |height| rows of width pixels,
// each row starting at the padded stride; the row padding stays as it is. 16- and 32-bit
// pixels are read through `masks` (red, green, blue), or null for the 5-5-5 and 8-8-8
// defaults. The caller guarantees `pixels` holds layout.image_bytes.
void GreyDibPixels(const DibLayout& layout, const DWORD* masks, BYTE* pixels);
