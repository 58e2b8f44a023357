// The sheet's pixels and the painting of coverage onto them.
#include "outside/render_engine/raster/sheet.h"

#include <algorithm>
#include <cstring>

#include "outside/render_engine/raster/rop.h"

namespace hbre {

Box box_intersect(const Box& a, const Box& b)
{
    Box r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Boxes that do not meet give crossed edges: x ranges 0 to 10 and 20 to 30 yield x0 = 20 and
    // x1 = 10. They become the one box of zeros, not a crossed one.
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
    const size_t tiles_across = (static_cast<size_t>(width) + kTileMask) >> kTileShift;
    const size_t tiles_down = (static_cast<size_t>(height) + kTileMask) >> kTileShift;
    // Both counts round up to whole tiles. A 200 by 100 colour sheet takes 4 by 2 tiles of 4096
    // pixels at 4 bytes each, 131072 bytes.
    const size_t size = (tiles_across * tiles_down << (2 * kTileShift)) * (gray ? 1 : 4);
    PageMemory memory;
    if (spare && spare->memory.data && spare->width == width && spare->height == height && spare->gray == gray) {
        memory = spare->memory;
        // The mapping changes owner here. Without clearing it, closing `spare` below would unmap
        // the memory the new sheet is about to use.
        spare->memory = PageMemory{};
        page_memory_give_back(memory);
    }
    if (spare)
        sheet_close(spare);
    // A size of zero or less is refused before the mapping is tried, since a negative one
    // converted to size_t makes `size` meaningless. `sheet` was closed above, so a failure leaves
    // it empty.
    if (!memory.data && (width <= 0 || height <= 0 || !page_memory_map(&memory, size)))
        return false;
    sheet->width = width;
    sheet->height = height;
    sheet->gray = gray;
    sheet->memory = memory;
    sheet->data = memory.data;
    sheet->tiles_across = static_cast<int>(tiles_across);
    sheet->image_rows.assign(height, 0);
    sheet->span_x0.assign(height, 0);
    sheet->span_x1.assign(height, 0);
    return true;
}

void sheet_close(Sheet* sheet)
{
    page_memory_unmap(&sheet->memory);
    *sheet = Sheet{};
}

void sheet_widen(Sheet& sheet, int y, int x0, int x1)
{
    if (x0 >= x1)
        return;
    int& a = sheet.span_x0[y];
    int& b = sheet.span_x1[y];
    // A new row holds 0 and 0. Merging into that with min would stretch a first mark at 100 to 120
    // back to dot 0, so an empty span is replaced.
    if (a >= b) {
        a = x0;
        b = x1;
        return;
    }
    // A row has one span, so gaps are swallowed: 10 to 20 and 50 to 60 become 10 to 60.
    a = std::min(a, x0);
    b = std::max(b, x1);
}

cairo_surface_t* sheet_picture(const Sheet& sheet)
{
    const cairo_format_t format = sheet.gray ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* picture = cairo_image_surface_create(format, sheet.width, sheet.height);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS)
        return picture;
    cairo_surface_flush(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < sheet.height; ++y) {
        unsigned char* to = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < sheet.width; ++x) {
            const Rgb colour = sheet_get(sheet, x, y);
            if (sheet.gray)
                to[x] = static_cast<unsigned char>(colour);
            else
                reinterpret_cast<std::uint32_t*>(to)[x] = colour;
        }
    }
    cairo_surface_mark_dirty(picture);
    return picture;
}

void sheet_paint_coverage(Sheet& sheet, const unsigned char* cover, int cover_stride, const Box& box,
                          const Paint& paint, const PatternScale& scale, BYTE rop)
{
    const bool solid = paint.kind == PaintKind::solid;
    const Rgb solid_colour = sheet_tone(sheet, paint.colour);
    for (int y = box.y0; y < box.y1; ++y) {
        const unsigned char* row = cover + static_cast<size_t>(y) * cover_stride;
        int first = box.x0, last = box.x1;
        // `cover` is indexed by sheet coordinates, not from the box's corner. Trimming uncovered
        // ends keeps the row's span tight, and a row without coverage leaves its span alone.
        while (first < last && !row[first])
            ++first;
        while (last > first && !row[last - 1])
            --last;
        if (first == last)
            continue;
        sheet_widen(sheet, y, first, last);
        for (int x = first; x < last; ++x) {
            // Coverage is a yes or no here: a value of 1 paints as fully as 255.
            if (!row[x])
                continue;
            Rgb p = solid_colour;
            if (!solid) {
                // A dot for which the paint gives no colour keeps what it has, though the span
                // already includes it.
                if (!paint_at(paint, scale, x, y, &p))
                    continue;
                p = sheet_tone(sheet, p);
            }
            sheet_put(sheet, x, y, rop == kRop3PatternCopy ? p : rop3_apply(rop, p, p, sheet_get(sheet, x, y)));
        }
    }
}

}  // namespace hbre
