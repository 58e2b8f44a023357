// Rasterising coverage with cairo: paths, clip and marks on the sheet-sized A8 surface.
#include "outside/render_engine/raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hbre {

namespace {

// Draws marks as coverage, one byte a dot, on a surface the size of the sheet. A path is built on
// the cairo context, then filled, stroked or made the clip; each covering call returns a box
// around the dots it may have touched, cut to the clip and the sheet. Coverage adds up from call
// to call, so a mark's box has to go through canvas_clear before the next mark can be read by
// itself. The `clipped` flag mirrors cairo's clip and selects the quicker ways when there is none.
constexpr size_t kGiveBackBytes = 1 << 20;

Box sheet_box(const Canvas& canvas)
{
    return Box{0, 0, canvas.width, canvas.height};
}

// The dots of a user-space rectangle under the current matrix.
Box user_rect_to_box(Canvas& canvas, double x0, double y0, double x1, double y1)
{
    // All four corners are mapped, since under a rotation or skew any of them can be the
    // outermost.
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(canvas.cr, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return Box{};
    // Converting a double beyond the range of int is undefined, so values are held within a
    // billion first.
    auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // The far edges are exclusive and get a dot to spare: 10.2 to 12.5 becomes 10 to 14.
    return box_intersect(Box{clamp(std::floor(left)), clamp(std::floor(top)), clamp(std::ceil(right)) + 1,
                             clamp(std::ceil(bottom)) + 1},
                         sheet_box(canvas));
}

// Sets or clears the coverage of a box inside the sheet directly.
void fill_cover(Canvas& canvas, const Box& box, unsigned char value)
{
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
    // The box is not checked here, so it must already lie inside the sheet.
    cairo_surface_flush(canvas.cover);
    unsigned char* data = cairo_image_surface_get_data(canvas.cover);
    const int stride = canvas_cover_stride(canvas);
    for (int y = box.y0; y < box.y1; ++y)
        std::memset(data + static_cast<size_t>(y) * stride + box.x0, value, box.x1 - box.x0);
    cairo_surface_mark_dirty_rectangle(canvas.cover, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

void set_cover_source(Canvas& canvas)
{
    cairo_set_operator(canvas.cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(canvas.cr, 0, 0, 0, 1);
}

}  // namespace

// Opens a blank canvas, taking over the surface and memory of `spare` when its size is the same.
// `spare` is closed whether or not it was of use, and on failure `canvas` is left closed.
bool canvas_open(Canvas* canvas, int width, int height, Canvas* spare)
{
    canvas_close(canvas);
    cairo_surface_t* cover = nullptr;
    PageMemory memory;
    if (spare && spare->cover && spare->width == width && spare->height == height) {
        cover = spare->cover;
        // Ownership moves here: with both fields emptied, closing `spare` below drops its context
        // but not the surface or the memory now held locally.
        spare->cover = nullptr;
        memory = spare->memory;
        spare->memory = PageMemory{};
        cairo_surface_flush(cover);
        page_memory_give_back(memory);
        cairo_surface_mark_dirty(cover);
    }
    if (spare)
        canvas_close(spare);
    if (!cover) {
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        if (stride <= 0 || !page_memory_map(&memory, static_cast<size_t>(stride) * height))
            return false;
        cover = cairo_image_surface_create_for_data(memory.data, CAIRO_FORMAT_A8, width, height, stride);
    }
    if (cairo_surface_status(cover) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cover);
        // The surface draws straight into this memory, so it is destroyed before the memory is
        // unmapped.
        page_memory_unmap(&memory);
        return false;
    }
    cairo_t* cr = cairo_create(cover);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(cover);
        page_memory_unmap(&memory);
        return false;
    }
    // Without antialiasing a dot is either covered whole or not at all, 0xFF or 0.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    canvas->width = width;
    canvas->height = height;
    canvas->cover = cover;
    canvas->memory = memory;
    canvas->cr = cr;
    canvas->clipped = false;
    return true;
}

void canvas_close(Canvas* canvas)
{
    if (canvas->cr)
        cairo_destroy(canvas->cr);
    if (canvas->cover)
        cairo_surface_destroy(canvas->cover);
    page_memory_unmap(&canvas->memory);
    *canvas = Canvas{};
}

Box canvas_device_box(Canvas& canvas, double x0, double y0, double x1, double y1)
{
    return box_intersect(user_rect_to_box(canvas, x0, y0, x1, y1), canvas_clip_box(canvas));
}

Box canvas_clip_box(Canvas& canvas)
{
    if (!canvas.clipped)
        return sheet_box(canvas);
    double x0, y0, x1, y1;
    // Cairo gives the extents in user space, so they are mapped back to dots under the current
    // matrix.
    cairo_clip_extents(canvas.cr, &x0, &y0, &x1, &y1);
    return user_rect_to_box(canvas, x0, y0, x1, y1);
}

Box canvas_cover_fill(Canvas& canvas, cairo_fill_rule_t rule, bool keep)
{
    cairo_set_fill_rule(canvas.cr, rule);
    double x0, y0, x1, y1;
    // Measured before the fill, which uses up the path unless `keep` is set. These extents ignore
    // the clip; canvas_device_box applies it.
    cairo_fill_extents(canvas.cr, &x0, &y0, &x1, &y1);
    const Box box = canvas_device_box(canvas, x0, y0, x1, y1);
    set_cover_source(canvas);
    if (keep)
        cairo_fill_preserve(canvas.cr);
    else
        cairo_fill(canvas.cr);
    return box;
}

Box canvas_cover_stroke(Canvas& canvas, const StrokeStyle& style, bool keep)
{
    cairo_t* cr = canvas.cr;
    cairo_save(cr);
    cairo_matrix_t axis;
    cairo_get_matrix(cr, &axis);
    // A line thinner than a dot is drawn one dot wide, as a cosmetic pen is.
    const double scale = std::sqrt(std::fabs(axis.xx * axis.yy - axis.xy * axis.yx));
    double width = style.width;
    std::vector<double> dashes = style.dashes;
    double offset = style.dash_offset;
    // At 600 dots an inch with units of 1/72 inch the scale is 8.33: a width of 0.1 is 0.83 dots
    // and becomes 1, and a dash of 3 becomes 25 dots. The negated test also sends a width that is
    // not a number this way.
    if (!(width * scale >= 1.0)) {
        // Cairo holds the current path in device space, so changing the matrix alters the pen and
        // the dashes but does not move the path.
        cairo_identity_matrix(cr);
        width = 1.0;
        for (double& dash : dashes) dash *= scale;
        offset *= scale;
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, style.cap);
    cairo_set_line_join(cr, style.join);
    cairo_set_miter_limit(cr, style.miter_limit);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), offset);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    // Needs the matrix the extents were measured under, so it comes before cairo_restore.
    const Box box = canvas_device_box(canvas, x0, y0, x1, y1);
    set_cover_source(canvas);
    if (keep)
        cairo_stroke_preserve(cr);
    else
        cairo_stroke(cr);
    cairo_restore(cr);
    return box;
}

Box canvas_cover_clip(Canvas& canvas, const Box& box)
{
    const Box area = box_intersect(box, canvas_clip_box(canvas));
    if (area.empty())
        return Box{};
    if (!canvas.clipped) {
        // With no clip the box is plain memory to set, which spares the path and cairo altogether.
        fill_cover(canvas, area, 0xFF);
        return area;
    }
    // The box filled in device dots under the clip, the path set aside meanwhile.
    cairo_path_t* path = canvas_take_path(canvas);
    cairo_save(canvas.cr);
    cairo_identity_matrix(canvas.cr);
    cairo_rectangle(canvas.cr, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    set_cover_source(canvas);
    cairo_fill(canvas.cr);
    cairo_restore(canvas.cr);
    // Put back only after cairo_restore: the copy is in user coordinates and must be appended
    // under the matrix it was taken with.
    canvas_restore_path(canvas, path);
    return area;
}

// Only the covered dots of each row are written, so that rows a mark's box spans but did not
// cover keep no memory.
void canvas_clear(Canvas& canvas, const Box& box)
{
    const Box clear = box_intersect(box, sheet_box(canvas));
    if (clear.empty())
        return;
    cairo_surface_flush(canvas.cover);
    unsigned char* data = cairo_image_surface_get_data(canvas.cover);
    const int stride = canvas_cover_stride(canvas);
    for (int y = clear.y0; y < clear.y1; ++y) {
        unsigned char* row = data + static_cast<size_t>(y) * stride;
        int first = clear.x0, last = clear.x1;
        // Trims the row from both ends: in a box from 100 to 200 with dots 120 to 149 covered,
        // only those 30 bytes are written.
        while (first < last && !row[first])
            ++first;
        while (last > first && !row[last - 1])
            --last;
        if (first < last)
            std::memset(row + first, 0, last - first);
    }
    cairo_surface_mark_dirty_rectangle(canvas.cover, clear.x0, clear.y0, clear.x1 - clear.x0, clear.y1 - clear.y0);
    // The coverage is all zeros now; a large mark's rows are given back, so that the memory of
    // the coverage stays that of the small marks.
    const size_t rows_bytes = static_cast<size_t>(clear.y1 - clear.y0) * stride;
    // With a stride of 4960 bytes this begins at 212 rows. Whole rows are given back, not just the
    // box's columns, so no coverage still wanted may lie beside the box.
    if (rows_bytes >= kGiveBackBytes)
        page_memory_give_back(canvas.memory, static_cast<size_t>(clear.y0) * stride, rows_bytes);
}

void canvas_clip_path(Canvas& canvas, cairo_fill_rule_t rule)
{
    cairo_set_fill_rule(canvas.cr, rule);
    // Narrows any clip already set, and uses up the path.
    cairo_clip(canvas.cr);
    canvas.clipped = true;
}

void canvas_reset_clip(Canvas& canvas)
{
    cairo_reset_clip(canvas.cr);
    canvas.clipped = false;
}

cairo_path_t* canvas_take_path(Canvas& canvas)
{
    // The caller owns the copy and hands it to canvas_restore_path, which frees it.
    cairo_path_t* path = cairo_copy_path(canvas.cr);
    cairo_new_path(canvas.cr);
    return path;
}

void canvas_restore_path(Canvas& canvas, cairo_path_t* path)
{
    cairo_new_path(canvas.cr);
    // A copy that failed leaves the current path empty.
    if (path && path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(canvas.cr, path);
    cairo_path_destroy(path);
}

}  // namespace hbre
