// Settings derived from others: 266 from the finishing settings, 267, 320 and 341 from the linked layouts.
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/rules/setting_ids.h"
#include "settings_items/linked_rules.h"

namespace {

// Computes settings that follow from other settings. Three are looked up in tables by a shown
// value and the link state that orientation and pages per sheet produce; the Eval functions only
// return the result and leave writing to the caller. The output tray instead comes from a chain of
// decisions over bin, finisher, staple and fold, and rule_UpdateOutputTray stores it if it
// differs. rule_ReapplyLinkedRules does that update and then runs the rules of the new tray value,
// so the staple setting must be up to date before it is called.
struct Pair {
    LONG from;
    LONG state_a;
    LONG state_b;
};
// 320 from 326, and 341 from 344: the value whose partner in the current state is the current value.
static const Pair k320[] = {{0, 0, 0},       {0x0101, 3, 5}, {0x0202, 7, 1}, {0x0303, 1, 3},  {0x0404, 5, 7},
                            {0x0103, 2, 4},  {0x0104, 4, 6}, {0x0204, 6, 8}, {0x0203, 8, 2},  {0x0606, 9, 9},
                            {0x0707, 10, 10}, {0x0808, 11, 11}};
static const Pair k341[] = {{0, 0, 0}, {0x0101, 2, 3}, {0x0202, 4, 1}, {0x0303, 1, 2}, {0x0404, 3, 4}, {0x0606, 5, 5}};
// 267 from 325.
static const Pair k267[] = {{0, 0, 0}, {1, 6, 5}, {2, 8, 4}, {3, 1, 3}, {4, 2, 7}};

// Finds the row for from and picks its column by state; returns 1 if there is no row. In k320,
// 0x0101 gives 3 in state A and 5 in the other state.
template <size_t N>
WORD by_state(const Pair (&table)[N], LONG from, LinkState state, LONG* out)
{
    for (const Pair& p : table) {
        if (p.from != from)
            continue;
        // Rows with equal columns do not depend on the state, so 0x0606 gives 9 in k320 even when
        // no state matched. Other rows fail without a state.
        if (p.state_a == p.state_b) {
            *out = p.state_a;
            return 0;
        }
        if (state == LINK_NO_STATE)
            return 1;
        *out = state == LINK_STATE_A ? p.state_a : p.state_b;
        return 0;
    }
    return 1;
}

// False means a setting could not be read. A combination without a state still returns true and
// leaves the decision to by_state.
bool link_state(const RuleContext* ctx, LinkState* state)
{
    LONG orientation = 0, pages = 0;
    if (!rule_ReadLong(ctx, FUNC_DM_ORIENTATION, &orientation) || !rule_ReadLong(ctx, FUNC_PAGES_PER_SHEET, &pages))
        return false;
    *state = dma_MatchLinkRule(static_cast<SHORT>(orientation), static_cast<DWORD>(pages));
    return true;
}

}  // namespace

// The output bin decides first; only 0 or a negative bin lets finisher, staple and fold choose.
// Within the finisher cases the order of the tests sets the priority.
WORD rule_DeriveOutputTrayValue(const OutputTrayInputs* in)
{
    static const WORD kByB[] = {15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // B = 2 .. 12
    const LONG b = in->output_bin, a = in->finisher, e = in->staple;
    if (b == 1)
        return 12;
    // Bin 2 gives 15, and bins 3 to 12 give the number one below, so bin 5 gives 4.
    if (b >= 2 && b <= 12)
        return kByB[b - 2];
    if (b == 13)
        return a == 0 && in->second_exit ? 25 : 1;
    if (b == 14)
        return 23;
    if (b >= 15)
        return 1;
    // Offset stacking counts only when there is no offset tray; in the cases that test it, it
    // leads to 12.
    const bool d_not_c = in->offset_stacking != 0 && !in->offset_tray;
    const bool held = (in->special_layout == 2 && in->booklet) || in->fold == 4 || in->fold == 5;
    switch (a) {
    case 0: return in->second_exit ? 26 : 1;
    case 1: case 2:
        if (e != 0 && e != 11)
            return 12;
        return d_not_c ? 12 : a == 1 ? 1 : 24;
    case 3:
        if (e == 11)
            return 21;
        if (e == 0)
            return held ? 21 : 23;
        return 12;
    case 4:
        if (e == 11)
            return 21;
        if (e != 0)
            return 12;
        // Tested before the folds below, so a booklet with fold 2 gives 21, while fold 2 without a
        // booklet gives 20.
        if (held)
            return 21;
        if (in->fold == 2 || in->fold == 3)
            return 20;
        return d_not_c ? 12 : 1;
    default:
        return 1;
    }
}

// Collects the inputs from the stored settings and derives the tray without writing it. One
// unreadable setting fails the whole derivation with 1.
WORD rule_DeriveOutputTray(const RuleContext* ctx, WORD* out)
{
    if (!ctx || !out)
        return 1;
    OutputTrayInputs in{};
    LONG c = 0, g = 0, i = 0, punch = 0;
    if (!rule_ReadLong(ctx, FUNC_OPTION_FINISHER, &in.finisher) ||
        !rule_ReadLong(ctx, FUNC_OUTPUT_BIN, &in.output_bin) || !rule_ReadLong(ctx, FUNC_OPTION_OFFSET_TRAY, &c) ||
        !rule_ReadLong(ctx, FUNC_OFFSET_STACKING, &in.offset_stacking) ||
        !rule_ReadLong(ctx, FUNC_STAPLE, &in.staple) || !rule_ReadLong(ctx, FUNC_SPECIAL_LAYOUT, &in.special_layout) ||
        !rule_ReadLong(ctx, FUNC_FOLD, &in.fold) || !rule_ReadLong(ctx, FUNC_OPTION_SECOND_EXIT, &i) ||
        !rule_ReadLong(ctx, FUNC_PUNCH, &punch))
        return 1;
    // Models with this flag keep the booklet choice in another setting, where only the value 2
    // counts as booklet; otherwise any nonzero value does.
    if (ddd_HasModelFlag(ctx->ddd, 0xFFFF0000u + 45)) {
        if (!rule_ReadLong(ctx, FUNC_BOOKLET_ALTERNATE, &g))
            return 1;
        g = g == 2;
    } else if (!rule_ReadLong(ctx, FUNC_BOOKLET, &g)) {
        return 1;
    }
    in.offset_tray = c != 0;
    in.booklet = g != 0;
    in.second_exit = i != 0;
    *out = rule_DeriveOutputTrayValue(&in);
    return 0;
}

// Returns 1 on success and 0 on failure. out is filled even when the stored tray was already
// right, because the caller needs it to run rules. It points into cell, so cell must live as long
// as out is used.
WORD rule_UpdateOutputTray(const RuleContext* ctx, SettingValueRef* out, LONG* cell)
{
    RuleValue current;
    WORD derived = 0;
    if (!ctx || !out || !cell || rule_ReadSetting(ctx, FUNC_OUTPUT_TRAY, &current) ||
        rule_DeriveOutputTray(ctx, &derived))
        return 0;
    *cell = derived;
    *out = {FUNC_OUTPUT_TRAY, current.type, cell};
    if (rule_ValueAsLong(current.type, current.cell) != derived && rule_SetItem(ctx, out))
        return 0;
    return 1;
}

// For example, a shown value of 3 gives 1 in state A and 3 in the other state. Returns 0 with the
// value in out, or 1 if a read fails or no row fits.
WORD EvalLayoutKindRule(const RuleContext* ctx, LONG* out)
{
    LONG from = 0;
    LinkState state = LINK_NO_STATE;
    if (!ctx || !out || !rule_ReadLong(ctx, FUNC_LAYOUT_KIND_SHOWN, &from) || !link_state(ctx, &state))
        return 1;
    return by_state(k267, from, state, out);
}

// Serves only the staple and punch settings, each with its own shown setting and table; any other
// id answers 1.
WORD EvalFuncRule(const RuleContext* ctx, WORD func_id, LONG* out)
{
    if (!ctx || !out || (func_id != FUNC_STAPLE && func_id != FUNC_PUNCH))
        return 1;
    LONG from = 0;
    LinkState state = LINK_NO_STATE;
    if (!rule_ReadLong(ctx, func_id == FUNC_STAPLE ? FUNC_STAPLE_SHOWN : FUNC_PUNCH_SHOWN, &from) ||
        !link_state(ctx, &state))
        return 1;
    return func_id == FUNC_STAPLE ? by_state(k320, from, state, out) : by_state(k341, from, state, out);
}

// Returns 1 when the work is done or does not apply, and 0 on failure, so callers must compare
// with 1 and not treat 0 as success.
WORD rule_ReapplyLinkedRules(DddContext* ddd, void* devmode, void* settings)
{
    if (!ddd_HasModelFlag(ddd, 0xFFFF0000u + 40))
        return 1;
    RuleContext ctx{ddd, devmode, settings};
    LONG kind = 0;
    if (!rule_ReadLong(&ctx, FUNC_OPTION_FINISHER, &kind))
        return 0;
    if (kind == 15)
        return 1;
    SettingValueRef ref{};
    LONG cell = 0;
    if (!rule_UpdateOutputTray(&ctx, &ref, &cell))
        return 0;
    // The record lookup takes its key as a WORD, while the rule run below uses the LONG behind
    // ref.
    WORD narrowed = static_cast<WORD>(cell);
    DddRecord* record = nullptr;
    WORD k = 0;
    WORD code = ddd_GetSettingValueRecord(DDD_FULL, &ddd->primary, &ddd->base, FUNC_OUTPUT_TRAY, &narrowed, &k, &record,
                                          nullptr);
    if (code == DDD_BAD)
        return 0;
    // A tray value without a record has no rules to run, which counts as done.
    if (code != DDD_OK || !record)
        return 1;
    WORD answer = 1;
    if (rule_RecordRules(record, 7)) {
        IdList changed;
        rule_InitIdList(&changed, 5);
        RuleRun run{RULE_MODE_CONSISTENCY, nullptr, ctx, ref, record, nullptr, &changed};
        // A run answer of 1 is a failure and is turned into this function's 0.
        answer = rule_RunRecordRules(&run, record, 7) == 1 ? 0 : 1;
        rule_FreeIdList(&changed);
    }
    ddd_FreeRecordByKind(&record, -1);
    return answer;
}
