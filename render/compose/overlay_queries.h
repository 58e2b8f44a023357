// What the marks being drawn belong to: the user-interface module draws the plan's overlay (its
// watermark or stamp) inside the overlay bracket of its private escape, and the header and
// footer texts inside the text bracket. The front end's text, image and colour code asks here.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Whether a bracket applies: the overlay bracket when the plan has an overlay, else the text
// bracket. Marks inside a bracket never set the page up.
int job_InOverlay(const PDEV* pdev);
// 1 for the text bracket (also inside the overlay bracket) and for an overlay of the plan's
// first kind, 0 for the second kind, for a plan without an overlay and outside both brackets.
int job_GetOverlayMode(const PDEV* pdev);
// The plan's overlay option (setting 1287) inside the overlay bracket of a plan with an
// overlay, else 0.
LONG job_GetOverlayOption(const PDEV* pdev);
