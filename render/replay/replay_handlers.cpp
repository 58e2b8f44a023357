// The replay's handlers: the operands of each command in the order of the opcode table, and
// the engine adapter each command stands for.
#include "render/replay/replay_handlers.h"

#include <cstring>

#include "platform/win32/byte_order.h"
#include "render/device/command_encoding.h"
#include "render/device/counted_block.h"
#include "render/device/device_channel.h"
#include "render/device/engine_adapters.h"
#include "render/device/graphics_state.h"
#include "render/replay/replay_reader.h"

namespace {

// Carries out the stored commands: an rp_ handler reads its operands from the reader in the
// context and passes them to an hbl_ adapter, changes the engine state, drops them or rejects the
// command. The reader has a single position, so operands have to be consumed in stored order and
// completely, even those nobody uses, or the next opcode would be read from the wrong place. A
// result of 0 lets the replay go on and any other stops it. The helpers checked and noted decide
// which of the two an adapter failure leads to.
constexpr WCHAR kRejectedCaption[] = u"Store Data Error";
constexpr BYTE kDashListStyle = 6;
constexpr BYTE kPresent = 2;
constexpr BYTE kAbsent = 1;
// The glyph block's first eight bytes, which its own length field includes.
constexpr DWORD kGlyphHeadBytes = 8;
// The low 18 bits, so a length of at most 262143.
constexpr DWORD kDhLengthMask = 0x3FFFF;
constexpr int kStartModeShift = 6;

// An engine result that counts: any failure fails the command.
int checked(int result)
{
    return result == 0 ? 0 : -1;
}

// An engine result that does not stop the replay: its failure is noted for the replay's end.
int noted(ReplayContext* c, int result)
{
    if (result != 0)
        c->engine_failed = 1;
    return 0;
}

// The -1 ends the replay at this command, so its operands need not be read. A null text leaves out
// the trace.
int rejected(const WCHAR* text)
{
    if (text)
        hbl_DebugTrace(kRejectedCaption, text);
    return -1;
}

int read_floats(ReplayContext* c, float* out, DWORD count)
{
    return rdr_Floats(c->reader, count, out);
}

// Stops at the first read that fails, leaving the rest of `out` unset, so callers must not use the
// values after a -1.
int read_shorts(ReplayContext* c, LONG* out, DWORD count)
{
    for (DWORD i = 0; i < count; ++i)
        if (rdr_Short(c->reader, &out[i]) != 0)
            return -1;
    return 0;
}

int read_byte(ReplayContext* c, BYTE* out)
{
    return rdr_Byte(c->reader, out);
}

int read_word(ReplayContext* c, WORD* out)
{
    return rdr_Word(c->reader, out);
}

int read_dword(ReplayContext* c, DWORD* out)
{
    return rdr_Dword(c->reader, out);
}

// A command of one byte operand handed to the adapter as it is.
template <typename Adapter>
int one_byte(ReplayContext* c, Adapter adapter)
{
    BYTE value;
    if (read_byte(c, &value) != 0)
        return -1;
    return checked(adapter(c->channel, value));
}

// A command of `N` floats handed to the adapter in their order.
template <int N, typename Adapter>
int floats(ReplayContext* c, Adapter adapter)
{
    float v[N];
    if (read_floats(c, v, N) != 0)
        return -1;
    // The last branch is written for six values; a count other than 2, 4, 5 or 6 needs a branch of
    // its own.
    if constexpr (N == 2)
        return checked(adapter(c->channel, v[0], v[1]));
    else if constexpr (N == 4)
        return checked(adapter(c->channel, v[0], v[1], v[2], v[3]));
    else if constexpr (N == 5)
        return checked(adapter(c->channel, v[0], v[1], v[2], v[3], v[4]));
    else
        return checked(adapter(c->channel, v[0], v[1], v[2], v[3], v[4], v[5]));
}

// A colour operand of `kind`, packed and as its bytes; an unknown kind is an invalid operand.
int read_colour(ReplayContext* c, BYTE kind, BYTE bytes[3])
{
    DWORD packed;
    if (rdr_Colour(c->reader, kind, &packed) != 0)
        return -1;
    cmd_SplitColour(kind, packed, bytes);
    return 0;
}

// The pattern background operands that end "AN", "An", "AO" and "Ao".
struct Background {
    BYTE mode;
    BYTE kind;
    // Kept in both forms because "AN" and "An" pass the bytes to their adapter, while "AO" and
    // "Ao" store the packed value in the engine state.
    DWORD packed;
    BYTE bytes[3];
};

// The kind comes before the colour because it tells rdr_Colour how to read it.
int read_background(ReplayContext* c, Background* out)
{
    if (read_byte(c, &out->mode) != 0 || read_byte(c, &out->kind) != 0 ||
        rdr_Colour(c->reader, out->kind, &out->packed) != 0)
        return -1;
    cmd_SplitColour(out->kind, out->packed, out->bytes);
    return 0;
}

// "AN" and "An" after their origin.
int hatch_after_origin(ReplayContext* c, const LONG origin[2])
{
    BYTE target, kind, code, colour[3];
    Background background;
    // The || chain fixes the order of the reads and stops at the first failure; reordering its
    // terms would assign the stored bytes to the wrong operands.
    if (read_byte(c, &target) != 0 || read_byte(c, &kind) != 0 || read_colour(c, kind, colour) != 0 ||
        read_byte(c, &code) != 0 || read_background(c, &background) != 0)
        return -1;
    return checked(hbl_SetHatchPattern(c->channel, origin, target, kind, code, colour, background.kind,
                                       background.bytes, background.mode));
}

// "AO" and "Ao" after their origin: the background becomes the engine state's, from where the
// adapter takes it.
int mask_after_origin(ReplayContext* c, const LONG origin[2])
{
    BYTE target, kind, format, colour[3];
    WORD width, height;
    if (read_byte(c, &target) != 0 || read_byte(c, &kind) != 0 || read_colour(c, kind, colour) != 0 ||
        read_byte(c, &format) != 0 || read_word(c, &width) != 0 || read_word(c, &height) != 0)
        return -1;
    // Rows are padded to whole bytes: a width of 10 and a height of 3 give 2 * 3 = 6 bytes. The
    // largest operands give 8192 * 65535, which still fits a DWORD.
    const DWORD length = (DWORD{width} + 7) / 8 * height;
    // Asked before the block is allocated, so that a large size with no data behind it does not
    // reserve memory.
    if (!rdr_Expect(c->reader, length))
        return -1;
    CountedBlock<BYTE> mask(c->channel, length);
    // A null block is a failure only when bytes were wanted; an empty mask goes on.
    if (length && !mask.get())
        return -1;
    Background background;
    // The background is stored behind the mask bits, so it can be read only after them.
    if (rdr_Raw(c->reader, length, mask.get()) != 0 || read_background(c, &background) != 0)
        return -1;
    // This has to happen before the adapter call. The new background stays in the engine state
    // even if the adapter then fails.
    if (c->channel->engine) {
        HbPatternBackground& stored = c->channel->engine->background;
        stored.kind = background.kind;
        stored.mode = background.mode;
        stored.colour = background.packed;
    }
    return noted(c, hbl_SetMaskPattern(c->channel, origin, target, kind, colour, width, height, mask.get()));
}

// Brings a float origin to the same pair of LONGs that the short form reads, so both forms share
// the code for the remaining operands.
int float_origin(ReplayContext* c, LONG origin[2])
{
    float f[2];
    if (read_floats(c, f, 2) != 0)
        return -1;
    origin[0] = cmd_TruncateFloat(f[0]);
    origin[1] = cmd_TruncateFloat(f[1]);
    return 0;
}

// A line type: style 6 with its base, count and dash values read by `read_value`; any other
// style without a list.
template <typename T, typename Read, typename Adapter>
int line_type(ReplayContext* c, Read read_value, Adapter adapter)
{
    BYTE style;
    if (read_byte(c, &style) != 0)
        return -1;
    // The other styles end right after the style byte; the adapter gets a zero base, no values and
    // a null list.
    if (style != kDashListStyle)
        return checked(adapter(c->channel, style, T{}, 0, nullptr));
    T base;
    BYTE count;
    // The count is one byte, so 255 values hold the longest list and no allocation is needed.
    T values[255];
    if (read_value(c, &base) != 0 || read_byte(c, &count) != 0)
        return -1;
    for (int i = 0; i < count; ++i)
        if (read_value(c, &values[i]) != 0)
            return -1;
    return checked(adapter(c->channel, style, base, count, values));
}

// This and read_float exist to give line_type a reader of matching signature for each value type.
int read_short(ReplayContext* c, LONG* out)
{
    return rdr_Short(c->reader, out);
}

int read_float(ReplayContext* c, float* out)
{
    return rdr_Float(c->reader, out);
}

// `count` floats into a counted block for the adapter; the data must be there first.
template <typename Adapter>
int float_list(ReplayContext* c, DWORD count, Adapter adapter)
{
    if (!rdr_Expect(c->reader, 4ull * count))
        return -1;
    CountedBlock<float> values(c->channel, count);
    // A count of 0 is valid and still reaches the adapter, with an empty list.
    if (count && !values.get())
        return -1;
    if (read_floats(c, values.get(), count) != 0)
        return -1;
    return checked(adapter(values.get()));
}

// The operands of "DC" and "DD" in their order; the colour is read by its kind word.
int read_dc(ReplayContext* c, DWORD* colour)
{
    // Everything but the colour is read only to move the reader on, which is why the same
    // variables are overwritten again and again.
    float f[2];
    BYTE b;
    WORD n, m, w;
    // The first counted run is in units of four bytes and the second in single bytes: n = 3 passes
    // over 12 bytes, m = 3 over 3.
    if (read_floats(c, f, 2) != 0 || read_byte(c, &b) != 0 || read_word(c, &n) != 0 ||
        rdr_Raw(c->reader, 4 * DWORD{n}, nullptr) != 0 || read_word(c, &m) != 0 || rdr_Raw(c->reader, m, nullptr) != 0 ||
        read_byte(c, &b) != 0 || read_word(c, &w) != 0 || read_word(c, &w) != 0)
        return -1;
    WORD kind;
    if (read_word(c, &kind) != 0)
        return -1;
    // Any kind other than kColourGray is read as RGB, so here an unusual kind does not fail the
    // command.
    if ((kind == kColourGray ? rdr_Gray(c->reader, colour) : rdr_Rgb(c->reader, colour)) != 0)
        return -1;
    // A word and four floats follow the colour and belong to the command.
    float tail[4];
    return read_word(c, &w) != 0 || read_floats(c, tail, 4) != 0 ? -1 : 0;
}

// The poly-line's count + 1 points, read by `read_point_value` into floats.
template <typename Read>
int poly_line(ReplayContext* c, DWORD value_bytes, Read read_point_value)
{
    WORD count;
    if (read_word(c, &count) != 0)
        return -1;
    // A count of 3 means 4 points and 8 values, which take 16 bytes as shorts or 32 as floats.
    const DWORD values = 2 * (DWORD{count} + 1);
    if (!rdr_Expect(c->reader, 1ull * value_bytes * values))
        return -1;
    CountedBlock<float> points(c->channel, values);
    // Even a count of 0 leaves one point to read, so a null block here is always a failure.
    if (!points.get())
        return -1;
    for (DWORD i = 0; i < values; ++i)
        if (read_point_value(c, &points.get()[i]) != 0)
            return -1;
    // The adapter is given the stored count, one less than the number of points in the block.
    return checked(hbl_DrawLine(c->channel, count, points.get()));
}

}  // namespace

// ---- Group A -----------------------------------------------------------------------------------

int rp_RectangleClip(ReplayContext* c)
{
    LONG v[4];
    if (read_shorts(c, v, 4) != 0)
        return -1;
    return checked(hbl_SetRectangleClip(c->channel, v[0], v[1], v[2], v[3]));
}

int rp_ClipPath(ReplayContext* c)
{
    return checked(hbl_ClipPath(c->channel));
}

int rp_LineWidth(ReplayContext* c)
{
    WORD width;
    if (read_word(c, &width) != 0)
        return -1;
    return checked(hbl_SetLineWidthInt(c->channel, width));
}

int rp_LineCap(ReplayContext* c)
{
    return one_byte(c, hbl_SetLineCap);
}

int rp_LineJoin(ReplayContext* c)
{
    return one_byte(c, hbl_SetLineJoin);
}

int rp_MiterLimit(ReplayContext* c)
{
    return one_byte(c, hbl_SetMiterLimitInt);
}

int rp_AdjustStroke(ReplayContext* c)
{
    return one_byte(c, hbl_AdjustStroke);
}

int rp_FillMode(ReplayContext* c)
{
    return one_byte(c, hbl_SetFillMode);
}

int rp_DrawMode(ReplayContext* c)
{
    return one_byte(c, hbl_SetDrawMode);
}

int rp_RopMode(ReplayContext* c)
{
    BYTE target;
    DWORD rop;
    // The target byte precedes the four-byte rop.
    if (read_byte(c, &target) != 0 || read_dword(c, &rop) != 0)
        return -1;
    return checked(hbl_SetRopMode(c->channel, target, rop));
}

int rp_SolidColor(ReplayContext* c)
{
    BYTE target, kind, colour[3];
    if (read_byte(c, &target) != 0 || read_byte(c, &kind) != 0 || read_colour(c, kind, colour) != 0)
        return -1;
    return checked(hbl_SetSolidColor(c->channel, target, kind, colour));
}

int rp_HatchPattern(ReplayContext* c)
{
    LONG origin[2];
    return read_shorts(c, origin, 2) != 0 ? -1 : hatch_after_origin(c, origin);
}

int rp_MaskPattern(ReplayContext* c)
{
    LONG origin[2];
    return read_shorts(c, origin, 2) != 0 ? -1 : mask_after_origin(c, origin);
}

int rp_RasterPattern(ReplayContext* c)
{
    LONG origin[2];
    BYTE target, kind, bits, flag;
    WORD width, height;
    DWORD length;
    // The data length is an operand of its own and is not compared with the width, height and
    // bits. The rdr_Expect test stands last because it needs that length.
    if (read_shorts(c, origin, 2) != 0 || read_byte(c, &target) != 0 || read_byte(c, &kind) != 0 ||
        read_byte(c, &bits) != 0 || read_word(c, &width) != 0 || read_word(c, &height) != 0 ||
        read_byte(c, &flag) != 0 || read_dword(c, &length) != 0 || !rdr_Expect(c->reader, length))
        return -1;
    CountedBlock<BYTE> data(c->channel, length);
    if (length && !data.get())
        return -1;
    if (rdr_Raw(c->reader, length, data.get()) != 0)
        return -1;
    // The data has been consumed by now, so the replay can go on at the next opcode even if the
    // adapter fails.
    return noted(c, hbl_SetRasterPattern(c->channel, origin, target, kind, bits, width, height, flag, length, data.get()));
}

int rp_RejectedBC(ReplayContext* c)
{
    return rejected(u"BC Command");
}

int rp_InitClip(ReplayContext* c)
{
    return checked(hbl_InitClip(c->channel));
}

int rp_Axis(ReplayContext* c)
{
    return floats<6>(c, hbl_SetAxis);
}

int rp_LineTypeF(ReplayContext* c)
{
    return line_type<float>(c, read_float, hbl_SetLineType);
}

int rp_LineType(ReplayContext* c)
{
    return line_type<LONG>(c, read_short, hbl_SetLineTypeInt);
}

// Truncates to whole units because it shares the integer adapter of rp_RectangleClip.
int rp_RectangleClipF(ReplayContext* c)
{
    float v[4];
    if (read_floats(c, v, 4) != 0)
        return -1;
    return checked(hbl_SetRectangleClip(c->channel, cmd_TruncateFloat(v[0]), cmd_TruncateFloat(v[1]),
                                        cmd_TruncateFloat(v[2]), cmd_TruncateFloat(v[3])));
}

int rp_LineWidthF(ReplayContext* c)
{
    float width;
    return read_float(c, &width) != 0 ? -1 : checked(hbl_SetLineWidth(c->channel, width));
}

int rp_MiterLimitF(ReplayContext* c)
{
    float limit;
    return read_float(c, &limit) != 0 ? -1 : checked(hbl_SetMiterLimit(c->channel, limit));
}

// Differs from rp_HatchPattern only in how the origin is stored.
int rp_HatchPatternF(ReplayContext* c)
{
    LONG origin[2];
    return float_origin(c, origin) != 0 ? -1 : hatch_after_origin(c, origin);
}

int rp_MaskPatternF(ReplayContext* c)
{
    LONG origin[2];
    return float_origin(c, origin) != 0 ? -1 : mask_after_origin(c, origin);
}

// ---- Group B -----------------------------------------------------------------------------------

int rp_InitPath(ReplayContext* c)
{
    return checked(hbl_InitPath(c->channel));
}

int rp_ClosePath(ReplayContext* c)
{
    return checked(hbl_ClosePath(c->channel));
}

int rp_DrawPath(ReplayContext* c)
{
    return checked(hbl_DrawPath(c->channel));
}

int rp_MovePointF(ReplayContext* c)
{
    return floats<2>(c, hbl_MovePoint);
}

int rp_LinePathF(ReplayContext* c)
{
    WORD count;
    if (read_word(c, &count) != 0)
        return -1;
    // Two floats per point: a count of 5 reads 10 floats, or 40 bytes. The adapter is told the
    // points, not the floats.
    return float_list(c, 2 * DWORD{count}, [&](const float* points) { return hbl_AddLinePath(c->channel, count, points); });
}

int rp_RectanglePathF(ReplayContext* c)
{
    return floats<2>(c, hbl_AddRectanglePath);
}

// The shorts are widened to float so that both move commands use one adapter.
int rp_MovePoint(ReplayContext* c)
{
    LONG v[2];
    if (read_shorts(c, v, 2) != 0)
        return -1;
    return checked(hbl_MovePoint(c->channel, static_cast<float>(v[0]), static_cast<float>(v[1])));
}

// Passes no text, so unlike the other rejected commands it leaves no trace.
int rp_RejectedB0(ReplayContext* c)
{
    return rejected(nullptr);
}

int rp_LinePath(ReplayContext* c)
{
    WORD count;
    // Each point is two shorts, so a count of 3 needs 12 bytes and fills 6 elements.
    if (read_word(c, &count) != 0 || !rdr_Expect(c->reader, 4ull * count))
        return -1;
    CountedBlock<SHORT> points(c->channel, 2 * DWORD{count});
    if (count && !points.get())
        return -1;
    for (DWORD i = 0; i < 2 * DWORD{count}; ++i) {
        LONG value;
        if (rdr_Short(c->reader, &value) != 0)
            return -1;
        // rdr_Short delivers a LONG, but the adapter takes an array of SHORT, so the values are
        // narrowed one by one instead of being read straight into the block.
        points.get()[i] = static_cast<SHORT>(value);
    }
    return checked(hbl_AddLinePathInt(c->channel, count, points.get()));
}

int rp_RectanglePath(ReplayContext* c)
{
    LONG v[2];
    if (read_shorts(c, v, 2) != 0)
        return -1;
    return checked(hbl_AddRectanglePath(c->channel, static_cast<float>(v[0]), static_cast<float>(v[1])));
}

int rp_EllipseArcPath(ReplayContext* c)
{
    return floats<6>(c, hbl_AddEllipseArcPath);
}

int rp_EllipseChordPath(ReplayContext* c)
{
    return floats<6>(c, hbl_AddEllipseChordPath);
}

int rp_EllipsePiePath(ReplayContext* c)
{
    return floats<6>(c, hbl_AddEllipsePiePath);
}

int rp_BezierPath(ReplayContext* c)
{
    WORD count;
    if (read_word(c, &count) != 0)
        return -1;
    // Six floats for each unit of the count: a count of 2 reads 12 floats, or 48 bytes.
    return float_list(c, 6 * DWORD{count},
                      [&](const float* points) { return hbl_AddBezierPathF(c->channel, count, points); });
}

int rp_RoundRectanglePath(ReplayContext* c)
{
    return floats<6>(c, hbl_AddRoundRectanglePath);
}

// ---- Group C -----------------------------------------------------------------------------------

int rp_RunList(ReplayContext* c)
{
    WORD count;
    if (read_word(c, &count) != 0)
        return -1;
    // An empty list has no first entry to read, so it must leave before the reads below.
    if (count == 0)
        return gs_NoOp(nullptr, 0);
    CountedBlock<RunListEntry> runs(c->channel, count);
    if (!runs.get())
        return -1;
    SHORT entry[3];
    // The first entry holds absolute values. If it cannot be read the command fails, whereas a
    // failure in a later entry only drops the list.
    if (rdr_VarTriple(c->reader, entry) != 0)
        return -1;
    // Each entry after the first is given by its differences from the one before.
    for (WORD i = 0;; ++i) {
        // The triple holds a start, a third value and an extent: {10, 5, 20} is stored as {10, 30,
        // 5}. A following difference of {2, 1, -3} makes the triple {12, 6, 17}, stored as {12,
        // 29, 6}.
        runs.get()[i] = RunListEntry{entry[0], static_cast<SHORT>(entry[0] + entry[2]), entry[1]};
        // Tested between storing and reading, so that no difference is read after the last entry;
        // it would come out of the next command.
        if (i + 1 == count)
            break;
        SHORT delta[3];
        // A list cut short is dropped; the replay ends at the next opcode.
        if (rdr_VarTriple(c->reader, delta) != 0)
            return 0;
        for (int k = 0; k < 3; ++k)
            entry[k] = static_cast<SHORT>(entry[k] + delta[k]);
    }
    return gs_NoOp(runs.get(), count);
}

int rp_PolyLine(ReplayContext* c)
{
    // Two bytes are stored per value; the lambda turns each into the float that the shared code
    // collects.
    return poly_line(c, 2, [](ReplayContext* context, float* out) {
        LONG value;
        if (rdr_Short(context->reader, &value) != 0)
            return -1;
        *out = static_cast<float>(value);
        return 0;
    });
}

int rp_Rectangle(ReplayContext* c)
{
    LONG v[4];
    if (read_shorts(c, v, 4) != 0)
        return -1;
    return checked(hbl_DrawRectangle(c->channel, static_cast<float>(v[0]), static_cast<float>(v[1]),
                                     static_cast<float>(v[2]), static_cast<float>(v[3])));
}

int rp_ImageMask(ReplayContext* c)
{
    ImageMaskCommandRecord mask{};
    if (read_float(c, &mask.x) != 0 || read_float(c, &mask.y) != 0 || read_word(c, &mask.width) != 0 ||
        read_word(c, &mask.height) != 0 || read_byte(c, &mask.polarity) != 0 || read_floats(c, mask.transform, 6) != 0 ||
        read_dword(c, &mask.data_length) != 0)
        return -1;
    // Without data the adapter gets a null pointer and its failure stops the replay at once. With
    // data, the call at the end only notes a failure.
    if (mask.data_length == 0)
        return checked(hbl_DrawImageMask(c->channel, &mask, nullptr));
    if (!rdr_Expect(c->reader, mask.data_length))
        return -1;
    CountedBlock<BYTE> data(c->channel, mask.data_length);
    if (!data.get() || rdr_Raw(c->reader, mask.data_length, data.get()) != 0)
        return -1;
    return noted(c, hbl_DrawImageMask(c->channel, &mask, data.get()));
}

int rp_Image(ReplayContext* c)
{
    // The zeroes matter: operands that the presence bytes leave out are not read, yet their
    // lengths are used further down.
    ImageCommandRecord image{};
    if (read_floats(c, image.placement, 8) != 0 || read_word(c, &image.width) != 0 ||
        read_word(c, &image.height) != 0 || read_byte(c, &image.mask_presence) != 0)
        return -1;
    // The option and length of the mask are stored only when the presence byte is 2; any other
    // value counts as absent.
    if (image.mask_presence == kPresent && (read_byte(c, &image.mask_option) != 0 || read_dword(c, &image.mask_length) != 0))
        return -1;
    if (read_byte(c, &image.image_presence) != 0)
        return -1;
    const bool pixels = image.image_presence == kPresent;
    const bool mask_only = !pixels && image.mask_presence == kPresent;
    // With neither pixels nor mask the command ends at the second presence byte, and nothing is
    // drawn.
    if (!pixels && !mask_only)
        return 0;
    if (pixels) {
        if (read_byte(c, &image.pixel_format) != 0)
            return -1;
        // Only the pixel formats 8 to 11 carry palette operands; for the others palette_length
        // stays 0 and the palette step below reads nothing.
        if (image.pixel_format >= 8 && image.pixel_format <= 11 &&
            (read_byte(c, &image.palette_entry_size) != 0 || read_word(c, &image.palette_entries) != 0 ||
             read_word(c, &image.palette_length) != 0))
            return -1;
    }
    // Declared at function level because image.palette points into it until hbl_DrawImage has
    // returned.
    CountedBlock<BYTE> colours(c->channel, image.palette_length);
    if (image.palette_length &&
        (!colours.get() || rdr_Raw(c->reader, image.palette_length, colours.get()) != 0))
        return -1;
    image.palette = colours.get();
    // These operands lie behind the palette bytes, so they cannot be read together with the pixel
    // format.
    if (pixels && (read_byte(c, &image.data_option) != 0 || read_byte(c, &image.bits) != 0 ||
                   read_byte(c, &image.compression) != 0 || read_dword(c, &image.data_length) != 0))
        return -1;
    // A mask without pixels is drawn from its mask run alone.
    if (mask_only)
        image.image_presence = kAbsent;
    // Added in 64 bits: 0xFFFFFFF0 and 0x20 would wrap to 0x10 in a DWORD, and the block would be
    // far too small for the lengths given to the adapter.
    const unsigned long long total = 1ull * image.mask_length + image.data_length;
    if (!rdr_Expect(c->reader, total) || total > 0xFFFFFFFFu)
        return -1;
    // One block takes both runs, the mask first and the pixels directly behind it.
    CountedBlock<BYTE> data(c->channel, static_cast<DWORD>(total));
    if (total && (!data.get() || rdr_Raw(c->reader, static_cast<DWORD>(total), data.get()) != 0))
        return -1;
    const BYTE* mask = image.mask_length ? data.get() : nullptr;
    // With a mask of 100 bytes the pixels start at byte 100. A run of length 0 is passed as null.
    const BYTE* pixels_at = image.data_length ? data.get() + image.mask_length : nullptr;
    return noted(c, hbl_DrawImage(c->channel, &image, mask, pixels_at));
}

int rp_RejectedLR(ReplayContext* c)
{
    return rejected(u"LR Command");
}

int rp_CircleArc(ReplayContext* c)
{
    return floats<5>(c, hbl_DrawCircleArc);
}

int rp_EllipseArc(ReplayContext* c)
{
    return floats<6>(c, hbl_DrawEllipseArc);
}

int rp_EllipseChord(ReplayContext* c)
{
    return floats<6>(c, hbl_DrawEllipseChord);
}

int rp_CirclePie(ReplayContext* c)
{
    return floats<5>(c, hbl_DrawCirclePie);
}

int rp_Bezier(ReplayContext* c)
{
    WORD count;
    float start[2];
    // The start point is stored once, between the count and the curves, and goes to the adapter as
    // separate arguments.
    if (read_word(c, &count) != 0 || read_floats(c, start, 2) != 0)
        return -1;
    return float_list(c, 6 * DWORD{count},
                      [&](const float* points) { return hbl_DrawBezier(c->channel, count, start[0], start[1], points); });
}

int rp_RectangleF(ReplayContext* c)
{
    return floats<4>(c, hbl_DrawRectangle);
}

int rp_RoundRectangle(ReplayContext* c)
{
    return floats<6>(c, hbl_DrawRoundRectangle);
}

int rp_EllipsePie(ReplayContext* c)
{
    return floats<6>(c, hbl_DrawEllipsePie);
}

int rp_PolyLineF(ReplayContext* c)
{
    // The same list as rp_PolyLine, but with four bytes per value.
    return poly_line(c, 4, [](ReplayContext* context, float* out) { return rdr_Float(context->reader, out); });
}

// ---- Group D -----------------------------------------------------------------------------------

int rp_DroppedDI(ReplayContext* c)
{
    // Eight bytes of operands are consumed without any effect.
    WORD a, b;
    DWORD d;
    return read_word(c, &a) != 0 || read_word(c, &b) != 0 || read_dword(c, &d) != 0 ? -1 : 0;
}

int rp_DroppedDA(ReplayContext* c)
{
    DWORD d;
    for (int i = 0; i < 5; ++i)
        if (read_dword(c, &d) != 0)
            return -1;
    BYTE b;
    for (int i = 0; i < 8; ++i)
        if (read_byte(c, &b) != 0)
            return -1;
    // The only variable part: with n = 4 the operands take 20 + 8 + 1 + 4 + 2 = 35 bytes.
    BYTE n;
    if (read_byte(c, &n) != 0 || rdr_Raw(c->reader, n, nullptr) != 0)
        return -1;
    return read_byte(c, &b) != 0 || read_byte(c, &b) != 0 ? -1 : 0;
}

int rp_RejectedEF(ReplayContext* c)
{
    return rejected(u"EF Command");
}

int rp_BackgroundDC(ReplayContext* c)
{
    DWORD colour;
    if (read_dc(c, &colour) != 0)
        return -1;
    // Only the colour changes; the kind and mode set by an earlier mask pattern remain. Without an
    // engine state the operands are still consumed.
    if (c->channel->engine)
        c->channel->engine->background.colour = colour;
    return 0;
}

int rp_RejectedHL(ReplayContext* c)
{
    return rejected(u"HL Command");
}

int rp_RejectedHS(ReplayContext* c)
{
    return rejected(u"HS Command");
}

// Has the operand layout of rp_BackgroundDC, but the colour is thrown away.
int rp_DroppedDD(ReplayContext* c)
{
    DWORD colour;
    return read_dc(c, &colour);
}

int rp_SkippedDH(ReplayContext* c)
{
    DWORD word, head;
    // The block's first four bytes give its length and belong to it.
    if (read_dword(c, &word) != 0 || rdr_PeekDword(c->reader, &head) != 0)
        return -1;
    // The peek did not move the reader, so the skip covers the length field as well. A head of
    // 0x40010 is masked to 0x10, which skips 16 bytes including those four.
    return rdr_Raw(c->reader, head & kDhLengthMask, nullptr);
}

int rp_DataFont(ReplayContext* c)
{
    float x, y;
    DWORD code;
    BYTE head[kGlyphHeadBytes];
    if (read_float(c, &x) != 0 || read_float(c, &y) != 0 || read_dword(c, &code) != 0 ||
        rdr_Raw(c->reader, sizeof head, head) != 0)
        return -1;
    // The length stands in the second half of the head.
    const DWORD length = load32(head + 4);
    // A length below 8 would wrap in the subtraction. A length of 40 leaves 32 bytes to read.
    if (length < kGlyphHeadBytes || !rdr_Expect(c->reader, length - kGlyphHeadBytes))
        return -1;
    CountedBlock<BYTE> glyph(c->channel, length);
    if (!glyph.get())
        return -1;
    // The reader has already passed the head, so it is copied back in front to give the adapter
    // one continuous block.
    std::memcpy(glyph.get(), head, sizeof head);
    if (rdr_Raw(c->reader, length - kGlyphHeadBytes, glyph.get() + kGlyphHeadBytes) != 0)
        return -1;
    return noted(c, hbl_DrawDataFont(c->channel, x, y, code, glyph.get()));
}

int rp_RejectedFE(ReplayContext* c)
{
    return rejected(u"FE Command");
}

// ---- Group E -----------------------------------------------------------------------------------

int rp_StartJob(ReplayContext* c)
{
    BYTE flags;
    WORD smoothing1, smoothing2;
    if (read_byte(c, &flags) != 0 || read_word(c, &smoothing1) != 0 || read_word(c, &smoothing2) != 0)
        return -1;
    // Only the top two bits of the flags are used, giving a mode of 0 to 3: 0x80 becomes 2 and
    // 0xC0 becomes 3. The lower six bits are ignored.
    return checked(hbl_StartJob(c->channel, static_cast<WORD>(flags >> kStartModeShift), smoothing1, smoothing2));
}

int rp_EndJob(ReplayContext* c)
{
    return checked(hbl_EndJob(c->channel));
}

int rp_EndPage(ReplayContext* c)
{
    return checked(hbl_EndPage(c->channel));
}

int rp_StartPage(ReplayContext* c)
{
    HbPageRecord page_record;
    HbEnginePath engine_path;
    HbPageExtension page_extension;
    // The three records are stored as plain memory images, so a change to the size of any of these
    // structures moves the reader off the following data.
    if (rdr_Raw(c->reader, sizeof page_record, &page_record) != 0 ||
        rdr_Raw(c->reader, sizeof engine_path, &engine_path) != 0 ||
        rdr_Raw(c->reader, sizeof page_extension, &page_extension) != 0)
        return -1;
    // The engine writes to this document's printer, whatever the stored bytes hold there.
    const HbEngineState* state = c->channel->engine;
    // A pointer from the stored bytes would mean nothing here, so it is always replaced, with null
    // when there is no engine state or path.
    engine_path.printer = state && state->engine_path ? state->engine_path->printer : nullptr;
    return checked(hbl_StartPageWith(c->channel, &page_record, &engine_path, &page_extension));
}

// ---- Group F -----------------------------------------------------------------------------------

int rp_ShowPage(ReplayContext* c)
{
    return checked(hbl_ShowPage(c->channel));
}

int rp_GraphicsMode(ReplayContext* c)
{
    BYTE flags;
    if (read_byte(c, &flags) != 0)
        return -1;
    // Bit 2 gives the first argument and bit 0 the second: 0x4 passes 1 and 0, 0x5 passes 1 and 1.
    return checked(hbl_SetGraphicsMode(c->channel, (flags & 0x4) ? 1 : 0, (flags & 0x1) ? 1 : 0));
}

int rp_RejectedPR(ReplayContext* c)
{
    return rejected(u"PR Command");
}

int rp_PatternResolution(ReplayContext* c)
{
    BYTE kind;
    WORD resolution;
    // The kind is not handed on, but it has to be read to reach the resolution behind it.
    if (read_byte(c, &kind) != 0 || read_word(c, &resolution) != 0)
        return -1;
    return checked(hbl_SetPatternResolution(c->channel, resolution));
}
