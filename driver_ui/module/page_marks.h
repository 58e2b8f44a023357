// The marks drawn at page events: the page frame sent at STARTPAGE, and at ENDPAGE and ENDDOC
// the stamp overlay and the header and footer texts, when the rendering module asks for them.
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/gdi/printer/printing.h"

// STARTPAGE: the model paper of the page's form and its margins; 1 or -1.
int SendPageFrame(HANDLE printer, HDC dc);
// ENDPAGE (at_end 0) and ENDDOC (1); 1, or -1 when a bracket could not be opened or a drawing
// failed.
int DrawPageMarks(HDC dc, DWORD at_end);
int DrawPageOverlay(HDC dc, const BYTE* devmode, const PrvPageFrame* frame);
int DrawHeaderFooterTexts(HDC dc, const BYTE* devmode, const PrvPageFrame* frame);

// The drawing of one stamp, header or footer text: 1, or -1 (the DC as it was either way).
int DrawTextStamp(HDC dc, const PrvPageFrame* frame, WORD dpi, WORD position, const LOGFONTW* font, LPCWSTR text,
                  COLORREF colour, WORD frame_kind, WORD area_choice);
// The drawing of a picture stamp from a bitmap file: 1 also when the picture cannot be loaded
// or has no size, -1 on failure.
int DrawBitmapStamp(HDC dc, const PrvPageFrame* frame, WORD dpi, WORD position, LPCWSTR path, DWORD transparent,
                    LONG scale, WORD area_choice);
