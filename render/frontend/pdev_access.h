// The PDEV's life on its private heap, the check every export makes of it, and the three forms
// in which the front end reads its settings.
#pragma once

#include "render/pdev.h"

// A new zeroed PDEV on a heap of its own (HeapCreate(0, 8192, 0)); null when either cannot be
// made (no heap is left behind).
PDEV* pdev_Create();
// Frees what the PDEV owns (the settings block, the model data, the frames' paper records) and
// destroys its heap, the PDEV with it.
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

// A setting of the PDEV's settings image and block as a number (0 when it cannot be read), as
// its low 16 bits, or as a text pointer into the buffers (none when it cannot be read).
LONG pdev_Number(const PDEV* pdev, WORD func_id);
SHORT pdev_Short(const PDEV* pdev, WORD func_id);
const WCHAR* pdev_Text(const PDEV* pdev, WORD func_id);
