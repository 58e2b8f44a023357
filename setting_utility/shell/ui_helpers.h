// Drawing helpers of the utility's dialogs: fonts made from a control's own, controls fitted
// to their text, and bitmaps drawn with magenta as their transparent colour.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/mfc/afxwin.h"

class CFontHelper {
public:
    virtual ~CFontHelper() = default;
    // A copy of the control's font with the underline, height and weight given, set on the
    // control (and the control fitted to its text, 4 pixels taller, when asked); the caller
    // owns the font. Null, the control's font unchanged, when a step fails.
    CFont* SetControlFont(CWnd* control, BYTE underline, LONG height, LONG weight, BOOL fit_to_text);
    // The control resized, not moved, to the text's extent in its font plus the extras.
    BOOL FitToText(CWnd* control, const CString& text, int extra_width, int extra_height);
};

class CBitmapPainter {
public:
    CBitmapPainter() = default;
    CBitmapPainter(const CBitmapPainter&) = delete;
    CBitmapPainter& operator=(const CBitmapPainter&) = delete;
    virtual ~CBitmapPainter();
    // The bitmap resource at (x, y), its magenta pixels leaving the target as it was, less
    // `trim_width` and `trim_height` pixels; FALSE, nothing drawn, when it is missing.
    BOOL DrawBMP(HDC dc, UINT bitmap_id, int x, int y, int reserved, int trim_width, int trim_height);
    HPALETTE Palette() const { return palette_; }

private:
    HPALETTE palette_ = nullptr;  // made from the first bitmap drawn on a palette device
};
