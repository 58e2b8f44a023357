// The PDEV's life on its private heap and the check every export makes of it; the three forms
// in which the module reads its settings come with it (render/base/pdev_settings.h).
#pragma once

#include "render/base/pdev_settings.h"
#include "render/pdev.h"

// A new zeroed PDEV on a heap of its own (HeapCreate(0, 8192, 0)); null when either cannot be
// made (no heap is left behind).
PDEV* pdev_Create();
// Frees what the PDEV owns (the document objects still open, the settings block, the model data,
// the frames' paper records) and destroys its heap, the PDEV with it.
void pdev_Free(PDEV* pdev);
// Writes the signature at both ends.
void pdev_Sign(PDEV* pdev);

// The PDEV behind a handle when it is one (not null, both signatures right); else null with
// ERROR_INVALID_PARAMETER as the thread's last error.
PDEV* pdev_Checked(DHPDEV dhpdev);
// The same for the PDEV behind a surface; null for a null surface.
PDEV* pdev_OfSurface(SURFOBJ* pso);
// The same without touching the last error.
bool pdev_IsValid(DHPDEV dhpdev);
