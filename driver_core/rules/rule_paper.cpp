// The paper checks of the rules: paper inputs, paper sizes, value-class ranges and the fit of paper to source.
#include <cstring>

#include "driver_core/base/runtime_version.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_devmode.h"

namespace {

// Looks up an input as it would stand after the change: a pending value for this id wins over the
// stored setting, so a check can judge a change before it is written. Returns 0 on success and 1
// when the stored setting cannot be read.
WORD read_input(const RuleContext* ctx, const SettingValueRef* changed, WORD id, LONG* out)
{
    // A change that carries no value falls through to the stored setting.
    if (changed && changed->func_id == id && changed->value) {
        *out = rule_ValueAsLong(changed->type, changed->value);
        return 0;
    }
    RuleValue v;
    if (rule_ReadSetting(ctx, id, &v))
        return 1;
    *out = rule_ValueAsLong(v.type, v.cell);
    return 0;
}

// The range order is minimum width, minimum height, maximum width, maximum height, with both ends
// included. With {100, 150, 300, 400}, a sheet of 300 x 400 fits and one of 301 x 400 does not.
bool inside(LONG w, LONG h, const LONG r[4]) { return w >= r[0] && h >= r[1] && w <= r[2] && h <= r[3]; }

// One row describes one paper check: whose paper is measured, which value class it must fit, which
// input bits to report, and when the check applies.
struct GroupRow {
    WORD group;
    BYTE paper_from;   // 0 the paper, 1 item 410, 2 item 411
    WORD class_kind;
    BYTE class_from;   // 0 fixed number, 1 source, 2 389, 3 266, 4 333
    // Used as it stands when class_from is 0; otherwise rule_CheckGroupFit replaces it with the
    // tray or source that was read.
    WORD class_number;
    WORD kept;
    BYTE condition;    // 0 always, 1 1313 on, 2 332 not 0
};
// The row for 0x2400, for example, measures the paper against class 4 of kind 5 when 332 is not 0,
// and reports at most bits 1, 2 and 0x800.
static const GroupRow kGroups[] = {
    {0x400, 0, 5, 1, 0, 0x0F, 0},   {0x800, 0, 5, 2, 0, 0x13, 1},  {0xC00, 0, 6, 3, 0, 0x23, 0},
    {0x1400, 1, 5, 0, 4, 0x40, 0},  {0x1800, 2, 5, 0, 264, 0x80, 0}, {0x1C00, 2, 6, 3, 0, 0xA0, 0},
    {0x2000, 1, 6, 3, 0, 0x60, 0},  {0x2400, 0, 5, 4, 0, 0x803, 2},
};

}  // namespace

// Decides whether a check runs in the given mode. RULE_ONLY_MODE3 keeps a check out of the
// defaults and consistency modes and is required in the reset mode; other modes run the check
// whatever its flags.
bool rule_PaperGroupGate(int mode, WORD flags)
{
    if (mode == RULE_MODE_DEFAULTS)
        return !(flags & (RULE_SKIP_IN_MODE1 | RULE_ONLY_MODE3));
    if (mode == RULE_MODE_CONSISTENCY)
        return !(flags & (RULE_SKIP_IN_MODE2 | RULE_ONLY_MODE3));
    if (mode == RULE_MODE_RESET)
        return (flags & RULE_ONLY_MODE3) != 0;
    return true;
}

// Gathers the paper settings for one check and marks in bits which settings supplied them. Returns
// 1 at the first failed read, leaving *out partly filled, so callers must drop it.
WORD rule_CollectPaperInputs(const RuleContext* ctx, const SettingValueRef* changed, PaperInputs* out)
{
    std::memset(out, 0, sizeof(*out));
    LONG v = 0;
    if (read_input(ctx, changed, FUNC_OUTPUT_PAPER, &v))
        return 1;
    out->bits = 2;
    // 267 defers to the other paper setting. If that holds 9, the result is paper 9 with bits 3,
    // because both settings took part.
    if (v == 267) {
        if (read_input(ctx, changed, FUNC_DM_PAPER_SIZE, &v))
            return 1;
        out->bits |= 1;
    }
    out->paper = static_cast<WORD>(v);
    if (read_input(ctx, changed, FUNC_PAPER_SOURCE, &v))
        return 1;
    out->bits |= 8;
    DWORD flags[3] = {0, 0, 0};
    // Source 258 is replaced by the default source if the model flags can be read and bit 0x10 is
    // clear. In other cases 258 itself stays as the source.
    if (v == 258 && ddd_GetModelFlags(ctx->ddd, flags) && !(flags[0] & 0x10)) {
        if (read_input(ctx, changed, FUNC_DM_DEFAULT_SOURCE, &v))
            return 1;
        out->bits |= 4;
    }
    out->source = static_cast<WORD>(v);
    struct Input {
        WORD id;
        WORD bit;
        WORD* to;
    };
    LONG value = 0;
    WORD slip_sheets = 0;
    // A bit of 0 means the value is read but not reported. The loop writes through WORD pointers,
    // so 1313 goes to a local first and is reduced to yes or no afterwards.
    const Input inputs[] = {{389, 0x10, &out->slip_sheet_tray}, {1313, 0, &slip_sheets},
                            {333, 0x800, &out->cover_tray},     {332, 0, &out->cover_sheet},
                            {266, 0x20, &out->output_tray},     {410, 0x40, &out->bypass_paper},
                            {411, 0x80, &out->interposer_paper}};
    for (const Input& in : inputs) {
        if (read_input(ctx, changed, in.id, &value))
            return 1;
        *in.to = static_cast<WORD>(value);
        // The bit records that the setting was read, not that its value is nonzero; each check
        // masks out what does not concern it.
        out->bits |= in.bit;
    }
    out->slip_sheets = slip_sheets != 0;
    return 0;
}

// Returns 1 on success and 0 on failure, the reverse of read_input. The size comes from the slot
// settings, the custom size or the paper's record, depending on the number.
WORD rule_GetPaperSize(const RuleContext* ctx, WORD paper, LONG* width, LONG* height)
{
    if (!ctx || !width || !height)
        return 0;
    int slot = dm_CustomPaperSlot(paper);
    // Width and length of a slot lie in two parallel id runs, so slot 2 reads the first id plus 2
    // in each.
    if (slot >= 0) {
        RuleValue w, h;
        if (rule_ReadSetting(ctx, static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + slot), &w) ||
            rule_ReadSetting(ctx, static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + slot), &h))
            return 0;
        *width = rule_ValueAsLong(w.type, w.cell);
        *height = rule_ValueAsLong(h.type, h.cell);
        return 1;
    }
    if (paper == 256)
        return dm_GetCustomSize(ctx->devmode, ctx->settings, width, height) ? 1 : 0;
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, &ctx->ddd->primary, &ctx->ddd->base, 10, paper, 0, &record) != DDD_OK)
        return 0;
    auto* p = reinterpret_cast<DddPaperRecord*>(record);
    *width = p->pair_a.width;
    *height = p->pair_a.height;
    // The record is released after both numbers have been copied out, since p points into it.
    ddd_FreeRecordByKind(&record, 10);
    return 1;
}

// Fixed papers take the area from pair_c. User papers take their size less the margins, held
// between pair_c and pair_d. If the size cannot be read, the outputs are still written but the
// result is false.
bool rule_GetPrintableArea(const RuleContext* ctx, const DddPaperRecord* record, WORD paper, LONG* width,
                           LONG* height)
{
    if (!ctx || !record || !width || !height)
        return false;
    if (!dm_IsUserPaper(paper)) {
        *width = record->pair_c.width;
        *height = record->pair_c.height;
        return true;
    }
    LONG w = 0, h = 0;
    const bool read = rule_GetPaperSize(ctx, paper, &w, &h) == 1;
    // A width of 2100 with margins of 50 and 50 gives 2000; with limits 900 and 1900 it is held at
    // 1900.
    const auto held = [](LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; };
    *width = held(w - record->margin_lb.width - record->margin_rt.width, record->pair_c.width, record->pair_d.width);
    *height = held(h - record->margin_lb.height - record->margin_rt.height, record->pair_c.height, record->pair_d.height);
    return read;
}

// Returns 1 when the class applies, 0 when it was read but does not apply, and 2 on failure. The
// range is filled for both 0 and 1.
WORD rule_GetValueClassRange(DddContext* ddd, WORD kind, WORD id, LONG range[4])
{
    DddRecord* record = nullptr;
    if (!ddd || ddd_GetRecordById(DDD_FULL, &ddd->primary, &ddd->base, kind, id, 0, &record) != DDD_OK)
        return 2;
    auto* vc = reinterpret_cast<DddValueClassRecord*>(record);
    // A class applies if its first list has an entry with 262; an empty list therefore gives 0.
    bool applies = false;
    for (WORD i = 0; i < vc->first_list.count; ++i)
        applies = applies || vc->first_list.items[i].a == 262;
    range[0] = vc->pair_a.width;
    range[1] = vc->pair_a.height;
    range[2] = vc->pair_b.width;
    range[3] = vc->pair_b.height;
    ddd_FreeRecordByKind(&record, kind);
    return applies ? 1 : 0;
}

// Returns 0 when the paper fits or the check does not run, 1 on a conflict and 2 when something
// cannot be read.
WORD rule_CheckGroupFit(const RuleContext* ctx, int mode, WORD flags, const SettingValueRef* changed, WORD* involved)
{
    if (!rule_PaperGroupGate(mode, flags))
        return 0;
    const GroupRow* row = nullptr;
    for (const GroupRow& g : kGroups)
        if (g.group == (flags & RULE_PAPER_GROUP))
            row = &g;
    if (!row)
        return 0;
    PaperInputs in;
    if (rule_CollectPaperInputs(ctx, changed, &in))
        return 2;
    // The check's own bits stay out of the caller's mask when it does not fire; bits of
    // rules that fired before are kept.
    if ((row->condition == 1 && !in.slip_sheets) || (row->condition == 2 && in.cover_sheet == 0))
        return 0;
    WORD paper = row->paper_from == 0 ? in.paper : row->paper_from == 1 ? in.bypass_paper : in.interposer_paper;
    WORD number = row->class_number;
    switch (row->class_from) {
    case 1: number = in.source; break;
    case 2: number = in.slip_sheet_tray; break;
    case 3: number = in.output_tray; break;
    case 4: number = in.cover_tray; break;
    default: break;
    }
    LONG w = 0, h = 0;
    if (!rule_GetPaperSize(ctx, paper, &w, &h))
        return 2;
    LONG range[4];
    WORD found = rule_GetValueClassRange(ctx->ddd, row->class_kind, number, range);
    if (found == 2)
        return 2;
    // Both conditions are needed: a class that does not apply is a conflict even if the size lies
    // inside its range.
    if (found == 1 && inside(w, h, range))
        return 0;
    WORD bits = in.bits & row->kept;
    if (row->group == 0x1400 || row->group == 0x1800) {
        static const WORD kTrays[3] = {407, 408, 409};
        for (int i = 0; i < 3; ++i) {
            RuleValue v;
            if (rule_ReadSetting(ctx, kTrays[i], &v))
                return 2;
            // For group 0x1800 the trays are compared with 264; a match in 407, 408 or 409 adds
            // 0x100, 0x200 or 0x400.
            if (rule_ValueAsLong(v.type, v.cell) == row->class_number)
                bits |= static_cast<WORD>(0x100 << i);
        }
    }
    if (involved)
        *involved |= bits;
    return 1;
}

// Tests a user paper against the limits in its own record, with the same result codes as
// rule_CheckGroupFit.
WORD rule_CheckCustomSizeRange(const RuleContext* ctx, int mode, WORD flags, const SettingValueRef* changed)
{
    if (!rule_PaperGroupGate(mode, flags))
        return 0;
    PaperInputs in;
    if (rule_CollectPaperInputs(ctx, changed, &in))
        return 2;
    LONG wizard = 0, paper = in.paper;
    RuleValue v;
    if (rule_ReadSetting(ctx, FUNC_WIZARD_STEP, &v))
        return 2;
    wizard = rule_ValueAsLong(3, v.cell);
    // While the wizard step is nonzero, the wizard's paper is judged instead of the collected one.
    if (wizard) {
        if (rule_ReadSetting(ctx, FUNC_WIZARD_PAPER, &v))
            return 2;
        paper = rule_ValueAsLong(v.type, v.cell);
    }
    if (!dm_IsUserPaper(paper))
        return 0;
    LONG w = 0, h = 0;
    if (!rule_GetPaperSize(ctx, static_cast<WORD>(paper), &w, &h))
        return 2;
    DddRecord* record = nullptr;
    // A paper without its own record has no limits to break.
    if (ddd_GetRecordById(DDD_FULL, &ctx->ddd->primary, &ctx->ddd->base, 10, static_cast<WORD>(paper), 0, &record) !=
        DDD_OK)
        return 0;
    auto* p = reinterpret_cast<DddPaperRecord*>(record);
    // Here pair_a is the lower limit and pair_b the upper, while rule_GetPaperSize takes pair_a as
    // the size of a fixed paper.
    LONG range[4] = {p->pair_a.width, p->pair_a.height, p->pair_b.width, p->pair_b.height};
    ddd_FreeRecordByKind(&record, 10);
    return inside(w, h, range) ? 0 : 1;
}

// Tests a custom output paper, or a user paper reached through 267, against a size range record of
// kind 17. Other papers return 0 unmeasured.
WORD rule_CheckSizeRange(const RuleContext* ctx, WORD size_range_id, const SettingValueRef* changed, WORD* bits)
{
    LONG output_paper = 0, paper = 0;
    if (read_input(ctx, changed, FUNC_OUTPUT_PAPER, &output_paper))
        return 2;
    if (dm_IsCustomPaper(output_paper)) {
        paper = output_paper;
    } else if (output_paper == 267) {
        if (read_input(ctx, changed, FUNC_DM_PAPER_SIZE, &paper))
            return 2;
        if (!dm_IsUserPaper(paper))
            return 0;
    } else {
        return 0;
    }
    LONG w = 0, h = 0;
    if (!rule_GetPaperSize(ctx, static_cast<WORD>(paper), &w, &h))
        return 2;
    DddRecord* record = nullptr;
    // A missing range record is a failure here, unlike the missing paper record in
    // rule_CheckCustomSizeRange.
    if (ddd_GetRecordById(DDD_FULL, &ctx->ddd->primary, &ctx->ddd->base, 17, size_range_id, 0, &record) != DDD_OK)
        return 2;
    auto* r = reinterpret_cast<DddSizeRangeRecord*>(record);
    LONG range[4] = {r->pair_a.width, r->pair_a.height, r->pair_b.width, r->pair_b.height};
    ddd_FreeRecordByKind(&record, 17);
    if (inside(w, h, range))
        return 0;
    if (bits)
        *bits |= 2;
    return 1;
}

WORD rule_CheckSourceFit(const RuleContext* ctx, int op, const SettingValueRef* changed, WORD* bits)
{
    PaperInputs in;
    if (rule_CollectPaperInputs(ctx, changed, &in))
        return 2;
    WORD kept = in.bits & 0x1F;
    if (!dm_IsUserPaper(in.paper))
        return 0;
    LONG w = 0, h = 0;
    if (!rule_GetPaperSize(ctx, in.paper, &w, &h))
        return 2;
    LONG range[4];
    if (op == 8) {
        WORD found = rule_GetValueClassRange(ctx->ddd, 5, in.slip_sheet_tray, range);
        if (found == 2)
            return 2;
        if (found == 1 && inside(w, h, range))
            kept &= static_cast<WORD>(~0x10);
    } else {
        WORD found = rule_GetValueClassRange(ctx->ddd, 5, in.source, range);
        if (found == 2)
            return 2;
        bool fits = false;
        if (found == 1) {
            // For a 297 x 210 paper and the range {100, 200, 220, 400}, straight fails because 297
            // exceeds 220, but turned fits as 210 x 297. Op 11 and op 12 accept it; the straight
            // test does not.
            bool straight = inside(w, h, range), turned = inside(h, w, range);
            fits = op == 11 ? turned : op == 12 ? (straight || turned) : straight;
        }
        kept &= static_cast<WORD>(~0x10);
        if (fits)
            kept &= static_cast<WORD>(~(4 | 8 | 1 | 2));
    }
    // The mask is overwritten here, not merged as in the other checks, and the early returns leave
    // it untouched.
    if (bits)
        *bits = kept;
    return kept ? 1 : 0;
}
