// Whether the marks being drawn belong to an overlay bracket of the user-interface module (a
// watermark or stamp) or its header and footer text bracket.
#pragma once

struct PDEV;

// 1 while the overlay bracket is open and the plan has an overlay, or else while the text
// bracket is open; 0 otherwise and without a PDEV.
int job_InOverlay(const PDEV* pdev);
