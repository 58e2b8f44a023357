// The colour library's side of the image queue: the image-series decision that keeps the
// strips of one picture queued, and the two passes over the queued strips when it is flushed.
#include <cstdlib>
#include <cstring>

#include "driver_core/settings/setting_ids.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/pdev_access.h"

namespace {

constexpr LONG kGrayscaleMode = 1;
constexpr LONG kRopKindRop3 = 2;
constexpr LONG kRopSourceCopy = 0xCC;

// Image depths that may join a series; an image of another depth ends the series in
// clr_BeginImage.
bool is_deep(LONG bits)
{
    return bits == 16 || bits == 24 || bits == 32;
}

// The pixels of one queued strip, locked while the pass works on them.
struct Strip {
    BYTE* pixels;
    DWORD width;
    DWORD height;
    DWORD count;             // pixels
};

// Locks an entry's triplets; -1 for an entry whose header does not describe them.
int lock_strip(BlockEntry* entry, Strip* strip)
{
    ImageHeader header{};
    if (blk_ReadHeader(entry, &header) != 0 || header.colour_kind != IMG_KIND_TRIPLETS)
        return -1;
    strip->width = header.width;
    strip->height = header.height;
    strip->count = strip->width * strip->height;
    if (static_cast<unsigned long long>(strip->count) * 3 > header.data_size)
        return -1;
    // The lock comes last, so a strip refused by the checks above leaves nothing to unlock.
    strip->pixels = blk_LockData(entry);
    return strip->pixels ? 0 : -1;
}

// First pass over one strip: the tables, then the library gathers its levels.
int first_pass(ColorContext* c, WORD steps, const Strip& s)
{
    // Both tables work in place and in this order, so the library gathers its levels from pixels
    // that are already converted.
    if (steps & CLR_STEP_WHITE_POINT)
        icc_ConvertRun(c->white_point_table, s.pixels, s.pixels, s.count);
    if (steps & CLR_STEP_PROFILE)
        icc_ConvertRun(c->image_profile_table, s.pixels, s.pixels, s.count);
    if ((steps & CLR_STEP_LIBRARY) && c->vlx.param(c->engine, s.pixels, s.width, s.height) != 0)
        return CLR_LIBRARY_FAILED;
    return 0;
}

// Second pass over one strip: the library's conversion, then the matrix.
int second_pass(ColorContext* c, WORD steps, const Strip& s)
{
    if (steps & CLR_STEP_LIBRARY) {
        // The extra byte keeps the size above zero: malloc(0) may answer null, which would be
        // taken for a lack of memory.
        auto* work = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(s.count) * 3 + 1));
        if (!work)
            return CLR_NO_MEMORY;
        // The library writes to a separate buffer, and the strip is replaced only on success;
        // after a failure it still holds the first pass's pixels.
        const int converted = c->vlx.convert(c->engine, s.pixels, work, s.width, s.height);
        if (converted == 0)
            std::memcpy(s.pixels, work, static_cast<std::size_t>(s.count) * 3);
        std::free(work);
        if (converted != 0)
            return CLR_LIBRARY_FAILED;
    }
    // With both steps on, the matrix receives the library's output, not its input.
    if (steps & CLR_STEP_MATRIX)
        clr_ApplyMatrix(c->image_matrix, s.pixels, s.pixels, s.count);
    return 0;
}

// One pass over every entry in order; the first failure ends it.
template <typename Pass>
int each_strip(BlitBlockCache* list, Pass pass)
{
    for (BlockEntry* entry = blk_First(list); entry; entry = blk_Next(entry)) {
        Strip strip{};
        // Strips before the one that fails have already been changed in place and stay so.
        if (lock_strip(entry, &strip) != 0)
            return -1;
        const int done = pass(strip);
        // Unlocked before the result is examined, so a failing pass leaves no entry locked.
        blk_UnlockData(entry);
        if (done != 0)
            return done;
    }
    return 0;
}

// Runs the first pass over the whole list before any strip enters the second, because the library
// must have seen the levels of all strips before it converts one.
int run_passes(ColorContext* c, BlitBlockCache* list, WORD steps)
{
    int result = each_strip(list, [&](const Strip& s) { return first_pass(c, steps, s); });
    if (result != 0)
        return result;
    if (steps & CLR_STEP_LIBRARY) {
        const int end = c->vlx.end(c->engine);
        // Nothing to change is a success: only this call's copy of the steps loses the library,
        // and the matrix can still run.
        if (end == VLX_NOTHING_TO_CHANGE)
            steps &= static_cast<WORD>(~CLR_STEP_LIBRARY);
        else if (end != 0)
            return CLR_LIBRARY_FAILED;
    }
    // With neither step left, a second pass would lock each strip and do nothing.
    if (!(steps & (CLR_STEP_LIBRARY | CLR_STEP_MATRIX)))
        return 0;
    return each_strip(list, [&](const Strip& s) { return second_pass(c, steps, s); });
}

}  // namespace

int clr_QueueMode(const ColorContext* context)
{
    return context && (context->image_steps & CLR_STEP_LIBRARY) ? CLR_QUEUE_ON : CLR_QUEUE_OFF;
}

int clr_BeginImage(ColorContext* context, BlitBlockCache* list, PDEV* pdev, LONG width, LONG height, LONG bits,
                   LONG rop_kind, LONG rop_value, WORD tag)
{
    if (!context || !pdev)
        return -1;
    // The library bit is carried over from the image before, while the other bits are rebuilt from
    // what the context holds now.
    WORD steps = context->image_steps & CLR_STEP_LIBRARY;
    if (context->image_matrix)
        steps |= CLR_STEP_MATRIX;
    if (context->white_point_table)
        steps |= CLR_STEP_WHITE_POINT;
    if (context->image_profile_table)
        steps |= CLR_STEP_PROFILE;
    context->image_steps = steps;
    int result = 0;
    if (context->library_mode != 0 && context->engine != 0 && list) {
        SeriesDescriptor& series = list->series;
        if (is_deep(bits) && rop_kind == kRopKindRop3 && rop_value == kRopSourceCopy) {
            // A key of 0 marks a dimension that has already varied and can no longer match. After
            // strips of 600 x 100 and 600 x 80 the height key is 0, so a 600 x 50 strip still
            // belongs, but a 500 x 100 one starts a new picture.
            const bool width_matches = series.width_key != 0 && series.width_key == width;
            const bool height_matches = series.height_key != 0 && series.height_key == height;
            if (series.tag == tag && series.bits == bits && (width_matches || height_matches)) {
                if (!width_matches)
                    series.width_key = 0;
                if (!height_matches)
                    series.height_key = 0;
            } else {
                // A new picture: the strips of the one before go out first.
                if (img_FlushQueue(pdev, 1) != 0)
                    result = -1;
                // Replaced only after the flush, and also when the flush failed: the failure is
                // reported, but the new picture still gets its own series.
                series = SeriesDescriptor{tag, static_cast<WORD>(bits), width, height, width, height};
            }
            context->image_steps |= CLR_STEP_LIBRARY;
        } else {
            // An image that cannot join a series sends the queued strips out first; the library
            // bit is cleared only afterwards. The zero keys of the emptied descriptor then match
            // no later image.
            if (img_FlushQueue(pdev, 1) != 0)
                result = -1;
            series = SeriesDescriptor{};
            context->image_steps &= static_cast<WORD>(~CLR_STEP_LIBRARY);
        }
    }
    if (pdev_Number(pdev, FUNC_COLOR_MODE) == kGrayscaleMode)
        context->image_steps |= CLR_STEP_GRAY_OUTPUT;
    return result;
}

int clr_ConvertQueue(ColorContext* context, BlitBlockCache* list, int keep_library)
{
    if (!context || !list)
        return -1;
    // An empty list returns before keep_library is looked at, so the context's steps stay
    // unchanged.
    if (!blk_First(list))
        return 0;
    // Cleared in the context itself, so it stays off after this call until clr_BeginImage sets it
    // again.
    if (!keep_library)
        context->image_steps &= static_cast<WORD>(~CLR_STEP_LIBRARY);
    WORD steps = context->image_steps & (CLR_STEP_MATRIX | CLR_STEP_WHITE_POINT | CLR_STEP_PROFILE | CLR_STEP_LIBRARY);
    if (!context->engine)
        steps &= static_cast<WORD>(~CLR_STEP_LIBRARY);
    const bool library = (steps & CLR_STEP_LIBRARY) != 0;
    // A successful begin is paired with the remove below; when begin fails, no pass runs and
    // nothing is removed.
    if (library && context->vlx.begin(context->engine, context->library_mode) != 0)
        return CLR_LIBRARY_FAILED;
    if (!steps)
        return 0;
    const int result = run_passes(context, list, steps);
    // The picture's levels are dropped whichever way the passes ended.
    if (library)
        context->vlx.remove(context->engine);
    return result;
}
