// The dependencies built into the engine: stamps, poster, document monitor, the component probe, the system test.
#include <cstring>

#include "driver_core/base/runtime_version.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_engine.h"

namespace {

const RuleStampServices* g_stamps = nullptr;

constexpr int kStampLimit = 32;
constexpr WORD kNoRule = 0xFFFF;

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

WORD stamp_rows(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, FixedAnswer* a)
{
    const WORD f = ref->func_id;
    LONG v = ref->value ? rule_ValueAsLong(ref->type, ref->value) : 0;
    LONG l321 = 0, l1333 = 0;
    const WCHAR* s297 = nullptr;
    if (f == 8 || f == 321) {
        if (!rule_ReadText(ctx, 297, &s297))
            return 1;
        bool hit = f == 8 ? (v >= 307 && v <= 310) : v == 1;
        if (ref->value && !rule_IsEmptyText(s297) && hit) {
            a->outcome = 3;
            a->affected[0] = 297;
        }
        return 0;
    }
    if (f == 298) {
        if (!rule_ReadLong(ctx, 1333, &l1333) || !rule_ReadLong(ctx, 321, &l321) || !rule_ReadText(ctx, 297, &s297))
            return 1;
        WORD field = 0;
        const WCHAR* name = ref->value && ref->type == 6 ? rule_ValueText(ref->value) : nullptr;
        if (ref->value && l1333 && name && g_stamps && g_stamps->read_field310 &&
            g_stamps->read_field310(printer, name, &field) && field != 0) {
            a->outcome = 3;
            a->affected[0] = 1333;
        }
        return 0;
    }
    // 1286, 0x9001..0x9003
    int count = 0;
    if (f == 0x9001) {
        count = stored_stamps(printer);
        if (count < 0 || !rule_ReadLong(ctx, 1333, &l1333))
            return 1;
    }
    if (!rule_ReadLong(ctx, 321, &l321) || !rule_ReadText(ctx, 297, &s297))
        return 1;
    if (f == 0x9001) {
        if (!ref->value && l321 == 1) {
            a->outcome = 1;
            a->affected[0] = 296;
        } else if (count >= kStampLimit) {
            a->outcome = 8;
            a->affected[0] = 297;
        }
        return 0;
    }
    if (ref->value)
        return 0;
    bool off = l321 == 1 || rule_IsEmptyText(s297);
    if (f == 0x9003 && !off)
        off = !(g_stamps && g_stamps->is_stored && g_stamps->is_stored(printer, s297));
    if (off) {
        a->outcome = 1;
        a->affected[0] = 296;
        a->affected[1] = 297;
    }
    return 0;
}

bool enforced_334(const RuleContext* ctx)
{
    OverrideSet* set = ctx->ddd ? ctx->ddd->overrides : nullptr;
    ULONG_PTR cell = 0;
    return set && dme_IsEnforced(334, set) && dme_GetOverrideValue(334, set, &cell, 3) && cell != 0;
}

// Fills the answer of F's row; kNoRule in the outcome when the row applies no rule.
WORD fixed_row(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, FixedAnswer* a)
{
    switch (ref->func_id) {
    case 8: case 321: case 298: case 1286: case 0x9001: case 0x9002: case 0x9003:
        return stamp_rows(printer, ctx, ref, a);
    case 293: {
        if (!ref->value)
            return 0;
        if (ref->type != 3)
            return 1;
        if (rule_ValueAsLong(3, ref->value) != 3)
            return 0;
        WORD word = 0;
        int newer = IsWin98OrNT5Plus(&word);
        if (newer < 0)
            return 1;
        a->outcome = newer ? 0 : 1;
        return 0;
    }
    case 1284:
        a->outcome = 6;
        return 0;
    case 5138:
        return 0;
    case 1333: {
        const WCHAR* s1857 = nullptr;
        LONG l1321 = 0;
        if (!rule_ReadText(ctx, 1857, &s1857) || !rule_ReadLong(ctx, 1321, &l1321))
            return 1;
        if (ref->value) {
            if (rule_ValueAsLong(ref->type, ref->value) != 0 && l1321 && rule_DocmonFeatureAvailable(ctx->ddd)) {
                a->outcome = 3;
                a->affected[0] = 1321;
                a->affected[1] = rule_IsEmptyText(s1857) ? 0 : 298;
                return 0;
            }
        } else if (enforced_334(ctx)) {
            a->outcome = 15;
            a->affected[0] = 334;
            return 0;
        }
        a->outcome = kNoRule;
        return 0;
    }
    case 5163: case 5186: {
        LONG l5186 = 0;
        if (ref->func_id == 5163 && !rule_ReadLong(ctx, 5186, &l5186))
            return 1;
        int installed = 0;
        if (!ProbeComFeature(ctx->ddd, &installed))
            return 1;
        a->outcome = kNoRule;
        if (ref->value)
            return 0;
        if (ref->func_id == 5163 && l5186 && installed) {
            a->outcome = 1;
            a->affected[0] = 5186;
        } else if (ref->func_id == 5186 && !installed) {
            a->outcome = 6;
        }
        return 0;
    }
    case 301: case 303: case 1321: {
        WORD partner = ref->func_id == 301 ? 300 : ref->func_id == 303 ? 1288 : 1333;
        LONG ignored = 0;
        a->outcome = kNoRule;
        return !rule_ReadLong(ctx, partner, &ignored);
    }
    default:
        a->outcome = kNoRule;
        return 0;
    }
}

}  // namespace

void rule_SetStampServices(const RuleStampServices* services) { g_stamps = services; }
const RuleStampServices* rule_GetStampServices() { return g_stamps; }

bool rule_DocmonFeatureAvailable(DddContext* ddd)
{
    if (!ddd)
        return false;
    ULONG_PTR cell = 0;
    WORD type = 0, status = 1;
    if (!ddd_GetDefaultValue(ddd, 8201, &cell, &type, &status))
        return false;
    bool on = type == 1 && cell != 0;
    ddd_FreeDefaultValue(cell, type);
    return on && docmon_IsAvailable() == 1;
}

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
    if (answer.outcome == kNoRule)
        return RULE_NONE;
    list->outcome = answer.outcome;
    for (WORD id : answer.affected) {
        if (id && changed && (code = rule_ListAdd(changed, id)) != 0)
            return code;
    }
    return rule_GetDependents(ref->func_id, list);
}
