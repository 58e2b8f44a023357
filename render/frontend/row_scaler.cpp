// The row scaler: spans of equal area in 1/256 of a sample, each held row reduced across as it
// arrives, and the held rows of an output row's span averaged down into it.
#include "render/frontend/row_scaler.h"

#include <cstdlib>
#include <cstring>

namespace {

// Output i covers [i x source / target, (i + 1) x source / target) in 1/256 of a source sample.
bool build_spans(DWORD source, DWORD target, ScalerSpan** out)
{
    auto* spans = static_cast<ScalerSpan*>(std::calloc(target, sizeof(ScalerSpan)));
    if (!spans)
        return false;
    for (DWORD i = 0; i < target; ++i) {
        // Multiplying in 64 bits before dividing makes the end of one span exactly the start of
        // the next, so the spans tile the source without gap or overlap. For 5 samples to 2 they
        // run 0 to 640 and 640 to 1280, and sample 2 gives weight 128 to each.
        const ULONGLONG start = static_cast<ULONGLONG>(i) * source * kSpanUnit / target;
        const ULONGLONG end = static_cast<ULONGLONG>(i + 1) * source * kSpanUnit / target;
        ScalerSpan& s = spans[i];
        s.first = static_cast<DWORD>(start / kSpanUnit);
        // The end is exclusive: a span ending at 512 has sample 1 as its last, not sample 2 with
        // weight 0.
        s.last = static_cast<DWORD>((end - 1) / kSpanUnit);
        // A span inside one sample puts its whole width in first_weight, so that sample is not
        // counted twice.
        if (s.first == s.last) {
            s.first_weight = static_cast<DWORD>(end - start);
            s.last_weight = 0;
        } else {
            s.first_weight = static_cast<DWORD>(kSpanUnit - start % kSpanUnit);
            s.last_weight = static_cast<DWORD>(end - static_cast<ULONGLONG>(s.last) * kSpanUnit);
        }
    }
    *out = spans;
    return true;
}

DWORD span_weight(const ScalerSpan& s, DWORD index)
{
    // The first index is tested before the last, since in a one-sample span both match and
    // last_weight is 0.
    if (index == s.first)
        return s.first_weight;
    return index == s.last ? s.last_weight : kSpanUnit;
}

DWORD span_total(const ScalerSpan& s)
{
    // The span's width and the divisor of the average: 256 + 128 + 256 = 640 for the first span of
    // 5 to 2. A one-sample span is handled apart because last - first - 1 would wrap below zero.
    return s.first == s.last ? s.first_weight : s.first_weight + s.last_weight + (s.last - s.first - 1) * kSpanUnit;
}

// One source row reduced across into `out` (copied when the widths are equal).
void reduce_row(const RowScaler* sc, const BYTE* row, BYTE* out)
{
    const DWORD n = sc->components;
    if (sc->target_width == sc->source_width) {
        std::memcpy(out, row, static_cast<size_t>(sc->source_width) * n);
        return;
    }
    for (DWORD i = 0; i < sc->target_width; ++i) {
        const ScalerSpan& s = sc->columns[i];
        const DWORD total = span_total(s);
        for (DWORD c = 0; c < n; ++c) {
            ULONGLONG sum = 0;
            for (DWORD x = s.first; x <= s.last; ++x)
                sum += static_cast<ULONGLONG>(span_weight(s, x)) * row[static_cast<size_t>(x) * n + c];
            // Half the total rounds to nearest, and an average of bytes stays within 255. Samples
            // 10, 20, 30 weighted 256, 256, 128 give 11520 / 640 = 18.
            out[static_cast<size_t>(i) * n + c] = static_cast<BYTE>((sum + total / 2) / total);
        }
    }
}

BYTE* held_row(const RowScaler* sc, DWORD slot)
{
    return sc->held + static_cast<size_t>(slot) * sc->target_width * sc->components;
}

// The held rows of the current output row's span averaged into `out`; then the rows no later
// output row needs are dropped.
void emit_row(RowScaler* sc, BYTE* out)
{
    const ScalerSpan& s = sc->rows[sc->next_target];
    const DWORD total = span_total(s);
    const size_t samples = static_cast<size_t>(sc->target_width) * sc->components;
    for (size_t i = 0; i < samples; ++i) {
        ULONGLONG sum = 0;
        for (DWORD y = s.first; y <= s.last; ++y)
            sum += static_cast<ULONGLONG>(span_weight(s, y)) * held_row(sc, y - sc->first_held)[i];
        out[i] = static_cast<BYTE>((sum + total / 2) / total);
    }
    ++sc->next_target;
    // Neighbouring spans can share a row: for 5 rows to 2, row 2 closes the first output row and
    // opens the second, so two rows are dropped and one is kept. After the last output row nothing
    // stays held.
    const DWORD keep_from = sc->next_target < sc->target_height ? sc->rows[sc->next_target].first : sc->next_source;
    const DWORD dropped = keep_from > sc->first_held ? keep_from - sc->first_held : 0;
    const DWORD kept = dropped < sc->held_count ? sc->held_count - dropped : 0;
    // The kept rows may overlap the place they move to, hence memmove; slot 0 must again be the
    // row that first_held names.
    if (kept > 0 && dropped > 0)
        std::memmove(sc->held, held_row(sc, dropped), kept * samples);
    sc->first_held += dropped < sc->held_count ? dropped : sc->held_count;
    sc->held_count = kept;
}

}  // namespace

RowScaler* scl_Create(DWORD source_width, DWORD source_height, DWORD target_width, DWORD target_height,
                      DWORD components)
{
    // With the target no larger than the source, each span is at least one sample wide, so a
    // source row completes at most one output row, as scl_PutRow relies on.
    if ((components != 1 && components != 3) || target_width == 0 || target_height == 0 ||
        target_width > source_width || target_height > source_height)
        return nullptr;
    // Zero fill starts the counters at 0 and leaves null pointers that scl_Destroy can free if a
    // later allocation fails.
    auto* sc = static_cast<RowScaler*>(std::calloc(1, sizeof(RowScaler)));
    if (!sc)
        return nullptr;
    sc->source_width = source_width;
    sc->source_height = source_height;
    sc->target_width = target_width;
    sc->target_height = target_height;
    sc->components = components;
    sc->held = static_cast<BYTE*>(std::malloc(static_cast<size_t>(kScalerHeldRows) * target_width * components));
    if (!sc->held || !build_spans(source_width, target_width, &sc->columns) ||
        !build_spans(source_height, target_height, &sc->rows)) {
        scl_Destroy(sc);
        return nullptr;
    }
    return sc;
}

int scl_PutRow(RowScaler* sc, const BYTE* row, BYTE* out)
{
    if (!sc || !row || !out || sc->next_source >= sc->source_height || sc->next_target >= sc->target_height)
        return SCL_BAD_ROW;
    // Only emit_row frees slots, so after one refusal the later calls are refused too. Heights 40
    // to 2 need 20 rows a span and stop at the seventeenth.
    if (sc->held_count >= kScalerHeldRows)
        return SCL_TOO_MANY_ROWS;
    reduce_row(sc, row, held_row(sc, sc->held_count));
    ++sc->held_count;
    const DWORD source = sc->next_source++;
    if (source < sc->rows[sc->next_target].last)
        return SCL_ROW_TAKEN;
    emit_row(sc, out);
    return SCL_ROW_OUT;
}

void scl_Destroy(RowScaler* sc)
{
    if (!sc)
        return;
    std::free(sc->columns);
    std::free(sc->rows);
    std::free(sc->held);
    std::free(sc);
}
