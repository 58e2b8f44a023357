// Fonts and text on a device context: fonts made from a LOGFONT and matched to the desktop's
// faces through fontconfig, text measured with their advance widths (whole pixels, as GDI
// places them) and, on a printer DC, handed to the driver's DrvTextOut as glyph positions.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/devmode.h"

struct HFONT__;
using HFONT = HFONT__*;
struct _cairo;
using cairo_t = _cairo;

constexpr DWORD OBJ_FONT = 6;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Text alignment (SetTextAlign): the reference point of TextOutW.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
constexpr UINT TA_MASK = TA_BASELINE | TA_CENTER | TA_UPDATECP | TA_RTLREADING;
constexpr UINT GDI_ERROR_ALIGN = 0xFFFFFFFF;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;  // a line wider than the rectangle ends in "..."

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_PDY = 0x2000;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

extern "C" {
// lfHeight < 0 asks for a character (em) height, > 0 for a cell height, 0 for the default;
// lfWidth (its magnitude) for an average character width; lfEscapement turns the baseline
// counter-clockwise in tenths of a degree.
HFONT CreateFontIndirectW(const LOGFONTW* font);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// The extent of the text in the selected font, unturned: the sum of its advance widths and
// the font's cell height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Draws the glyphs of the text from the reference point of the text alignment along the
// font's baseline, in the text colour (the background box filled when the background mode is
// OPAQUE and the text is not turned), under the clip.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// TextOutW with options: ETO_OPAQUE fills the rectangle in the background colour (with no text
// too), whatever the background mode; ETO_CLIPPED cuts the text to it; ETO_GLYPH_INDEX takes
// the text as glyph indexes of the face (the driver then gets no characters); `dx` (or none)
// gives each glyph's advance to the next in device pixels. The driver's glyphs are the face's
// glyph indexes, handed to it in batches through STROBJ_bEnum when they are many, with a
// constant increment for an unturned fixed-pitch face; the styles the face lacks are marked
// simulated; an unturned font's underline and strike-out are bars of the text's length.
// ETO_PDY's vertical advances are not taken.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
// TextOutW with the text's tabs expanded: each piece after a tab starts at the next tab stop
// right of the text so far. Stops are device x positions from `origin`: none given, every eight
// average character widths; one, every that many pixels; more, those stops, a tab past the last
// one adding nothing. The text's width in the low word and its height in the high word; 0 on
// failure.
LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int stop_count, const INT* stops, int origin);
// Lines of text (split at line ends unless DT_SINGLELINE; no word breaks) placed in the
// rectangle by the format, each drawn as TextOutW draws it; DT_CALCRECT only measures, setting
// the rectangle's right and bottom edges; DT_END_ELLIPSIS ends a line too wide for the
// rectangle in "...". The text's height, 0 on failure. A count of -1
// takes the text up to its terminator.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
}

namespace gdi {

// The advance widths of a text in a font, in whole device pixels, and the font's ascent and
// descent; false when no face can be found for it.
struct TextMeasure {
    std::vector<LONG> advances;
    LONG ascent = 0;
    LONG descent = 0;
    LONG average_width = 0;
    LONG max_width = 0;
};
bool measure_text(const LOGFONTW& font, std::u16string_view text, TextMeasure* out);
// Shows the text's glyphs on cairo's context in the font (turned by the context's matrix), each
// character at its whole-pixel advance from the origin along the baseline through it; false
// when no face can be found for the font.
bool draw_text_glyphs(const LOGFONTW& font, std::u16string_view text, const std::vector<LONG>& advances, cairo_t* cr);

}  // namespace gdi
