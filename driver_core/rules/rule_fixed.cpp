// The dependencies built into the engine: stamps, poster, document monitor, the component probe, the system test.
#include <cstring>

#include "driver_core/base/runtime_version.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/setting_ids.h"

namespace {

// Borrowed pointer to a caller-owned table, null until rule_SetStampServices runs. Users test both
// the pointer and the one callback they need, so a table may leave callbacks empty.
const RuleStampServices* g_stamps = nullptr;

constexpr int kStampLimit = 32;
constexpr WORD kNoRule = 0xFFFF;

// One row of the dependents table; an id of 0 marks an unused slot.
struct Dependents {
    WORD func_id;
    WORD ids[2];
};
static const Dependents kDependents[] = {
    {298, {1333, 0}}, {1286, {296, 297}}, {0x9001, {296, 297}}, {0x9002, {296, 297}},
    {0x9003, {296, 297}}, {1333, {1321, 298}}, {5163, {5186, 0}},
};

// The answer of one row: an outcome and the settings it affects, or kNoRule.
struct FixedAnswer {
    WORD outcome = 0;
    WORD affected[2] = {0, 0};
};

int stored_stamps(HANDLE printer)
{
    return g_stamps && g_stamps->count_stored ? g_stamps->count_stored(printer) : 0;
}

// The return value tells only whether the needed settings could be read (1 means they could not);
// the verdict goes into the answer. An outcome left at 0 is still an answer, unlike kNoRule:
// rule_HardCodedRules then writes 0 to the list and adds the dependents.
WORD stamp_rows(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, FixedAnswer* a)
{
    const WORD f = ref->func_id;
    // Without a candidate v is 0, so the tests below also check ref->value before they trust it.
    LONG v = ref->value ? rule_ValueAsLong(ref->type, ref->value) : 0;
    LONG layout = 0, job_storage = 0;
    const WCHAR* stamp_name = nullptr;
    if (f == FUNC_DM_PAPER_SIZE || f == FUNC_SPECIAL_LAYOUT) {
        if (!rule_ReadText(ctx, FUNC_STAMP_NAME, &stamp_name))
            return 1;
        // Paper sizes 307 to 310 inclusive, or special layout 1, clash with a chosen stamp. Size
        // 308 with a stamp name set gives outcome 3 and names FUNC_STAMP_NAME; with an empty name
        // the outcome stays 0.
        bool hit = f == FUNC_DM_PAPER_SIZE ? (v >= 307 && v <= 310) : v == 1;
        if (ref->value && !rule_IsEmptyText(stamp_name) && hit) {
            a->outcome = 3;
            a->affected[0] = FUNC_STAMP_NAME;
        }
        return 0;
    }
    if (f == FUNC_STAMP_LIST) {
        if (!rule_ReadLong(ctx, FUNC_JOB_STORAGE, &job_storage) || !rule_ReadLong(ctx, FUNC_SPECIAL_LAYOUT, &layout) ||
            !rule_ReadText(ctx, FUNC_STAMP_NAME, &stamp_name))
            return 1;
        WORD field = 0;
        const WCHAR* name = ref->value && ref->type == 6 ? rule_ValueText(ref->value) : nullptr;
        // The name clashes with job storage only if the service succeeds and also reports a
        // nonzero field; without the service there is no clash.
        if (ref->value && job_storage && name && g_stamps && g_stamps->read_bitmap_path_start &&
            g_stamps->read_bitmap_path_start(printer, name, &field) && field != 0) {
            a->outcome = 3;
            a->affected[0] = FUNC_JOB_STORAGE;
        }
        return 0;
    }
    // 1286, 0x9001..0x9003
    int count = 0;
    if (f == FUNC_NEW_STAMP) {
        count = stored_stamps(printer);
        // A negative count means that counting failed, which is not the same as having no stamps.
        if (count < 0 || !rule_ReadLong(ctx, FUNC_JOB_STORAGE, &job_storage))
            return 1;
    }
    if (!rule_ReadLong(ctx, FUNC_SPECIAL_LAYOUT, &layout) || !rule_ReadText(ctx, FUNC_STAMP_NAME, &stamp_name))
        return 1;
    if (f == FUNC_NEW_STAMP) {
        // The layout test comes before the limit: with layout 1, no candidate and 32 stored stamps
        // the outcome is 1, not 8. The limit itself applies with or without a candidate.
        if (!ref->value && layout == 1) {
            a->outcome = 1;
            a->affected[0] = FUNC_POSTER_SIZE;
        } else if (count >= kStampLimit) {
            a->outcome = 8;
            a->affected[0] = FUNC_STAMP_NAME;
        }
        return 0;
    }
    if (ref->value)
        return 0;
    bool off = layout == 1 || rule_IsEmptyText(stamp_name);
    // Deleting also needs a stamp that the service reports as stored, so without the service it is
    // off. The service is not asked about an empty name, because off is already true then.
    if (f == FUNC_DELETE_STAMP && !off)
        off = !(g_stamps && g_stamps->is_stored && g_stamps->is_stored(printer, stamp_name));
    if (off) {
        a->outcome = 1;
        a->affected[0] = FUNC_POSTER_SIZE;
        a->affected[1] = FUNC_STAMP_NAME;
    }
    return 0;
}

// True when the override set enforces FUNC_JOB_TYPE and holds a nonzero value for it; no context
// or no set gives false.
bool enforced_334(const RuleContext* ctx)
{
    OverrideSet* set = ctx->ddd ? ctx->ddd->overrides : nullptr;
    ULONG_PTR cell = 0;
    return set && dme_IsEnforced(FUNC_JOB_TYPE, set) && dme_GetOverrideValue(FUNC_JOB_TYPE, set, &cell, 3) && cell != 0;
}

// Fills the answer of F's row; kNoRule in the outcome when the row applies no rule.
WORD fixed_row(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, FixedAnswer* a)
{
    switch (ref->func_id) {
    case FUNC_DM_PAPER_SIZE:
    case FUNC_SPECIAL_LAYOUT:
    case FUNC_STAMP_LIST:
    case FUNC_STAMP_SWITCH:
    case FUNC_NEW_STAMP:
    case FUNC_EDIT_STAMP:
    case FUNC_DELETE_STAMP: return stamp_rows(printer, ctx, ref, a);
    case FUNC_COLOR_MATCHING: {
        if (!ref->value)
            return 0;
        if (ref->type != 3)
            return 1;
        if (rule_ValueAsLong(3, ref->value) != 3)
            return 0;
        WORD word = 0;
        // The result has three states: negative is a failure, 0 gives outcome 1, and positive
        // gives outcome 0.
        int newer = IsWin98OrNT5Plus(&word);
        if (newer < 0)
            return 1;
        a->outcome = newer ? 0 : 1;
        return 0;
    }
    case FUNC_ALWAYS_HIDDEN: a->outcome = 6; return 0;
    case FUNC_PLACEMENT_LOCK: return 0;
    case FUNC_JOB_STORAGE: {
        const WCHAR* bitmap_file = nullptr;
        LONG document_monitor = 0;
        if (!rule_ReadText(ctx, FUNC_STAMP_BITMAP_FILE, &bitmap_file) ||
            !rule_ReadLong(ctx, FUNC_DOCUMENT_MONITOR, &document_monitor))
            return 1;
        // A candidate is tested against the document monitor, a query without one against an
        // enforced job type. What matches neither falls through to kNoRule.
        if (ref->value) {
            if (rule_ValueAsLong(ref->type, ref->value) != 0 && document_monitor &&
                rule_DocmonFeatureAvailable(ctx->ddd)) {
                a->outcome = 3;
                a->affected[0] = FUNC_DOCUMENT_MONITOR;
                // A 0 here is skipped when rule_HardCodedRules copies the affected ids.
                a->affected[1] = rule_IsEmptyText(bitmap_file) ? 0 : FUNC_STAMP_LIST;
                return 0;
            }
        } else if (enforced_334(ctx)) {
            a->outcome = 15;
            a->affected[0] = FUNC_JOB_TYPE;
            return 0;
        }
        a->outcome = kNoRule;
        return 0;
    }
    case FUNC_ACCOUNT_MODE:
    case FUNC_USE_COM_COMPONENT: {
        LONG use_component = 0;
        if (ref->func_id == FUNC_ACCOUNT_MODE && !rule_ReadLong(ctx, FUNC_USE_COM_COMPONENT, &use_component))
            return 1;
        int installed = 0;
        // The probe comes before the test for a candidate, so a failed probe returns 1 in both
        // cases.
        if (!ProbeComFeature(ctx->ddd, &installed))
            return 1;
        a->outcome = kNoRule;
        if (ref->value)
            return 0;
        // Account mode gets outcome 1 when the component is both selected and installed; the
        // component's own setting gets outcome 6 when it is not installed.
        if (ref->func_id == FUNC_ACCOUNT_MODE && use_component && installed) {
            a->outcome = 1;
            a->affected[0] = FUNC_USE_COM_COMPONENT;
        } else if (ref->func_id == FUNC_USE_COM_COMPONENT && !installed) {
            a->outcome = 6;
        }
        return 0;
    }
    case FUNC_STAMP_COLOR:
    case FUNC_STAMP_POSITION:
    case FUNC_DOCUMENT_MONITOR: {
        WORD partner = ref->func_id == FUNC_STAMP_COLOR      ? FUNC_STAMP_COLOR_CHOICE
                       : ref->func_id == FUNC_STAMP_POSITION ? FUNC_STAMP_REPEAT
                                                             : FUNC_JOB_STORAGE;
        LONG ignored = 0;
        a->outcome = kNoRule;
        // The partner's value does not matter, only whether it can be read: the negation turns a
        // failed read into error 1 and a good one into 0.
        return !rule_ReadLong(ctx, partner, &ignored);
    }
    default:
        a->outcome = kNoRule;
        return 0;
    }
}

}  // namespace

// Keeps the pointer without copying, so the table must outlive its use here; null switches the
// stamp services off.
void rule_SetStampServices(const RuleStampServices* services) { g_stamps = services; }
const RuleStampServices* rule_GetStampServices() { return g_stamps; }

bool rule_DocmonFeatureAvailable(DddContext* ddd)
{
    if (!ddd)
        return false;
    ULONG_PTR cell = 0;
    WORD type = 0, status = 1;
    if (!ddd_GetDefaultValue(ddd, FUNC_DOCMON_SUPPORT, &cell, &type, &status))
        return false;
    // The flag is worked out before the cell is released, and the release needs the type that the
    // lookup filled in.
    bool on = type == 1 && cell != 0;
    ddd_FreeDefaultValue(cell, type);
    return on && docmon_IsAvailable() == 1;
}

// Adds the dependents to list3, where rule_AddId drops duplicates. A failure code ends the loop,
// and ids added before it stay.
WORD rule_GetDependents(WORD func_id, ChangeList* list)
{
    for (const Dependents& d : kDependents) {
        if (d.func_id != func_id)
            continue;
        for (WORD id : d.ids) {
            if (!id)
                continue;
            WORD code = rule_AddToList3(list, id);
            if (code)
                return code;
        }
    }
    return 0;
}

WORD rule_HardCodedRules(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* saved,
                         ChangeList* list, IdList* changed)
{
    if (!ctx || !ref || !saved || !list)
        return 1;
    FixedAnswer answer;
    WORD code = fixed_row(printer, ctx, ref, &answer);
    if (code)
        return code;
    // With no rule the function leaves list and changed untouched.
    if (answer.outcome == kNoRule)
        return RULE_NONE;
    // The outcome is overwritten, not weighed against an earlier one as rule_KeepHigherPriority
    // would do.
    list->outcome = answer.outcome;
    for (WORD id : answer.affected) {
        if (id && changed && (code = rule_ListAdd(changed, id)) != 0)
            return code;
    }
    return rule_GetDependents(ref->func_id, list);
}
