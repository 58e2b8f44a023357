// The device layer's operations: the mode rule, then for each operation its engine call and its
// command by its opcode, in the order of the opcode table.
#include <cstring>

#include "platform/win32/byte_order.h"
#include "render/device/command_encoding.h"
#include "render/device/counted_block.h"
#include "render/device/device_channel.h"
#include "render/device/device_layer.h"

namespace {

// The low four bits hold the fraction, so a raw 40 becomes 2.5 pixels and a raw 8 becomes 0.5.
constexpr float kFixedPointUnit = 0.0625f;  // 28.4 fixed point
constexpr BYTE kDashListStyle = 6;
constexpr BYTE kMaskFormat = 1;
constexpr BYTE kPresent = 2;                // a presence byte: the run or tail follows
constexpr BYTE kAbsent = 1;
constexpr BYTE kUncompressed = 1;
// The shortest glyph accepted: a record whose own count is below its head cannot be a whole
// record.
constexpr DWORD kGlyphHeadBytes = 8;
constexpr BYTE kGraphicsModeA = 0x1;
constexpr BYTE kGraphicsModeB = 0x4;
// Shifting a byte right by 6 leaves 0 to 3: flags 0x40 give start mode 1 and flags 0xC0 give 3.
constexpr int kStartModeShift = 6;

// Together with records() this splits the modes: only the spooler-and-file mode satisfies both,
// and a mode that satisfies neither makes apply() answer 0 without running either callback.
bool calls_engine(WORD mode)
{
    return mode == CHAN_SPOOLER || mode == CHAN_SPOOLER_AND_FILE;
}

bool records(WORD mode)
{
    return mode == CHAN_PAGE_STORE || mode == CHAN_FILE || mode == CHAN_SPOOLER_AND_FILE;
}

// The mode rule: the engine first where the mode calls it, then the command where the mode
// records it, nothing recorded after an engine failure.
template <typename Engine, typename Record>
int apply(DeviceChannel* channel, Engine engine, Record record)
{
    if (!channel)
        return -1;
    // Both decisions below use this one copy, so the engine call cannot change whether the command
    // is then recorded.
    const WORD mode = channel->mode;
    // The engine callback runs only in the modes that call it, so a failure inside it, such as a
    // missing temporary block, cannot stop a purely recording mode. Any non-zero engine answer
    // becomes -1.
    if (calls_engine(mode) && engine() != 0)
        return -1;
    if (!records(mode))
        return 0;
    // The record callback returns nothing, so a failed write can reach the caller only through
    // finish(). In the spooler-and-file mode that -1 comes after the engine has already carried
    // out the operation. Operands that may be invalid therefore have to be checked before apply()
    // is called.
    CommandWriter writer(channel);
    record(writer);
    return writer.finish();
}

// An operation whose engine call and command take nothing but the opcode.
template <typename Engine>
int bare(DeviceChannel* channel, Engine engine, Opcode opcode)
{
    return apply(channel, engine, [&](CommandWriter& w) { w.opcode(opcode); });
}

// An operation of one byte operand that the engine takes as it is.
template <typename Adapter>
int byte_operand(DeviceChannel* channel, Adapter adapter, Opcode opcode, BYTE value)
{
    // The callbacks capture by reference, which holds because apply() runs them before it returns
    // and keeps neither.
    return apply(
        channel, [&] { return adapter(channel, value); }, [&](CommandWriter& w) { w.opcode(opcode).byte(value); });
}

bool known_kind(BYTE kind)
{
    // The byte count of a kind doubles as its validity test: zero bytes means that the kind has no
    // colour form, so the split and the write of a colour are reached only with a kind they can
    // size.
    return cmd_ColourBytes(kind) != 0;
}

// The stored pattern background, or none while it has no colour kind.
const HbPatternBackground* pattern_background(const DeviceChannel* channel)
{
    // The result points into the live engine state and is not a copy. A null channel also ends
    // here, so hatch() and mask_pattern() refuse it before they reach apply().
    if (!channel || !channel->engine || !known_kind(channel->engine->background.kind))
        return nullptr;
    return &channel->engine->background;
}

DWORD mask_bytes(WORD width, WORD height)
{
    // Each row is padded to whole bytes: a mask 10 wide and 3 high takes (10 + 7) / 8 = 2 bytes a
    // row, 6 in all. The largest mask, 65535 by 65535, needs 8192 * 65535 bytes, which still fits
    // a DWORD; a zero width or height gives 0.
    return (DWORD{width} + 7) / 8 * height;
}

void write_background(CommandWriter& w, const HbPatternBackground& background)
{
    // The kind goes before the colour because it decides how the colour is written. The target of
    // the background is kept in the state but is not part of the command.
    w.byte(background.mode).byte(background.kind).colour(background.kind, background.colour);
}

// A hatch pattern with its origin for the engine and its origin operands for the stream.
template <typename Origin>
int hatch(DeviceChannel* channel, const LONG origin[2], BYTE target, BYTE kind, BYTE code, DWORD colour,
          Origin write_origin, Opcode opcode)
{
    // Fetched before the mode rule, so a missing background fails the call in every mode, even one
    // that would neither draw nor record.
    const HbPatternBackground* background = pattern_background(channel);
    if (!known_kind(kind) || !background)
        return -1;
    return apply(
        channel,
        [&] {
            BYTE bytes[3], bg_bytes[3];
            cmd_SplitColour(kind, colour, bytes);
            cmd_SplitColour(background->kind, background->colour, bg_bytes);
            // The engine takes the hatch code before the colour, whereas the command carries it
            // after the colour; the two orders must not be aligned with each other.
            return hbl_SetHatchPattern(channel, origin, target, kind, code, bytes, background->kind, bg_bytes,
                                       background->mode);
        },
        [&](CommandWriter& w) {
            w.opcode(opcode);
            // The origin is the only operand that differs between the integer and the float form.
            // The opcode tells which of them follows, so write_origin and opcode must be passed as
            // a matching pair.
            write_origin(w);
            w.byte(target).byte(kind).colour(kind, colour).byte(code);
            write_background(w, *background);
        });
}

template <typename Origin>
int mask_pattern(DeviceChannel* channel, const LONG origin[2], BYTE target, BYTE kind, DWORD colour, WORD width,
                 WORD height, const BYTE* mask, Origin write_origin, Opcode opcode)
{
    // The engine call below takes no background, but the command always ends with one, so it is
    // required here in every mode, as for a hatch.
    const HbPatternBackground* background = pattern_background(channel);
    const DWORD length = mask_bytes(width, height);
    // An empty mask may come without a pointer; one with at least one byte may not.
    if (!known_kind(kind) || !background || (length && !mask))
        return -1;
    return apply(
        channel,
        [&] {
            BYTE bytes[3];
            cmd_SplitColour(kind, colour, bytes);
            return hbl_SetMaskPattern(channel, origin, target, kind, bytes, width, height, mask);
        },
        [&](CommandWriter& w) {
            w.opcode(opcode);
            write_origin(w);
            // The mask travels without a length of its own: its size follows from the width and
            // height written just before it. A change to the row padding in mask_bytes() would
            // therefore change the stream format too.
            w.byte(target).byte(kind).colour(kind, colour).byte(kMaskFormat).word(width).word(height).raw(length, mask);
            write_background(w, *background);
        });
}

// The image tail: pixel format, the palette of the indexed forms, data option, bits,
// compression and data length.
void write_image_tail(CommandWriter& w, const ImageCommandRecord& image)
{
    w.byte(image.pixel_format);
    // Only pixel formats 8 to 11 put palette fields into the stream. The run is sized by
    // palette_length, not worked out from the entry size and count.
    if (image.pixel_format >= 8 && image.pixel_format <= 11)
        w.byte(image.palette_entry_size).word(image.palette_entries).word(image.palette_length).raw(image.palette_length,
                                                                                                   image.palette);
    // The data length closes the tail, so the data runs sent afterwards follow directly behind it.
    w.byte(image.data_option).byte(image.bits).byte(image.compression).dword(image.data_length);
}

bool palette_missing(const ImageCommandRecord* image)
{
    // The pixel format plays no part here: a non-zero palette length without a palette is refused
    // even for a format whose tail would not carry it.
    return image->palette_length && !image->palette;
}

// A presence is 1 or 2, and a run that is absent has no bytes: the stream carries a run's
// length only when it is present, so anything else would put bytes into it that its replay
// takes for commands.
bool runs_consistent(const ImageCommandRecord* image)
{
    for (BYTE presence : {image->mask_presence, image->image_presence})
        if (presence != kPresent && presence != kAbsent)
            return false;
    // A mask marked absent (1) with a length of 100 is refused, while one marked present (2) with
    // a length of 0 passes, because its zero length is written to the stream.
    return (image->mask_presence == kPresent || image->mask_length == 0) &&
           (image->image_presence == kPresent || image->data_length == 0);
}

DWORD glyph_length(const BYTE* glyph)
{
    // Reads bytes 4 to 7 of the record, so the pointer must be non-null with the whole head
    // readable. Bytes 20 00 00 00 in hex give 32: the 8 bytes of the head and 24 after it.
    return load32(glyph + 4);
}

}  // namespace

// ---- Axis and clip -----------------------------------------------------------------------------

int dev_SetAxis(DeviceChannel* channel, const float axis[6])
{
    if (!axis)
        return -1;
    return apply(
        channel, [&] { return hbl_SetAxis(channel, axis[0], axis[1], axis[2], axis[3], axis[4], axis[5]); },
        [&](CommandWriter& w) {
            w.opcode(OP_AXIS);
            for (int i = 0; i < 6; ++i)
                w.real(axis[i]);
        });
}

int dev_InitClip(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_InitClip(channel); }, OP_INIT_CLIP);
}

int dev_SetRectangleClip(DeviceChannel* channel, LONG left, LONG top, LONG right, LONG bottom)
{
    // The engine gets the full LONG, the command only 16 bits: 70000 would be recorded as 70000 -
    // 65536 = 4464. A coordinate must fit 16 bits for a replay to match what the engine drew.
    return apply(
        channel, [&] { return hbl_SetRectangleClip(channel, left, top, right, bottom); },
        [&](CommandWriter& w) {
            w.opcode(OP_RECTANGLE_CLIP).coordinate(left).coordinate(top).coordinate(right).coordinate(bottom);
        });
}

int dev_SetRectangleClipF(DeviceChannel* channel, float left, float top, float right, float bottom)
{
    return apply(
        channel,
        [&] {
            // A left edge of 10.9 reaches the engine as 10 and one of -10.9 as -10, while the
            // command keeps the fraction.
            return hbl_SetRectangleClip(channel, cmd_TruncateFloat(left), cmd_TruncateFloat(top),
                                        cmd_TruncateFloat(right), cmd_TruncateFloat(bottom));
        },
        [&](CommandWriter& w) { w.opcode(OP_RECTANGLE_CLIP_F).real(left).real(top).real(right).real(bottom); });
}

int dev_ClipPath(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_ClipPath(channel); }, OP_CLIP_PATH);
}

// ---- Paths -------------------------------------------------------------------------------------

int dev_InitPath(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_InitPath(channel); }, OP_INIT_PATH);
}

int dev_ClosePath(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_ClosePath(channel); }, OP_CLOSE_PATH);
}

int dev_DrawPath(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_DrawPath(channel); }, OP_DRAW_PATH);
}

int dev_MovePoint(DeviceChannel* channel, LONG x, LONG y)
{
    return apply(
        channel, [&] { return hbl_MovePoint(channel, static_cast<float>(x), static_cast<float>(y)); },
        [&](CommandWriter& w) { w.opcode(OP_MOVE_POINT).coordinate(x).coordinate(y); });
}

int dev_MovePointF(DeviceChannel* channel, float x, float y)
{
    return apply(
        channel, [&] { return hbl_MovePoint(channel, x, y); },
        [&](CommandWriter& w) { w.opcode(OP_MOVE_POINT_F).real(x).real(y); });
}

int dev_AddLinePath(DeviceChannel* channel, WORD count, const LONG* points)
{
    // No points may come with a null pointer; the command is then still recorded, with a count of
    // 0.
    if (count && !points)
        return -1;
    return apply(
        channel,
        [&] {
            // The adapter wants packed 16-bit pairs, so the 32-bit points are copied into a
            // temporary block. Two values a point make up to 131070 for 65535 points. A null block
            // is an error only when there was something to hold.
            CountedBlock<SHORT> pairs(channel, 2 * DWORD{count});
            if (count && !pairs.get())
                return -1;
            // Keeps the same low 16 bits that the command carries, so the engine and a replay see
            // equal coordinates.
            for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
                pairs.get()[i] = static_cast<SHORT>(points[i] & 0xFFFF);
            return hbl_AddLinePathInt(channel, count, pairs.get());
        },
        [&](CommandWriter& w) {
            w.opcode(OP_LINE_PATH).word(count);
            for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
                w.coordinate(points[i]);
        });
}

int dev_AddLinePathEx(DeviceChannel* channel, WORD count, const LONG* points, LONG ignored)
{
    // The last argument has no effect, and the recorded command is the same as that of
    // dev_AddLinePath.
    return dev_AddLinePath(channel, count, points);
}

int dev_AddLinePathF(DeviceChannel* channel, WORD count, const LONG* points)
{
    if (count && !points)
        return -1;
    return apply(
        channel,
        [&] {
            CountedBlock<float> pairs(channel, 2 * DWORD{count});
            if (count && !pairs.get())
                return -1;
            // The same scaling as in the recording below, so both sides get identical floats; a
            // raw 24 becomes 1.5.
            for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
                pairs.get()[i] = static_cast<float>(points[i]) * kFixedPointUnit;
            return hbl_AddLinePath(channel, count, pairs.get());
        },
        [&](CommandWriter& w) {
            w.opcode(OP_LINE_PATH_F).word(count);
            for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
                w.real(static_cast<float>(points[i]) * kFixedPointUnit);
        });
}

int dev_AddBezierPath(DeviceChannel* channel, WORD count, const LONG* points)
{
    // With a count of 0 the engine step counts as a success, so the recording modes still write
    // the command, with a count of 0 and no points.
    if (count && !points)
        return -1;
    // The adapter converts the 28.4 points itself.
    return apply(
        channel, [&] { return count ? hbl_AddBezierPath(channel, count, points) : 0; },
        [&](CommandWriter& w) {
            w.opcode(OP_BEZIER_PATH).word(count);
            // Three points of two values make six floats a curve, so two curves write 12. The
            // count in the command is in curves, not points or values.
            for (DWORD i = 0; i < 6 * DWORD{count}; ++i)
                w.real(static_cast<float>(points[i]) * kFixedPointUnit);
        });
}

// ---- Line attributes ---------------------------------------------------------------------------

int dev_SetLineWidth(DeviceChannel* channel, WORD width)
{
    return apply(
        channel, [&] { return hbl_SetLineWidthInt(channel, width); },
        [&](CommandWriter& w) { w.opcode(OP_LINE_WIDTH).word(width); });
}

int dev_SetLineWidthF(DeviceChannel* channel, float width)
{
    return apply(
        channel, [&] { return hbl_SetLineWidth(channel, width); },
        [&](CommandWriter& w) { w.opcode(OP_LINE_WIDTH_F).real(width); });
}

int dev_SetLineCap(DeviceChannel* channel, BYTE cap)
{
    return byte_operand(channel, hbl_SetLineCap, OP_LINE_CAP, cap);
}

int dev_SetLineJoin(DeviceChannel* channel, BYTE join)
{
    return byte_operand(channel, hbl_SetLineJoin, OP_LINE_JOIN, join);
}

int dev_SetMiterLimit(DeviceChannel* channel, BYTE limit)
{
    return byte_operand(channel, hbl_SetMiterLimitInt, OP_MITER_LIMIT, limit);
}

int dev_SetMiterLimitF(DeviceChannel* channel, float limit)
{
    return apply(
        channel, [&] { return hbl_SetMiterLimit(channel, limit); },
        [&](CommandWriter& w) { w.opcode(OP_MITER_LIMIT_F).real(limit); });
}

int dev_SetLineType(DeviceChannel* channel, BYTE style, SHORT base, BYTE count, const SHORT* values)
{
    const bool dashes = style == kDashListStyle;
    // The list matters only for the dash style; with any other style the base, count and values
    // are never read and may be anything.
    if (dashes && count && !values)
        return -1;
    return apply(
        channel,
        [&] {
            if (!dashes)
                return hbl_SetLineTypeInt(channel, style, 0, 0, nullptr);
            // The adapter takes LONG values. The count is a BYTE, so 255 entries hold the longest
            // possible list, and widening keeps the sign of each value.
            LONG widened[255];
            for (int i = 0; i < count; ++i)
                widened[i] = values[i];
            return hbl_SetLineTypeInt(channel, style, base, count, widened);
        },
        [&](CommandWriter& w) {
            w.opcode(OP_LINE_TYPE).byte(style);
            // The style byte alone tells whether a base, a count and values follow; writing them
            // for another style would put bytes into the stream that its form does not have.
            if (!dashes)
                return;
            w.coordinate(base).byte(count);
            for (int i = 0; i < count; ++i)
                w.coordinate(values[i]);
        });
}

int dev_SetLineTypeF(DeviceChannel* channel, BYTE style, float base, BYTE count, const float* values)
{
    const bool dashes = style == kDashListStyle;
    if (dashes && count && !values)
        return -1;
    return apply(
        channel,
        [&] {
            // The values are already floats, so the caller's array goes to the engine without a
            // copy. Any other style passes zeros and no list, whatever the caller gave.
            return dashes ? hbl_SetLineType(channel, style, base, count, values)
                          : hbl_SetLineType(channel, style, 0, 0, nullptr);
        },
        [&](CommandWriter& w) {
            w.opcode(OP_LINE_TYPE_F).byte(style);
            if (!dashes)
                return;
            w.real(base).byte(count);
            for (int i = 0; i < count; ++i)
                w.real(values[i]);
        });
}

int dev_AdjustStroke(DeviceChannel* channel, BYTE flag)
{
    return byte_operand(channel, hbl_AdjustStroke, OP_ADJUST_STROKE, flag);
}

// ---- Fills and colours -------------------------------------------------------------------------

int dev_SetFillMode(DeviceChannel* channel, BYTE mode)
{
    return byte_operand(channel, hbl_SetFillMode, OP_FILL_MODE, mode);
}

int dev_SetDrawMode(DeviceChannel* channel, BYTE mode)
{
    return byte_operand(channel, hbl_SetDrawMode, OP_DRAW_MODE, mode);
}

int dev_SetRopMode(DeviceChannel* channel, BYTE target, DWORD rop)
{
    return apply(
        channel, [&] { return hbl_SetRopMode(channel, target, rop); },
        [&](CommandWriter& w) { w.opcode(OP_ROP_MODE).byte(target).dword(rop); });
}

int dev_SetSolidColor(DeviceChannel* channel, BYTE target, BYTE kind, DWORD colour)
{
    // Checked ahead of apply(), because neither the split of the colour nor the record callback
    // has a way to report an unknown kind.
    if (!known_kind(kind))
        return -1;
    return apply(
        channel,
        [&] {
            BYTE bytes[3];
            cmd_SplitColour(kind, colour, bytes);
            return hbl_SetSolidColor(channel, target, kind, bytes);
        },
        [&](CommandWriter& w) { w.opcode(OP_SOLID_COLOR).byte(target).byte(kind).colour(kind, colour); });
}

int dev_SetHatchPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, BYTE hatch_code, DWORD colour)
{
    const LONG origin[2] = {x, y};
    return hatch(
        channel, origin, target, kind, hatch_code, colour, [&](CommandWriter& w) { w.coordinate(x).coordinate(y); },
        OP_HATCH_PATTERN);
}

int dev_SetHatchPatternF(DeviceChannel* channel, float x, float y, BYTE target, BYTE kind, BYTE hatch_code,
                         DWORD colour)
{
    // The engine takes whole pixels, the stream keeps the floats: an origin of 2.75 is 2 for the
    // engine and 2.75 in the command.
    const LONG origin[2] = {cmd_TruncateFloat(x), cmd_TruncateFloat(y)};
    return hatch(
        channel, origin, target, kind, hatch_code, colour, [&](CommandWriter& w) { w.real(x).real(y); },
        OP_HATCH_PATTERN_F);
}

int dev_SetMaskPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, DWORD colour, WORD width,
                       WORD height, const BYTE* mask)
{
    const LONG origin[2] = {x, y};
    return mask_pattern(
        channel, origin, target, kind, colour, width, height, mask,
        [&](CommandWriter& w) { w.coordinate(x).coordinate(y); }, OP_MASK_PATTERN);
}

int dev_SetMaskPatternF(DeviceChannel* channel, float x, float y, BYTE target, BYTE kind, DWORD colour, WORD width,
                        WORD height, const BYTE* mask)
{
    const LONG origin[2] = {cmd_TruncateFloat(x), cmd_TruncateFloat(y)};
    return mask_pattern(
        channel, origin, target, kind, colour, width, height, mask, [&](CommandWriter& w) { w.real(x).real(y); },
        OP_MASK_PATTERN_F);
}

int dev_SetRasterPattern(DeviceChannel* channel, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                         WORD height, BYTE flag, DWORD length, const BYTE* data)
{
    // Unlike the mask pattern, the raster pattern needs no stored background, and its command
    // carries an explicit length ahead of the data. An empty run may come with a null pointer.
    if (length && !data)
        return -1;
    const LONG origin[2] = {x, y};
    return apply(
        channel,
        [&] { return hbl_SetRasterPattern(channel, origin, target, kind, bits, width, height, flag, length, data); },
        [&](CommandWriter& w) {
            w.opcode(OP_RASTER_PATTERN).coordinate(x).coordinate(y).byte(target).byte(kind).byte(bits);
            w.word(width).word(height);
            w.byte(flag).dword(length).raw(length, data);
        });
}

int dev_SetPatternBackground(DeviceChannel* channel, BYTE target, BYTE kind, BYTE mode, DWORD colour)
{
    if (!channel || !channel->engine)
        return -1;
    // Replaces the whole background at once: mode 1 is stored as 2, modes 0 and 2 as 1. The kind
    // is not checked here, so an unknown one is accepted now and makes the hatch and mask calls
    // that follow fail. Each pattern command carries its own copy, so a later change does not
    // touch commands already recorded.
    channel->engine->background = HbPatternBackground{target, kind, static_cast<BYTE>(mode == 1 ? 2 : 1), colour};
    return 0;
}

int dev_SetPatternResolution(DeviceChannel* channel, BYTE kind, WORD resolution)
{
    return apply(
        channel, [&] { return hbl_SetPatternResolution(channel, resolution); },
        [&](CommandWriter& w) { w.opcode(OP_PATTERN_RESOLUTION).byte(kind).word(resolution); });
}

int dev_SetGraphicsMode(DeviceChannel* channel, LONG a, LONG b)
{
    // Any non-zero value sets its bit: a = 5 with b = 0 gives 0x1, a = 0 with b = 1 gives 0x4, and
    // both non-zero give 0x5.
    const BYTE flags = static_cast<BYTE>((a ? kGraphicsModeA : 0) | (b ? kGraphicsModeB : 0));
    // The adapter takes b before a, the reverse of this function's own parameters.
    return apply(
        channel, [&] { return hbl_SetGraphicsMode(channel, static_cast<WORD>(b), static_cast<WORD>(a)); },
        [&](CommandWriter& w) { w.opcode(OP_GRAPHICS_MODE).byte(flags); });
}

// ---- Shapes ------------------------------------------------------------------------------------

int dev_DrawRectangle(DeviceChannel* channel, LONG x0, LONG y0, LONG x1, LONG y1)
{
    return apply(
        channel,
        [&] {
            return hbl_DrawRectangle(channel, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                     static_cast<float>(y1));
        },
        [&](CommandWriter& w) { w.opcode(OP_RECTANGLE).coordinate(x0).coordinate(y0).coordinate(x1).coordinate(y1); });
}

int dev_DrawRectangleF(DeviceChannel* channel, float x0, float y0, float x1, float y1)
{
    return apply(
        channel, [&] { return hbl_DrawRectangle(channel, x0, y0, x1, y1); },
        [&](CommandWriter& w) { w.opcode(OP_RECTANGLE_F).real(x0).real(y0).real(x1).real(y1); });
}

int dev_DrawEllipseArc(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return apply(
        channel, [&] { return hbl_DrawEllipseArc(channel, cx, cy, rx, ry, start, sweep); },
        [&](CommandWriter& w) {
            w.opcode(OP_ELLIPSE_ARC).real(cx).real(cy).real(rx).real(ry).real(start).real(sweep);
        });
}

// ---- Images ------------------------------------------------------------------------------------

int dev_DrawImage(DeviceChannel* channel, const ImageCommandRecord* image)
{
    // All checks come before the engine begins the image, since by the time the command is written
    // it is too late to refuse it.
    if (!image || palette_missing(image) || !runs_consistent(image))
        return -1;
    return apply(
        channel, [&] { return hbl_BeginImage(channel, image); },
        [&](CommandWriter& w) {
            w.opcode(OP_IMAGE);
            for (float value : image->placement)
                w.real(value);
            w.word(image->width).word(image->height).byte(image->mask_presence);
            // The option and length of the mask are written only for a present mask; an absent one
            // leaves just its presence byte.
            if (image->mask_presence == kPresent)
                w.byte(image->mask_option).dword(image->mask_length);
            w.byte(image->image_presence);
            // For a compressed image the command stops after the presence byte. dev_WriteImageData
            // must then add the tail before any data is sent, or the data would stand where the
            // tail belongs.
            if (image->image_presence == kPresent && image->compression == kUncompressed)
                write_image_tail(w, *image);
        });
}

int dev_WriteImageData(DeviceChannel* channel, const ImageCommandRecord* image)
{
    if (!channel || !image || palette_missing(image))
        return -1;
    // The engine already got the whole record from dev_DrawImage, so an engine-only mode has
    // nothing to do here. The compression is not looked at: called for an uncompressed image, this
    // would write the tail a second time.
    if (!records(channel->mode) || image->image_presence != kPresent)
        return 0;
    CommandWriter writer(channel);
    write_image_tail(writer, *image);
    return writer.finish();
}

int dev_SendImageData(DeviceChannel* channel, const BYTE* bytes, DWORD length)
{
    if (length && !bytes)
        return -1;
    // The bytes go out without an opcode or a length, so only the lengths announced before tell
    // them from commands. The data may be split over several calls, but no other operation may be
    // recorded until all of it has been sent.
    return apply(
        channel, [&] { return hbl_AddImageData(channel, bytes, length); },
        [&](CommandWriter& w) { w.raw(length, bytes); });
}

int dev_DrawImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* mask)
{
    if (!mask)
        return -1;
    return apply(
        channel, [&] { return hbl_BeginImageMask(channel, mask); },
        [&](CommandWriter& w) {
            w.opcode(OP_IMAGE_MASK).real(mask->x).real(mask->y).word(mask->width).word(mask->height);
            w.byte(mask->polarity);
            for (float value : mask->transform)
                w.real(value);
            // The length comes last, so the mask data can follow directly; it alone marks where
            // the next command starts.
            w.dword(mask->data_length);
        });
}

// ---- Glyphs ------------------------------------------------------------------------------------

int dev_DrawDataFont(DeviceChannel* channel, float x, float y, DWORD code, const BYTE* glyph)
{
    // The pointer is tested first because the length is read from the record itself. That length
    // is then trusted for the raw write, so the caller must supply as many readable bytes as the
    // head states.
    if (!glyph || glyph_length(glyph) < kGlyphHeadBytes)
        return -1;
    return apply(
        channel, [&] { return hbl_DrawDataFont(channel, x, y, code, glyph); },
        [&](CommandWriter& w) { w.opcode(OP_DATA_FONT).real(x).real(y).dword(code).raw(glyph_length(glyph), glyph); });
}

int dev_DrawDataFontAt(DeviceChannel* channel, SHORT x, SHORT y, const BYTE* glyph)
{
    // Whole positions share the float command: the stream holds them as floats with a code of 0,
    // exactly as dev_DrawDataFontF would write them.
    return dev_DrawDataFont(channel, static_cast<float>(x), static_cast<float>(y), 0, glyph);
}

int dev_DrawDataFontF(DeviceChannel* channel, float x, float y, const BYTE* glyph)
{
    return dev_DrawDataFont(channel, x, y, 0, glyph);
}

// ---- Job and pages -----------------------------------------------------------------------------

int dev_StartJob(DeviceChannel* channel, BYTE flags, WORD smoothing1, WORD smoothing2)
{
    // Only the top two bits reach the engine, while the command keeps the whole flags byte.
    return apply(
        channel, [&] { return hbl_StartJob(channel, static_cast<WORD>(flags >> kStartModeShift), smoothing1, smoothing2); },
        [&](CommandWriter& w) { w.opcode(OP_START_JOB).byte(flags).word(smoothing1).word(smoothing2); });
}

int dev_EndJob(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_EndJob(channel); }, OP_END_JOB);
}

int dev_StartPage(DeviceChannel* channel)
{
    // The record callback dereferences the engine state and path and cannot fail, so both are
    // tested here, before the engine could start a page that then goes unrecorded. A mode that
    // does not record skips the test, and a null channel is left to apply().
    if (channel && records(channel->mode) && (!channel->engine || !channel->engine->engine_path))
        return -1;
    return apply(
        channel, [&] { return hbl_StartPage(channel); },
        [&](CommandWriter& w) {
            const HbEngineState& state = *channel->engine;
            // The printer handle means nothing outside this document: the stream never carries it.
            HbEnginePath path = *state.engine_path;
            // Cleared in the copy only; the live engine path keeps its handle for the pages that
            // follow.
            path.printer = nullptr;
            // The three structures are written as raw memory, so their sizes and field layout are
            // part of the stream format. Changing any of them makes earlier recordings unreadable
            // by a replay that expects the new layout.
            w.opcode(OP_START_PAGE).raw(sizeof state.page_record, &state.page_record).raw(sizeof path, &path);
            w.raw(sizeof state.page_extension, &state.page_extension);
        });
}

int dev_EndPage(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_EndPage(channel); }, OP_END_PAGE);
}

int dev_ShowPage(DeviceChannel* channel)
{
    return bare(channel, [&] { return hbl_ShowPage(channel); }, OP_SHOW_PAGE);
}

int dev_SendJobBlock(DeviceChannel* channel, const BYTE* block, DWORD length, int header)
{
    // The minimum length protects the copy of the head and keeps the subtraction below from
    // wrapping around.
    if (!channel || !block || length < sizeof(HbJobBlockHead))
        return -1;
    // The engine reads the block by its head, the file gets it by `length`: both must agree.
    HbJobBlockHead head;
    // Copied rather than cast, because a byte pointer need not be aligned for the structure.
    std::memcpy(&head, block, sizeof head);
    // With a head of 8 bytes, a block of 100 must state a total of 100 and a data length of 92.
    if (head.total != length || head.length != length - sizeof head)
        return -1;
    // Job text in the page store would stop its replay at the first byte.
    if (channel->mode == CHAN_PAGE_STORE)
        return -1;
    // The engine gets the block with its head, the file only what follows the head, with no opcode
    // in front. A header and a trailer therefore look alike in the file, told apart only by where
    // they stand.
    return apply(
        channel, [&] { return header ? hbl_SendJobHeader(channel, block) : hbl_SendJobTrailer(channel, block); },
        [&](CommandWriter& w) { w.raw(length - sizeof(HbJobBlockHead), block + sizeof(HbJobBlockHead)); });
}
