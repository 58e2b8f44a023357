// The engine adapters: argument conversions, the counted blocks of a call, and the image whose
// data is gathered until it is complete.
#include "render/device/engine_adapters.h"

#include <cstring>

#include "render/device/counted_block.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"

namespace {

// One rectangle per call, so hbl_SetRectangleClip fills blocks of exactly one left/top pair and
// one right/bottom pair; a larger count would make the engine read past them.
constexpr WORD kRectangleClipCount = 1;
constexpr WORD kClipPathMode = 2;
constexpr WORD kRectangleFill = 1;
constexpr DWORD kMaskFormat = 1;
// The limit is inclusive: a pattern of 0xFFFF bytes goes to the engine, one of 0x10000 is refused
// before the engine is called.
constexpr DWORD kLongestRasterPattern = 0xFFFF;
// One sixteenth: a raw value of 40 becomes 40 * 0.0625 = 2.5, and -8 becomes -0.5.
constexpr float kFixedPointUnit = 0.0625f;  // 28.4 fixed point

// The document's engine, or none before the set-up or after the teardown.
HbEngineState* engine_of(DeviceChannel* channel)
{
    // The channel, its state, the function table and the engine handle must all be there, so a
    // caller that gets a state back may use the table and the handle without testing them again.
    if (!channel || !channel->engine || !channel->engine->table || !channel->engine->engine)
        return nullptr;
    return channel->engine;
}

// For adapters that need temporary blocks or more than one engine call. The callable gets the
// table and the handle and runs only when engine_of finds an engine, so its body may read
// channel->engine directly; without one the answer is -1 and nothing in the callable happens,
// allocations included.
template <typename Call>
int with_engine(DeviceChannel* channel, Call call)
{
    HbEngineState* state = engine_of(channel);
    return state ? call(*state->table, state->engine) : -1;
}

// An operation whose arguments go to the engine as they are.
template <auto Slot, typename... Args>
int forward(DeviceChannel* channel, Args... args)
{
    // Slot names a member of the function table at compile time, so one template serves every
    // plain operation. The arguments keep the adapter's own parameter types and convert to the
    // slot's types only at the call; pointers are passed on without copying what they point to.
    HbEngineState* state = engine_of(channel);
    return state ? (state->table->*Slot)(state->engine, args...) : -1;
}

// The bytes of one colour of a kind: 1 for gray (3), 3 for colour (4), 0 for any other kind.
DWORD colour_bytes(WORD kind)
{
    // The 0 for other kinds is what makes copy_colour refuse them, so an unknown kind ends in -1
    // before the engine is called.
    return kind == 3 ? 1 : kind == 4 ? 3 : 0;
}

// A colour's bytes as a counted block; false for a kind without bytes or without the block.
bool copy_colour(const CountedBlock<BYTE>& block, WORD kind, const BYTE* colour)
{
    // The size is worked out again from the kind, so the block must have been made with
    // colour_bytes of the same kind; a block made for kind 3 and filled as kind 4 would be overrun
    // by two bytes.
    const DWORD n = colour_bytes(kind);
    if (n == 0 || !block.get() || !colour)
        return false;
    std::memcpy(block.get(), colour, n);
    return true;
}

// The stored background's packed colour as the bytes of its kind.
void background_bytes(const HbPatternBackground& background, BYTE* out)
{
    // Kind 3 writes one byte, every other kind three, so the output must have room for three. The
    // colour is packed with its first byte highest: 0x112233 gives 0x11, 0x22, 0x33 for kind 4,
    // but only 0x33 for kind 3. Kinds other than 3 and 4 are not refused here; copy_colour does
    // that afterwards.
    if (background.kind == 3) {
        out[0] = static_cast<BYTE>(background.colour & 0xFF);
        return;
    }
    out[0] = static_cast<BYTE>((background.colour >> 16) & 0xFF);
    out[1] = static_cast<BYTE>((background.colour >> 8) & 0xFF);
    out[2] = static_cast<BYTE>(background.colour & 0xFF);
}

// Shared by the direct form, the mask without data and the gathered mask, so all three give the
// engine the same arguments for the same record. Any polarity but 0 becomes 1. The data must hold
// data_length bytes, or may be null when that length is 0.
int draw_mask(const HbFunctionTable& t, void* h, const ImageMaskCommandRecord& m, const BYTE* data)
{
    return t.DrawImageMask(h, m.x, m.y, m.transform[0], m.transform[1], m.transform[2], m.transform[3],
                           m.transform[4], m.transform[5], m.width, m.height, m.polarity ? 1 : 0, m.data_length, data);
}

// The presences become flags: 1 when the run is there, as the engine counts them. An image
// without pixels has no tail, so a recorded one and its replay call the engine alike.
int draw_image(const HbFunctionTable& t, void* h, const ImageCommandRecord& c, const BYTE* palette, const BYTE* mask,
               const BYTE* image)
{
    const float* p = c.placement;
    // Without pixels the format, palette and data fields are sent as zeros and nulls whatever the
    // record holds, while the mask and its length still go along. The test is for 1 exactly: a
    // mask_presence of 2 gives the flag 1, a mask_presence of 1 gives 0.
    if (c.image_presence == 1)
        return t.DrawImage(h, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], c.width, c.height,
                           c.mask_presence != 1 ? 1 : 0, c.mask_option != 0 ? 1 : 0, c.mask_length, 0, 0, 0, 0, 0,
                           nullptr, 0, 0, 0, 0, mask, nullptr, 0);
    return t.DrawImage(h, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], c.width, c.height,
                       c.mask_presence != 1 ? 1 : 0, c.mask_option != 0 ? 1 : 0, c.mask_length,
                       c.image_presence != 1 ? 1 : 0, c.pixel_format, c.palette_entry_size, c.palette_entries,
                       c.palette_length, palette, c.data_option, c.bits, c.compression, c.data_length, mask, image, 0);
}

// Draws the pending image with its gathered data and lets it go: the engine's result.
int draw_pending(DeviceChannel* channel, HbEngineState* state)
{
    // Called only once every expected byte has come, since the engine is told the full lengths
    // from the command and not the number received.
    HbPendingImage& pending = state->pending;
    int result;
    // The kind decides which record the command bytes are read as, so it must match the record
    // that the begin call stored.
    if (pending.kind == HB_IMAGE_MASK) {
        const auto* command = reinterpret_cast<const ImageMaskCommandRecord*>(pending.command);
        result = draw_mask(*state->table, state->engine, *command, pending.data);
    } else {
        const auto* command = reinterpret_cast<const ImageCommandRecord*>(pending.command);
        // The two runs share one buffer, mask first. With a mask_length of 100 and a data_length
        // of 300 the image starts at byte 100 of the 400. A run of length 0 is handed over as null
        // instead of a pointer to its neighbour's bytes.
        const BYTE* mask = command->mask_length ? pending.data : nullptr;
        const BYTE* image = command->data_length ? pending.data + command->mask_length : nullptr;
        result = draw_image(*state->table, state->engine, *command, pending.palette, mask, image);
    }
    // The drop comes after the engine call because the command, palette and data pointers used
    // above all belong to the pending image; the result is kept in a local so that it outlives
    // them.
    hbl_DropPendingImage(channel, &pending);
    return result;
}

// Marks an image pending with a buffer for its data.
int await_data(DeviceChannel* channel, HbPendingImage* pending, DWORD kind, DWORD expected)
{
    // Both callers draw an image without data at once, so expected is never 0 here and a null
    // buffer can only mean a failed allocation.
    pending->data = static_cast<BYTE*>(CD_MALLOC(channel, expected));
    if (!pending->data) {
        // The caller has already stored its command copy, and any palette copy, in the pending
        // image, so dropping it here covers them too and the caller has nothing to free after a
        // -1.
        hbl_DropPendingImage(channel, pending);
        return -1;
    }
    // The kind is set only once the buffer exists, because hbl_AddImageData takes any kind but
    // HB_IMAGE_NONE as a sign that it can write to the data.
    pending->kind = kind;
    pending->expected = expected;
    pending->received = 0;
    return 0;
}

}  // namespace

// ---- Axis and clip ---------------------------------------------------------------------------

int hbl_SetAxis(DeviceChannel* channel, float m0, float m1, float m2, float m3, float m4, float m5)
{
    return forward<&HbFunctionTable::SetAxis>(channel, m0, m1, m2, m3, m4, m5);
}

int hbl_InitClip(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::InitClip>(channel);
}

int hbl_SetRectangleClip(DeviceChannel* channel, LONG left, LONG top, LONG right, LONG bottom)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // The engine takes the corners as two separate arrays: a clip of 10, 20, 110, 220 becomes
        // {10, 20} and {110, 220}. The blocks are locals of the callable and so last until the
        // engine call has returned.
        CountedBlock<LONG> left_top(channel, 2), right_bottom(channel, 2);
        if (!left_top.get() || !right_bottom.get())
            return -1;
        left_top.get()[0] = left;
        left_top.get()[1] = top;
        right_bottom.get()[0] = right;
        right_bottom.get()[1] = bottom;
        return t.SetRectangleClip(h, kRectangleClipCount, left_top.get(), right_bottom.get());
    });
}

int hbl_ClipPath(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::ClipPath>(channel, kClipPathMode);
}

// ---- Lines -----------------------------------------------------------------------------------

int hbl_SetLineWidth(DeviceChannel* channel, float width)
{
    return forward<&HbFunctionTable::SetLineWidth>(channel, width);
}

int hbl_SetLineWidthInt(DeviceChannel* channel, DWORD width)
{
    // A float holds whole numbers exactly up to 16777216; larger widths are rounded to the nearest
    // value it can hold.
    return hbl_SetLineWidth(channel, static_cast<float>(width));
}

int hbl_SetLineCap(DeviceChannel* channel, WORD cap)
{
    return forward<&HbFunctionTable::SetLineCap>(channel, cap);
}

int hbl_SetLineJoin(DeviceChannel* channel, WORD join)
{
    return forward<&HbFunctionTable::SetLineJoin>(channel, join);
}

int hbl_SetMiterLimit(DeviceChannel* channel, float limit)
{
    return forward<&HbFunctionTable::SetMiterLimit>(channel, limit);
}

int hbl_SetMiterLimitInt(DeviceChannel* channel, DWORD limit)
{
    return hbl_SetMiterLimit(channel, static_cast<float>(limit));
}

int hbl_SetLineType(DeviceChannel* channel, WORD style, float base, WORD count, const float* values)
{
    return forward<&HbFunctionTable::SetLineType>(channel, style, base, count, values);
}

int hbl_SetLineTypeInt(DeviceChannel* channel, WORD style, LONG base, WORD count, const LONG* values)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        CountedBlock<float> converted(channel, count);
        // A count of 0 is valid and needs neither a block nor values: the loop is skipped and the
        // engine still gets the call. With a count above 0 either one missing gives -1.
        if (count && (!converted.get() || !values))
            return -1;
        // A WORD index is wide enough because count is at most 0xFFFF, which the index can reach
        // without wrapping.
        for (WORD i = 0; i < count; ++i)
            converted.get()[i] = static_cast<float>(values[i]);
        return t.SetLineType(h, style, static_cast<float>(base), count, converted.get());
    });
}

int hbl_AdjustStroke(DeviceChannel* channel, LONG value)
{
    return forward<&HbFunctionTable::AdjustStroke>(channel, value);
}

// ---- Fills and colours -----------------------------------------------------------------------

int hbl_SetFillMode(DeviceChannel* channel, WORD mode)
{
    return forward<&HbFunctionTable::SetFillMode>(channel, mode);
}

int hbl_SetDrawMode(DeviceChannel* channel, WORD mode)
{
    return forward<&HbFunctionTable::SetDrawMode>(channel, mode);
}

int hbl_SetRopMode(DeviceChannel* channel, WORD target, DWORD rop)
{
    return forward<&HbFunctionTable::SetRopMode>(channel, target, rop);
}

int hbl_SetSolidColor(DeviceChannel* channel, WORD target, WORD kind, const BYTE* colour)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        CountedBlock<BYTE> bytes(channel, colour_bytes(kind));
        // This one test covers an unsupported kind, a block that could not be had and a null
        // colour.
        if (!copy_colour(bytes, kind, colour))
            return -1;
        return t.SetSolidColor(h, target, kind, bytes.get());
    });
}

int hbl_SetHatchPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, DWORD hatch,
                        const BYTE* colour, WORD bg_kind, const BYTE* bg_colour, WORD bg_mode)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        CountedBlock<BYTE> bytes(channel, colour_bytes(kind)), bg_bytes(channel, colour_bytes(bg_kind));
        // Both colours must be usable, even if the mode would make no use of the background; a
        // background kind other than 3 or 4 fails the whole call.
        if (!origin || !copy_colour(bytes, kind, colour) || !copy_colour(bg_bytes, bg_kind, bg_colour))
            return -1;
        // The hatch value carries two arguments: the upper bits go out as one and the low four
        // bits as the last. A hatch of 0x53 is passed as 5 and 3. The engine also wants both kinds
        // ahead of the colours, unlike this adapter's own order.
        return t.SetHatchPattern(h, origin, target, kind, bg_kind, hatch >> 4, bytes.get(), bg_bytes.get(), bg_mode,
                                 static_cast<BYTE>(hatch & 15));
    });
}

int hbl_SetMaskPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, const BYTE* colour,
                       WORD width, WORD height, const BYTE* mask)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // The background is read at the time of the call, so it must be in the engine state before
        // the pattern is set. Its kind, colour and mode all come from there.
        const HbPatternBackground& background = channel->engine->background;
        BYTE bg_colour[3] = {};
        background_bytes(background, bg_colour);
        CountedBlock<BYTE> bytes(channel, colour_bytes(kind)), bg_bytes(channel, colour_bytes(background.kind));
        // The stored background is held to the same rule as the colour argument: a kind other than
        // 3 or 4 in the state gives -1, however good the caller's own colour is.
        if (!origin || !mask || !copy_colour(bytes, kind, colour) || !copy_colour(bg_bytes, background.kind, bg_colour))
            return -1;
        return t.SetMaskPattern(h, origin, target, kind, background.kind, kMaskFormat, bytes.get(), bg_bytes.get(),
                                background.mode, width, height, mask);
    });
}

int hbl_SetRasterPattern(DeviceChannel* channel, const LONG* origin, WORD target, WORD kind, WORD bits, WORD width,
                         WORD height, WORD flag, DWORD length, const BYTE* data)
{
    // The engine keeps only a 16-bit length: a longer pattern would be read short.
    if (length > kLongestRasterPattern)
        return -1;
    return forward<&HbFunctionTable::SetRasterPattern>(channel, origin, target, kind, bits, width, height, flag, length, data);
}

int hbl_SetPatternResolution(DeviceChannel* channel, WORD resolution)
{
    return forward<&HbFunctionTable::SetPatternResolution>(channel, resolution);
}

int hbl_SetGraphicsMode(DeviceChannel* channel, WORD b, WORD a)
{
    return forward<&HbFunctionTable::SetGraphicsMode>(channel, b, a);
}

// ---- Paths -----------------------------------------------------------------------------------

int hbl_InitPath(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::InitPath>(channel);
}

int hbl_ClosePath(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::ClosePath>(channel);
}

int hbl_DrawPath(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::DrawPath>(channel);
}

int hbl_MovePoint(DeviceChannel* channel, float x, float y)
{
    return forward<&HbFunctionTable::MovePoint>(channel, x, y);
}

int hbl_AddLinePath(DeviceChannel* channel, WORD count, const float* points)
{
    return forward<&HbFunctionTable::AddLinePath>(channel, count, points);
}

int hbl_AddLinePathInt(DeviceChannel* channel, WORD count, const SHORT* points)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // Each point is two values, and the count passed on to the engine stays the number of
        // points, not of floats.
        CountedBlock<float> converted(channel, 2 * DWORD{count});
        if (count && (!converted.get() || !points))
            return -1;
        // The index is a DWORD because the number of values can exceed a WORD: 40000 points make
        // 80000 values, and a 16-bit index would wrap and never reach the end.
        for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
            converted.get()[i] = static_cast<float>(points[i]);
        return t.AddLinePath(h, count, converted.get());
    });
}

int hbl_AddRectanglePath(DeviceChannel* channel, float x, float y)
{
    return forward<&HbFunctionTable::AddRectanglePath>(channel, x, y);
}

int hbl_AddBezierPath(DeviceChannel* channel, WORD count, const LONG* points)
{
    // The engine is not called for an empty list, but a channel without an engine still answers
    // -1, as it does for every other adapter.
    if (count == 0)
        return engine_of(channel) ? 0 : -1;
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // Three points of two coordinates make six values per curve, so 2 curves need 12. The
        // largest count, 65535, gives 393210, which a DWORD holds easily.
        const DWORD values = 6 * DWORD{count};
        CountedBlock<float> converted(channel, values);
        // Count is at least 1 here, so a missing block or missing points is always an error,
        // unlike in hbl_AddLinePathInt where an empty list passes.
        if (!converted.get() || !points)
            return -1;
        for (DWORD i = 0; i < values; ++i)
            converted.get()[i] = static_cast<float>(points[i]) * kFixedPointUnit;
        return t.AddBezierPath(h, count, converted.get());
    });
}

int hbl_AddBezierPathF(DeviceChannel* channel, WORD count, const float* points)
{
    if (count == 0)
        return engine_of(channel) ? 0 : -1;
    // The floats go to the same slot as the converted points of hbl_AddBezierPath, so they must
    // already be in whole units: 2.5 here is the 40 of the fixed-point form.
    return forward<&HbFunctionTable::AddBezierPath>(channel, count, points);
}

int hbl_AddEllipseArcPath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::AddEllipseArcPath>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_AddEllipseChordPath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::AddEllipseChordPath>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_AddEllipsePiePath(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::AddEllipsePiePath>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_AddRoundRectanglePath(DeviceChannel* channel, float left, float top, float right, float bottom, float width,
                              float height)
{
    return forward<&HbFunctionTable::AddRoundRectanglePath>(channel, left, top, right, bottom, width, height);
}

// ---- Shapes ----------------------------------------------------------------------------------

int hbl_DrawLine(DeviceChannel* channel, WORD count, const float* points)
{
    return forward<&HbFunctionTable::DrawLine>(channel, count, points);
}

int hbl_DrawRectangle(DeviceChannel* channel, float x0, float y0, float x1, float y1)
{
    // The last argument is fixed, so callers of this adapter cannot ask the engine for another way
    // of drawing the rectangle.
    return forward<&HbFunctionTable::DrawRectangle>(channel, x0, y0, x1, y1, kRectangleFill);
}

int hbl_DrawCircleArc(DeviceChannel* channel, float cx, float cy, float r, float start, float sweep)
{
    return forward<&HbFunctionTable::DrawCircleArc>(channel, cx, cy, r, start, sweep);
}

int hbl_DrawCirclePie(DeviceChannel* channel, float cx, float cy, float r, float start, float sweep)
{
    return forward<&HbFunctionTable::DrawCirclePie>(channel, cx, cy, r, start, sweep);
}

int hbl_DrawEllipseArc(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::DrawEllipseArc>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_DrawEllipseChord(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::DrawEllipseChord>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_DrawEllipsePie(DeviceChannel* channel, float cx, float cy, float rx, float ry, float start, float sweep)
{
    return forward<&HbFunctionTable::DrawEllipsePie>(channel, cx, cy, rx, ry, start, sweep);
}

int hbl_DrawRoundRectangle(DeviceChannel* channel, float left, float top, float right, float bottom, float width,
                           float height)
{
    return forward<&HbFunctionTable::DrawRoundRectangle>(channel, left, top, right, bottom, width, height);
}

int hbl_DrawBezier(DeviceChannel* channel, WORD count, float x, float y, const float* points)
{
    return forward<&HbFunctionTable::DrawBezier>(channel, count, x, y, points);
}

int hbl_DrawDataFont(DeviceChannel* channel, float x, float y, DWORD code, const BYTE* glyph)
{
    // The engine reads the whole head of the record's kind: the record's length (its second
    // word, checked by every caller) must hold it.
    if (!glyph)
        return -1;
    // The length sits at byte 4 and is copied out, so the record needs no particular alignment.
    // The caller must supply at least 8 readable bytes, since this is read before any length is
    // known.
    DWORD length = 0;
    std::memcpy(&length, glyph + 4, sizeof length);
    // The first byte of the record is its kind. For a kind that is neither outline nor bitmap the
    // needed head is 0, so the test below cannot fail and the record goes to the engine whatever
    // its length.
    const DWORD head = glyph[0] == HB_GLYPH_OUTLINE  ? sizeof(HbOutlineGlyphHead)
                       : glyph[0] == HB_GLYPH_BITMAP ? sizeof(HbBitmapGlyphHead)
                                                     : 0;  // the engine reads no more of it
    if (length < head)
        return -1;
    return forward<&HbFunctionTable::DrawDataFont>(channel, x, y, code, glyph);
}

// ---- Images ----------------------------------------------------------------------------------

int hbl_BeginImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* command)
{
    HbEngineState* state = engine_of(channel);
    if (!state || !command)
        return -1;
    // From here on the earlier image is gone, even if this command then fails. A missing engine or
    // a null command returns before this point and leaves a pending image as it was.
    hbl_DropPendingImage(channel, &state->pending);
    // The data arrives in later calls, so the pending image keeps its own copy and the caller's
    // record may go away after this call.
    auto* copy = static_cast<ImageMaskCommandRecord*>(CD_MALLOC(channel, sizeof(ImageMaskCommandRecord)));
    if (!copy)
        return -1;
    *copy = *command;
    // Nothing will follow, so the mask is drawn straight from the copy and never becomes pending;
    // a later hbl_AddImageData has no image to add to.
    if (copy->data_length == 0) {
        const int result = draw_mask(*state->table, state->engine, *copy, nullptr);
        CD_FREE(channel, copy);
        return result;
    }
    // The pending image takes over the copy before await_data runs, which relies on this when its
    // buffer cannot be had.
    state->pending.command = reinterpret_cast<BYTE*>(copy);
    return await_data(channel, &state->pending, HB_IMAGE_MASK, copy->data_length);
}

int hbl_BeginImage(DeviceChannel* channel, const ImageCommandRecord* command)
{
    HbEngineState* state = engine_of(channel);
    if (!state || !command)
        return -1;
    hbl_DropPendingImage(channel, &state->pending);
    // The sum is made in 64 bits, since two DWORD lengths can wrap: 0xFFFFFFFF and 2 would add up
    // to 1 in 32 bits and pass the limit below with far too small a buffer.
    const unsigned long long expected = static_cast<unsigned long long>(command->mask_length) + command->data_length;
    if (expected > 0x7FFFFFFF || (command->palette_length && !command->palette))
        return -1;
    auto* copy = static_cast<ImageCommandRecord*>(CD_MALLOC(channel, sizeof(ImageCommandRecord)));
    if (!copy)
        return -1;
    *copy = *command;
    // The copied record still holds the caller's palette pointer. It is cleared so that the copy
    // only ever points to a palette of its own, and it stays null when palette_length is 0 even if
    // the caller gave a pointer.
    copy->palette = nullptr;
    BYTE* palette = nullptr;
    if (command->palette_length) {
        palette = static_cast<BYTE*>(CD_MALLOC(channel, command->palette_length));
        if (!palette) {
            // Nothing is stored in the pending image yet, so the copy has to be freed here by
            // hand.
            CD_FREE(channel, copy);
            return -1;
        }
        std::memcpy(palette, command->palette, command->palette_length);
        copy->palette = palette;
    }
    if (expected == 0) {
        // Both lengths are 0, so neither run exists; the palette copy and the record are freed
        // right after the engine returns.
        const int result = draw_image(*state->table, state->engine, *copy, palette, nullptr, nullptr);
        CD_FREE(channel, palette);
        CD_FREE(channel, copy);
        return result;
    }
    state->pending.command = reinterpret_cast<BYTE*>(copy);
    // The copy and the pending image now name the same palette block. It is one allocation with
    // two pointers to it, so it must be freed once only.
    state->pending.palette = palette;
    // The narrowing loses nothing, as the sum was held to 0x7FFFFFFF above.
    return await_data(channel, &state->pending, HB_IMAGE, static_cast<DWORD>(expected));
}

int hbl_AddImageData(DeviceChannel* channel, const BYTE* bytes, DWORD length)
{
    HbEngineState* state = engine_of(channel);
    if (!state || state->pending.kind == HB_IMAGE_NONE || (length && !bytes))
        return -1;
    HbPendingImage& pending = state->pending;
    // What is left is compared instead of received + length, which could wrap. Received never
    // passes expected, so the subtraction cannot go below 0. With 400 expected and 300 received,
    // 100 more bytes complete the image and 101 drop it.
    if (length > pending.expected - pending.received) {
        hbl_DropPendingImage(channel, &pending);
        return -1;
    }
    std::memcpy(pending.data + pending.received, bytes, length);
    pending.received += length;
    // A run of length 0 also ends here with 0, since an image that is still pending always lacks
    // at least one byte.
    if (pending.received < pending.expected)
        return 0;
    // Only the run that completes the image gets the engine's result; the 0 of the earlier runs
    // means no more than that their bytes were stored.
    return draw_pending(channel, state);
}

int hbl_DrawImage(DeviceChannel* channel, const ImageCommandRecord* command, const BYTE* mask, const BYTE* image)
{
    if (!command)
        return -1;
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // Nothing is copied and the pending image is not touched. The mask and image must hold the
        // mask_length and data_length the command announces, as no lengths come with the pointers.
        return draw_image(t, h, *command, command->palette, mask, image);
    });
}

int hbl_DrawImageMask(DeviceChannel* channel, const ImageMaskCommandRecord* command, const BYTE* data)
{
    if (!command)
        return -1;
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) { return draw_mask(t, h, *command, data); });
}

// ---- Job and pages ---------------------------------------------------------------------------

int hbl_StartJob(DeviceChannel* channel, WORD mode, WORD smoothing1, WORD smoothing2)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        const int started = t.StartJob(h, mode);
        // The smoothing modes are set only on a job that started; any other result of the start,
        // not just -1, is returned as it is.
        return started != 0 ? started : t.SetRasterSmoothingMode(h, smoothing1, smoothing2);
    });
}

int hbl_EndJob(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::EndJob>(channel);
}

int hbl_StartPage(DeviceChannel* channel)
{
    HbEngineState* state = engine_of(channel);
    if (!state)
        return -1;
    // The records come from the engine state, so they must be filled in before this call; the
    // checks for null and the engine calls are left to hbl_StartPageWith.
    return hbl_StartPageWith(channel, &state->page_record, state->engine_path, &state->page_extension);
}

int hbl_StartPageWith(DeviceChannel* channel, const HbPageRecord* page_record, const HbEnginePath* engine_path,
                      const HbPageExtension* page_extension)
{
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) {
        // The colour block is taken from the engine state even when the page brings its own
        // records, so a replayed page uses the colours of the channel it is replayed on.
        const HbColorBlock* colours = channel->engine->color_block;
        // All four are tested before the engine is called, so a missing colour block is found
        // before a page has been started.
        if (!page_record || !engine_path || !page_extension || !colours)
            return -1;
        // The engine takes the three records in the reverse of this adapter's order: extension,
        // path, page record.
        if (t.StartPage(h, page_extension, engine_path, page_record) == -1)
            return -1;
        // Results other than -1 are flattened to 0, because the device layer would take any other
        // value for a failure: a 3 from the engine is answered as 0.
        return t.SetColorParameter(h, colours) == -1 ? -1 : 0;
    });
}

int hbl_EndPage(DeviceChannel* channel)
{
    // The engine's operation takes one more argument, for which this adapter has nothing to offer
    // and passes null.
    return forward<&HbFunctionTable::EndPage>(channel, nullptr);
}

int hbl_ShowPage(DeviceChannel* channel)
{
    return forward<&HbFunctionTable::ShowPage>(channel);
}

int hbl_SendJobHeader(DeviceChannel* channel, const BYTE* block)
{
    if (!block)
        return -1;
    // As with the page start, only -1 counts as a failure and every other result becomes 0. No
    // length is passed, so the block itself must be complete with its head.
    return with_engine(channel, [&](const HbFunctionTable& t, void* h) { return t.SendJobHeader(h, block) == -1 ? -1 : 0; });
}

int hbl_SendJobTrailer(DeviceChannel* channel, const BYTE* block)
{
    if (!block)
        return -1;
    // The same mapping as for the header: -1 stays -1, anything else is 0.
    return with_engine(channel,
                       [&](const HbFunctionTable& t, void* h) { return t.SendJobTrailer(h, block) == -1 ? -1 : 0; });
}
