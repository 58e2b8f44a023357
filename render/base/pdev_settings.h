// The three forms in which the rendering module reads a setting of a PDEV: from its settings
// image and its printer's settings block.
#pragma once

#include "platform/win32/types.h"
#include "render/pdev.h"

// A setting of the PDEV's settings image and block as a number (0 when it cannot be read), as
// its low 16 bits, or as a text pointer into the buffers (none when it cannot be read).
LONG pdev_Number(const PDEV* pdev, WORD func_id);
SHORT pdev_Short(const PDEV* pdev, WORD func_id);
const WCHAR* pdev_Text(const PDEV* pdev, WORD func_id);
