// Text drawn into a memory DC's bitmap: the glyphs of the selected font at the advances GDI
// measures, from the reference point of the text alignment, in the text colour over the
// background box when the background mode is opaque.
#include <cmath>

#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/coverage.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

BOOL memory_text_out(Dc& dc, int x, int y, std::u16string_view text)
{
    DcDrawing& s = *dc.drawing;
    LOGFONTW font;
    TextMeasure m;
    if (!font_of(s.font, &font) || !measure_text(font, text, &m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LONG width = 0;
    for (LONG advance : m.advances) width += advance;
    // The baseline's start, from the reference point by the alignment, turned by the escapement.
    const double angle = static_cast<double>(font.lfEscapement) / 10.0 * kPi / 180.0;
    const UINT align = s.text_align;
    const double along = (align & TA_CENTER) == TA_CENTER ? -width / 2.0 : (align & TA_RIGHT) ? -width : 0.0;
    const double down = (align & TA_BASELINE) == TA_BASELINE ? 0.0
                        : (align & TA_BOTTOM)                ? -static_cast<double>(m.descent)
                                                             : static_cast<double>(m.ascent);
    const POINT reference = device_point(s, (align & TA_UPDATECP) ? s.position : POINT{x, y});
    const double ux = std::cos(angle), uy = -std::sin(angle);
    const double start_x = reference.x + along * ux + down * std::sin(angle);
    const double start_y = reference.y + along * uy + down * std::cos(angle);
    if (align & TA_UPDATECP)
        s.position = POINT{s.position.x + static_cast<LONG>(std::lround(width * ux)),
                           s.position.y + static_cast<LONG>(std::lround(width * uy))};
    if (text.empty())
        return TRUE;

    BOOL drawn = TRUE;
    lock();
    if (auto* b = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap))) {
        const std::vector<BYTE> clip = memory_clip_mask(dc, RECTL{0, 0, b->width, b->height});
        // An opaque background is the text's cell; turned text has none, as on a printer.
        if (s.background_mode == OPAQUE && font.lfEscapement == 0) {
            Ink box;
            box.colour = memory_colour(dc, s.background);
            const LONG left = std::lround(start_x), top = std::lround(start_y) - m.ascent;
            for (LONG py = std::max<LONG>(top, 0); py < std::min<LONG>(top + m.ascent + m.descent, b->height); ++py)
                for (LONG px = std::max<LONG>(left, 0); px < std::min<LONG>(left + width, b->width); ++px)
                    put(*b, clip, box, px, py);
        }
        Coverage coverage(b->width, b->height);
        cairo_translate(coverage.cr(), std::round(start_x), std::round(start_y));
        cairo_rotate(coverage.cr(), -angle);
        if (draw_text_glyphs(font, text, m.advances, coverage.cr())) {
            Ink ink;
            ink.colour = memory_colour(dc, s.text_colour);
            lay(*b, coverage, clip, ink);
        } else {
            SetLastError(ERROR_INVALID_HANDLE);
            drawn = FALSE;
        }
    }
    unlock();
    return drawn;
}

}  // namespace gdi
