// The poster-fit check and the passes that bring all settings back into a consistent state.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "platform/win32/devmode.h"

namespace {

// Tests whether an enlarged page fills its poster grid and brings a whole set of stored settings
// back into agreement. rule_CheckPosterFit gathers sizes and scale for rule_PosterFitResult, and
// its 13 or 14 becomes a box in rule_CheckConflicts or a text in rule_GetConflictMessage.
// rule_ValidateAll settles the paper first, then runs each setting's record rules over two id
// lists, clears a job type that lacks a user name, and has the output tray derived again. The
// passes share one RuleContext, whose buffers they read and write in place, and one IdList of
// changed ids from which the final message is built.
bool value_of(const RuleContext* ctx, const SettingValueRef* changed, WORD id, LONG* out)
{
    // A ref with the right id but no value falls through to the stored value. With a value it
    // wins, so a candidate can be tested before anything is written.
    if (changed && changed->func_id == id && changed->value) {
        *out = rule_ValueAsLong(changed->type, changed->value);
        return true;
    }
    return rule_ReadLong(ctx, id, out);
}

// Fetches the paper's model record (kind 10) just long enough to work out its printable area. A
// missing record or an unreadable size gives false, which rule_CheckPosterFit turns into failure
// 1.
bool printable_size(const RuleContext* ctx, WORD paper, LONG* w, LONG* h)
{
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, &ctx->ddd->primary, &ctx->ddd->base, 10, paper, 0, &record) != DDD_OK || !record)
        return false;
    const bool ok = rule_GetPrintableArea(ctx, reinterpret_cast<const DddPaperRecord*>(record), paper, w, h);
    ddd_FreeRecordByKind(&record, 10);
    return ok;
}

// True only when both size bits are set; length or width alone does not describe a custom paper.
bool has_both_dimensions(const void* devmode)
{
    DWORD fields = 0;
    // Offset 72 is dmFields in the wide DEVMODE: 64 bytes of device name followed by four WORDs.
    // Copying the bytes avoids an unaligned read.
    std::memcpy(&fields, static_cast<const BYTE*>(devmode) + 72, 4);
    return (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH);
}

// Runs the kind 7 and then the kind 8 rules attached to a setting's current value, in apply mode,
// so assignments go straight into the buffers and their ids into changed. A value without a record
// has no rules and answers 0; 1 means the lookup or a rule run failed.
WORD run_record_rules(const RuleContext* ctx, HANDLE printer, WORD id, const RuleValue* value, IdList* changed)
{
    BYTE narrowed[16] = {};
    const void* key = nullptr;
    // Copies are looked up with a null key; other settings are looked up by their value.
    if (id != FUNC_DM_COPIES) {
        if (value->type == 6) {
            key = value->cell;
        } else {
            // Numeric keys are passed as a WORD whatever the stored type, while type 6 passes its
            // cell with the string pointer unchanged.
            WORD w = static_cast<WORD>(rule_ValueAsLong(value->type, value->cell));
            std::memcpy(narrowed, &w, 2);
            key = narrowed;
        }
    }
    DddRecord* record = nullptr;
    WORD kind = 0;
    WORD code = ddd_GetSettingValueRecord(DDD_FULL, &ctx->ddd->primary, &ctx->ddd->base, id, key, &kind, &record,
                                          nullptr);
    if (code == DDD_ABSENT || (code == DDD_OK && !record))
        return 0;
    if (code != DDD_OK)
        return 1;
    WORD answer = 0;
    if (rule_RecordRules(record, 7)) {
        RuleRun run{RULE_MODE_CONSISTENCY, printer, *ctx, {id, value->type, value->cell}, record, nullptr, changed};
        // Kind 8 rules run only if the kind 7 run did not answer 1.
        answer = rule_RunRecordRules(&run, record, 7) == 1 || rule_RunRecordRules(&run, record, 8) == 1 ? 1 : 0;
    }
    ddd_FreeRecordByKind(&record, -1);
    return answer;
}

// Stores a number in the setting's own type, which is why the setting is read first. It returns
// true on success, the reverse of the WORD results around it, where 0 is success.
bool write_long(const RuleContext* ctx, WORD id, LONG value)
{
    RuleValue v;
    if (rule_ReadSetting(ctx, id, &v))
        return false;
    BYTE cell[16] = {};
    std::memcpy(cell, &value, 4);
    SettingValueRef ref{id, v.type, cell};
    return rule_SetItem(ctx, &ref) == 0;
}

}  // namespace

// Answers 13 when the scaled page is larger than the grid of sheets, 14 when so much is left over
// that sheets would stay empty, and 0 when it fits. pw and ph are the page's printable size, ow
// and oh the output sheet's. With both at 2000 x 2900 and grid 0x0202, scale 200 leaves 0 and 0
// and fits, 201 goes negative and gives 13, and 100 leaves 200000 and 290000, a full sheet each
// way, so 14.
WORD rule_PosterFitResult(WORD grid, LONG scale, LONG pw, LONG ph, LONG ow, LONG oh)
{
    // The scale is a percentage, so sheet sizes are multiplied by 100 instead of dividing. The
    // 64-bit type keeps these products from overflowing a LONG.
    const long long h = grid >> 8, w = grid & 0xFF, s = scale;
    // This grid lays the page across the sheets turned: page width runs along one sheet height,
    // page height along two sheet widths. For 2000 x 2900 on the same size, scale 100 leaves x
    // 90000 and y 110000 and fits. Scale 50 leaves y 255000, more than one sheet width (200000),
    // so 14.
    if (grid == 0x0102) {
        long long x = 100 * h * oh - s * pw, y = 100 * w * ow - s * ph;
        if (y > 100LL * ow)
            return 14;
        return x < 0 || y < 0 ? 13 : 0;
    }
    long long x = 100 * h * ow - s * pw, y = 100 * w * oh - s * ph;
    if (x < 0 || y < 0)
        return 13;
    // Space must be left in both directions; a spare sheet in one direction alone still counts as
    // a fit.
    return x >= 100LL * ow && y >= 100LL * oh ? 14 : 0;
}

// Returns 0 for a fit or when the check does not apply, 13 or 14 as rule_PosterFitResult does, and
// 1 on failure. changed may carry a candidate value that replaces the stored one. If ids is given,
// it receives a zero-terminated list with 13 or 14 and null otherwise; the caller frees it.
WORD rule_CheckPosterFit(const RuleContext* ctx, const SettingValueRef* changed, WORD** ids)
{
    if (ids)
        *ids = nullptr;
    LONG grid = 0, poster = 0, scaling = 0, paper = 0, out = 0, scale = 0;
    if (!ctx || !value_of(ctx, changed, FUNC_POSTER_SIZE, &grid) ||
        !value_of(ctx, changed, FUNC_SPECIAL_LAYOUT, &poster))
        return 1;
    // Outside poster layout there is nothing to fit, so the paper settings are not even read.
    if (poster != 1)
        return 0;
    if (!rule_ReadLong(ctx, FUNC_MANUAL_ZOOM, &scaling))
        return 1;
    if (!scaling)
        return 0;
    if (!value_of(ctx, changed, FUNC_DM_PAPER_SIZE, &paper) || !value_of(ctx, changed, FUNC_OUTPUT_PAPER, &out) ||
        !value_of(ctx, changed, FUNC_ZOOM_PERCENT, &scale))
        return 1;
    // 267 stands for output on the same paper as the page, so the paper just read, candidate
    // included, takes its place.
    if (out == 267)
        out = paper;
    LONG pw = 0, ph = 0, ow = 0, oh = 0;
    if (!printable_size(ctx, static_cast<WORD>(paper), &pw, &ph) ||
        !printable_size(ctx, static_cast<WORD>(out), &ow, &oh))
        return 1;
    WORD result = rule_PosterFitResult(static_cast<WORD>(grid), static_cast<WORD>(scale), pw, ph, ow, oh);
    if ((result == 13 || result == 14) && ids) {
        static const WORD kInvolved[] = {8, 262, 296, 1281, 263};
        // Six zeroed cells hold at most five ids and leave the last one as terminator. The setting
        // being changed is left out of its own list.
        auto* list = static_cast<WORD*>(std::calloc(6, sizeof(WORD)));
        if (!list)
            return 1;
        int n = 0;
        for (WORD id : kInvolved)
            if (!changed || id != changed->func_id)
                list[n++] = id;
        *ids = list;
    }
    return result;
}

// Puts the fit result to the user: 13 shows box 17 and 14 shows box 16. Answer 0 from the box lets
// the change go ahead and anything else rejects it. If the check itself fails, 1 is returned
// without a box.
WORD rule_CheckConflicts(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref)
{
    WORD* ids = nullptr;
    WORD fit = rule_CheckPosterFit(ctx, ref, &ids);
    WORD answer = 1;
    if (fit == 0)
        answer = RULE_GO_AHEAD;
    else if (fit == 13 || fit == 14)
        answer = rule_ShowPosterBox(window, resources, ctx, fit == 13 ? 17 : 16, ref, ids) == 0 ? RULE_GO_AHEAD
                                                                                               : RULE_NOT_MADE;
    std::free(ids);
    return answer;
}

// Checks the stored settings only, with no candidate value. Returns 11 with a text for the caller
// to own, 12 when there is no conflict, and 1 on failure.
WORD rule_GetConflictMessage(HINSTANCE resources, HANDLE, DddContext* ddd, void* devmode, void* settings,
                             const DWORD units[2], WCHAR** text)
{
    if (!text)
        return 1;
    *text = nullptr;
    RuleContext ctx{ddd, devmode, settings};
    WORD* ids = nullptr;
    WORD fit = rule_CheckPosterFit(&ctx, nullptr, &ids);
    // The early returns have nothing to free, because ids is set only together with 13 or 14.
    if (fit == 0)
        return 12;
    if (fit != 13 && fit != 14)
        return 1;
    WCHAR* built = rule_BuildPosterText(resources, &ctx, fit == 13 ? 19 : 18, nullptr, ids, units);
    std::free(ids);
    if (!built)
        return 1;
    size_t n = 0;
    while (built[n])
        ++n;
    // Keeps the text within 512 characters, terminator included.
    if (n > 511)
        built[511] = 0;
    *text = built;
    return 11;
}

// Walks inclusive id ranges up to a {0, 0} entry, runs each readable setting's record rules, then
// recomputes three derived settings. An unreadable id, or one that is not a setting, turns the
// result to 1 but the walk goes on; a failed rule run ends it. The derived settings are still
// computed after that.
WORD rule_ValidateRanges(HANDLE printer, const RuleContext* ctx, IdList* changed, const WORD (*ranges)[2])
{
    if (!ctx || !ranges)
        return 1;
    WORD result = 0;
    LONG orientation = 0;
    bool turned = false;
    bool stopped = false;
    for (const WORD(*r)[2] = ranges; !stopped && ((*r)[0] || (*r)[1]); ++r) {
        // The counter is wider than the WORD ids, so a range ending at 0xFFFF would not wrap and
        // loop forever.
        for (DWORD j = (*r)[0]; j <= (*r)[1] && !stopped; ++j) {
            const WORD id = static_cast<WORD>(j);
            RuleValue value;
            if (rule_ReadSetting(ctx, id, &value)) {
                result = 1;
                continue;
            }
            if (id == FUNC_DM_ORIENTATION) {
                // Kind 8 rules of the orientation see the other one as stored during its check.
                orientation = rule_ValueAsLong(value.type, value.cell);
                // Stored 2 becomes 1 and any other value becomes 2, while value still holds the
                // original that is passed to the rules.
                if (!write_long(ctx, 7, orientation == 2 ? 1 : 2)) {
                    stopped = true;
                    result = 1;
                    break;
                }
                turned = true;
            }
            if (run_record_rules(ctx, printer, id, &value, changed)) {
                result = 1;
                stopped = true;
            }
            if (id == FUNC_DM_ORIENTATION && turned) {
                // turned stays set only if the restore fails, which gives the line after the loops
                // a second try.
                turned = !write_long(ctx, 7, orientation);
                if (turned) {
                    result = 1;
                    stopped = true;
                }
            }
        }
    }
    // The orientation has to be back before the derived settings are computed, since their link
    // state is read from it.
    if (turned && !write_long(ctx, 7, orientation))
        return 1;
    struct Derived {
        WORD id;
        WORD from;
    };
    static const Derived kDerived[] = {
        {FUNC_LAYOUT_KIND, FUNC_LAYOUT_KIND_SHOWN}, {FUNC_STAPLE, FUNC_STAPLE_SHOWN}, {FUNC_PUNCH, FUNC_PUNCH_SHOWN}};
    for (const Derived& d : kDerived) {
        LONG value = 0, stored = 0;
        WORD code = d.id == FUNC_LAYOUT_KIND ? EvalLayoutKindRule(ctx, &value) : EvalFuncRule(ctx, d.id, &value);
        if (code || !rule_ReadLong(ctx, d.id, &stored))
            return 1;
        // Only a value that really differs is written and listed, so an already consistent set
        // reports no change here.
        if (value == stored)
            continue;
        if (!write_long(ctx, d.id, value) || (changed && rule_ListAdd(changed, d.id)))
            return 1;
    }
    return result;
}

// Tries to replace a paper code the model does not know. Returns 0 when the paper was kept or
// replaced and nonzero otherwise, with 2 when no form matches; the caller then falls back to the
// default paper.
WORD rule_FixPaperSize(HANDLE printer, const RuleContext* ctx)
{
    LONG paper = 0;
    if (!ctx || !rule_ReadLong(ctx, FUNC_DM_PAPER_SIZE, &paper))
        return 1;
    WORD key = static_cast<WORD>(paper);
    if (IsBuiltinForm(printer, paper) && ddd_IsValueInModel(ctx->ddd, FUNC_DM_PAPER_SIZE, &key))
        return 0;
    // Paper 256 is kept if the devmode carries both dimensions and they can be used as given.
    if (paper == 256 && has_both_dimensions(ctx->devmode) && dm_GetFreeSizeAsGiven(ctx->devmode, ctx->settings))
        return 0;
    if (dme_HasFormList(ctx->ddd)) {
        WORD found = 0;
        // The stored code is taken as a form index and translated into the paper listed beside it.
        if (dme_FindForm(ctx->ddd, DME_FORM_INDEX, &key, DME_FORM_PAPER, &found) != 1)
            return 1;
        SHORT value = static_cast<SHORT>(found);
        SettingValueRef ref{8, 2, &value};
        return rule_SetItem(ctx, &ref);
    }
    // Without a form list, the printer's form of that index is matched by name.
    DddContext* ddd = ctx->ddd;
    PaperRecord wanted{};
    wanted.code = static_cast<SHORT>(paper);
    PaperRecord form{};
    if (!FindFormByNameOrIndex(ddd, ctx->devmode, ctx->settings, printer, 4, &wanted, &form))
        return 2;
    WORD count = 0;
    WORD status = 0;
    WORD item_count = 0;
    const WCHAR* name = nullptr;
    DddRecord* setting = nullptr;
    WORD type = 0;
    if (!ddd_GetSettingRecord(ddd, FUNC_DM_PAPER_SIZE, &type, &item_count, &name, &setting, &status))
        return 1;
    ddd_FreeRecord(setting);
    count = item_count;
    // Items are numbered from 1. The first option whose name equals the form's name supplies the
    // new paper code; unreadable items are passed over.
    for (WORD position = 1; position <= count; ++position) {
        WCHAR* option_name = nullptr;
        void* value = nullptr;
        WORD value_type = 0;
        if (ddd_GetSettingItemValue(&ddd->primary, &ddd->base, FUNC_DM_PAPER_SIZE, position, &option_name, &value,
                                    &value_type) != DDD_OK)
            continue;
        bool same = option_name && std::u16string(option_name) == form.name;
        SHORT v = same && value ? static_cast<SHORT>(rule_ValueAsLong(value_type, value)) : 0;
        std::free(option_name);
        std::free(value);
        if (same) {
            SettingValueRef ref{8, 2, &v};
            return rule_SetItem(ctx, &ref);
        }
    }
    return 1;
}

// Makes sure the stored paper is one the model offers, and otherwise stores the model's default.
// With repair set, rule_FixPaperSize gets a chance first. Only the fallback to the default adds 8
// to changed.
WORD rule_CheckPaperAndMedia(int repair, HANDLE printer, const RuleContext* ctx, IdList* changed)
{
    LONG paper = 0;
    if (!ctx || !rule_ReadLong(ctx, FUNC_DM_PAPER_SIZE, &paper))
        return 1;
    bool to_default = false;
    if (paper == 256 && has_both_dimensions(ctx->devmode)) {
        if (dm_GetFreeSizeAsGiven(ctx->devmode, ctx->settings) && !dm_SetCustomSize(1, ctx->devmode, ctx->settings))
            return 1;
    } else if (repair) {
        // The paper is read again because the repair may have stored another code, and the check
        // below must judge that one.
        to_default = rule_FixPaperSize(printer, ctx) != 0 || !rule_ReadLong(ctx, FUNC_DM_PAPER_SIZE, &paper);
    }
    if (!to_default) {
        WORD key = static_cast<WORD>(paper);
        if (dme_HasFormList(ctx->ddd)) {
            WORD found = 0;
            if (dme_FindForm(ctx->ddd, DME_FORM_PAPER, &key, DME_FORM_PAPER, &found) == 1)
                return 0;
        } else if (ddd_IsValueInModel(ctx->ddd, FUNC_DM_PAPER_SIZE, &key)) {
            return 0;
        }
    }
    void* value = nullptr;
    WORD type = 0;
    DWORD length = 0;
    if (ddd_GetSettingDefault(&ctx->ddd->primary, &ctx->ddd->base, FUNC_DM_PAPER_SIZE, &value, &type, &length) !=
            DDD_OK ||
        !value)
        return 1;
    LONG fallback = rule_ValueAsLong(type, value);
    std::free(value);
    if (!write_long(ctx, 8, fallback) || (changed && rule_ListAdd(changed, 8)))
        return 1;
    return 0;
}

// Returns 1 on failure, 3 when there is nothing to report and 4 when settings changed; text then
// receives the message, which the caller owns. 0 means the pass ended early, at a job type
// override with flag 2 or because the linked rules did not answer 1.
WORD rule_ValidateAll(int repair, HINSTANCE resources, HANDLE printer, DddContext* ddd, void* devmode, void* settings,
                      int message, const DWORD units[2], WCHAR** text)
{
    if (text)
        *text = nullptr;
    if (!ddd || !devmode || !settings)
        return 1;
    RuleContext ctx{ddd, devmode, settings};
    IdList changed;
    rule_InitIdList(&changed, 5);
    WORD result = 1;
    static const WORD kListA[][2] = {{0x9029, 0x9029}, {4097, 4368}, {5121, 5207}, {0, 0}};
    static const WORD kListB[][2] = {{8, 8},     {16, 16},   {13, 13}, {7, 7},       {12, 12},
                                     {262, 262}, {265, 265}, {14, 14}, {18, 18}, {1321, 1321}, {0, 0}};
    // The loop runs once, so each break leads to the release of the id list below.
    do {
        if (rule_CheckPaperAndMedia(repair, printer, &ctx, &changed) == 1)
            break;
        // The result is dropped here: ids in these wide ranges that are not settings already make
        // it 1. Only the second list can fail the pass.
        rule_ValidateRanges(printer, &ctx, &changed, kListA);
        if (rule_ValidateRanges(printer, &ctx, &changed, kListB) == 1)
            break;
        if (!ddd_HasModelFlag(ddd, 0xFFFF0000u + 46)) {
            RuleValue job_name, job_type;
            if (rule_ReadSetting(&ctx, FUNC_USER_NAME, &job_name) || job_name.type != 6)
                break;  // a failed read is a failure, not a clean pass
            const WCHAR* name = rule_ValueText(job_name.cell);
            if (!name || !name[0]) {
                if (rule_ReadSetting(&ctx, FUNC_JOB_TYPE, &job_type))
                    break;
                LONG kind = rule_ValueAsLong(job_type.type, job_type.cell);
                // Job types 1 and 2 need a user name; without one the type is set back to 0.
                if (kind == 1 || kind == 2) {
                    WORD flags = 0;
                    if (ddd->overrides && dme_FindOverride(FUNC_JOB_TYPE, ddd->overrides, &flags) && (flags & 2)) {
                        result = 0;
                        break;
                    }
                    if (!write_long(&ctx, FUNC_JOB_TYPE, 0) || rule_ListAdd(&changed, FUNC_JOB_TYPE))
                        break;
                }
            }
        }
        result = 0;
        // This comes after the range passes because the output tray depends on the staple setting
        // they derive. Its changes go into a list of its own and do not appear in the message.
        if (rule_ReapplyLinkedRules(ddd, devmode, settings) != 1)
            break;
        if (changed.count == 0) {
            result = 3;
        } else {
            WORD ids[64];
            // At most 63 ids are reported, leaving room for the terminating zero.
            WORD n = changed.count > 63 ? 63 : changed.count;
            std::memcpy(ids, changed.items, n * sizeof(WORD));
            ids[n] = 0;
            WCHAR* list = rule_ListChangedSettings(resources, &ctx, ids, message, units);
            if (!list) {
                result = 1;
                break;
            }
            result = list[0] ? 4 : 3;
            if (result == 4 && text)
                *text = list;
            else
                std::free(list);
        }
        // Overrides go on last, over whatever the passes stored, and are not part of the reported
        // changes.
        if (ddd->overrides)
            dme_ApplyOverrides(ddd->overrides, devmode, settings, 1);
    } while (false);
    rule_FreeIdList(&changed);
    return result;
}
