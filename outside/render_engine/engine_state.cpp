// The drawing state: axis, line attributes, fill and draw modes, raster operation, and the
// paints of pen and brush.
#include <cmath>

#include "outside/render_engine/engine_call.h"
#include "outside/render_engine/hb_engine.h"

using namespace hbre;

namespace {

// Engine codes of caps and joins, as cairo names them.
static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
// Codes start at 1, so the setters index this table and kCaps with code - 1, and the order of
// entries is what gives each code its meaning.
static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};

// Only these two styles are drawn as asked; HB_SetLineType turns any other into a solid line with
// a note.
constexpr WORD kLineSolid = 1;
constexpr WORD kLineDashed = 6;
constexpr DWORD kMaskFormatOneBit = 1;
constexpr WORD kRasterPatternBits = 8;

// The last step of each paint setter: it stores a finished paint as pen, brush or both. Setters
// refuse bad input before they come here, and an unknown target is refused before either
// assignment, so a failed call leaves both old paints in place.
int set_paint(Engine& engine, WORD target, Paint paint)
{
    if (target != kTargetPen && target != kTargetBrush && target != kTargetBoth)
        return refuse("unknown target " + num(target));
    // Each test excludes only the other target, so kTargetBoth passes both. The pen must be copied
    // before the brush takes the paint by move; the other way round the pen would get an emptied
    // pattern.
    if (target != kTargetBrush)
        engine.pen = paint;
    if (target != kTargetPen)
        engine.brush = std::move(paint);
    return kOk;
}

// The background of a hatch or mask pattern; false for a kind or mode it cannot be.
bool read_background(WORD bg_kind, const BYTE* bg_colour, WORD bg_mode, Paint* paint)
{
    // The mode is checked before the colour bytes are touched.
    if (bg_mode != kBackgroundOpaque && bg_mode != kBackgroundTransparent)
        return false;
    paint->opaque = bg_mode == kBackgroundOpaque;
    // The colour is converted for a transparent background too, so a bad bg_kind refuses the
    // pattern in either mode.
    return colour_from_bytes(bg_kind, bg_colour, &paint->background);
}

// Runs while the argument text is built, before the setter has checked its pointers, so it has to
// cope with a null origin itself.
std::string origin_text(const LONG* origin)
{
    return origin ? num(origin[0]) + "," + num(origin[1]) : std::string("null");
}

// Gives the byte count for the log and the pixel step of raster patterns. Any kind but triplets
// counts as one byte, including unknown kinds that the setter refuses afterwards.
std::size_t colour_bytes(WORD kind)
{
    return kind == kColourTriplet ? 3 : 1;
}

}  // namespace

HB_EXPORT int HB_SetAxis(void* h, float m0, float m1, float m2, float m3, float m4, float m5)
{
    return engine_call("HB_SetAxis", args({fl(m0), fl(m1), fl(m2), fl(m3), fl(m4), fl(m5)}), h, [&](Engine& engine) {
        // cairo's fields run xx, yx, xy, yy, x0, y0, which is the order of m0 to m5, so the values
        // go in by position.
        cairo_matrix_t axis{m0, m1, m2, m3, m4, m5};
        // cairo_matrix_invert overwrites its argument, so the test works on a copy; the inverse
        // itself is not used. An axis of 2, 0, 0, 0 has determinant 2 x 0 - 0 x 0 = 0 and is
        // refused.
        cairo_matrix_t inverse = axis;
        for (float m : {m0, m1, m2, m3, m4, m5})
            if (!std::isfinite(m))
                return refuse("the axis is not finite");
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
            return refuse("the axis cannot be inverted");
        // Stored only after both checks, because a matrix without an inverse would put the cairo
        // context into a lasting error state. With no page open the axis is just remembered; with
        // one open the canvas has to follow at once.
        engine.axis = axis;
        if (engine.page)
            cairo_set_matrix(engine.page->canvas.cr, &axis);
        return kOk;
    });
}

HB_EXPORT int HB_SetLineWidth(void* h, float width)
{
    return engine_call("HB_SetLineWidth", fl(width), h, [&](Engine& engine) {
        // NaN compares false with 0, so the sign test alone would let it through. A width of 0 is
        // accepted.
        if (!std::isfinite(width) || width < 0)
            return refuse("a line width must be 0 or more");
        engine.stroke.width = width;
        return kOk;
    });
}

HB_EXPORT int HB_SetLineCap(void* h, WORD cap)
{
    return engine_call("HB_SetLineCap", num(cap), h, [&](Engine& engine) {
        if (cap < 1 || cap > 3)
            return refuse("unknown line cap");
        // The range check above keeps the index within 0 to 2: cap 2 reads kCaps[1], the round
        // cap.
        engine.stroke.cap = kCaps[cap - 1];
        return kOk;
    });
}

HB_EXPORT int HB_SetLineJoin(void* h, WORD join)
{
    return engine_call("HB_SetLineJoin", num(join), h, [&](Engine& engine) {
        if (join < 1 || join > 3)
            return refuse("unknown line join");
        engine.stroke.join = kJoins[join - 1];
        return kOk;
    });
}

HB_EXPORT int HB_SetMiterLimit(void* h, float limit)
{
    return engine_call("HB_SetMiterLimit", fl(limit), h, [&](Engine& engine) {
        if (!std::isfinite(limit))
            return refuse("the miter limit is not finite");
        // Limits below 1 are raised, not refused, since a miter is never shorter than the line is
        // wide: 0.5 becomes 1, 4 stays 4.
        engine.stroke.miter_limit = limit < 1.0f ? 1.0 : limit;
        return kOk;
    });
}

HB_EXPORT int HB_SetLineType(void* h, WORD style, float base, WORD count, const float* values)
{
    std::string arguments = args({num(style), fl(base), num(count)});
    // The log takes at most 32 values, while count is logged in full: a count of 40 shows 40
    // followed by 32 lengths. A null array adds nothing here and is refused later if the style is
    // dashed.
    for (WORD i = 0; values && i < count && i < 32; ++i)
        arguments += "," + fl(values[i]);
    return engine_call("HB_SetLineType", arguments, h, [&](Engine& engine) {
        // Every style but dashed ends with no dashes and no offset, so lengths from an earlier
        // call cannot linger. The style is kept as given even when it is drawn solid, and count
        // and values are ignored.
        if (style != kLineDashed) {
            if (style != kLineSolid)
                log_note("line type " + num(style) + " drawn solid");
            engine.line_style = style;
            engine.stroke.dashes.clear();
            engine.stroke.dash_offset = 0;
            return kOk;
        }
        if (count == 0 || !values || !std::isfinite(base))
            return refuse("a dashed line needs its dash lengths");
        // Lengths are gathered in a local vector, so a bad value halfway through leaves the
        // engine's old dashes whole.
        std::vector<double> dashes;
        bool any = false;
        for (WORD i = 0; i < count; ++i) {
            if (!std::isfinite(values[i]) || values[i] < 0)
                return refuse("a dash length must be 0 or more");
            // cairo treats an all-zero dash array as an error, but single zeros are fine: 3, 0
            // passes and 0, 0 is refused below.
            any = any || values[i] > 0;
            dashes.push_back(values[i]);
        }
        if (!any)
            return refuse("dash lengths that are all 0");
        engine.line_style = style;
        engine.stroke.dashes = std::move(dashes);
        // The base is the distance into the pattern at which a line starts; it need only be
        // finite, so it may be negative.
        engine.stroke.dash_offset = base;
        return kOk;
    });
}

HB_EXPORT int HB_AdjustStroke(void* h, LONG value)
{
    // The value reaches the call log only; no drawing state changes.
    return engine_call("HB_AdjustStroke", num(value), h, [](Engine&) { return kOk; });
}

HB_EXPORT int HB_SetFillMode(void* h, WORD mode)
{
    return engine_call("HB_SetFillMode", num(mode), h, [&](Engine& engine) {
        if (mode != kFillEvenOdd && mode != kFillWinding)
            return refuse("unknown fill mode");
        engine.fill_rule = mode == kFillWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
        return kOk;
    });
}

HB_EXPORT int HB_SetDrawMode(void* h, WORD mode)
{
    return engine_call("HB_SetDrawMode", num(mode), h, [&](Engine& engine) {
        if (mode != kDrawStroke && mode != kDrawFill && mode != kDrawFillStroke)
            return refuse("unknown draw mode");
        engine.draw_mode = mode;
        return kOk;
    });
}

HB_EXPORT int HB_SetRopMode(void* h, WORD kind, DWORD rop)
{
    return engine_call("HB_SetRopMode", args({num(kind), arg_hex(rop)}), h, [&](Engine& engine) {
        if (kind != kRopBinary && kind != kRopRop3 && kind != kRopRop4)
            return refuse("unknown raster operation kind");
        // Only the kind is checked here; the operation code is stored as it comes.
        engine.rop = RopMode{kind, rop};
        return kOk;
    });
}

HB_EXPORT int HB_SetSolidColor(void* h, WORD target, WORD kind, const BYTE* colour)
{
    return engine_call("HB_SetSolidColor", args({num(target), num(kind), arg_bytes(colour, colour_bytes(kind))}), h,
                       [&](Engine& engine) {
                           // The paint keeps its default kind here, while the pattern setters each
                           // set their own.
                           Paint paint;
                           if (!colour_from_bytes(kind, colour, &paint.colour))
                               return refuse("unknown colour kind");
                           return set_paint(engine, target, paint);
                       });
}

HB_EXPORT int HB_SetHatchPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bg_kind,
                                 DWORD hatch_high, const BYTE* colour, const BYTE* bg_colour, WORD bg_mode,
                                 BYTE hatch_low)
{
    const std::string arguments =
        args({origin_text(origin), num(target), num(kind), num(bg_kind), num(hatch_high),
              arg_bytes(colour, colour_bytes(kind)), arg_bytes(bg_colour, colour_bytes(bg_kind)), num(bg_mode),
              num(hatch_low)});
    return engine_call("HB_SetHatchPattern", arguments, h, [&](Engine& engine) {
        Paint paint;
        paint.kind = PaintKind::hatch;
        // The origin is tested first, which also guards the reads of origin[0] and origin[1]
        // below.
        if (!origin || !colour_from_bytes(kind, colour, &paint.colour) ||
            !read_background(bg_kind, bg_colour, bg_mode, &paint))
            return refuse("a hatch needs its origin and colours of kind 3 or 4");
        paint.origin_x = origin[0];
        paint.origin_y = origin[1];
        // Only the low nibble selects the hatch: 0x35 gives 5, the backward diagonal. hatch_high
        // is logged and otherwise unused.
        paint.hatch = hatch_low & 0x0F;
        // A code outside the known range is noted, not refused, and the paint is still stored.
        if (paint.hatch < kHatchHorizontal || paint.hatch > kHatchDiagonalCross)
            log_note("hatch " + num(paint.hatch) + " drawn solid");
        return set_paint(engine, target, std::move(paint));
    });
}

HB_EXPORT int HB_SetMaskPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bg_kind, DWORD format,
                                const BYTE* colour, const BYTE* bg_colour, WORD bg_mode, WORD width, WORD height,
                                const BYTE* mask)
{
    const std::string arguments =
        args({origin_text(origin), num(target), num(kind), num(bg_kind), num(format),
              arg_bytes(colour, colour_bytes(kind)), arg_bytes(bg_colour, colour_bytes(bg_kind)), num(bg_mode),
              num(width), num(height)});
    return engine_call("HB_SetMaskPattern", arguments, h, [&](Engine& engine) {
        Paint paint;
        paint.kind = PaintKind::mask;
        if (!origin || !colour_from_bytes(kind, colour, &paint.colour) ||
            !read_background(bg_kind, bg_colour, bg_mode, &paint))
            return refuse("a mask pattern needs its origin and colours of kind 3 or 4");
        if (format != kMaskFormatOneBit || width == 0 || height == 0 || !mask)
            return refuse("a mask pattern is 1-bit rows of a size");
        paint.origin_x = origin[0];
        paint.origin_y = origin[1];
        paint.width = width;
        paint.height = height;
        // Rows are rounded up to whole bytes: 10 by 4 pixels take 2 bytes a row, 8 in all. No
        // length is passed, so the caller must supply that many. The bits are copied, so the mask
        // is needed only during the call.
        paint.bits.assign(mask, mask + static_cast<std::size_t>((width + 7) / 8) * height);
        return set_paint(engine, target, std::move(paint));
    });
}

HB_EXPORT int HB_SetRasterPattern(void* h, const LONG* origin, WORD target, WORD kind, WORD bits, WORD width,
                                  WORD height, WORD flag, DWORD length, const BYTE* data)
{
    const std::string arguments = args({origin_text(origin), num(target), num(kind), num(bits), num(width),
                                        num(height), num(flag), num(length)});
    return engine_call("HB_SetRasterPattern", arguments, h, [&](Engine& engine) {
        if (!origin || !data || width == 0 || height == 0 || bits != kRasterPatternBits ||
            (kind != kColourGray && kind != kColourTriplet))
            return refuse("a raster pattern is 8-bit gray or triplet pixels of a size");
        const std::size_t step = colour_bytes(kind);
        // The cast comes first so that the product is formed in std::size_t, not int. For 200 by
        // 200 triplets it is 120000, and the check below accepts a length of 120000 or 54464, its
        // low 16 bits.
        const std::size_t expected = static_cast<std::size_t>(width) * height * step;
        // The module passes the low 16 bits of a longer length.
        if (length != expected && length != (expected & 0xFFFF))
            return refuse("the raster pattern's length does not add up");
        Paint paint;
        paint.kind = PaintKind::raster;
        paint.origin_x = origin[0];
        paint.origin_y = origin[1];
        paint.width = width;
        paint.height = height;
        paint.pixels.resize(static_cast<std::size_t>(width) * height);
        // The loop goes by the pixel count, not by length, so data must hold the full size even
        // when length is cut to 16 bits. Rows follow without padding: triplet pixel 2 starts at
        // byte 6. The kind was checked above, so the conversion's result is not tested.
        for (std::size_t i = 0; i < paint.pixels.size(); ++i)
            colour_from_bytes(kind, data + i * step, &paint.pixels[i]);
        return set_paint(engine, target, std::move(paint));
    });
}

HB_EXPORT int HB_SetPatternResolution(void* h, WORD resolution)
{
    return engine_call("HB_SetPatternResolution", num(resolution), h, [&](Engine& engine) {
        // Kept on the engine apart from the paints, so setting another pattern does not reset it.
        engine.pattern_resolution = resolution;
        return kOk;
    });
}

HB_EXPORT int HB_SetGraphicsMode(void* h, WORD b, WORD a)
{
    // Both words are logged in the order they arrive; no state changes.
    return engine_call("HB_SetGraphicsMode", args({num(b), num(a)}), h, [](Engine&) { return kOk; });
}
