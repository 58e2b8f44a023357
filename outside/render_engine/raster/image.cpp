// Images on the sheet: the device-to-source map, the dots it covers, sampling and painting.
#include "outside/render_engine/raster/image.h"

#include <algorithm>
#include <cmath>

namespace hbre {

namespace {

// The caller must keep u and v inside the source, as nothing is checked here.
Rgb sample(const ImageSource& source, int u, int v)
{
    const BYTE* row = source.rows + static_cast<std::size_t>(v) * source.row_bytes;
    switch (source.form) {
    case PixelForm::gray: return rgb_from_ink(row[u]);
    case PixelForm::triplet: return rgb_from_bgr(row + 3 * static_cast<std::size_t>(u));
    case PixelForm::indexed: {
        const int per_byte = 8 / source.bits;
        // The leftmost pixel sits in the highest bits: with 4 bits a pixel, u = 3 reads byte 1
        // with shift 8 - 4 * 2 = 0, its low nibble.
        const int shift = 8 - source.bits * (u % per_byte + 1);
        return source.palette[(row[u / per_byte] >> shift) & ((1 << source.bits) - 1)];
    }
    case PixelForm::none: break;
    }
    return kWhite;
}

// Needs a mask. Pixel u = 10 is bit 0x20 of byte 1 in its row.
bool mask_selects(const ImageSource& source, int u, int v)
{
    const std::size_t row_bytes = (static_cast<std::size_t>(source.width) + 7) / 8;
    const bool bit = source.mask[static_cast<std::size_t>(v) * row_bytes + u / 8] & (0x80 >> (u % 8));
    return bit != source.mask_inverted;
}

}  // namespace

bool draw_image_mark(Sheet& sheet, Canvas& canvas, const cairo_matrix_t& axis, const ImageMark& mark)
{
    const Placement& p = mark.placement;
    const ImageSource& source = mark.source;
    if (source.width <= 0 || source.height <= 0)
        return true;
    // user -> source, then device -> source through the inverse axis.
    cairo_matrix_t user_to_source;
    // Folds the placement's two offsets into one translation: with x = 100, m11 = 2 and the other
    // x terms zero, it is -200, so user x 101 lands on source column 2.
    cairo_matrix_init(&user_to_source, p.m11, p.m12, p.m21, p.m22, p.dx - p.x * p.m11 - p.y * p.m21,
                      p.dy - p.x * p.m12 - p.y * p.m22);
    cairo_matrix_t device_to_user = axis;
    if (cairo_matrix_invert(&device_to_user) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t to_source;
    // cairo applies the first matrix first, so a dot goes to user space and then to the source.
    cairo_matrix_multiply(&to_source, &device_to_user, &user_to_source);
    cairo_matrix_t to_device = to_source;
    if (cairo_matrix_invert(&to_device) != CAIRO_STATUS_SUCCESS)
        return false;

    // The dots that the source rectangle covers.
    double xs[4] = {0, double(source.width), 0, double(source.width)};
    double ys[4] = {0, 0, double(source.height), double(source.height)};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    // All four corners are needed because a rotated or mirrored image can have its extremes at any
    // of them.
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&to_device, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return false;
    // Converting a double outside int's range is undefined, hence the clamp before the cast.
    auto dot = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // The right and bottom ends are exclusive and one dot generous: a right edge of 9.2 gives 11.
    // Dots beyond the image are dropped by the range test in the loop.
    const Box wanted{dot(std::floor(left)), dot(std::floor(top)), dot(std::ceil(right)) + 1, dot(std::ceil(bottom)) + 1};
    // Without a clip the mark covers its whole box, so no coverage is drawn, read or cleared:
    // for a photo that is tens of megabytes written and given back each time.
    const bool whole = !canvas.clipped;
    const Box box = whole ? box_intersect(wanted, canvas_clip_box(canvas)) : canvas_cover_clip(canvas, wanted);
    if (box.empty())
        return true;
    const unsigned char* cover = whole ? nullptr : canvas_cover_data(canvas);
    const int cover_stride = canvas_cover_stride(canvas);

    for (int y = box.y0; y < box.y1; ++y) {
        const unsigned char* cover_row = whole ? nullptr : cover + static_cast<std::size_t>(y) * cover_stride;
        bool painted = false;
        // Sampling is at the dot's centre, and the terms that depend on y alone are worked out
        // once a row.
        const double dy = y + 0.5, row_u = to_source.xy * dy, row_v = to_source.yy * dy;
        int first = box.x0, last = box.x1;
        // Trims uncovered dots from both ends of the row; a row with no coverage ends with first
        // == last and is skipped.
        while (!whole && first < last && !cover_row[first])
            ++first;
        while (!whole && last > first && !cover_row[last - 1])
            --last;
        // The span is an upper bound, as dots inside it may still be passed over below.
        if (first < last)
            sheet_widen(sheet, y, first, last);
        for (int x = first; x < last; ++x) {
            if (!whole && !cover_row[x])
                continue;
            // cairo_matrix_transform_point's sums, in its order, without a call a dot.
            const double dx = x + 0.5;
            const double su = (to_source.xx * dx + row_u) + to_source.x0;
            const double sv = (to_source.yx * dx + row_v) + to_source.y0;
            // floor rather than a plain cast, which would pull -0.3 to 0 and smear the first
            // column outside the image.
            const double fu = std::floor(su), fv = std::floor(sv);
            // Written as a negation so that a NaN is skipped too, and done before the casts to
            // int.
            if (!(fu >= 0 && fu < source.width && fv >= 0 && fv < source.height))
                continue;
            const int u = static_cast<int>(fu), v = static_cast<int>(fv);
            BYTE rop = mark.rop.foreground;
            // Without a mask every source pixel takes the foreground byte.
            if (source.mask && !mask_selects(source, u, v)) {
                if (!mark.mask_background)
                    continue;
                rop = mark.rop.background;
            }
            if (rop == kRop3SourceCopy && !mark.paint_brush) {
                // The common case: the source alone, no brush to look up nor dot to read.
                sheet_put(sheet, x, y, sheet_tone(sheet, sample(source, u, v)));
                painted = true;
                continue;
            }
            Rgb pattern = kBlack;
            // From here on the mark must have a brush, even when the ROP byte makes no use of the
            // pattern.
            const bool shows = paint_at(*mark.brush, mark.scale, x, y, &pattern);
            pattern = sheet_tone(sheet, pattern);
            Rgb pixel = pattern;
            // The brush stands in for the source as well, so a source copy paints its colour; its
            // transparent dots leave the sheet alone. For real pixels `shows` is ignored, and the
            // background colour serves as the pattern.
            if (mark.paint_brush) {
                if (!shows)
                    continue;
            } else {
                pixel = sheet_tone(sheet, sample(source, u, v));
            }
            sheet_put(sheet, x, y, rop3_apply(rop, pattern, pixel, sheet_get(sheet, x, y)));
            painted = true;
        }
        if (painted && mark.image_rows)
            sheet.image_rows[y] = 1;
    }
    // The coverage drawn for the clip must be wiped, or the next mark would inherit it.
    if (!whole)
        canvas_clear(canvas, box);
    return true;
}

}  // namespace hbre
