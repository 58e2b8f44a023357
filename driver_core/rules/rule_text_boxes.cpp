// Lists of settings with their values, the texts of the rule boxes, and the boxes the sheet page shows.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "platform/win32/resource.h"

namespace {

// Turns rule results into the message texts a sheet page shows, then shows them and reduces the
// user's answer to a small code. The list functions collect "name: value" style lines into fixed
// buffers, the build functions put such lists into a resource string and return a malloc'ed text,
// and the show and ask functions fetch the page's units, build, display and free. Zero-ended id
// lists carry what has been named from one list step to the next, so conflicts are gathered before
// the involved settings. A failure in a list step ends the build with a null text, and a null text
// shows no box.
constexpr int kSkipSlots = 20;

// The two exclusion tables differ only in their fourth entry, 443 here and 391 in the next one.
// Their callers pass the length 6 by hand, so a new entry needs that number changed as well.
static const WORD kValueListExcluded[] = {346, 348, 8205, 443, 342, 343};
static const WORD kAssignmentExcluded[] = {346, 348, 8205, 391, 342, 343};

// Ties one bit of the involved mask to the setting it stands for.
struct MaskSetting {
    WORD bit;
    WORD func_id;
};
// The table order is the order of the lines in the box. A mask of 0x24, for example, selects 4 and
// 0x20 and so lists 13, then 266.
static const MaskSetting kMaskSettings[] = {{1, 8},       {2, 262},    {4, 13},     {8, 265},
                                            {0x10, 389},  {0x20, 266}, {0x40, 410}, {0x80, 411},
                                            {0x100, 407}, {0x200, 408}, {0x400, 409}, {0x800, 333}};

// A null text counts as empty, which lets callers pass optional texts straight through.
size_t wlen(const WCHAR* t)
{
    size_t n = 0;
    while (t && t[n])
        ++n;
    return n;
}

// Appends a line to a list; a line that would not fit is left out.
void append_line(WCHAR* list, const WCHAR* line)
{
    // The test uses >= to keep one place for the terminator. Nothing is put between two lines, so
    // a line break has to be part of the line itself.
    size_t have = wlen(list), add = wlen(line);
    if (have + add >= RULE_LIST_CHARS)
        return;
    std::memcpy(list + have, line, add * sizeof(WCHAR));
    list[have + add] = 0;
}

bool in(const WORD* ids, size_t n, WORD id)
{
    for (size_t i = 0; i < n; ++i)
        if (ids[i] == id)
            return true;
    return false;
}

bool on_off(WORD id)
{
    // Both ends belong to the group. Its members share one display name, which is why the lists
    // below let a single member stand for all of them.
    return id >= FUNC_ON_OFF_GROUP_FIRST && id <= FUNC_ON_OFF_GROUP_LAST;
}

// The search ends at the first 0 or after kSkipSlots entries, and a null list contains nothing.
bool zero_list_has(const WORD* list, WORD id)
{
    for (int i = 0; list && i < kSkipSlots && list[i]; ++i)
        if (list[i] == id)
            return true;
    return false;
}

// Tells whether some member of the on/off group has been listed, whichever one it was.
bool zero_list_has_on_off(const WORD* list)
{
    for (int i = 0; list && i < kSkipSlots && list[i]; ++i)
        if (on_off(list[i]))
            return true;
    return false;
}

// One line of a setting's stored value; false when it cannot be read or named.
bool stored_line(int sizes, HINSTANCE resources, const RuleContext* ctx, WORD id, const DWORD units[2], WCHAR* line)
{
    RuleValue v;
    if (rule_ReadSetting(ctx, id, &v))
        return false;
    // Success can still leave the line empty: rule_FormatNameValue does this for settings whose
    // name starts with '!'.
    return rule_FormatNameValue(sizes, resources, ctx, line, id, v.cell, units) == 1;
}

// Returns a malloc'ed copy that the caller releases with free, or null when there is no memory.
WCHAR* copy_of(const WCHAR* text)
{
    size_t n = wlen(text);
    auto* out = static_cast<WCHAR*>(std::malloc((n + 1) * sizeof(WCHAR)));
    if (out) {
        std::memcpy(out, text, n * sizeof(WCHAR));
        out[n] = 0;
    }
    return out;
}

// Fills both texts for a reference. A reference without a value gives an empty value text and
// still succeeds, so callers choose the string by ref->value and not by the text.
bool name_and_value(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref, const DWORD units[2],
                    WCHAR* name, WCHAR* value)
{
    value[0] = 0;
    // Passing null as the value asks for the setting's name instead of the text of a value.
    if (!rule_GetDisplayText(0, resources, ctx, name, ref->func_id, nullptr, units))
        return false;
    return !ref->value || rule_GetDisplayText(0, resources, ctx, value, ref->func_id, ref->value, units);
}

// Carries the caller's arguments through the void pointer of the condition walk. The pointers are
// borrowed from rule_ListConflictingSettings, and count adds up over all rules of one call.
struct ConflictWalk {
    int sizes;
    HINSTANCE resources;
    const RuleContext* ctx;
    const DWORD* units;
    WORD changed;
    WORD* skip;
    WCHAR* out;
    int count;
};

// A group of conditions that holds: its terms are what the change conflicts with.
WORD list_group(void* data, const DddRuleRecord* rule, const IdList* terms, WORD)
{
    auto* walk = static_cast<ConflictWalk*>(data);
    // The terms are indexes into the rule's condition array, not setting ids.
    for (WORD k = 0; k < terms->count; ++k) {
        const DddElement& t = rule->conditions.items[terms->items[k]];
        WORD id = static_cast<WORD>(t.func_id);
        // Left out are terms with operator 9, the changed setting itself, 342 and 343, ids named
        // before, and a second member of the on/off group, which would repeat the same name.
        if (t.op == 9 || id == walk->changed || id == 342 || id == 343 || zero_list_has(walk->skip, id) ||
            (on_off(id) && zero_list_has_on_off(walk->skip)))
            continue;
        WCHAR line[RULE_LIST_CHARS];
        // The line shows the value stored now, not the value the condition compares with. A
        // nonzero result of the walk makes the whole listing fail.
        if (!stored_line(walk->sizes, walk->resources, walk->ctx, id, walk->units, line))
            return 2;
        append_line(walk->out, line);
        // Recording the id keeps later groups, later rules and the involved settings from naming
        // it again.
        rule_AddToZeroList(walk->skip, id);
        ++walk->count;
    }
    return 0;
}

// Picks the string for a conflict box. The number also fixes which arguments are passed, so a
// change here needs the matching case in rule_BuildConflictText; 725 is handled there by the
// default branch.
UINT conflict_format(WORD func_id, bool question, bool with_value)
{
    if (!question)
        return with_value ? 701 : 724;
    if (func_id == FUNC_JOB_STORAGE)
        return 2000;
    return with_value ? 705 : 725;
}

}  // namespace

// Adds an id once to a zero-ended list of kSkipSlots entries. It returns true when the id is in
// the list afterwards, also when it was there before, and false for a null list, id 0 or a full
// list.
bool rule_AddToZeroList(WORD* list, WORD id)
{
    if (!list || id == 0)
        return false;
    int i = 0;
    for (; i < kSkipSlots - 1 && list[i]; ++i)
        if (list[i] == id)
            return true;
    // The last slot is kept for the closing 0, so a list of 20 slots holds at most 19 ids.
    if (i >= kSkipSlots - 1)
        return false;
    list[i] = id;
    list[i + 1] = 0;
    return true;
}

// Appends a line for each setting whose conditions hold against the change and returns their
// number, or -1 on failure. The text in out is extended and not cleared, so it must be terminated
// on entry; skip may be null, but then repeats are not held back.
int rule_ListConflictingSettings(int sizes, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* changed,
                                 const WORD* rules, WORD n, WORD* skip, const DWORD units[2], WCHAR* out)
{
    if (!ctx || !changed || !out || (n && !rules))
        return -1;
    // Conditions are evaluated as the sheet evaluated the change: with its candidate value.
    RuleRun run{RULE_MODE_SHEET, nullptr, *ctx, *changed, nullptr, nullptr, nullptr};
    // One walk state serves all rules, so the count and the skip list run on from rule to rule.
    ConflictWalk walk{sizes, resources, ctx, units, changed->func_id, skip, out, 0};
    for (WORD k = 0; k < n; ++k) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(ctx->ddd, 7, rules[k], &rule))
            return -1;
        // Rules flagged RULE_FLAGS_LATER_WINS add no conflict lines; their assignments still
        // matter in rule_ListAssignments.
        WORD answer =
            rule->flags == RULE_FLAGS_LATER_WINS ? 0 : rule_WalkConditionGroups(&run, rule, list_group, &walk);
        // The record is released before the answer is looked at, so the error path does not leak
        // it.
        rule_FreeRule(rule);
        if (answer)
            return -1;
    }
    return walk.count;
}

// Lists the stored values of the given settings and returns the number of lines, or -1 on failure.
// A positive count limits the ids; with a count of 0 or less the array must end with 0.
int rule_ListSettingValues(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, int count,
                           const DWORD units[2], WCHAR* out)
{
    if (!ctx || !ids || !out)
        return -1;
    // Unlike the other list functions, this one starts the text afresh, so callers may pass an
    // uninitialised buffer as long as they check the result before reading it.
    out[0] = 0;
    WORD seen[kSkipSlots] = {};
    RuleValue forced;
    // When FUNC_MONOCHROME_ONLY is stored as 1, the colour mode line is dropped from the list. If
    // that setting cannot be read, the colour mode is listed as usual.
    bool mode_forced =
        rule_ReadSetting(ctx, FUNC_MONOCHROME_ONLY, &forced) == 0 && rule_ValueAsLong(forced.type, forced.cell) == 1;
    int lines = 0;
    for (int i = 0; count > 0 ? i < count : ids[i] != 0; ++i) {
        WORD id = ids[i];
        if (in(kValueListExcluded, 6, id) || (id == FUNC_COLOR_MODE && mode_forced) || zero_list_has(seen, id) ||
            (on_off(id) && zero_list_has_on_off(seen)))
            continue;
        WCHAR line[RULE_LIST_CHARS];
        if (!stored_line(0, resources, ctx, id, units, line))
            return -1;
        // The id is recorded before the test for an empty line, so a setting kept out of texts is
        // not formatted a second time.
        rule_AddToZeroList(seen, id);
        // An empty line means the setting is hidden by its name; it is neither appended nor
        // counted.
        if (!line[0])
            continue;
        append_line(out, line);
        ++lines;
    }
    return lines;
}

// Appends the settings named by the mask bits to a text that is already under way. The changed
// setting and those in skip are passed over, so a setting shown as a conflict does not appear
// twice.
int rule_ListInvolvedSettings(HINSTANCE resources, const RuleContext* ctx, WORD changed, WORD mask, WORD* skip,
                              const DWORD units[2], WCHAR* out)
{
    int count = 0;
    for (const MaskSetting& m : kMaskSettings) {
        if (!(mask & m.bit) || m.func_id == changed || zero_list_has(skip, m.func_id))
            continue;
        WCHAR line[RULE_LIST_CHARS];
        // Sizes are always requested here, so a tray value can carry its paper size range.
        if (!stored_line(1, resources, ctx, m.func_id, units, line))
            return -1;
        append_line(out, line);
        rule_AddToZeroList(skip, m.func_id);
        ++count;
    }
    return count;
}

// Lists what the rules would set, in two passes: first one value per setting is collected from all
// rules, then the values are formatted. Lines are appended to out, which must be terminated on
// entry; ctx is used without a check. Returns the number of lines, or -1 on failure.
int rule_ListAssignments(int sizes, HINSTANCE resources, const RuleContext* ctx, const WORD* rules, WORD n,
                         const DWORD units[2], WCHAR* out)
{
    // A private copy of the value, needed because the rule that supplied it is freed before the
    // lines are formatted.
    struct Collected {
        WORD id;
        WORD type;
        BYTE cell[16];
    };
    Collected collected[20];
    int count = 0;
    bool on_off_seen = false;
    for (WORD k = 0; k < n; ++k) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(ctx->ddd, 7, rules[k], &rule))
            return -1;
        for (WORD i = 0; i < rule->assignments.count; ++i) {
            const DddElement& a = rule->assignments.items[i];
            WORD id = static_cast<WORD>(a.func_id);
            if (in(kAssignmentExcluded, 6, id))
                continue;
            BYTE cell[16];
            WORD type = 0;
            if (!rule_TermValue(&a, 0, cell, &type)) {
                rule_FreeRule(rule);
                return -1;
            }
            // In types 2 and 3 two values are markers and not real numbers: 0x8000 stands for the
            // setting's own model default, 0x8001 for the default of setting 8.
            WORD marker = 0;
            std::memcpy(&marker, cell, 2);
            if ((type == 2 || type == 3) && (marker == 0x8000 || marker == 0x8001)) {
                void* value = nullptr;
                WORD t = 0;
                DWORD length = 0;
                if (ddd_GetSettingDefault(&ctx->ddd->primary, &ctx->ddd->base, marker == 0x8000 ? id : 8, &value, &t,
                                          &length) != DDD_OK || !value) {
                    rule_FreeRule(rule);
                    return -1;
                }
                // Clearing first leaves zeros behind a default shorter than 16 bytes, and a longer
                // one is cut to the cell.
                std::memset(cell, 0, 16);
                std::memcpy(cell, value, length > 16 ? 16 : length);
                // The default comes back as an allocated block that belongs to this function.
                std::free(value);
            }
            int at = -1;
            for (int c = 0; c < count; ++c)
                if (collected[c].id == id)
                    at = c;
            // For a setting met again the first value stays, unless the later rule carries
            // RULE_FLAGS_LATER_WINS. With values 1 and then 2, a plain second rule leaves 1, a
            // flagged one gives 2. The setting keeps its first place in the list either way.
            if (at >= 0) {
                if (rule->flags == RULE_FLAGS_LATER_WINS) {
                    // A replacement of another type fails the listing, since the stored type would
                    // no longer describe the cell.
                    if (collected[at].type != type) {
                        rule_FreeRule(rule);
                        return -1;
                    }
                    std::memcpy(collected[at].cell, cell, 16);
                }
                continue;
            }
            // A further member of the on/off group and settings beyond the twentieth are dropped
            // without an error.
            if ((on_off(id) && on_off_seen) || count >= 20)
                continue;
            on_off_seen = on_off_seen || on_off(id);
            collected[count].id = id;
            collected[count].type = type;
            std::memcpy(collected[count].cell, cell, 16);
            ++count;
        }
        rule_FreeRule(rule);
    }
    int lines = 0;
    for (int c = 0; c < count; ++c) {
        // Model data keeps numbers in its own widths; the text takes the setting's type.
        RuleValue target;
        BYTE shown[16];
        std::memcpy(shown, collected[c].cell, 16);
        // Texts, type 6, are passed on as they are, and so is the cell when the setting cannot be
        // read. Other values are widened to 32 bits with the rest of the cell cleared, so the
        // formatter can read them in the setting's type.
        if (rule_ReadSetting(ctx, collected[c].id, &target) == 0 && target.type != 6 && collected[c].type != 6) {
            LONG v = rule_ValueAsLong(collected[c].type, collected[c].cell);
            std::memset(shown, 0, 16);
            std::memcpy(shown, &v, 4);
        }
        WCHAR line[RULE_LIST_CHARS];
        if (!rule_FormatNameValue(sizes, resources, ctx, line, collected[c].id, shown, units))
            return -1;
        if (line[0]) {
            append_line(out, line);
            ++lines;
        }
    }
    return lines;
}

// Builds the warning or question about a conflict. The first list takes the conflicts, the first
// prompt and the involved settings in that order; the second, filled for questions only, takes the
// assignments and the second prompt. Returns a text to be released with free, or null.
WCHAR* rule_BuildConflictText(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                              const ChangeList* list, const WCHAR* first_prompt, const WCHAR* second_prompt,
                              bool question, const DWORD units[2])
{
    if (!ctx || !ref || !list)
        return nullptr;
    // Any bit in the involved mask switches on size ranges for the other lists too.
    int sizes = list->involved != 0;
    // This list is filled by the conflict step and read by the involved step; swapping the two
    // would change which one names a shared setting.
    WORD skip[kSkipSlots] = {};
    WCHAR list1[RULE_LIST_CHARS] = {}, list2[RULE_LIST_CHARS] = {};
    if (rule_ListConflictingSettings(sizes, resources, ctx, ref, list->list1, list->count1, skip, units, list1) < 0)
        return nullptr;
    if (first_prompt)
        append_line(list1, first_prompt);
    if (rule_ListInvolvedSettings(resources, ctx, ref->func_id, list->involved, skip, units, list1) < 0)
        return nullptr;
    if (question) {
        if (rule_ListAssignments(sizes, resources, ctx, list->list1, list->count1, units, list2) < 0)
            return nullptr;
        if (second_prompt)
            append_line(list2, second_prompt);
    }
    WCHAR name[RULE_TEXT_CHARS], value[RULE_TEXT_CHARS];
    if (!name_and_value(resources, ctx, ref, units, name, value))
        return nullptr;
    UINT format = conflict_format(ref->func_id, question, ref->value != nullptr);
    WCHAR* text = nullptr;
    int ok = 0;
    // The arguments are variadic and unchecked by the compiler, so their number and order must
    // match the placeholders of each string.
    switch (format) {
    case 701: ok = rule_FormatString(resources, &text, 0, format, name, value, list1); break;
    case 724: ok = rule_FormatString(resources, &text, 0, format, name, list1); break;
    case 2000: ok = rule_FormatString(resources, &text, 0, format, list1, list2); break;
    case 705: ok = rule_FormatString(resources, &text, 0, format, name, value, list1, list2); break;
    default: ok = rule_FormatString(resources, &text, 0, format, name, list1, list2); break;
    }
    return ok ? text : nullptr;
}

// Builds the stop text from the setting's name and the conflicts alone. The candidate value in ref
// is not shown, but it still decides which conditions hold.
WCHAR* rule_BuildStopText(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                          const ChangeList* list, const DWORD units[2])
{
    if (!ctx || !ref || !list)
        return nullptr;
    WORD skip[kSkipSlots] = {};
    WCHAR conflicting[RULE_LIST_CHARS] = {};
    if (rule_ListConflictingSettings(list->involved != 0, resources, ctx, ref, list->list1, list->count1, skip, units,
                                     conflicting) < 0)
        return nullptr;
    WCHAR name[RULE_TEXT_CHARS];
    if (!rule_GetDisplayText(0, resources, ctx, name, ref->func_id, nullptr, units))
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, 710, name, conflicting) ? text : nullptr;
}

WCHAR* rule_BuildValueQuestion(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                               const ChangeList* list, const DWORD units[2])
{
    if (!ctx || !ref || !list)
        return nullptr;
    // The related setting: the first condition on 267 or 320 whose stored value has a text.
    WCHAR related[RULE_TEXT_CHARS] = {};
    // Both loops stop as soon as related holds a text, and the record is freed on the way out
    // because only the copied text is needed.
    for (WORD k = 0; k < list->count1 && !related[0]; ++k) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(ctx->ddd, 7, list->list1[k], &rule))
            return nullptr;
        for (WORD i = 0; i < rule->conditions.count && !related[0]; ++i) {
            WORD id = static_cast<WORD>(rule->conditions.items[i].func_id);
            RuleValue v;
            if ((id == FUNC_LAYOUT_KIND || id == FUNC_STAPLE) && rule_ReadSetting(ctx, id, &v) == 0 &&
                !rule_GetDisplayText(0, resources, ctx, related, id, v.cell, units))
                related[0] = 0;
        }
        rule_FreeRule(rule);
    }
    // Without a related setting the question has nothing to refer to, so no box is built.
    if (!related[0])
        return nullptr;
    WCHAR lines[RULE_LIST_CHARS] = {};
    if (rule_ListAssignments(list->involved != 0, resources, ctx, list->list1, list->count1, units, lines) < 0)
        return nullptr;
    WCHAR name[RULE_TEXT_CHARS], value[RULE_TEXT_CHARS];
    if (!name_and_value(resources, ctx, ref, units, name, value))
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, 709, name, value, related, lines) ? text : nullptr;
}

// Outcomes 10 and 11 use string 708, outcomes 12 and 13 use 4733; other outcomes have no warning
// and give null.
WCHAR* rule_BuildOptionWarning(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref, WORD outcome,
                               const DWORD units[2])
{
    if (!ctx || !ref || outcome < 10 || outcome > 13)
        return nullptr;
    WCHAR name[RULE_TEXT_CHARS], value[RULE_TEXT_CHARS];
    if (!name_and_value(resources, ctx, ref, units, name, value))
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, outcome <= 11 ? 708 : 4733, name, value) ? text : nullptr;
}

// Builds a note from the assignments of the rules marked as notes, or null when the list has none.
WCHAR* rule_BuildRuleNote(HINSTANCE resources, const RuleContext* ctx, const ChangeList* list, const DWORD units[2])
{
    if (!ctx || !list)
        return nullptr;
    WORD notes[64];
    WORD n = 0;
    // At most 64 notes are gathered, and the loop ends there so that the array is not overrun.
    for (WORD i = 0; i < list->count1 && n < 64; ++i) {
        DddRuleRecord* rule = nullptr;
        if (rule_ReadRule(ctx->ddd, 7, list->list1[i], &rule))
            return nullptr;
        // Only the low byte decides: flags of 0x0109 mark a note, 0x0090 do not.
        if ((rule->flags & 0xFF) == 9)
            notes[n++] = list->list1[i];
        rule_FreeRule(rule);
    }
    if (n == 0)
        return nullptr;
    WCHAR lines[RULE_LIST_CHARS] = {};
    if (rule_ListAssignments(0, resources, ctx, notes, n, units, lines) < 0)
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, 711, lines) ? text : nullptr;
}

// Builds the poster text from a zero-ended id list. The low four bits of flags pick the string, so
// 0 gives 716 and 3 gives 713; values above 3 give null.
WCHAR* rule_BuildPosterText(HINSTANCE resources, const RuleContext* ctx, WORD flags, const SettingValueRef* changed,
                            const WORD* ids, const DWORD units[2])
{
    WCHAR lines[RULE_LIST_CHARS];
    if (rule_ListSettingValues(resources, ctx, ids, 0, units, lines) <= 0)
        return nullptr;
    static const UINT kFormats[4] = {716, 715, 714, 713};
    WORD kind = flags & 0x0F;
    if (kind > 3)
        return nullptr;
    WCHAR* text = nullptr;
    // Kinds 2 and 3 have this bit and take the list alone. Kinds 0 and 1 also name the changed
    // setting and its value, so only they need changed.
    if (flags & 2)
        return rule_FormatString(resources, &text, 0, kFormats[kind], lines) ? text : nullptr;
    if (!changed)
        return nullptr;
    WCHAR name[RULE_TEXT_CHARS], value[RULE_TEXT_CHARS];
    if (!name_and_value(resources, ctx, changed, units, name, value))
        return nullptr;
    return rule_FormatString(resources, &text, 0, kFormats[kind], name, value, lines) ? text : nullptr;
}

// Builds the text for a value outside its bounds. The shown name is the caller's if it is not
// empty, else the string text_id, else the display name of func_id; ctx is needed only for that
// last choice.
WCHAR* rule_BuildRangeWarning(HINSTANCE resources, const RuleContext* ctx, WORD func_id, const WCHAR* name,
                              const RangeCheckInfo* info, const DWORD units[2])
{
    if (!info)
        return nullptr;
    WCHAR shown_name[RULE_TEXT_CHARS];
    if (name && name[0]) {
        size_t n = wlen(name);
        if (n >= RULE_TEXT_CHARS)
            return nullptr;
        // The copied length includes the terminator, for which the check above has left room.
        std::memcpy(shown_name, name, (n + 1) * sizeof(WCHAR));
    } else if (info->text_id) {
        if (LoadStringW(resources, info->text_id, shown_name, RULE_TEXT_CHARS) <= 0)
            return nullptr;
    } else if (!ctx || !rule_GetDisplayText(0, resources, ctx, shown_name, func_id, nullptr, units)) {
        return nullptr;
    }
    WCHAR lower[RULE_TEXT_CHARS], upper[RULE_TEXT_CHARS];
    // The bounds travel as 32-bit numbers whatever the setting's own type.
    WORD type = info->value_type == 3 || info->value_type == 5 ? 5 : 4;
    if (!rule_FormatScaledValue(resources, info->whole_number, lower, info->scale, type, &info->lower) ||
        !rule_FormatScaledValue(resources, info->whole_number, upper, info->scale, type, &info->upper))
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, 700, shown_name, lower, upper) ? text : nullptr;
}

WCHAR* rule_BuildChangedList(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, const DWORD units[2])
{
    WCHAR lines[RULE_LIST_CHARS];
    if (rule_ListSettingValues(resources, ctx, ids, 0, units, lines) <= 0 || !lines[0])
        return nullptr;
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, 712, lines) ? text : nullptr;
}

// Does the same as rule_BuildChangedList with a string chosen by the caller. A message of -3 is no
// string id but asks for the bare lines; both ways return a block for free.
WCHAR* rule_ListChangedSettings(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, int message,
                                const DWORD units[2])
{
    WCHAR lines[RULE_LIST_CHARS];
    if (rule_ListSettingValues(resources, ctx, ids, 0, units, lines) <= 0 || !lines[0])
        return nullptr;
    if (message == -3)
        return copy_of(lines);
    WCHAR* text = nullptr;
    return rule_FormatString(resources, &text, 0, static_cast<UINT>(message), lines) ? text : nullptr;
}

// Shows a text under the rule caption and returns the answer of ShowMessage, or -1 for a null
// text. A missing caption string leaves the caption empty and does not stop the box.
int rule_ShowBox(HWND window, HINSTANCE resources, const WCHAR* text, UINT style)
{
    if (!text)
        return -1;
    WCHAR caption[RULE_TEXT_CHARS];
    if (LoadStringW(resources, RT_RULE_CAPTION, caption, RULE_TEXT_CHARS) <= 0)
        caption[0] = 0;
    return ShowMessage(window, text, caption, style);
}

namespace {

// The page's sheet state and unit flags; a page without them shows no box.
bool page_units(HWND window, DWORD units[2])
{
    SheetState* state = window ? GetPageSheetState(window) : nullptr;
    return state && GetUnitFlags(state, units);
}

// Takes ownership of the text and frees it after the box closes. A null text, the sign of a failed
// or empty build, becomes -1, which callers map to 1.
int show_and_free(HWND window, HINSTANCE resources, WCHAR* text, UINT style)
{
    if (!text)
        return -1;
    int answer = rule_ShowBox(window, resources, text, style);
    std::free(text);
    return answer;
}

constexpr UINT kWarning = MB_ICONWARNING | MB_OK;
constexpr UINT kQuestion = MB_ICONINFORMATION | MB_OKCANCEL;

// For boxes that only inform: 0 when a box was shown, 1 when it was not.
int shown(int answer) { return answer > 0 ? 0 : 1; }
// For questions only OK gives 0, so Cancel and a box that could not be shown both count as
// refusal.
int asked(int answer) { return answer == IDOK ? 0 : 1; }

}  // namespace

// The second prompt has no effect here, because the text is built as a warning without the second
// list.
int rule_ShowConflictWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                             const ChangeList* list, const WCHAR* first, const WCHAR* second)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return shown(show_and_free(
        window, resources, rule_BuildConflictText(resources, ctx, ref, list, first, second, false, units), kWarning));
}

// Returns 0 only if the user presses OK; a text that cannot be built is treated like Cancel.
int rule_AskConflict(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                     const ChangeList* list, const WCHAR* first, const WCHAR* second)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return asked(show_and_free(
        window, resources, rule_BuildConflictText(resources, ctx, ref, list, first, second, true, units), kQuestion));
}

int rule_AskValueQuestion(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                          const ChangeList* list)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return asked(
        show_and_free(window, resources, rule_BuildValueQuestion(resources, ctx, ref, list, units), kQuestion));
}

int rule_ShowStopBox(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                     const ChangeList* list)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return shown(show_and_free(window, resources, rule_BuildStopText(resources, ctx, ref, list, units), kWarning));
}

int rule_ShowOptionWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                           WORD outcome)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return shown(
        show_and_free(window, resources, rule_BuildOptionWarning(resources, ctx, ref, outcome, units), kWarning));
}

int rule_ShowRuleNote(HWND window, HINSTANCE resources, const RuleContext* ctx, const ChangeList* list)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    return shown(show_and_free(window, resources, rule_BuildRuleNote(resources, ctx, list, units), kWarning));
}

int rule_ShowPosterBox(HWND window, HINSTANCE resources, const RuleContext* ctx, WORD flags,
                       const SettingValueRef* changed, const WORD* ids)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    // Bit 0x10 selects the box with OK alone. Flags of 0x12, for example, give a warning with
    // string 714, while 0x02 asks with the same string.
    UINT style = flags & 0x10 ? kWarning : kQuestion;
    int answer =
        show_and_free(window, resources, rule_BuildPosterText(resources, ctx, flags, changed, ids, units), style);
    return answer == IDOK ? 0 : 1;
}

int rule_ShowWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, WORD scale, LONG whole_number,
                     WORD func_id, const WCHAR* name, WORD type, LONG lower, LONG upper)
{
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    // text_id stays 0 here, so the name comes from the caller or, failing that, from func_id.
    RangeCheckInfo info{};
    info.lower = lower;
    info.upper = upper;
    info.value_type = type;
    info.whole_number = whole_number;
    // A scale of 0 is taken as 1, which shows the bounds as plain numbers.
    info.scale = scale ? scale : 1;
    return shown(show_and_free(window, resources, rule_BuildRangeWarning(resources, ctx, func_id, name, &info, units),
                               kWarning));
}

// Asks about a zero-ended list of settings. Returns 0 for OK, an empty list or no text, 8 for
// Cancel, and 1 when an argument or the page's units are missing or the box gives another answer.
int rule_ShowItemMessage(HWND window, HINSTANCE resources, const RuleContext* ctx, const WORD* ids)
{
    if (!window || !ctx || !ids)
        return 1;
    if (!ids[0])
        return 0;
    DWORD units[2];
    if (!page_units(window, units))
        return 1;
    WCHAR* text = rule_BuildChangedList(resources, ctx, ids, units);
    if (!text)
        return 0;  // nothing to list
    int answer = show_and_free(window, resources, text, kQuestion);
    return answer == IDOK ? 0 : answer == IDCANCEL ? 8 : 1;
}
