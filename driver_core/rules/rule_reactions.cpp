// Reactions of the sheet to a change: policy flags, range and stamp checks, the boxes by outcome, two-choice prompts.
#include "driver_core/rules/rule_reactions.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/units.h"
#include "platform/win32/resource.h"

namespace {

// Limits for settings checked against fixed numbers. lower and upper are in the units of the
// stored value; divisor applies just to the bounds shown in the warning. Row 385 accepts 50 to 240
// and shows 5 to 24.
struct FixedRange {
    WORD func_id;
    LONG lower;
    LONG upper;
    WORD divisor;
    UINT text;
    WORD scale;
};
static const FixedRange kFixedRanges[] = {
    {306, 7, 600, 1, 301, 1},     {359, 5, 24, 1, 301, 1},     {385, 50, 240, 10, 301, 1},
    {309, -900, 900, 1, 300, 10}, {310, -900, 900, 1, 300, 10}, {311, -900, 900, 1, 300, 10},
    {1856, 0, 10000, 1, 300, 10},
};

// The first count that is refused: 31 stored stamps still let a new one through, 32 do not.
constexpr int kStampLimit = 32;

LONG widen(WORD type, const void* value) { return rule_ValueAsLong(type, value); }

// Reads the option at a position as a range bound. The caller gets a plain number, and both
// buffers are freed on either path.
bool option_bound(const RuleContext* ctx, WORD func_id, WORD position, LONG* out)
{
    // Starting from null keeps the frees on the failure path harmless when the call has set
    // neither pointer.
    WCHAR* name = nullptr;
    void* value = nullptr;
    WORD type = 0;
    if (ddd_GetSettingItemValue(&ctx->ddd->primary, &ctx->ddd->base, func_id, position, &name, &value, &type) !=
            DDD_OK || !value) {
        std::free(name);
        std::free(value);
        return false;
    }
    // The option's value is as wide as its own type: a byte option holds one byte.
    *out = type == 2 || type == 3 || type == 8 ? rule_ValueAsLong(type, value) : rule_ValueAsLong(4, value);
    std::free(name);
    std::free(value);
    return true;
}

void out_of_range(RangeCheckInfo* range, LONG lower, LONG upper, WORD type, WORD* action)
{
    range->lower = lower;
    range->upper = upper;
    range->value_type = type;
    *action = RULE_ACTION_RANGE_WARNING;
}

}  // namespace

// Returns RULE_GO_AHEAD inside the range, RULE_ASK with *action and *range filled outside it, 3
// when there is no value, and 1 on failure. Bit 4 of input_flags selects the fixed table;
// otherwise the setting's own options give the bounds.
WORD rule_CheckRange(const RuleContext* ctx, const SettingValueRef* ref, const ChangeList*, WORD* action,
                     RangeCheckInfo* range)
{
    if (!ctx || !ref || !action || !range)
        return 1;
    if (!ref->value)
        return 3;
    if (range->input_flags & 4) {
        for (const FixedRange& f : kFixedRanges) {
            if (f.func_id != ref->func_id)
                continue;
            // Rows with a divisor and the two named settings are read as type 3 whatever type the
            // reference carries; the rest keep their own type.
            LONG v = f.divisor != 1 || f.func_id == FUNC_STAMP_HEIGHT || f.func_id == FUNC_ITEM_FONT_SIZE
                         ? rule_ValueAsLong(3, ref->value)
                         : widen(ref->type, ref->value);
            if (v >= f.lower && v <= f.upper)
                return RULE_GO_AHEAD;
            // The range's name is a resource text the warning loads.
            range->text[0] = 0;
            range->whole_number = 1;
            range->scale = f.scale;
            out_of_range(range, f.lower / f.divisor, f.upper / f.divisor, ref->type, action);
            range->text_id = f.text;
            return RULE_ASK;
        }
        // With bit 4 set, a setting missing from the table is a failure; there is no fallback to
        // its options.
        return 1;
    }
    // The zoom percentage matters just while manual zoom is on, so any value passes when it is
    // off.
    if (ref->func_id == FUNC_ZOOM_PERCENT) {
        LONG on = 0;
        if (!rule_ReadLong(ctx, FUNC_MANUAL_ZOOM, &on))
            return 1;
        if (!on)
            return RULE_GO_AHEAD;
    }
    LONG lower = 0, upper = 0;
    // Option 1 holds the lower bound and option 2 the upper.
    if (!option_bound(ctx, ref->func_id, 1, &lower) || !option_bound(ctx, ref->func_id, 2, &upper))
        return 1;
    LONG v = widen(ref->type, ref->value);
    // Bounds must have the width and sign of the value before they are compared. A bound read as
    // 65486 becomes -50 for type 2; without the cast, a value of -10 would fall below it.
    if (ref->type == 2) {
        lower = static_cast<SHORT>(lower);
        upper = static_cast<SHORT>(upper);
    } else if (ref->type == 3) {
        lower = static_cast<WORD>(lower);
        upper = static_cast<WORD>(upper);
    }
    if (v >= lower && v <= upper)
        return RULE_GO_AHEAD;
    range->scale = 1;
    range->whole_number = 1;
    // The scale is ten to the power of the decimals: 2 decimals give 100. It stops at 10000,
    // because the next power would not fit a WORD.
    if ((range->input_flags & 3) && range->decimals > 0) {
        WORD scale = 1;
        for (LONG i = 0; i < range->decimals && scale < 10000; ++i)
            scale = static_cast<WORD>(scale * 10);
        range->scale = scale;
        range->whole_number = 0;
    }
    // Conversion comes after the comparison, so it changes the bounds the user sees and not the
    // verdict.
    if (range->input_flags & 1) {
        ConvertUnitValue(2, ref->func_id, ref->type, lower, &lower);
        ConvertUnitValue(2, ref->func_id, ref->type, upper, &upper);
    }
    if ((range->input_flags & 2) && range->unit == 1) {
        lower = ClampAdjustValue(lower, ref->func_id);
        upper = ClampAdjustValue(upper, ref->func_id);
    }
    range->text[0] = 0;
    range->text_id = 0;
    out_of_range(range, lower, upper, 4, action);
    return RULE_ASK;
}

// Returns 3 when there is room for another stamp, RULE_ASK with the limit action when there is
// none, and 1 for an unexpected setting or a failed count.
WORD rule_CheckStampLimit(HANDLE printer, const RuleContext*, const SettingValueRef* ref, const ChangeList*,
                          WORD* action)
{
    if (!ref || !action)
        return 1;
    if (ref->func_id == FUNC_ADJUST_RANGE_CHOICE)
        return RULE_GO_AHEAD;
    if (ref->func_id != FUNC_NEW_STAMP)
        return 1;
    const RuleStampServices* stamps = rule_GetStampServices();
    // Without a stamp service the count is taken as 0, so the limit does not stop the change.
    int count = stamps && stamps->count_stored ? stamps->count_stored(printer) : 0;
    if (count < 0)
        return 1;
    if (count < kStampLimit)
        return 3;
    *action = RULE_ACTION_STAMP_LIMIT;
    return RULE_ASK;
}

// Turns a policy number into the check it calls for. *action starts as RULE_ACTION_RUN, so a
// caller should read it just when the result is RULE_ASK.
WORD rule_ResolveFlags(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* list,
                       WORD policy, WORD* action, RangeCheckInfo* range)
{
    if (!action)
        return 1;
    *action = RULE_ACTION_RUN;
    switch (policy) {
    case 1:
        return 3;
    case 8:
        return rule_CheckRange(ctx, ref, list, action, range);
    case 12: {
        WORD r = rule_CheckRange(ctx, ref, list, action, range);
        // Policy 12 differs from policy 8 in this step: a value inside the range still returns
        // RULE_ASK, with the run action. Outside the range both give the warning.
        if (r == RULE_GO_AHEAD) {
            *action = RULE_ACTION_RUN;
            return RULE_ASK;
        }
        return r;
    }
    case 4: case 36: case 132:
        return RULE_ASK;
    case 68: case 100:
        *action = RULE_ACTION_RUN_THEN_POSTER;
        return RULE_ASK;
    case 16:
        return rule_CheckStampLimit(printer, ctx, ref, list, action);
    default:
        return 1;
    }
}

// Turns the outcome of a change into a box and a result. The question functions answer 0 for yes,
// which becomes RULE_GO_AHEAD.
WORD rule_RunAction(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                    const WCHAR* first, const WCHAR* second, const ChangeList* list)
{
    if (!list)
        return 1;
    switch (list->outcome) {
    case 0: case 4: case 9:
        return RULE_GO_AHEAD;
    case 2:
        // The model flag suppresses the box but not the refusal. Without a context the flag cannot
        // be looked up, so the box is shown.
        if (!ctx || !ddd_HasModelFlag(ctx->ddd, 0xFFFF0000u + 48))
            rule_ShowConflictWarning(window, resources, ctx, ref, list, first, second);
        return RULE_NOT_MADE;
    case 3:
        return rule_AskConflict(window, resources, ctx, ref, list, first, second) == 0 ? RULE_GO_AHEAD : RULE_NOT_MADE;
    case 5:
        return rule_AskValueQuestion(window, resources, ctx, ref, list) == 0 ? RULE_GO_AHEAD : RULE_NOT_MADE;
    case 7:
        rule_ShowStopBox(window, resources, ctx, ref, list);
        return RULE_STOPPED;
    case 8:
        // Asks the same question as outcome 3, but a refusal here stops instead of leaving the
        // change unmade.
        return rule_AskConflict(window, resources, ctx, ref, list, first, second) == 0 ? RULE_GO_AHEAD : RULE_STOPPED;
    case 10: case 11: case 12: case 13:
        rule_ShowOptionWarning(window, resources, ctx, ref, list->outcome);
        return RULE_NOT_MADE;
    default:
        return RULE_NO_REACTION;
    }
}

WORD rule_ShowMessageAndContinue(HWND window, HINSTANCE resources, const RuleContext* ctx, const ChangeList* list)
{
    rule_ShowRuleNote(window, resources, ctx, list);
    return 4;
}

// Writes the assignments in order and stops at the first failure; those already written stay, as
// nothing is rolled back. Returns 3 for an empty list, 4 when the whole list was written, and
// otherwise 1 or the code of the failed write.
WORD rule_SetItemList(const RuleContext* ctx, IdList* changed, WORD n, const PromptAssignment* assignments)
{
    if (!ctx || (n && !assignments))
        return 1;
    if (n == 0)
        return 3;
    for (WORD i = 0; i < n; ++i) {
        WORD code = rule_SetItem(ctx, &assignments[i].ref);
        if (code)
            return code;
        // An id is listed after its write succeeded, so the list does not name a setting that was
        // refused. The list itself may be null.
        if (changed && rule_ListAdd(changed, assignments[i].ref.func_id))
            return 1;
    }
    return 4;
}

// Releases the texts, the value cells and the array, which the prompt owns. The final clearing
// makes a second call harmless. The prompt must be zeroed before its first use, or these frees act
// on stray pointers.
void rule_FreeConflictPrompt(ConflictPrompt* prompt)
{
    if (!prompt)
        return;
    std::free(prompt->first_text);
    std::free(prompt->second_text);
    for (WORD i = 0; prompt->assignments && i < prompt->count; ++i)
        std::free(const_cast<void*>(prompt->assignments[i].ref.value));
    std::free(prompt->assignments);
    std::memset(prompt, 0, sizeof(*prompt));
}

namespace {

// Static storage matters: the stamp prompt stores this address in its cells, and it must stay
// valid after the builder returns.
const WCHAR kEmpty[] = {0};

// A prompt text: format 706 with a name and a value text.
WCHAR* line_of(HINSTANCE resources, const WCHAR* name, const WCHAR* value)
{
    WCHAR* text = nullptr;
    // A null result is passed on to fill_prompt, which treats it as a text that could not be
    // built.
    return rule_FormatString(resources, &text, RULE_LIST_CHARS, 706, name, value) ? text : nullptr;
}

// LoadStringW returns 0 for a missing string, which counts as failure. The buffer must hold
// RULE_TEXT_CHARS characters.
bool load(HINSTANCE resources, UINT id, WCHAR* out)
{
    return LoadStringW(resources, id, out, RULE_TEXT_CHARS) > 0;
}

// Fills the prompt; 1 when a text cannot be built, 2 when memory is short (the prompt stays empty).
WORD fill_prompt(ConflictPrompt* prompt, WCHAR* first, WCHAR* second, WORD n, const WORD* ids, WORD type,
                 const void* value)
{
    // Ownership of both texts passes in with the call, so the one that was built must be freed
    // when the other is null.
    if (!first || !second) {
        std::free(first);
        std::free(second);
        return 1;
    }
    auto* assignments = static_cast<PromptAssignment*>(std::calloc(n, sizeof(PromptAssignment)));
    bool ok = assignments != nullptr;
    for (WORD i = 0; ok && i < n; ++i) {
        // Each cell is at least 4 bytes and at least pointer size, so either copy below fits.
        void* cell = std::calloc(1, sizeof(void*) > 4 ? sizeof(void*) : 4);
        ok = cell != nullptr;
        if (!ok)
            break;
        // For type 6 the cell receives the pointer and not the characters; freeing the cell later
        // leaves the text alone.
        std::memcpy(cell, value, type == 6 ? sizeof(void*) : 4);
        assignments[i].ref = {ids[i], type, cell};
        assignments[i].size = type == 6 ? 2 : 4;
    }
    if (!ok) {
        // The array was zeroed, so entries not reached hold null and can be freed in the same
        // loop.
        for (WORD i = 0; assignments && i < n; ++i)
            std::free(const_cast<void*>(assignments[i].ref.value));
        std::free(assignments);
        std::free(first);
        std::free(second);
        return 2;
    }
    // The old content is released once the new one is complete, so a failure above leaves the
    // prompt as it was.
    rule_FreeConflictPrompt(prompt);
    *prompt = {first, second, n, assignments};
    return 0;
}

// Offers keeping the named stamp or having none. The three assignments set 297, 299 and 1857 to an
// empty text.
WORD prompt_clear_stamp(HINSTANCE resources, const WCHAR* stamp, ConflictPrompt* prompt)
{
    WCHAR name[RULE_TEXT_CHARS], none[RULE_TEXT_CHARS];
    if (!load(resources, 302, name) || !load(resources, 426, none))
        return 1;
    static const WORD kIds[] = {297, 299, 1857};
    // fill_prompt copies a pointer out of the value for type 6, so it needs the address of a
    // pointer variable.
    const WCHAR* empty = kEmpty;
    return fill_prompt(prompt, line_of(resources, name, stamp), line_of(resources, name, none), 3, kIds, 6, &empty);
}

// The single assignment sets 1321 to 0; zero is a DWORD because fill_prompt copies 4 bytes.
WORD prompt_clear_document_monitor(HINSTANCE resources, ConflictPrompt* prompt)
{
    WCHAR name[RULE_TEXT_CHARS], keep[RULE_TEXT_CHARS], off[RULE_TEXT_CHARS];
    if (!load(resources, 2016, name) || !load(resources, 2017, keep) || !load(resources, 2018, off))
        return 1;
    static const WORD kIds[] = {1321};
    const DWORD zero = 0;
    return fill_prompt(prompt, line_of(resources, name, keep), line_of(resources, name, off), 1, kIds, 1, &zero);
}

WORD prompt_clear_job_storage(HINSTANCE resources, const RuleContext* ctx, ConflictPrompt* prompt)
{
    static const DWORD kUnits[2] = {0, 0};
    WCHAR name[RULE_TEXT_CHARS], on[RULE_TEXT_CHARS], off[RULE_TEXT_CHARS];
    const DWORD one = 1, zero = 0;
    // The three calls differ in the value passed: null for the setting's name, then 1 and 0 for
    // the texts of its two states.
    if (!rule_GetDisplayText(0, resources, ctx, name, FUNC_JOB_STORAGE, nullptr, kUnits) ||
        !rule_GetDisplayText(0, resources, ctx, on, FUNC_JOB_STORAGE, &one, kUnits) ||
        !rule_GetDisplayText(0, resources, ctx, off, FUNC_JOB_STORAGE, &zero, kUnits))
        return 1;
    static const WORD kIds[] = {1333};
    return fill_prompt(prompt, line_of(resources, name, on), line_of(resources, name, off), 1, kIds, 1, &zero);
}

}  // namespace

// Builds the two-choice prompt for a change that clashes with another setting. A result of 0 means
// either no clash or a filled prompt, so the caller must tell them apart by the prompt's content.
// 1 is a failure and 2 short memory.
WORD rule_BuildConflictPrompt(HANDLE printer, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                              ConflictPrompt* prompt)
{
    if (!ctx || !ref || !prompt)
        return 1;
    const WORD f = ref->func_id;
    const LONG v = ref->value ? rule_ValueAsLong(ref->type, ref->value) : 0;
    const WCHAR* stamp = nullptr;
    LONG job_storage = 0, document_monitor = 0;
    switch (f) {
    case FUNC_DM_PAPER_SIZE:
    case FUNC_POSTER_SIZE:
    case FUNC_SPECIAL_LAYOUT:
        if (!rule_ReadText(ctx, FUNC_STAMP_NAME, &stamp))
            return 1;
        if (rule_IsEmptyText(stamp))
            return 0;
        // Of the paper sizes, 307 to 310 clash with a stamp; 311 does not. A poster size change
        // has no such condition and prompts whenever a stamp is set.
        if (f == FUNC_DM_PAPER_SIZE && !(ref->value && v >= 307 && v <= 310))
            return 0;
        if (f == FUNC_SPECIAL_LAYOUT && !(ref->value && v == 1))
            return 0;
        return prompt_clear_stamp(resources, stamp, prompt);
    case FUNC_STAMP_LIST: {
        if (!rule_ReadLong(ctx, FUNC_JOB_STORAGE, &job_storage))
            return 1;
        const RuleStampServices* stamps = rule_GetStampServices();
        const WCHAR* name = ref->value && ref->type == 6 ? rule_ValueText(ref->value) : nullptr;
        WORD field = 0;
        // A failed read of the stamp's field is treated like a field of 0: no prompt, and no
        // error.
        if (!name || !job_storage || !stamps || !stamps->read_bitmap_path_start ||
            !stamps->read_bitmap_path_start(printer, name, &field) || field == 0)
            return 0;
        return prompt_clear_job_storage(resources, ctx, prompt);
    }
    case FUNC_DOCUMENT_MONITOR:
        if (!rule_ReadLong(ctx, FUNC_JOB_STORAGE, &job_storage))
            return 1;
        // Turning the monitor off cannot clash, and neither can a model without the feature.
        if (!ref->value || !v || !job_storage || !rule_DocmonFeatureAvailable(ctx->ddd))
            return 0;
        return prompt_clear_job_storage(resources, ctx, prompt);
    case FUNC_JOB_STORAGE: {
        const WCHAR* bitmap_file = nullptr;
        if (!rule_ReadLong(ctx, FUNC_DOCUMENT_MONITOR, &document_monitor) ||
            !rule_ReadText(ctx, FUNC_STAMP_BITMAP_FILE, &bitmap_file))
            return 1;
        if (!ref->value || !v)
            return 0;
        // The bitmap test comes before the monitor test, so when both clash the stamp prompt is
        // the one that is built.
        if (!rule_IsEmptyText(bitmap_file)) {
            // A stored job name needs the stamp cleared first; this prompt takes the other's place.
            if (!rule_ReadText(ctx, FUNC_STAMP_NAME, &stamp))
                return 1;
            return prompt_clear_stamp(resources, stamp, prompt);
        }
        if (document_monitor && rule_DocmonFeatureAvailable(ctx->ddd))
            return prompt_clear_document_monitor(resources, prompt);
        return 0;
    }
    // A setting with no case here is reported as a failure, not as free of conflict.
    default:
        return 1;
    }
}
