// Document and page sequencing as the marks see it: the check before every mark.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Before every mark: 0 when the mark may be drawn (also 0 while an overlay or text bracket is
// open); -1 when the document is not open, was aborted or its page is not set up. Every -1 but
// the aborted one marks the PDEV failed (FE_JOB_FAILED).
int job_BeginMark(PDEV* pdev);
