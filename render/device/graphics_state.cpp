// The graphics-state cache: compare-and-set over the device layer, the choice of integer or
// float forms, the current point and the page reset.
#include "render/device/graphics_state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/win32/system_info.h"
#include "render/base/pdev_settings.h"
#include "render/device/command_encoding.h"
#include "render/device/device_layer.h"
#include "render/device/graphics_state.h"
#include "render/setting_ids.h"

namespace {

constexpr BYTE kDashListStyle = 6;
constexpr BYTE kNoStyle = 255;
constexpr BYTE kUncompressed = 1;
// Dividing the bounds by 16 gives the pixel range: -0x80000 is -32768, and the largest whole value
// below the upper bound, 0x7FFF0, is 32767.
constexpr LONG kFixedLow = -0x80000;   // 28.4 values whose pixels fit 16 bits
constexpr LONG kFixedHigh = 0x7FFFF;
constexpr float kFixedPointUnit = 0.0625f;
constexpr BYTE kOverlayRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
constexpr WORD kOverlaySize = 8;
constexpr BYTE kOverlayFlag = 2;
constexpr ULONG kStandardHatchStyles = 6;
constexpr BYTE kFirstHatchCode = 2;
constexpr BYTE kOtherHatchCode = 1;

// Gates only the skip. A setter still stores what it sent while the word is 0, so the stored
// values stay current for when comparing resumes.
bool comparing(const GraphicsStateCache* cache)
{
    return cache->values->cache_word != 0;
}

bool fits16(LONG value)
{
    return value >= -32768 && value <= 32767;
}

// A true answer makes the callers' casts to SHORT or signed char exact. NaN fails the equality and
// infinity fails the range, so both end up in the float form.
bool whole_within(float value, float low, float high)
{
    return std::floor(value) == value && value >= low && value <= high;
}

// The low four bits are the fraction of a 28.4 value: 0x30 is 3 pixels and passes, 0x38 is 3.5 and
// fails. The test also holds for negative values, and it makes the later division by 16 exact,
// with no rounding toward zero to worry about.
bool whole_fixed(LONG value)
{
    return (value & 0xF) == 0 && value >= kFixedLow && value <= kFixedHigh;
}

bool integer_form(const GraphicsStateCache* cache)
{
    return cache->float_only == 0;
}

// One unit is a sixteenth of a pixel, so 24 becomes 1.5.
float fixed_to_float(LONG value)
{
    return static_cast<float>(value) * kFixedPointUnit;
}

// The argument's low byte, signed, as the cache keeps the small attributes.
LONG low_byte(LONG value)
{
    // 0 to 127 stay as they are, 200 becomes -56 and 0xFF becomes -1.
    return static_cast<signed char>(value & 0xFF);
}

// A null colour, or a kind for which cmd_ColourBytes answers 0, packs to 0, so callers that must
// have a colour check the pointer themselves.
DWORD pack(BYTE kind, const BYTE* colour)
{
    return colour && cmd_ColourBytes(kind) ? cmd_PackColour(kind, colour) : 0;
}

// The record owns its data copy. Clearing the whole record after the free removes the stale
// pointer, so a second call is harmless, and a null pointer marks that no pattern is remembered.
void forget_raster(GsCachedValues* values)
{
    std::free(values->raster.data);
    values->raster = GsRasterPattern{};
}

// The target stays. With kind 0 and colour -1 stored, an ordinary solid request no longer compares
// equal and is sent again.
void forget_solid(GsCachedValues* values)
{
    values->solid_kind = 0;
    values->solid_colour = -1;
}

// Changes only the memory of what was sent; nothing goes to the device layer. The cache word, the
// rop value, the pattern resolutions, word3 and bytes24 are left alone. Where a reset value is
// also an ordinary one, such as line width 0, a first request for it compares equal and is not
// sent while comparing is on.
void reset_values(GsCachedValues* v)
{
    std::memset(v->axis, 0, sizeof v->axis);
    v->line_width = 0;
    v->line_join = -1;
    v->line_cap = -1;
    v->miter_limit = -1.0f;
    v->stroke_adjustment = -1;
    v->fill_rule = 0;
    v->draw_mode = 0;
    v->rop_target = 0;
    v->solid_target = 0;
    v->solid_kind = 0;
    v->solid_colour = -1;
    v->word1 = 0;
    v->line_style = kNoStyle;
    // Goes through the helper rather than a plain assignment because the record owns heap memory.
    forget_raster(v);
    v->background = GsPatternBackground{};
    v->graphics_mode[0] = v->graphics_mode[1] = -1;
    v->words2[0] = v->words2[1] = 0;
}

// The Windows version class: 1 for major version 4 or lower, 2 for 5.0, 3 for anything later.
int version_class(LONG* out)
{
    // GetVersionExW needs the structure size filled in before the call and fails without it.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return -1;
    // Version 5.1 fails both tests and so falls into class 3 with all later ones.
    if (info.dwMajorVersion <= 4)
        *out = 1;
    else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0)
        *out = 2;
    else
        *out = 3;
    return 0;
}

// A cached small attribute: sent when it differs, stored once the device layer took it.
template <typename Send>
int set_small(GraphicsStateCache* cache, LONG* stored, LONG value, Send send)
{
    // Must come before any use of stored, since the callers pass a null pointer there when they
    // have no cache.
    if (!cache)
        return -1;
    // The stored form is the signed low byte while the byte sent is the raw one. For 200 the
    // device layer gets 200 and the cache keeps -56; a repeated 200 is converted the same way and
    // matches.
    const LONG kept = low_byte(value);
    if (comparing(cache) && *stored == kept)
        return 0;
    // The store follows the send, so a failure leaves the old value and the same request is tried
    // again.
    if (send(static_cast<BYTE>(value & 0xFF)) != 0)
        return -1;
    *stored = kept;
    return 0;
}

// Works like set_small but keeps the low byte unsigned, 0 to 255: 300 is kept and sent as 44. The
// two attributes that use it reset to 0, so there is no stored value that stands for unknown.
template <typename Send>
int set_short(GraphicsStateCache* cache, SHORT* stored, LONG value, Send send)
{
    if (!cache)
        return -1;
    const SHORT kept = static_cast<SHORT>(value & 0xFF);
    if (comparing(cache) && *stored == kept)
        return 0;
    if (send(static_cast<BYTE>(kept)) != 0)
        return -1;
    *stored = kept;
    return 0;
}

}  // namespace

int gs_NoOp(const RunListEntry* runs, WORD count)
{
    return 0;
}

// ---- Life --------------------------------------------------------------------------------------

GraphicsStateCache* gs_Create(PDEV* pdev, LONG engine_value)
{
    if (!pdev)
        return nullptr;
    // The zeroed memory matters: float_only and point_known start off, and the raster data pointer
    // starts null so that forget_raster may free it. It does not give the reset values, though.
    // Line cap and join start at 0 instead of -1, so a request for 0 would be skipped until
    // gs_ResetPage has run.
    auto* cache = static_cast<GraphicsStateCache*>(std::calloc(1, sizeof(GraphicsStateCache)));
    if (!cache)
        return nullptr;
    cache->values = static_cast<GsCachedValues*>(std::calloc(1, sizeof(GsCachedValues)));
    // The version is asked only once the values record exists. Either failure ends in the same
    // clean-up, where freeing a null values pointer does nothing.
    if (!cache->values || version_class(&cache->version_class) != 0) {
        std::free(cache->values);
        std::free(cache);
        return nullptr;
    }
    // Comparing is on from the start; a caller turns it off through gs_SetStateWord.
    cache->values->cache_word = 1;
    cache->values_present = 1;
    cache->mode1 = 1;
    cache->mode2 = 1;
    cache->engine_value = engine_value;
    // The channel is borrowed from the PDEV. gs_Destroy does not release it, so it has to outlive
    // the cache's last send.
    cache->channel = pdev->channel;
    cache->protocol_version = static_cast<DWORD>(pdev_Number(pdev, FUNC_PROTOCOL_VERSION));
    return cache;
}

// Frees from the inside out: the raster copy hangs off the values record, and that record hangs
// off the cache. Nothing is sent, and the caller's pointer is invalid afterwards.
int gs_Destroy(GraphicsStateCache* cache)
{
    if (!cache)
        return -1;
    if (cache->values)
        forget_raster(cache->values);
    std::free(cache->values);
    std::free(cache);
    return 0;
}

// Takes effect later, since gs_ResetPage reads mode2 when it runs.
int gs_SetModes(GraphicsStateCache* cache, LONG mode1, LONG mode2)
{
    if (!cache)
        return -1;
    cache->mode1 = mode1;
    cache->mode2 = mode2;
    return 0;
}

// Sends nothing. With the slots at 0, the next request for any other resolution goes out again.
int gs_Invalidate(GraphicsStateCache* cache)
{
    if (!cache)
        return -1;
    GsCachedValues* v = cache->values;
    v->pattern_resolution[0] = v->pattern_resolution[1] = 0;
    v->word3 = 0;
    std::memset(v->bytes24, 0, sizeof v->bytes24);
    return 0;
}

int gs_ResetPage(GraphicsStateCache* cache)
{
    if (!cache)
        return -1;
    // reset_values does not touch the two slots, so they are cleared here, and only for a mode2 of
    // exactly 1. With another value the resolutions last sent still count as current on the next
    // page.
    if (cache->mode2 == 1)
        cache->values->pattern_resolution[0] = cache->values->pattern_resolution[1] = 0;
    reset_values(cache->values);
    cache->axis_sent = 0;
    return 0;
}

// Made for saving and restoring: set 0, draw, then put the returned word back. Without a cache the
// answer is -1, which a caller cannot tell from a stored word of -1.
LONG gs_SetStateWord(GraphicsStateCache* cache, LONG word)
{
    if (!cache)
        return -1;
    const LONG old = cache->values->cache_word;
    cache->values->cache_word = word;
    cache->axis_sent = 0;
    return old;
}

// ---- Axis --------------------------------------------------------------------------------------

int gs_SetAxis(GraphicsStateCache* cache, const float axis[6])
{
    if (!cache || !axis)
        return -1;
    static_assert(sizeof cache->values->axis == 6 * sizeof(float));
    // The comparison is by bytes, not by float value: 0.0 and -0.0 count as different, which at
    // worst costs one extra send.
    if (comparing(cache) && std::memcmp(cache->values->axis, axis, sizeof cache->values->axis) == 0)
        return 0;
    if (dev_SetAxis(cache->channel, axis) != 0)
        return -1;
    std::memcpy(cache->values->axis, axis, sizeof cache->values->axis);
    cache->axis_sent = 0;
    return 0;
}

// After this a gs_SetAxis with the same six floats is skipped while comparing is on, so the caller
// must be sure the axis really takes effect by other means.
int gs_NoteAxis(GraphicsStateCache* cache, const float axis[6])
{
    if (!cache || !axis)
        return -1;
    std::memcpy(cache->values->axis, axis, sizeof cache->values->axis);
    return 0;
}

// Reads the cache and not the device, so after a page reset it gives six zeros until an axis is
// set or noted.
int gs_GetAxis(const GraphicsStateCache* cache, float axis[6])
{
    if (!cache || !axis)
        return -1;
    std::memcpy(axis, cache->values->axis, sizeof cache->values->axis);
    return 0;
}

// ---- Lines -------------------------------------------------------------------------------------

int gs_SetLineWidth(GraphicsStateCache* cache, float width)
{
    if (!cache)
        return -1;
    if (comparing(cache) && cache->values->line_width == width)
        return 0;
    // A width of 3.0 takes the integer form; 2.5 or 40000.0 takes the float form. The cast goes
    // through SHORT first so that a negative width keeps its 16-bit pattern in the WORD.
    const int sent = integer_form(cache) && whole_within(width, -32768, 32767)
                         ? dev_SetLineWidth(cache->channel, static_cast<WORD>(static_cast<SHORT>(width)))
                         : dev_SetLineWidthF(cache->channel, width);
    if (sent != 0)
        return -1;
    // The float is stored whichever form was sent, so the comparison does not depend on the form.
    cache->values->line_width = width;
    return 0;
}

int gs_SetLineCap(GraphicsStateCache* cache, LONG cap)
{
    // The field's address is formed before set_small can check the cache, hence the null test
    // here. The lambda runs only after that check. The join and stroke-adjustment setters work the
    // same way.
    return set_small(cache, cache ? &cache->values->line_cap : nullptr, cap,
                     [&](BYTE value) { return dev_SetLineCap(cache->channel, value); });
}

int gs_SetLineJoin(GraphicsStateCache* cache, LONG join)
{
    return set_small(cache, cache ? &cache->values->line_join : nullptr, join,
                     [&](BYTE value) { return dev_SetLineJoin(cache->channel, value); });
}

int gs_AdjustStroke(GraphicsStateCache* cache, LONG value)
{
    return set_small(cache, cache ? &cache->values->stroke_adjustment : nullptr, value,
                     [&](BYTE flag) { return dev_AdjustStroke(cache->channel, flag); });
}

int gs_SetMiterLimit(GraphicsStateCache* cache, float limit)
{
    if (!cache)
        return -1;
    if (comparing(cache) && cache->values->miter_limit == limit)
        return 0;
    // The integer form has a single signed byte: 10.0 goes out as 10, while 10.5 and 200.0 need
    // the float form.
    const int sent = integer_form(cache) && whole_within(limit, -128, 127)
                         ? dev_SetMiterLimit(cache->channel, static_cast<BYTE>(static_cast<signed char>(limit)))
                         : dev_SetMiterLimitF(cache->channel, limit);
    if (sent != 0)
        return -1;
    cache->values->miter_limit = limit;
    return 0;
}

int gs_SetLineType(GraphicsStateCache* cache, BYTE style, float offset, BYTE count, const float* dashes)
{
    if (!cache)
        return -1;
    GsCachedValues* v = cache->values;
    // A plain style ignores offset, count and dashes and sends zeros in their place, which is why
    // the style alone is enough to compare.
    if (style != kDashListStyle) {
        if (comparing(cache) && v->line_style == style)
            return 0;
        if (dev_SetLineType(cache->channel, style, 0, 0, nullptr) != 0)
            return -1;
        v->line_style = style;
        return 0;
    }
    if (count && !dashes)
        return -1;
    // A dash list is never kept: the next plain style goes out again.
    v->line_style = kNoStyle;
    // One value outside the integer form moves the entire list to the float form: dashes of 4 and
    // 2.5 go out as floats, 4 and 2 as shorts. The loop stops at the first such value.
    bool whole = integer_form(cache) && whole_within(offset, -32768, 32767);
    for (int i = 0; whole && i < count; ++i)
        whole = whole_within(dashes[i], -32768, 32767);
    if (!whole)
        return dev_SetLineTypeF(cache->channel, style, offset, count, dashes) == 0 ? 0 : -1;
    // An empty list still asks for one element, because malloc(0) may return null and would then
    // look like a failure.
    auto* list = static_cast<SHORT*>(std::malloc(sizeof(SHORT) * (count ? count : 1)));
    if (!list)
        return -1;
    for (int i = 0; i < count; ++i)
        list[i] = static_cast<SHORT>(dashes[i]);
    const int sent = dev_SetLineType(cache->channel, style, static_cast<SHORT>(offset), count, list);
    std::free(list);
    return sent == 0 ? 0 : -1;
}

int gs_SetLineTypeInt(GraphicsStateCache* cache, BYTE style, LONG offset, BYTE count, const LONG* dashes)
{
    // The cache is not checked here; gs_SetLineType does that on both paths.
    if (style != kDashListStyle)
        return gs_SetLineType(cache, style, 0, 0, nullptr);
    if (count && !dashes)
        return -1;
    // Dashes are widened to float only to share one path. Values within 16 bits are exact in a
    // float, so gs_SetLineType finds them whole and narrows them back to the same integers.
    auto* list = static_cast<float*>(std::malloc(sizeof(float) * (count ? count : 1)));
    if (!list)
        return -1;
    for (int i = 0; i < count; ++i)
        list[i] = static_cast<float>(dashes[i]);
    const int sent = gs_SetLineType(cache, style, static_cast<float>(offset), count, list);
    std::free(list);
    return sent;
}

// ---- Fills, colours and patterns ---------------------------------------------------------------

int gs_SetFillMode(GraphicsStateCache* cache, LONG mode)
{
    return set_short(cache, cache ? &cache->values->fill_rule : nullptr, mode,
                     [&](BYTE value) { return dev_SetFillMode(cache->channel, value); });
}

int gs_SetDrawMode(GraphicsStateCache* cache, LONG mode)
{
    return set_short(cache, cache ? &cache->values->draw_mode : nullptr, mode,
                     [&](BYTE value) { return dev_SetDrawMode(cache->channel, value); });
}

int gs_SetRopMode(GraphicsStateCache* cache, LONG target, DWORD rop)
{
    if (!cache)
        return -1;
    GsCachedValues* v = cache->values;
    const BYTE low = static_cast<BYTE>(target & 0xFF);
    // Only the low byte of the target counts, but all 32 bits of the rop do. Since a page reset
    // clears the target and keeps the rop, both must match for a skip.
    if (comparing(cache) && v->rop_target == low && static_cast<DWORD>(v->rop_value) == rop)
        return 0;
    if (dev_SetRopMode(cache->channel, low, rop) != 0)
        return -1;
    v->rop_target = low;
    v->rop_value = static_cast<LONG>(rop);
    return 0;
}

// Answers from the cache alone. After a page reset the target reads 0 while the rop is still the
// one last sent.
int gs_GetRopMode(const GraphicsStateCache* cache, BYTE* target, DWORD* rop)
{
    if (!cache || !target || !rop)
        return -1;
    *target = cache->values->rop_target;
    *rop = static_cast<DWORD>(cache->values->rop_value);
    return 0;
}

int gs_SetSolidColor(GraphicsStateCache* cache, BYTE target, BYTE kind, const BYTE* colour)
{
    if (!cache)
        return -1;
    GsCachedValues* v = cache->values;
    // There is one solid slot for all targets, so switching between stroke and fill sends the
    // colour each time, even when it is the same.
    const LONG packed = static_cast<LONG>(pack(kind, colour));
    if (comparing(cache) && v->solid_target == target && v->solid_kind == kind && v->solid_colour == packed)
        return 0;
    if (!colour || dev_SetSolidColor(cache->channel, target, kind, static_cast<DWORD>(packed)) != 0)
        return -1;
    v->solid_target = target;
    v->solid_kind = kind;
    v->solid_colour = packed;
    // The solid colour replaces the pattern as brush. If the old copy stayed, a later request for
    // the same raster pattern would compare equal and be skipped.
    forget_raster(v);
    return 0;
}

// Style 0 gives 2, style 5 gives 7, and style 6 or above gives 1.
BYTE gs_HatchCode(ULONG style)
{
    return style < kStandardHatchStyles ? static_cast<BYTE>(kFirstHatchCode + style) : kOtherHatchCode;
}

int gs_SetHatchPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, ULONG style,
                       const BYTE* colour)
{
    if (!cache || !colour)
        return -1;
    const DWORD packed = pack(kind, colour);
    const BYTE code = gs_HatchCode(style);
    // Hatch patterns are not remembered, so each call sends. Both origin values must fit: x =
    // 40000 sends y as a float as well.
    const int sent = integer_form(cache) && fits16(x) && fits16(y)
                         ? dev_SetHatchPattern(cache->channel, x, y, target, kind, code, packed)
                         : dev_SetHatchPatternF(cache->channel, static_cast<float>(x), static_cast<float>(y), target,
                                                kind, code, packed);
    // The brush is the pattern now, whatever the engine made of it.
    forget_solid(cache->values);
    // Runs whether or not the send worked, because after a failure the brush in force is not
    // known.
    forget_raster(cache->values);
    return sent == 0 ? 0 : -1;
}

int gs_SetMaskPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, const BYTE* colour,
                      WORD width, WORD height, const BYTE* mask)
{
    if (!cache || !colour)
        return -1;
    const DWORD packed = pack(kind, colour);
    // Follows gs_SetHatchPattern: sent on each call, with the solid colour and raster pattern
    // forgotten whatever the result.
    const int sent = integer_form(cache) && fits16(x) && fits16(y)
                         ? dev_SetMaskPattern(cache->channel, x, y, target, kind, packed, width, height, mask)
                         : dev_SetMaskPatternF(cache->channel, static_cast<float>(x), static_cast<float>(y), target,
                                               kind, packed, width, height, mask);
    forget_solid(cache->values);
    forget_raster(cache->values);
    return sent == 0 ? 0 : -1;
}

int gs_SetRasterPattern(GraphicsStateCache* cache, LONG x, LONG y, BYTE target, BYTE kind, BYTE bits, WORD width,
                        WORD height, BYTE flag, DWORD length, const BYTE* data)
{
    // The length is kept as a LONG, so a value above 0x7FFFFFFF would turn negative in the record
    // and is refused. Null data is accepted only with a length of 0.
    if (!cache || (length && !data) || length > 0x7FFFFFFF)
        return -1;
    GsCachedValues* v = cache->values;
    const GsRasterPattern& r = v->raster;
    // The lengths are compared before memcmp, which keeps it inside the stored copy. Placing the
    // byte comparison last also means that a changed field avoids reading the data at all.
    if (comparing(cache) && r.data && r.origin[0] == x && r.origin[1] == y && r.target == target && r.kind == kind &&
        r.bits == bits && r.width == static_cast<SHORT>(width) && r.height == static_cast<SHORT>(height) &&
        r.flag == flag && r.length == static_cast<LONG>(length) && std::memcmp(r.data, data, length) == 0)
        return 0;
    // A failed send returns before anything is forgotten, so the earlier pattern stays remembered.
    if (dev_SetRasterPattern(cache->channel, x, y, target, kind, bits, width, height, flag, length, data) != 0)
        return -1;
    forget_raster(v);
    forget_solid(v);
    // An empty pattern still gets one byte, so that the data pointer is not null and the pattern
    // counts as remembered.
    auto* copy = static_cast<BYTE*>(std::malloc(length ? length : 1));
    if (!copy)
        return 0;  // sent; only the comparison next time is lost
    std::memcpy(copy, data, length);
    // The record takes ownership of the copy, and forget_raster frees it. The caller keeps its own
    // buffer and may change it after the call.
    v->raster = GsRasterPattern{{x, y}, target, kind, bits, static_cast<SHORT>(width), static_cast<SHORT>(height),
                                flag, static_cast<LONG>(length), copy};
    return 0;
}

int gs_SetPatternBackground(GraphicsStateCache* cache, BYTE target, BYTE kind, BYTE flag, const BYTE* colour)
{
    if (!cache)
        return -1;
    GsPatternBackground& b = cache->values->background;
    // A null colour is allowed here and goes out as a packed 0, unlike in the hatch and mask
    // setters, which refuse it.
    const LONG packed = static_cast<LONG>(pack(kind, colour));
    if (comparing(cache) && b.target == target && b.kind == kind && b.flag == flag && b.colour == packed)
        return 0;
    if (dev_SetPatternBackground(cache->channel, target, kind, flag, static_cast<DWORD>(packed)) != 0)
        return -1;
    b = GsPatternBackground{target, kind, flag, packed};
    return 0;
}

int gs_SetOverlayPattern(GraphicsStateCache* cache, BYTE target, DWORD rgb)
{
    const BYTE black[3] = {0, 0, 0};
    // The background goes first and may be skipped as unchanged, whereas the mask is sent each
    // time. A missing cache is already caught by this call. If the mask then fails, the new
    // background remains set and cached.
    if (gs_SetPatternBackground(cache, target, kColourRgb, kOverlayFlag, black) != 0)
        return -1;
    BYTE colour[3];
    cmd_SplitColour(kColourRgb, rgb, colour);
    return gs_SetMaskPattern(cache, 0, 0, target, kColourRgb, colour, kOverlaySize, kOverlaySize, kOverlayRows);
}

int gs_SetGraphicsMode(GraphicsStateCache* cache, LONG a, LONG b)
{
    if (!cache)
        return -1;
    LONG* stored = cache->values->graphics_mode;
    // The two values travel together, so a change in either one sends both.
    if (comparing(cache) && stored[0] == a && stored[1] == b)
        return 0;
    if (dev_SetGraphicsMode(cache->channel, a, b) != 0)
        return -1;
    stored[0] = a;
    stored[1] = b;
    return 0;
}

int gs_SetPatternResolution(GraphicsStateCache* cache, BYTE kind, WORD resolution)
{
    if (!cache)
        return -1;
    // The kind itself is not kept, so kinds other than 1 count as one: after one of them was sent
    // with 600, another of them with 600 is skipped while comparing is on.
    SHORT& slot = cache->values->pattern_resolution[kind == 1 ? 0 : 1];
    if (comparing(cache) && slot == static_cast<SHORT>(resolution))
        return 0;
    if (dev_SetPatternResolution(cache->channel, kind, resolution) != 0)
        return -1;
    slot = static_cast<SHORT>(resolution);
    return 0;
}

// ---- Clip --------------------------------------------------------------------------------------

int gs_InitClip(GraphicsStateCache* cache)
{
    return cache && dev_InitClip(cache->channel) == 0 ? 0 : -1;
}

int gs_SetRectangleClip(GraphicsStateCache* cache, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!cache)
        return -1;
    // All four edges must fit 16 bits; a right edge of 40000 turns the whole rectangle into
    // floats. Clips are not cached, so each call sends.
    const int sent = integer_form(cache) && fits16(left) && fits16(top) && fits16(right) && fits16(bottom)
                         ? dev_SetRectangleClip(cache->channel, left, top, right, bottom)
                         : dev_SetRectangleClipF(cache->channel, static_cast<float>(left), static_cast<float>(top),
                                                 static_cast<float>(right), static_cast<float>(bottom));
    return sent == 0 ? 0 : -1;
}

int gs_ClipPath(GraphicsStateCache* cache)
{
    return cache && dev_ClipPath(cache->channel) == 0 ? 0 : -1;
}

// ---- Paths -------------------------------------------------------------------------------------

int gs_InitPath(GraphicsStateCache* cache)
{
    return cache && dev_InitPath(cache->channel) == 0 ? 0 : -1;
}

int gs_ClosePath(GraphicsStateCache* cache)
{
    if (!cache)
        return -1;
    // Closing a figure takes the current point back to the figure's start, which is not kept here,
    // so the point becomes unknown even if the send fails.
    cache->point_known = 0;
    return dev_ClosePath(cache->channel) == 0 ? 0 : -1;
}

int gs_MovePoint(GraphicsStateCache* cache, LONG x, LONG y)
{
    if (!cache)
        return -1;
    // Cleared first, so that the float form and a failed send both leave the point unknown. Only a
    // successful integer move sets it again: x = 0x30 is stored as pixel 3.
    cache->point_known = 0;
    if (!integer_form(cache) || !whole_fixed(x) || !whole_fixed(y))
        return dev_MovePointF(cache->channel, fixed_to_float(x), fixed_to_float(y)) == 0 ? 0 : -1;
    if (dev_MovePoint(cache->channel, x / 16, y / 16) != 0)
        return -1;
    cache->point_known = 1;
    cache->point_x = x / 16;
    cache->point_y = y / 16;
    return 0;
}

int gs_AddLinePath(GraphicsStateCache* cache, WORD count, const LONG* points)
{
    if (!cache || (count && !points))
        return -1;
    bool whole = integer_form(cache);
    // Each point is an x and y pair, so there are two values per point. One fractional coordinate
    // is enough to send the whole list in the float form.
    for (DWORD i = 0; whole && i < 2 * DWORD{count}; ++i)
        whole = whole_fixed(points[i]);
    if (!whole) {
        cache->point_known = 0;
        // This form gets the 28.4 values as they came, unlike dev_MovePointF, which is handed
        // pixels already converted to float.
        return dev_AddLinePathF(cache->channel, count, points) == 0 ? 0 : -1;
    }
    // The extra two elements keep the request above zero bytes when count is 0.
    auto* pixels = static_cast<LONG*>(std::calloc(2 * DWORD{count} + 2, sizeof(LONG)));
    if (!pixels)
        return -1;
    for (DWORD i = 0; i < 2 * DWORD{count}; ++i)
        pixels[i] = points[i] / 16;
    const int sent = dev_AddLinePath(cache->channel, count, pixels);
    // With no points the current point does not move, so it is kept as it was.
    if (sent == 0 && count) {
        cache->point_known = 1;
        // The last pair holds the new current point: for three points these are elements 4 and 5.
        cache->point_x = points[2 * count - 2] / 16;
        cache->point_y = points[2 * count - 1] / 16;
    }
    std::free(pixels);
    return sent == 0 ? 0 : -1;
}

int gs_AddBezierPath(GraphicsStateCache* cache, WORD count, const LONG* points)
{
    if (!cache)
        return -1;
    // Curves have no integer form here and their end point is not recorded, so the point is
    // unknown afterwards. The points are handed on in the units the caller gave.
    cache->point_known = 0;
    return dev_AddBezierPath(cache->channel, count, points) == 0 ? 0 : -1;
}

int gs_DrawPath(GraphicsStateCache* cache)
{
    if (!cache)
        return -1;
    cache->point_known = 0;
    return dev_DrawPath(cache->channel) == 0 ? 0 : -1;
}

// ---- Shapes ------------------------------------------------------------------------------------

int gs_DrawEllipseArc(GraphicsStateCache* cache, float cx, float cy, float rx, float ry, LONG start, LONG sweep)
{
    if (!cache)
        return -1;
    // There is a single form for arcs, so float_only plays no part; the integer angles are merely
    // widened.
    return dev_DrawEllipseArc(cache->channel, cx, cy, rx, ry, static_cast<float>(start),
                              static_cast<float>(sweep)) == 0
               ? 0
               : -1;
}

int gs_DrawRectangle(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1)
{
    if (!cache)
        return -1;
    // Corners 16, 16, 40, 48 are 1, 1, 2.5 and 3 pixels, so this rectangle goes out as floats
    // because of one edge.
    const bool whole = integer_form(cache) && whole_fixed(x0) && whole_fixed(y0) && whole_fixed(x1) && whole_fixed(y1);
    const int sent = whole ? dev_DrawRectangle(cache->channel, x0 / 16, y0 / 16, x1 / 16, y1 / 16)
                           : dev_DrawRectangleF(cache->channel, fixed_to_float(x0), fixed_to_float(y0),
                                                fixed_to_float(x1), fixed_to_float(y1));
    return sent == 0 ? 0 : -1;
}

int gs_DrawRectangleInt(GraphicsStateCache* cache, LONG x0, LONG y0, LONG x1, LONG y1)
{
    if (!cache)
        return -1;
    // These values are already pixels, so there is no division by 16 and only the 16-bit range
    // decides the form.
    const int sent = integer_form(cache) && fits16(x0) && fits16(y0) && fits16(x1) && fits16(y1)
                         ? dev_DrawRectangle(cache->channel, x0, y0, x1, y1)
                         : dev_DrawRectangleF(cache->channel, static_cast<float>(x0), static_cast<float>(y0),
                                              static_cast<float>(x1), static_cast<float>(y1));
    return sent == 0 ? 0 : -1;
}

// ---- Images and glyphs -------------------------------------------------------------------------

int gs_DrawImage(GraphicsStateCache* cache, const ImageCommandRecord* image)
{
    if (!cache || !image || dev_DrawImage(cache->channel, image) != 0)
        return -1;
    // The command must precede its data. With compression 1 no data is written here; for any other
    // value it follows at once. A failure at this step comes after the command has already gone
    // out.
    if (image->compression != kUncompressed && dev_WriteImageData(cache->channel, image) != 0)
        return -1;
    return 0;
}

int gs_DrawImageMask(GraphicsStateCache* cache, const ImageMaskCommandRecord* mask)
{
    return cache && dev_DrawImageMask(cache->channel, mask) == 0 ? 0 : -1;
}

int gs_SendImageData(GraphicsStateCache* cache, const BYTE* bytes, DWORD length)
{
    return cache && dev_SendImageData(cache->channel, bytes, length) == 0 ? 0 : -1;
}

int gs_DrawDataFont(GraphicsStateCache* cache, float x, float y, const BYTE* glyph)
{
    if (!cache)
        return -1;
    // The position is sent in one form: x = 12.0 with y = 7.5 uses floats for both.
    const bool whole = integer_form(cache) && whole_within(x, -32768, 32767) && whole_within(y, -32768, 32767);
    const int sent = whole ? dev_DrawDataFontAt(cache->channel, static_cast<SHORT>(x), static_cast<SHORT>(y), glyph)
                           : dev_DrawDataFontF(cache->channel, x, y, glyph);
    return sent == 0 ? 0 : -1;
}

// ---- Job and pages -----------------------------------------------------------------------------

int gs_StartJob(GraphicsStateCache* cache, BYTE a, BYTE b, BYTE c, WORD d, WORD e)
{
    if (!cache)
        return -1;
    // The shift binds tighter than the or, so a sits above b's two bits and both sit above c's
    // four. With a = 2, b = 1 and c = 3 this gives (1 | 8) << 4 = 0x90, then 0x93. A c above 15
    // would run into b's bits, and an a above 3 is cut off by the cast.
    const BYTE flags = static_cast<BYTE>(c | (b | a << 2) << 4);
    return dev_StartJob(cache->channel, flags, d, e) == 0 ? 0 : -1;
}

int gs_EndJob(GraphicsStateCache* cache)
{
    return cache && dev_EndJob(cache->channel) == 0 ? 0 : -1;
}

int gs_SendJobBlock(GraphicsStateCache* cache, DWORD length, const BYTE* block, int kind)
{
    // The device layer takes the block before the length, the reverse of this function's own
    // order.
    return cache && dev_SendJobBlock(cache->channel, block, length, kind) == 0 ? 0 : -1;
}

int gs_StartPage(GraphicsStateCache* cache, LONG colour_class, LONG media, LONG paper_kind, LONG custom_width,
                 LONG custom_height)
{
    // Only the cache is used from the arguments. Cached attributes are not reset here; that is the
    // separate gs_ResetPage.
    return cache && dev_StartPage(cache->channel) == 0 ? 0 : -1;
}

int gs_ShowPage(GraphicsStateCache* cache)
{
    return cache && dev_ShowPage(cache->channel) == 0 ? 0 : -1;
}

int gs_EndPage(GraphicsStateCache* cache)
{
    return cache && dev_EndPage(cache->channel) == 0 ? 0 : -1;
}

// Sends nothing and answers 0 even without a cache.
int gs_WriteComment(GraphicsStateCache* cache)
{
    return 0;
}
