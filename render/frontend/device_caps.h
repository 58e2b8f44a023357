// What the rendering module tells GDI of the device: its capabilities (GDIINFO) from frame A,
// and its drawing capabilities, default fonts and palette (DEVINFO).
#pragma once

#include "render/pdev.h"

// Builds the 320-byte GDIINFO and copies the smaller of `size` and 320 bytes to `out`; 1 once
// frame A exists, else 0.
int caps_BuildGdiInfo(const PDEV* pdev, const DcDevmodeTrailer* trailer, ULONG size, ULONG* out);
// Builds the 312-byte DEVINFO with a new default palette (PAL_BGR; the PDEV's earlier one is
// deleted first) and copies the smaller of `size` and 312 bytes to `out`; 0 when the palette
// cannot be made.
int caps_BuildDevInfo(PDEV* pdev, ULONG size, DEVINFO* out);
