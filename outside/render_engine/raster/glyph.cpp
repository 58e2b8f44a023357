// Glyph records: the head of each type, its size rule, and the outline walk.
#include "outside/render_engine/raster/glyph.h"

#include <cmath>
#include <cstring>

namespace hbre {

namespace {

// The slant of simulated italic: x moves right by this much of the height above the baseline.
constexpr double kItalicSlant = 0.21;
// An emboldening step is sent as step + 8.
constexpr int kEmboldenBias = 8;

// The final mask rounds down to a multiple of four: 4 points and 5 operations give 3 + 32 + 19 =
// 54, so 52. Two operations share a byte, and an odd last one still takes a whole byte.
DWORD outline_size(WORD points, WORD operations)
{
    return (static_cast<DWORD>((operations + 1) / 2) + static_cast<DWORD>(points) * 8 + 19) & ~3u;
}

// Rounded the same way: 2 row bytes by 10 rows give 20 + 25 = 45, so 44.
DWORD bitmap_size(int row_bytes, int height)
{
    return (static_cast<DWORD>(row_bytes) * height + 25) & ~3u;
}

}  // namespace

// The glyph keeps pointers into the record, which must therefore outlive it. A null record leaves
// *glyph untouched; a later failure leaves it reset, with only the record and type set.
bool glyph_read(const BYTE* record, Glyph* glyph)
{
    if (!record)
        return false;
    *glyph = Glyph{};
    glyph->record = record;
    glyph->type = record[0];
    if (glyph->type == HB_GLYPH_OUTLINE) {
        HbOutlineGlyphHead head;
        std::memcpy(&head, record, sizeof head);
        if (head.size != outline_size(head.points, head.operations))
            return false;
        // A byte of 11 gives 3; 8 or less gives 0, so the extra width is never negative.
        glyph->embolden = head.embolden > kEmboldenBias ? head.embolden - kEmboldenBias : 0;
        glyph->italic = head.italic == 1;
        return true;
    }
    if (glyph->type == HB_GLYPH_BITMAP) {
        HbBitmapGlyphHead head;
        std::memcpy(&head, record, sizeof head);
        if (head.type != HB_GLYPH_BITMAP || head.row_bytes != (head.width + 7) / 8 ||
            head.size != bitmap_size(head.row_bytes, head.height) || !std::isfinite(head.origin_x) ||
            !std::isfinite(head.origin_y))
            return false;
        glyph->origin_x = head.origin_x;
        glyph->origin_y = head.origin_y;
        glyph->width = head.width;
        glyph->height = head.height;
        glyph->rows = record + sizeof head;
        return true;
    }
    return false;
}

// Needs a glyph that glyph_read accepted as an outline, since the record's lengths are not checked
// again. Segments are appended as they are read, so on false the path keeps those already added.
// With y growing downwards, an italic point at fy = -100 moves right by 21.
bool glyph_outline_path(cairo_t* cr, const Glyph& glyph, double x, double y)
{
    HbOutlineGlyphHead head;
    std::memcpy(&head, glyph.record, sizeof head);
    const BYTE* points = glyph.record + sizeof head;
    const BYTE* operations = points + static_cast<std::size_t>(head.points) * 8;
    int next = 0;
    // The next point, placed and slanted; false past the last.
    auto point = [&](double* px, double* py) {
        if (next >= head.points)
            return false;
        float fx, fy;
        std::memcpy(&fx, points + next * 8, 4);
        std::memcpy(&fy, points + next * 8 + 4, 4);
        ++next;
        if (!std::isfinite(fx) || !std::isfinite(fy))
            return false;
        *px = x + fx - (glyph.italic ? fy * kItalicSlant : 0.0);
        *py = y + fy;
        return true;
    };
    for (int i = 0; i < head.operations; ++i) {
        const BYTE packed = operations[i / 2];
        // The high nibble comes first: byte 0 holds operation 0 above operation 1.
        const BYTE op = i % 2 == 0 ? packed >> 4 : packed & 0x0F;
        double x1, y1, x2, y2, x3, y3;
        switch (op) {
        case HB_GLYPH_OP_BEGIN:
            if (!point(&x1, &y1))
                return false;
            cairo_move_to(cr, x1, y1);
            break;
        case HB_GLYPH_OP_LINE:
            if (!point(&x1, &y1))
                return false;
            cairo_line_to(cr, x1, y1);
            break;
        case HB_GLYPH_OP_BEZIER:
            // The order of evaluation matters here: each call advances the shared counter, so both
            // control points are read before the end point.
            if (!point(&x1, &y1) || !point(&x2, &y2) || !point(&x3, &y3))
                return false;
            cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
            break;
        case HB_GLYPH_OP_CLOSE:
            cairo_close_path(cr);
            break;
        case HB_GLYPH_OP_END:
            return true;
        default:
            return false;
        }
    }
    // Running out of operations without an end code also counts as success.
    return true;
}

}  // namespace hbre
