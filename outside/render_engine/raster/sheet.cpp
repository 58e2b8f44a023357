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
    std::memset(sheet->data, 0xFF, static_cast<size_t>(sheet->stride) * height);
    sheet->image_rows.assign(height, 0);
    return true;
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
        for (int x = box.x0; x < box.x1; ++x) {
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
