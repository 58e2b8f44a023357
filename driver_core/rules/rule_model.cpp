// The model data's own rules: rule lists of a setting or option, head terms, condition lists and assignments.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/rules/rule_engine.h"

namespace {

bool numeric(WORD type) { return type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 8 || type == 10; }

// Model data stores numbers in its own widths; they compare in the type of the setting.
void as_type(WORD from, const BYTE* cell, WORD to, BYTE* out, WORD* out_type)
{
    // Copies 16 bytes whatever the type, so the source must have that many readable. This copy is
    // also the result when no conversion applies, as with text.
    std::memcpy(out, cell, 16);
    *out_type = from;
    if (from == to || !numeric(from) || !numeric(to))
        return;
    LONG v = rule_ValueAsLong(from, cell);
    std::memset(out, 0, 16);
    // The low bytes come first in memory, so a narrower target type reads the low part: 70000
    // written for type 3 is read back as 4464.
    std::memcpy(out, &v, 4);
    *out_type = to;
}

// The value of F for the run: the candidate, or the stored value.
WORD setting_value(RuleRun* run, RuleValue* out)
{
    if (run->ref.value) {
        std::memset(out, 0, sizeof(*out));
        out->type = run->ref.type;
        // The copy takes as many bytes as the type holds: one for 8, two for 2 and 3, four for the
        // other numbers. For type 6 the cell is a pointer, so the characters are not duplicated.
        std::memcpy(out->cell, run->ref.value, run->ref.type == 6 ? sizeof(void*) : run->ref.type == 8 ? 1
                                                            : run->ref.type == 2 || run->ref.type == 3 ? 2 : 4);
        return 0;
    }
    return rule_ReadSetting(&run->ctx, run->ref.func_id, out);
}

// Converts the term's value n to the type of v before comparing, since rule_CompareValue rejects
// differing types. A value that cannot be fetched gives RULE_CMP_MISSING.
WORD compare_term_value(const DddElement* term, WORD n, int op, const RuleValue* v)
{
    BYTE raw[16], c[16];
    WORD raw_type = 0, c_type = 0;
    if (!rule_TermValue(term, n, raw, &raw_type))
        return RULE_CMP_MISSING;
    as_type(raw_type, raw, v->type, c, &c_type);
    return rule_CompareValue(op, c_type, c, v->type, v->cell);
}

struct GroupSettings {
    WORD count;
    const WORD* ids;
};

// Adds to list3 the settings that go with a paper group: 0x400 brings in 262, 8, 265 and 13. A
// group without a row, such as 0x1000, adds nothing. The first error stays in code and stops
// further additions.
void add_group_settings(WORD group, ChangeList* list, WORD* code)
{
    static const WORD k400[] = {262, 8, 265, 13}, k800[] = {262, 8, 389}, kC00[] = {262, 8, 266}, k1400[] = {410},
                      k1800[] = {411}, k1C00[] = {411, 266}, k2000[] = {410, 266}, k2400[] = {262, 8, 333};
    struct Row {
        WORD group;
        GroupSettings s;
    };
    static const Row kRows[] = {{0x400, {4, k400}},   {0x800, {3, k800}},   {0xC00, {3, kC00}},
                                {0x1400, {1, k1400}}, {0x1800, {1, k1800}}, {0x1C00, {2, k1C00}},
                                {0x2000, {2, k2000}}, {0x2400, {3, k2400}}};
    for (const Row& r : kRows)
        if (r.group == group)
            for (WORD i = 0; i < r.s.count && !*code; ++i)
                *code = rule_AddToList3(list, r.s.ids[i]);
}

bool gate(int mode, WORD flags) { return rule_PaperGroupGate(mode, flags); }

// Mode 1: a group that names a setting shown disabled in its current state is dropped.
WORD any_item_disabled(RuleRun* run, const IdList* group, bool* disabled)
{
    *disabled = false;
    for (WORD i = 0; i < group->count && !*disabled; ++i) {
        // The probe must start zeroed, because the reset would otherwise try to free garbage
        // pointers.
        ChangeList probe{};
        rule_ResetChangeList(&probe);
        // Asks for the state of the setting with no candidate, in sheet mode, while the caller
        // reaches this point only in defaults mode. Outcome 1 is what counts as disabled.
        WORD code = rule_ApplySetting(RULE_MODE_SHEET, run->printer, run->ctx.ddd, run->ctx.devmode, run->ctx.settings,
                                      nullptr, group->items[i], 0, nullptr, &probe, nullptr, 0);
        *disabled = code == 0 && probe.outcome == 1;
        // Releases heap lists of the probe before the error return as well.
        rule_ResetChangeList(&probe);
        if (code)
            return code;
    }
    return 0;
}

// Returns 0 and the id for setting records (3, 4) and option records (13, 14), and 1 for other
// kinds. A successful id may still be 0, which the caller takes as no size range.
WORD size_range_of(const DddRecord* record, WORD* id)
{
    if (record->kind == 3 || record->kind == 4)
        *id = static_cast<WORD>(reinterpret_cast<const DddSettingRecord*>(record)->size_range.a);
    else if (record->kind == 13 || record->kind == 14)
        *id = static_cast<WORD>(reinterpret_cast<const DddOptionRecord*>(record)->size_range.a);
    else
        return 1;
    return 0;
}

// Finds the size range the term refers to, from the owner record if it fits or else from a lookup,
// and lets rule_CheckSizeRange judge it. When no record or range is found the condition does not
// hold, and that is not an error.
WORD eval_outside_range(RuleRun* run, const DddElement* term, WORD* bits)
{
    WORD id = 0;
    bool from_owner = false;
    // Set by rule_EvalModelRules while it runs a record's rules, otherwise possibly null. Using it
    // saves reading the same record again.
    const DddRecord* owner = run->owner;
    if (owner && static_cast<WORD>(term->func_id) == run->ref.func_id) {
        // A setting record answers for a term without values; an option record only when the
        // candidate equals the term's first value.
        if ((owner->kind == 3 || owner->kind == 4) && term->value_count == 0) {
            from_owner = true;
        } else if ((owner->kind == 13 || owner->kind == 14) && run->ref.value) {
            RuleValue v{};
            setting_value(run, &v);
            from_owner = compare_term_value(term, 0, 1, &v) == RULE_CMP_HOLDS;
        }
    }
    if (from_owner) {
        size_range_of(owner, &id);
    } else {
        BYTE first[16];
        WORD type = 0;
        bool has = rule_TermValue(term, 0, first, &type);
        DddRecord* record = nullptr;
        WORD kind = 0;
        // A null value asks for the record of the setting, a value for the record of that option.
        if (ddd_GetSettingValueRecord(DDD_FULL, &run->ctx.ddd->primary, &run->ctx.ddd->base,
                                      static_cast<WORD>(term->func_id), has ? first : nullptr, &kind, &record,
                                      nullptr) != DDD_OK || !record)
            return 0;
        WORD found = size_range_of(record, &id);
        // The id has been copied out by now, so the record can go before the result is examined.
        ddd_FreeRecordByKind(&record, -1);
        if (found)
            return 0;
    }
    if (id == 0)
        return 0;
    WORD r = rule_CheckSizeRange(&run->ctx, id, run->ref.value ? &run->ref : nullptr, bits);
    return r;
}

}  // namespace

// On success the caller owns the record and must pass it to rule_FreeRule; on failure the output
// is null and the result is 1.
WORD rule_ReadRule(DddContext* ddd, int kind, WORD number, DddRuleRecord** out)
{
    *out = nullptr;
    DddRecord* record = nullptr;
    if (!ddd || ddd_GetRecordById(DDD_FULL, &ddd->primary, &ddd->base, static_cast<WORD>(kind), number, 0, &record) !=
                    DDD_OK || !record)
        return 1;
    *out = reinterpret_cast<DddRuleRecord*>(record);
    return 0;
}

void rule_FreeRule(DddRuleRecord* rule)
{
    if (!rule)
        return;
    DddRecord* record = &rule->head;
    ddd_FreeRecordByKind(&record, rule->head.kind);
}

// Answers 0 when the term does not hold, 1 when it does and 2 when it cannot be evaluated. For the
// fit operators the answer is that of rule_CheckSourceFit.
WORD rule_EvalCondition(RuleRun* run, const DddElement* term, WORD* bits)
{
    if (bits)
        *bits = 0;
    if (term->op == 9)
        return eval_outside_range(run, term, bits);
    RuleValue stored;
    WORD read = rule_ReadSetting(&run->ctx, static_cast<WORD>(term->func_id), &stored);
    // Read code 3 means that the condition does not hold; other nonzero codes make the evaluation
    // fail.
    if (read == 3)
        return 0;
    if (read)
        return 2;
    auto* t = const_cast<DddElement*>(term);
    // The values have to be loaded before they are compared, and the loader takes a writable
    // element, hence the cast above.
    if (ddd_LoadTableData(t->image, t) != DDD_OK)
        return 2;
    bool holds = false;
    if (term->value_count == 0) {
        // With no values to compare, equality cannot hold and inequality holds trivially; other
        // operators are an error.
        if (term->op == 1)
            return 0;
        if (term->op != 2)
            return 2;
        holds = true;
    } else {
        // A text term counts as a single value. Operator 2 is tested by equality and holds only
        // when nothing matches: for values 1 and 2, a stored 3 holds and a stored 2 does not. The
        // other operators hold at the first match.
        WORD n = term->value.type == 6 ? 1 : term->value_count;
        bool differs_from_all = true;
        for (WORD i = 0; i < n; ++i) {
            WORD c = compare_term_value(term, i, term->op == 2 ? 1 : term->op, &stored);
            if (c != RULE_CMP_HOLDS && c != RULE_CMP_FAILS)
                return 2;
            if (c == RULE_CMP_HOLDS) {
                differs_from_all = false;
                if (term->op != 2) {
                    holds = true;
                    break;
                }
            }
        }
        if (term->op == 2)
            holds = differs_from_all;
    }
    if (!holds)
        return 0;
    // For these operators the value test above was plain equality and merely opens the way; the
    // fit check gives the real answer.
    switch (term->op) {
    case 7: case 8: case 10: case 11: case 12:
        return rule_CheckSourceFit(&run->ctx, term->op, run->ref.value ? &run->ref : nullptr, bits);
    default:
        return 1;
    }
}

// Connector 2 joins alternatives, 3 or 4 ends a group, and other connectors require both
// neighbours. With connectors 2, 1, 3 the group reads (term 0 or term 1) and term 2; if terms 0
// and 2 hold, the visitor gets indices 0 and 2. Returns 0 after a full walk, 2 on an error, or the
// visitor's nonzero verdict.
WORD rule_WalkConditionGroups(RuleRun* run, const DddRuleRecord* rule, RuleGroupVisitor visit, void* data)
{
    const DddList& terms = rule->conditions;
    const WORD n = terms.count;
    IdList group;  // indices of the terms that hold in the current group
    rule_InitIdList(&group, 10);
    WORD group_mask = 0;
    WORD answer = 0;
    WORD i = 0;
    auto end_of_group = [](BYTE c) { return c == 3 || c == 4; };
    // The last term closes its group: data need not mark the end of the list.
    auto closes = [&](WORD at) { return end_of_group(terms.items[at].connector) || at + 1 == n; };
    while (i < n) {
        const DddElement& t = terms.items[i];
        WORD bits = 0;
        WORD r = rule_EvalCondition(run, &t, &bits);
        if (r == 2) {
            answer = 2;
            break;
        }
        WORD group_end = 0xFFFF;
        if (r == 1) {
            // Only terms that hold add their bits, and the mask is cleared with the group.
            group_mask |= bits;
            if (rule_ListAdd(&group, i)) {
                answer = 2;
                break;
            }
            if (closes(i)) {
                group_end = i;
            } else if (t.connector == 2) {
                // One alternative holds, so the rest of the chain is skipped unevaluated. The
                // chain's last member is the first term whose connector is not 2, and j stops on
                // it.
                WORD j = static_cast<WORD>(i + 1);
                while (j < n && terms.items[j].connector == 2)
                    ++j;
                if (j >= n)
                    j = static_cast<WORD>(n - 1);
                if (closes(j)) {
                    group_end = j;
                } else {
                    i = static_cast<WORD>(j + 1);
                    continue;
                }
            } else {
                ++i;
                continue;
            }
        } else {
            // A failed alternative is no failure of the group yet; the next one gets its turn.
            if (t.connector == 2) {
                ++i;
                continue;
            }
            WORD k = i;
            // The group has failed, so its remaining terms are passed over up to the one that
            // closes it.
            while (k < n && !end_of_group(terms.items[k].connector))
                ++k;
            if (k >= n)
                k = i;
            group.count = 0;
            group_mask = 0;
            i = static_cast<WORD>(k + 1);
            continue;
        }
        // The group holds.
        i = static_cast<WORD>(group_end + 1);
        // The visitor sees the list only during this call, as it is emptied right afterwards; what
        // it wants to keep it must copy.
        WORD verdict = visit(data, rule, &group, group_mask);
        group.count = 0;
        group_mask = 0;
        if (verdict) {
            answer = verdict;
            break;
        }
    }
    rule_FreeIdList(&group);
    return answer;
}

namespace {

// State shared by the visits of one walk; involved may be null.
struct HoldingGroups {
    RuleRun* run;
    WORD* involved;
    bool held;
};

// Turns the term indices into setting ids and decides whether the group counts. Returns 0 to go
// on, 1 to stop with success and 2 on an error.
WORD note_holding_group(void* data, const DddRuleRecord* rule, const IdList* terms, WORD mask)
{
    auto* state = static_cast<HoldingGroups*>(data);
    RuleRun* run = state->run;
    IdList ids;
    rule_InitIdList(&ids, 10);
    for (WORD k = 0; k < terms->count; ++k)
        if (rule_ListAdd(&ids, static_cast<WORD>(rule->conditions.items[terms->items[k]].func_id))) {
            rule_FreeIdList(&ids);
            return 2;
        }
    WORD verdict = 0;
    bool disabled = false;
    // In defaults mode a group that names a disabled setting is ignored: the verdict stays 0 and
    // the walk tries the next group.
    if (run->mode == RULE_MODE_DEFAULTS && any_item_disabled(run, &ids, &disabled)) {
        verdict = 2;
    } else if (!disabled) {
        if (state->involved)
            *state->involved |= mask;
        state->held = true;
        // Without a list to fill, one holding group settles the matter. With one, the walk goes on
        // so that later holding groups add their settings too.
        if (!run->changed)
            verdict = 1;
        else if (rule_AddIds(run->changed->room, run->changed->room_size, &run->changed->items,
                             &run->changed->count, ids.items, ids.count))
            verdict = 2;
    }
    rule_FreeIdList(&ids);
    return verdict;
}

}  // namespace

// Returns 1 when the rule applies, 0 when it does not and 2 on an error. A rule whose flags fail
// the paper group gate for this mode does not apply.
WORD rule_EvalConditionList(RuleRun* run, int kind, const DddRuleRecord* rule, WORD* involved)
{
    if (!gate(run->mode, rule->flags))
        return 0;
    // Kind 8 works the other way round: its head term is a requirement, so the rule applies when
    // the term does not hold. The setting goes into changed in either case.
    if (kind == 8) {
        WORD r = rule_EvalCondition(run, &rule->term, nullptr);
        if (r == 2)
            return 2;
        if (run->changed && rule_ListAdd(run->changed, static_cast<WORD>(rule->term.func_id)))
            return 2;
        return r == 1 ? 0 : 1;
    }
    HoldingGroups state{run, involved, false};
    WORD answer = rule_WalkConditionGroups(run, rule, note_holding_group, &state);
    if (answer == 2)
        return 2;
    // The walk may answer 0 although groups held, because with a changed list the visitor does not
    // stop; the held flag is therefore decisive.
    return state.held ? 1 : 0;
}

WORD rule_EvalRule(RuleRun* run, int kind, const DddRuleRecord* rule, const void* head_value, WORD head_type)
{
    // Answer 3 marks a rule without conditions, which rule_RunRuleList treats like 1. It returns
    // before any dependents are noted or the head is compared.
    if (rule->conditions.count == 0)
        return 3;
    // The settings the rule depends on are noted before the result is known, so list3 also covers
    // rules that do not fire now. A restricted run in rule_EvalModelRules uses a saved list3 to
    // find out whether this setting is concerned.
    if (run->list) {
        WORD code = 0;
        if (kind == 7) {
            for (WORD i = 0; i < rule->conditions.count && !code; ++i)
                code = rule_AddToList3(run->list, static_cast<WORD>(rule->conditions.items[i].func_id));
            if (!code)
                add_group_settings(rule->flags & RULE_PAPER_GROUP, run->list, &code);
        } else {
            code = rule_AddToList3(run->list, static_cast<WORD>(rule->term.func_id));
        }
        if (code)
            return code;
    }
    if (head_value) {
        // A head value can be compared only with the setting being run; a rule headed by another
        // setting is an error here.
        if (static_cast<WORD>(rule->term.func_id) != run->ref.func_id)
            return 2;
        RuleValue v;
        if (setting_value(run, &v))
            return 2;
        BYTE c[16];
        WORD c_type = 0;
        // The head value is brought to the setting's type, for otherwise the comparison would
        // report differing types and end as error 2.
        as_type(head_type, static_cast<const BYTE*>(head_value), v.type, c, &c_type);
        WORD r = rule_CompareValue(rule->term.op, c_type, c, v.type, v.cell);
        if (r == RULE_CMP_FAILS)
            return 0;
        if (r != RULE_CMP_HOLDS)
            return 2;
    }
    WORD local = 0;
    return rule_EvalConditionList(run, kind, rule, run->list ? &run->list->involved : &local);
}

// For each number, reads the rule, picks the head values to try, evaluates them and then either
// records the rule in the list or, without a list, carries out its actions. A rule that cannot be
// read ends the run with 1; one whose head table fails to load is skipped.
WORD rule_RunRuleList(RuleRun* run, int kind, const WORD* numbers, WORD n)
{
    for (WORD k = 0; k < n; ++k) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(run->ctx.ddd, kind, numbers[k], &rule))
            return 1;
        DddElement* head = &rule->term;
        if (ddd_LoadTableData(head->image, head) != DDD_OK) {
            rule_FreeRule(rule);
            continue;
        }
        // Which head values to try: one looked up among many, each in turn, or none at all.
        WORD first = 0, last = head->value_count;
        bool without_value = false;
        // With many two-byte values and equality, a single match is looked up first: for values 1,
        // 9 and 11 and a setting of 9 the range becomes 1 to 2. Without a match the range is empty
        // and the rule does not fire.
        if (head->value_count > 1 && head->value.element_size == 2 && head->op == 1) {
            RuleValue v;
            last = first;
            if (setting_value(run, &v) == 0) {
                for (WORD i = 0; i < head->value_count; ++i) {
                    if (compare_term_value(head, i, 1, &v) == RULE_CMP_HOLDS) {
                        first = i;
                        last = static_cast<WORD>(i + 1);
                        break;
                    }
                }
            }
        } else if (head->value_count == 0) {
            // A head without values is evaluated for operators 0 and 2; with another operator the
            // loop below has nothing to try and the rule stays silent.
            without_value = head->op == 0 || head->op == 2;
        }
        bool fired = false;
        WORD groups = rule->flags & RULE_PAPER_GROUP;
        auto decide = [&](WORD r) {
            // A rule of a paper group must also pass a size check, made only once its conditions
            // have held. Any result of that check other than 1 keeps the rule from firing.
            if ((r == 1 || r == 3) && groups) {
                const SettingValueRef* changed = run->ref.value ? &run->ref : nullptr;
                WORD* involved = run->list ? &run->list->involved : nullptr;
                WORD g = groups == 0x1000 ? rule_CheckCustomSizeRange(&run->ctx, run->mode, rule->flags, changed)
                                          : rule_CheckGroupFit(&run->ctx, run->mode, rule->flags, changed, involved);
                r = g == 1 ? 1 : 0;
            }
            return r == 1 || r == 3;
        };
        if (without_value) {
            fired = decide(rule_EvalRule(run, kind, rule, nullptr, 0));
        } else {
            // Stops at the first value that fires, so a rule is recorded or applied once at most.
            for (WORD i = first; i < last && !fired; ++i) {
                BYTE c[16];
                WORD type = 0;
                if (!rule_TermValue(head, i, c, &type))
                    continue;
                fired = decide(rule_EvalRule(run, kind, rule, c, type));
            }
        }
        WORD code = 0;
        if (fired) {
            if (run->list) {
                code = kind == 7 ? rule_AddToList1(run->list, numbers[k]) : rule_AddToList2(run->list, numbers[k]);
                // The low byte of the flags is the outcome, so flags 0x0403 offer outcome 3. Among
                // several fired rules the one of greatest weight prevails.
                if (!code)
                    rule_KeepHigherPriority(&run->list->outcome, rule->flags & 0xFF);
            } else if (rule_ApplyActions(&run->ctx, rule, run->changed) == 1) {
                code = 1;
            }
        }
        // The rule is released before the error check, so the early return leaks nothing.
        rule_FreeRule(rule);
        if (code)
            return code;
    }
    return 0;
}

// The result points into the record and is valid only as long as the record is. A kind other than
// 7 selects rules8; records that are neither settings nor options give null.
const DddList* rule_RecordRules(const DddRecord* record, int kind)
{
    if (!record)
        return nullptr;
    if (record->kind == 3 || record->kind == 4) {
        auto* r = reinterpret_cast<const DddSettingRecord*>(record);
        return kind == 7 ? &r->rules7 : &r->rules8;
    }
    if (record->kind == 13 || record->kind == 14) {
        auto* r = reinterpret_cast<const DddOptionRecord*>(record);
        return kind == 7 ? &r->rules7 : &r->rules8;
    }
    return nullptr;
}

// Copies the rule numbers out of the list elements into a plain array, the form rule_RunRuleList
// takes. A record without rules gives 0, and a failed allocation 2.
WORD rule_RunRecordRules(RuleRun* run, const DddRecord* record, int kind)
{
    const DddList* list = rule_RecordRules(record, kind);
    if (!list || list->count == 0)
        return 0;
    auto* numbers = static_cast<WORD*>(std::malloc(sizeof(WORD) * list->count));
    if (!numbers)
        return 2;
    for (WORD i = 0; i < list->count; ++i)
        numbers[i] = static_cast<WORD>(list->items[i].a);
    WORD code = rule_RunRuleList(run, kind, numbers, list->count);
    std::free(numbers);
    return code;
}

WORD rule_EvalModelRules(RuleRun* run, const WORD* restriction, const ChangeList* saved, int record_selector)
{
    // The restriction ends with a 0, and a null or empty one sets no limit. Otherwise the rules
    // run only if it names this setting or one that an earlier run left in list3.
    if (restriction && restriction[0]) {
        bool named = false;
        for (const WORD* r = restriction; *r && !named; ++r)
            named = *r == run->ref.func_id;
        for (WORD i = 0; saved && !named && i < saved->count3; ++i)
            for (const WORD* r = restriction; *r && !named; ++r)
                named = *r == saved->list3[i];
        if (!named)
            return RULE_NONE;
    }
    DddRecord* record = nullptr;
    WORD kind = 0;
    // Selector 1 asks for the setting's own record even when there is a candidate; otherwise the
    // candidate selects the option's record.
    const void* value = record_selector == 1 ? nullptr : run->ref.value;
    BYTE narrowed[16] = {};
    if (value && run->ref.type != 6) {
        // Option values are looked up by their 16-bit form.
        WORD w = static_cast<WORD>(rule_ValueAsLong(run->ref.type, value));
        std::memcpy(narrowed, &w, 2);
        value = narrowed;
    }
    if (ddd_GetSettingValueRecord(DDD_FULL, &run->ctx.ddd->primary, &run->ctx.ddd->base, run->ref.func_id, value,
                                  &kind, &record, nullptr) != DDD_OK || !record)
        return RULE_NONE;
    WORD code = 0;
    if (rule_RecordRules(record, 7)) {
        // The owner is lent to eval_outside_range for the length of both runs and cleared before
        // the record is freed, so no stale pointer remains.
        run->owner = record;
        code = rule_RunRecordRules(run, record, 7);
        // Kind 8 rules run only when the kind 7 rules ended without an error.
        if (code == 0)
            code = rule_RunRecordRules(run, record, 8);
        run->owner = nullptr;
    }
    ddd_FreeRecordByKind(&record, -1);
    return code;
}

// Returns 3 when there is nothing to assign, 4 when the assignments are done, and otherwise 1 or
// the code of rule_SetItem. Assignments made before a failure are not undone. Written ids are
// added to changed.
WORD rule_ApplyActions(const RuleContext* ctx, const DddRuleRecord* rule, IdList* changed)
{
    if (rule->assignments.count == 0)
        return 3;
    IdList local;
    rule_InitIdList(&local, 5);
    // Without a caller's list a local one stands in, so that the test for earlier writes works in
    // both cases.
    IdList* list = changed ? changed : &local;
    WORD answer = 4;
    for (WORD i = 0; i < rule->assignments.count; ++i) {
        const DddElement& a = rule->assignments.items[i];
        WORD id = static_cast<WORD>(a.func_id);
        // With these flags, a setting already in the list keeps its value instead of being written
        // again.
        if (rule->flags == RULE_FLAGS_KEEP_CHANGED && rule_ListHas(list, id))
            continue;
        BYTE raw[16];
        WORD raw_type = 0;
        if (!rule_TermValue(&a, 0, raw, &raw_type)) {
            answer = 1;
            break;
        }
        void* model_default = nullptr;
        if (raw_type == 2 || raw_type == 3) {
            WORD marker = 0;
            std::memcpy(&marker, raw, 2);
            // Two values are markers, not data: 0x8000 stands for the model default of the target
            // itself, 0x8001 for the default of setting 8.
            if (marker == 0x8000 || marker == 0x8001) {
                WORD of = marker == 0x8000 ? id : 8;
                WORD t = 0;
                DWORD length = 0;
                if (ddd_GetSettingDefault(&ctx->ddd->primary, &ctx->ddd->base, of, &model_default, &t, &length) !=
                        DDD_OK || !model_default) {
                    answer = 1;
                    break;
                }
                std::memset(raw, 0, 16);
                // At most the 16 bytes of the cell are taken, and shorter defaults leave the rest
                // zero.
                std::memcpy(raw, model_default, length > 16 ? 16 : length);
            }
        }
        // The value goes in the type of the setting it is written to.
        RuleValue target;
        BYTE cell[16];
        WORD type = raw_type;
        // If the target cannot be read its type is unknown, and the value is written in the type
        // it came with.
        if (rule_ReadSetting(ctx, id, &target) == 0)
            as_type(raw_type, raw, target.type, cell, &type);
        else
            std::memcpy(cell, raw, 16);
        SettingValueRef ref{id, type, cell};
        WORD code = rule_SetItem(ctx, &ref);
        // The default's buffer is kept until the item has been written, and released before the
        // error check.
        if (model_default)
            std::free(model_default);
        if (code) {
            answer = code;
            break;
        }
        // The id is noted only after the write succeeded, so the list does not name settings that
        // failed.
        if (rule_ListAdd(list, id)) {
            answer = 1;
            break;
        }
    }
    // Frees just the local list; one passed in stays with the caller.
    rule_FreeIdList(&local);
    return answer;
}

// The first argument is a flag: nonzero reads the numbers as kind 7 rules, zero as kind 8. Returns
// 1 as soon as a rule cannot be read or its actions answer 1, 4 if some rule's actions answered 4,
// and otherwise 3, also for an empty array.
WORD rule_ApplyRuleRecords(int kind7, const RuleContext* ctx, IdList* changed, WORD n, const WORD* numbers)
{
    bool any = false;
    for (WORD i = 0; i < n; ++i) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(ctx->ddd, kind7 ? 7 : 8, numbers[i], &rule))
            return 1;
        WORD r = rule_ApplyActions(ctx, rule, changed);
        rule_FreeRule(rule);
        if (r == 1)
            return 1;
        any = any || r == 4;
    }
    return any ? 4 : 3;
}
