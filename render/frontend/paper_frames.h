// The paper frames of a PDEV: frame A, the logical page the application draws on, and frame B,
// the paper the job is printed on, from the document's paper choice, the printer's forms and the
// model's papers.
#pragma once

#include "render/pdev.h"

// Resolves frame A, frame B and the orientation of frame A from the PDEV's settings: 1, or 0
// when no frame can be made. Each frame keeps the model paper record it was made from.
int pf_ResolveFrames(PDEV* pdev);
// Fills a frame from a model paper alone: its name, size and margins (none with `no_margins`);
// the frame keeps `paper`.
int pf_FrameFromPaper(DddRecord* paper, PaperFrame* frame, int no_margins);
// A new copy of the model's default paper record (the default option of dmPaperSize), or null.
DddRecord* pf_DefaultPaper(const PDEV* pdev);
