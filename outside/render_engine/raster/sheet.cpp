// The sheet's pixels and the painting of coverage onto them.
#include "outside/render_engine/raster/sheet.h"

#include <algorithm>
#include <cstring>

#include "outside/render_engine/raster/rop.h"

namespace hbre {

Box box_intersect(const Box& a, const Box& b)
{
    Box r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.empty())
        r = Box{};
    return r;
}

Box box_union(const Box& a, const Box& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool sheet_open(Sheet* sheet, int width, int height, bool gray, Sheet* spare)
{
    sheet_close(sheet);
    cairo_surface_t* surface = nullptr;
    if (spare && spare->surface && spare->width == width && spare->height == height && spare->gray == gray) {
        surface = spare->surface;
        spare->surface = nullptr;
    }
    if (spare)
        sheet_close(spare);
    if (!surface)
        surface = cairo_image_surface_create(gray ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    sheet->width = width;
    sheet->height = height;
    sheet->gray = gray;
    sheet->surface = surface;
    sheet->data = cairo_image_surface_get_data(surface);
    sheet->stride = cairo_image_surface_get_stride(surface);
    sheet->image_rows.assign(height, 0);
    sheet->span_x0.assign(height, 0);
    sheet->span_x1.assign(height, 0);
    return true;
}

namespace {

void fill_white(Sheet& sheet, int y, int x0, int x1)
{
    unsigned char* row = sheet.data + static_cast<size_t>(y) * sheet.stride;
    const size_t bytes_per_dot = sheet.gray ? 1 : 4;
    std::memset(row + x0 * bytes_per_dot, 0xFF, (x1 - x0) * bytes_per_dot);
}

}  // namespace

void sheet_widen(Sheet& sheet, int y, int x0, int x1)
{
    if (x0 >= x1)
        return;
    int& a = sheet.span_x0[y];
    int& b = sheet.span_x1[y];
    if (a >= b) {
        fill_white(sheet, y, x0, x1);
        a = x0;
        b = x1;
        return;
    }
    if (x0 < a) {
        fill_white(sheet, y, x0, a);
        a = x0;
    }
    if (x1 > b) {
        fill_white(sheet, y, b, x1);
        b = x1;
    }
}

void sheet_fill_paper(Sheet& sheet)
{
    // The spans stay as they are: paper made white is not drawn on.
    for (int y = 0; y < sheet.height; ++y) {
        const int a = sheet.span_x0[y], b = sheet.span_x1[y];
        if (a >= b) {
            fill_white(sheet, y, 0, sheet.width);
            continue;
        }
        fill_white(sheet, y, 0, a);
        fill_white(sheet, y, b, sheet.width);
    }
}

void sheet_close(Sheet* sheet)
{
    if (sheet->surface)
        cairo_surface_destroy(sheet->surface);
    *sheet = Sheet{};
}

void sheet_paint_coverage(Sheet& sheet, const unsigned char* cover, int cover_stride, const Box& box,
                          const Paint& paint, const PatternScale& scale, BYTE rop)
{
    const bool solid = paint.kind == PaintKind::solid;
    const Rgb solid_colour = sheet_tone(sheet, paint.colour);
    for (int y = box.y0; y < box.y1; ++y) {
        const unsigned char* row = cover + static_cast<size_t>(y) * cover_stride;
        int first = box.x0, last = box.x1;
        while (first < last && !row[first])
            ++first;
        while (last > first && !row[last - 1])
            --last;
        if (first == last)
            continue;
        sheet_widen(sheet, y, first, last);
        for (int x = first; x < last; ++x) {
            if (!row[x])
                continue;
            Rgb p = solid_colour;
            if (!solid) {
                if (!paint_at(paint, scale, x, y, &p))
                    continue;
                p = sheet_tone(sheet, p);
            }
            sheet_put(sheet, x, y, rop == kRop3PatternCopy ? p : rop3_apply(rop, p, p, sheet_get(sheet, x, y)));
        }
    }
}

}  // namespace hbre
