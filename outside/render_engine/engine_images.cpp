// Images, image masks and glyphs: their lengths checked against their sizes before anything
// is drawn, then drawn through the placement and the current axis.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "outside/render_engine/engine_call.h"
#include "outside/render_engine/hb_engine.h"
#include "outside/render_engine/jpeg_codec.h"
#include "outside/render_engine/raster/glyph.h"
#include "outside/render_engine/raster/image.h"

using namespace hbre;

namespace {

// Pixel formats and compressions of the image call.
constexpr WORD kFormatGray = 3;
constexpr WORD kFormatTriplet = 4;
constexpr WORD kFormatJpeg = 5;
// Formats 8 to 11 take the palette path. 10 and 11 fix the entry size at one and three bytes; 8
// and 9 accept either, as the palette's length decides.
constexpr WORD kFormatIndexedFirst = 8;
constexpr WORD kFormatIndexedGray = 10;
constexpr WORD kFormatIndexedTriplet = 11;
constexpr WORD kCompressionNone = 1;
constexpr WORD kCompressionJpeg = 4;

// The largest JPEG image the engine decodes.
constexpr std::size_t kMaxJpegPixels = 64u * 1200 * 64 * 1200 / 16;

// Mask rows hold one bit per pixel and are padded to a whole byte: width 10 gives (10 + 7) / 8 = 2
// bytes, so 3 rows take 6. The sum is done in int, so a width near 65535 does not wrap.
std::size_t mask_length(WORD width, WORD height)
{
    return static_cast<std::size_t>((width + 7) / 8) * height;
}

// Used before any placement is built, as a NaN or infinity would spread through all the matrix
// arithmetic.
bool finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Sets what the image marks have in common; the caller adds the mask or pixels, the ROP and
// whether the brush paints. The mark points at the engine's own brush, so it must not outlive the
// call.
ImageMark base_mark(Engine& engine, const Placement& placement, WORD width, WORD height)
{
    ImageMark mark;
    mark.placement = placement;
    mark.source.width = width;
    mark.source.height = height;
    mark.brush = &engine.brush;
    mark.scale = engine_pattern_scale(engine);
    return mark;
}

int draw(Engine& engine, Page& page, const ImageMark& mark)
{
    if (!draw_image_mark(page.sheet, page.canvas, engine.axis, mark))
        return refuse("the placement cannot be inverted");
    return kOk;
}

// Fills the source's pixel form from the image call's description; an empty text on
// success, else why the image is refused. `decoded` keeps JPEG pixels alive.
std::string read_pixels(WORD width, WORD height, WORD format, WORD entry_count, WORD palette_length,
                        const BYTE* palette, WORD bits, WORD compression, DWORD data_length, const BYTE* image,
                        ImageSource* source, std::vector<BYTE>* decoded)
{
    // Either value marks the data as JPEG, but both must agree. The bits and palette arguments are
    // not looked at on this path.
    if (format == kFormatJpeg || compression == kCompressionJpeg) {
        if (format != kFormatJpeg || compression != kCompressionJpeg || !image || data_length == 0)
            return "JPEG data comes as format 5 with compression 4";
        int w = 0, h = 0, components = 0;
        if (!jpeg_decode(image, data_length, kMaxJpegPixels, decoded, &w, &h, &components))
            return "the JPEG data cannot be decoded";
        // The row length below comes from the caller's width, so a picture of another size would
        // be read with the wrong stride or past its end.
        if (w != width || h != height)
            return "the JPEG image is not of the image's size";
        // A JPEG's triplets are red, green, blue (an application's image comes through as it
        // is), the engine's blue, green, red; its gray is luminance, the engine's gray ink.
        if (components == 3)
            for (std::size_t at = 0; at + 2 < decoded->size(); at += 3) std::swap((*decoded)[at], (*decoded)[at + 2]);
        else
            for (BYTE& v : *decoded) v = static_cast<BYTE>(255 - v);
        source->form = components == 3 ? PixelForm::triplet : PixelForm::gray;
        // Points into the caller's vector, which must stay unchanged until the mark is drawn.
        source->rows = decoded->data();
        source->row_bytes = static_cast<std::size_t>(width) * components;
        return "";
    }
    if (compression != kCompressionNone)
        return "compression " + num(compression) + " is not drawn";
    int pixel_bits = 0;
    if (format == kFormatGray || format == kFormatTriplet) {
        if (bits != 8)
            return "gray and triplet pixels have 8-bit components";
        source->form = format == kFormatGray ? PixelForm::gray : PixelForm::triplet;
        pixel_bits = format == kFormatGray ? 8 : 24;
    } else if (format >= kFormatIndexedFirst && format <= kFormatIndexedTriplet) {
        if (bits != 1 && bits != 4 && bits != 8)
            return "indexed pixels have 1, 4 or 8 bits";
        // The zero test comes first because the remainder and the division below would otherwise
        // divide by zero. A palette of 16 entries and 48 bytes gives 3 bytes an entry; 50 bytes
        // leaves a remainder and is refused.
        if (entry_count == 0 || entry_count > 256 || !palette || palette_length % entry_count != 0)
            return "the palette's length does not add up";
        const int entry_bytes = palette_length / entry_count;
        if ((entry_bytes != 1 && entry_bytes != 3) || (format == kFormatIndexedGray && entry_bytes != 1) ||
            (format == kFormatIndexedTriplet && entry_bytes != 3))
            return "a palette entry is one gray byte or one triplet";
        // Pixels can hold an index past the last given entry, such as 9 in a 4-bit image with 4
        // entries; those come out white.
        std::fill(std::begin(source->palette), std::end(source->palette), kWhite);
        for (int i = 0; i < entry_count; ++i)
            source->palette[i] = entry_bytes == 3 ? rgb_from_bgr(palette + 3 * i) : rgb_from_ink(palette[i]);
        source->form = PixelForm::indexed;
        source->bits = bits;
        pixel_bits = bits;
    } else {
        return "unknown pixel format " + num(format);
    }
    // Rows are padded to a byte and no further. Ten pixels take 2 bytes at 1 bit, 5 at 4 bits and
    // 30 as triplets.
    source->row_bytes = (static_cast<std::size_t>(width) * pixel_bits + 7) / 8;
    // The length must match exactly, which keeps the drawing from reading past the caller's data.
    // An image with no bytes may come with a null pointer.
    if (data_length != source->row_bytes * height || (data_length && !image))
        return "the image data's length does not add up";
    // The caller's buffer is used in place without a copy, which is enough because drawing ends
    // before the call returns.
    source->rows = image;
    return "";
}

}  // namespace

// Paints the current brush through a one-bit mask. All checks come before the mark is built, so a
// refused call leaves the sheet as it was.
HB_EXPORT int HB_DrawImageMask(void* h, float x, float y, float m11, float m12, float m21, float m22, float dx,
                               float dy, WORD width, WORD height, DWORD polarity, DWORD length, const BYTE* data)
{
    const std::string arguments = args({fl(x), fl(y), fl(m11), fl(m12), fl(m21), fl(m22), fl(dx), fl(dy),
                                        num(width), num(height), num(polarity), num(length)});
    return engine_call("HB_DrawImageMask", arguments, h, [&](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        if (!finite({x, y, m11, m12, m21, m22, dx, dy}) || polarity > 1)
            return refuse("the placement is not finite or the polarity not 0 or 1");
        if (length != mask_length(width, height) || (length && !data))
            return refuse("the mask's length does not add up");
        ImageMark mark = base_mark(engine, Placement{x, y, m11, m12, m21, m22, dx, dy}, width, height);
        mark.source.mask = data;
        mark.source.mask_inverted = polarity == 1;
        mark.paint_brush = true;
        // False here and for glyphs, where the brush gives the colour; HB_DrawImage passes true
        // when the mark has pixels of its own.
        mark.rop = rop_resolve(engine.rop, false);
        return draw(engine, *page, mark);
    });
}

// The two flags choose the work: pixels alone, pixels through a mask, the brush through a mask, or
// nothing. The mask is checked first, as it serves both masked cases.
HB_EXPORT int HB_DrawImage(void* h, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
                           WORD width, WORD height, DWORD mask_flag, DWORD mask_option, DWORD mask_bytes,
                           DWORD image_flag, WORD pixel_format, WORD entry_size, WORD entry_count,
                           WORD palette_length, const BYTE* palette, WORD data_option, WORD bits, WORD compression,
                           DWORD data_length, const BYTE* mask, const BYTE* image, ULONGLONG reserved)
{
    const std::string arguments =
        args({fl(p0), fl(p1), fl(p2), fl(p3), fl(p4), fl(p5), fl(p6), fl(p7), num(width), num(height),
              num(mask_flag), num(mask_option), num(mask_bytes), num(image_flag), num(pixel_format),
              num(entry_size), num(entry_count), num(palette_length), num(data_option), num(bits),
              num(compression), num(data_length)});
    return engine_call("HB_DrawImage", arguments, h, [&](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        if (!finite({p0, p1, p2, p3, p4, p5, p6, p7}))
            return refuse("the placement is not finite");
        if (mask_flag > 1 || image_flag > 1)
            return refuse("the mask and image flags are 0 or 1");
        // Without the mask flag the byte count must be 0, so a stray mask is refused and not
        // silently dropped.
        if (mask_flag ? (mask_bytes != mask_length(width, height) || (mask_bytes && !mask)) : mask_bytes != 0)
            return refuse("the mask's length does not add up");
        ImageMark mark = base_mark(engine, Placement{p0, p1, p2, p3, p4, p5, p6, p7}, width, height);
        mark.source.mask = mask_flag ? mask : nullptr;
        mark.source.mask_inverted = mask_option != 0;
        // Declared out here because the mark may point into it until draw returns; it stays empty
        // unless the data is JPEG.
        std::vector<BYTE> decoded;
        // Without pixels there are three outcomes: a data length is refused, a mask alone paints
        // the brush, and neither one succeeds with nothing drawn.
        if (!image_flag) {
            if (!mask_flag || data_length != 0)
                return data_length ? refuse("image data without its flag") : kOk;
            // A mask without pixels paints the brush through it.
            mark.paint_brush = true;
            mark.rop = rop_resolve(engine.rop, false);
            return draw(engine, *page, mark);
        }
        const std::string refused = read_pixels(width, height, pixel_format, entry_count, palette_length, palette,
                                                bits, compression, data_length, image, &mark.source, &decoded);
        if (!refused.empty())
            return refuse(refused);
        mark.rop = rop_resolve(engine.rop, true);
        // Set only when the engine's current mode is a ROP4; for other modes the mark gets false.
        mark.mask_background = engine.rop.kind == kRopRop4;
        mark.image_rows = true;
        return draw(engine, *page, mark);
    });
}

// Draws one glyph with the brush, either as a bitmap mask or as a filled outline. The record is
// parsed before the call is logged, but a bad one is refused only inside the body, so it still
// appears in the log and the switch and handle checks come first.
HB_EXPORT int HB_DrawDataFont(void* h, float x, float y, DWORD code, const BYTE* record)
{
    Glyph glyph;
    const bool readable = glyph_read(record, &glyph);
    const std::string arguments = args({fl(x), fl(y), arg_hex(code), record ? num(record[0]) : "null"});
    return engine_call("HB_DrawDataFont", arguments, h, [&](Engine& engine) {
        Page* page = open_page(engine);
        if (!page)
            return kFailed;
        if (!finite({x, y}) || !readable)
            return refuse("the glyph's lengths do not add up");
        const RopPlan rop = rop_resolve(engine.rop, false);
        // A bitmap glyph goes the way of an image mask, placed at the given point plus the glyph's
        // own origin. It returns before the page's path is touched.
        if (glyph.type == HB_GLYPH_BITMAP) {
            ImageMark mark = base_mark(engine, Placement{x + glyph.origin_x, y + glyph.origin_y}, glyph.width,
                                       glyph.height);
            mark.source.mask = glyph.rows;
            mark.paint_brush = true;
            mark.rop = rop;
            return draw(engine, *page, mark);
        }
        Canvas& canvas = page->canvas;
        // The outline is built in the same cairo context as the job's current path, so that path
        // is set aside first. Each return from here on must put it back, or the job would lose it.
        cairo_path_t* kept = canvas_take_path(canvas);
        if (!glyph_outline_path(canvas.cr, glyph, x, y)) {
            canvas_restore_path(canvas, kept);
            return refuse("the glyph's operations run past its points");
        }
        const PatternScale scale = engine_pattern_scale(engine);
        const bool bold = glyph.embolden > 0;
        // Uses the winding rule whatever the engine's fill rule is, so contours that overlap in
        // the same direction stay solid.
        Box box = canvas_cover_fill(canvas, CAIRO_FILL_RULE_WINDING, bold);
        // Bold adds a stroke along the outline. The stroke is centred on the edge, so an embolden
        // of 2 widens the shape by 1 on each side; round joins keep sharp corners from growing
        // spikes.
        if (bold) {
            StrokeStyle thicker;
            thicker.width = glyph.embolden;
            thicker.join = CAIRO_LINE_JOIN_ROUND;
            thicker.cap = CAIRO_LINE_CAP_ROUND;
            const Box outline = canvas_cover_stroke(canvas, thicker, false);
            // The stroke reaches outside the filled area, so painting and clearing both need the
            // joined box.
            box = box_union(box, outline);
        }
        // Fill and stroke are gathered as coverage and painted in one go, so the ROP is not
        // applied twice where they overlap.
        sheet_paint_coverage(page->sheet, canvas_cover_data(canvas), canvas_cover_stride(canvas), box,
                             engine.brush, scale, rop.foreground);
        // Comes after painting, which reads the coverage; what stayed behind would show up in the
        // next drawing.
        canvas_clear(canvas, box);
        canvas_restore_path(canvas, kept);
        // A cairo context keeps its first error, so one check at the end covers the steps above.
        return cairo_status(canvas.cr) == CAIRO_STATUS_SUCCESS ? kOk : refuse("cairo failed");
    });
}
