// The model's input bins and the tray rules that tell which device tray each bin is: a rule's
// conditions test the option settings already read (list A) and, when a group of them holds,
// its map gives bin codes their tray numbers.
#include <cstring>
#include <string_view>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/device_info/tray_config.h"
#include "settings_items/item_types.h"

namespace {

// Builds the list of a model's input bins and gives each bin a tray number by testing rules
// against the option settings in list A. ReadBinTable drives the work: it loads the rules once,
// reads the bins one by one, and runs the rules through EvalTrayConditions for each bin. That
// function walks a flat array of conditions split into groups by their connectors, and hands each
// condition it reaches to CompareTypedValue by way of condition_holds. An error in a condition
// travels up as -1 and ends the rule search for that bin, but does not make the table unreadable.
constexpr WORD kBinKind = 5;
constexpr WORD kTrayRuleKind = 23;

// Connectors of a condition with the next one.
constexpr BYTE kConnectorOr = 2;
constexpr BYTE kConnectorEndGroup = 3;
constexpr BYTE kConnectorEndGroupToo = 4;

// Operators.
constexpr BYTE kOpEqual = 1;
constexpr BYTE kOpNotEqual = 2;
constexpr BYTE kOpGreater = 3;
constexpr BYTE kOpGreaterOrEqual = 4;
constexpr BYTE kOpLess = 5;
constexpr BYTE kOpLessOrEqual = 6;

// Both codes close a group alike. A connector that is neither of these nor kConnectorOr acts as
// "and": the walk goes on within the same group.
bool ends_group(BYTE connector) { return connector == kConnectorEndGroup || connector == kConnectorEndGroupToo; }

// The stored size of a numeric setting type; 0 for the others.
LONG number_size(WORD type)
{
    switch (type) {
    case VALUE_BOOL: case VALUE_INT32: case VALUE_UINT32: case VALUE_FONT_FIELD: return 4;
    case VALUE_INT16: case VALUE_UINT16: return 2;
    case VALUE_BYTE: return 1;
    // Text also lands here, so callers must deal with VALUE_WTEXT before they take 0 to mean an
    // unsupported type.
    default: return 0;
    }
}

const SettingEntry* find_setting(WORD func_id, DWORD count, const SettingEntry* list)
{
    // The first entry with the FuncID wins when the list holds duplicates. The result points into
    // the caller's list and lives only as long as it does.
    for (DWORD i = 0; list != nullptr && i < count; ++i)
        if (list[i].func_id == func_id)
            return &list[i];
    return nullptr;
}

// -1, 0 or 1: one condition against list A.
int condition_holds(const DddElement& c, DWORD list_a_count, const SettingEntry* list_a)
{
    // A condition without a value simply does not hold. It is not an error, so later alternatives
    // and groups still get their turn.
    if (c.value_count == 0 || c.value.length == 0 || c.value.data == nullptr)
        return 0;
    const WORD type = c.value.type;
    // The stored value may be longer than its type but not shorter, since the comparison reads the
    // full width of the type.
    if (type != VALUE_WTEXT && (number_size(type) == 0 || c.value.length < static_cast<DWORD>(number_size(type))))
        return -1;
    const SettingEntry* setting = find_setting(static_cast<WORD>(c.func_id), list_a_count, list_a);
    if (setting == nullptr)
        return -1;
    const void* value = setting->value;
    const WCHAR* text = nullptr;
    // For text the value field holds a pointer to the string, not the characters, so the pointer
    // is copied out and the string itself is compared.
    if (setting->value_type == VALUE_WTEXT) {
        std::memcpy(&text, setting->value, sizeof text);
        value = text;
    }
    return CompareTypedValue(type, c.value.data, c.op, setting->value_type, value, setting->value_size);
}

}  // namespace

int CompareTypedValue(WORD rule_type, const void* rule_value, BYTE op, WORD setting_type, const void* setting_value,
                      LONG setting_size)
{
    if (rule_type != setting_type || rule_value == nullptr || setting_value == nullptr)
        return -1;
    // Text and booleans have no useful order, so only equal and not equal are accepted; even the
    // codes that act as equal for numbers give -1 here.
    if (rule_type == VALUE_WTEXT || rule_type == VALUE_BOOL) {
        if (op != kOpEqual && op != kOpNotEqual)
            return -1;
        if (rule_type == VALUE_BOOL && setting_size != number_size(VALUE_BOOL))
            return -1;
        // A result of 2 from CompareValues means that the values could not be compared, so it must
        // be caught before the sign is read as an order.
        const int order = CompareValues(rule_type, rule_value, setting_value);
        if (order == 2)
            return -1;
        // Holds when equality and the operator agree: with kOpNotEqual and differing values both
        // sides are false, which gives 1.
        return (order == 0) == (op == kOpEqual) ? 1 : 0;
    }
    if (number_size(rule_type) == 0 || setting_size != number_size(rule_type))
        return -1;
    const int order = CompareValues(rule_type, rule_value, setting_value);
    if (order == 2)
        return -1;
    switch (op) {
    // These further codes test equality for numbers, while 9 is not among them and falls to the
    // error below.
    case kOpEqual: case 7: case 8: case 10: case 11: case 12: return order == 0 ? 1 : 0;
    case kOpNotEqual: return order != 0 ? 1 : 0;
    // The order is that of the rule's value against the setting's: a rule value of 5 with
    // kOpGreater holds for a setting of 3, not for one of 8.
    case kOpGreater: return order > 0 ? 1 : 0;
    case kOpGreaterOrEqual: return order >= 0 ? 1 : 0;
    case kOpLess: return order < 0 ? 1 : 0;
    case kOpLessOrEqual: return order <= 0 ? 1 : 0;
    default: return -1;
    }
}

int EvalTrayConditions(WORD count, const DddElement* conditions, DWORD list_a_count, const SettingEntry* list_a)
{
    // A rule without conditions applies unconditionally, so it must give a nonzero count.
    if (count == 0)
        return 1;
    int held = 0;
    WORD i = 0;
    while (i < count) {
        const DddElement& c = conditions[i];
        const int result = condition_holds(c, list_a_count, list_a);
        // Only conditions that the walk reaches can fail the rule; those skipped after a satisfied
        // "or" or in a failed group are never evaluated.
        if (result < 0)
            return -1;
        if (result == 1) {
            ++held;
            if (ends_group(c.connector))
                return held;
            if (c.connector == kConnectorOr) {
                // The other alternatives are not needed: the chain of "or"s and the one after it.
                WORD last = static_cast<WORD>(i + 1);
                // Stops at the last alternative, the first condition whose connector is not "or".
                // For A or B or C and D, with A holding at index 0, last becomes 2 and the walk
                // resumes at D, index 3. If D closes the group and holds, the result is 2, as B
                // and C are not counted.
                while (last < count && conditions[last].connector == kConnectorOr)
                    ++last;
                if (last >= count || ends_group(conditions[last].connector))
                    return held;
                i = static_cast<WORD>(last + 1);
            } else {
                ++i;
            }
        } else if (c.connector == kConnectorOr) {
            ++i;  // the next alternative may hold
        } else {
            // The group fails: on with the one after its end.
            held = 0;
            WORD end = i;
            while (end < count && !ends_group(conditions[end].connector))
                ++end;
            // Without a closing connector, end equals count, so this leaves the loop and the
            // result is 0.
            i = static_cast<WORD>(end + 1);
        }
    }
    return held;
}

int ReadBinTable(DddContext* model, std::vector<TrayBin>* bins, DWORD list_a_count, const SettingEntry* list_a)
{
    // Cleared before any check, so a failed call never leaves rows from an earlier one.
    bins->clear();
    if (model == nullptr)
        return 0;
    // The rules in order, up to the first that cannot be read.
    std::vector<DddRecord*> rules;
    const WORD rule_count = ddd_GetRecordCount(&model->primary, kTrayRuleKind);
    // Record positions start at 1. The rules are kept for the whole bin loop because each bin is
    // tested against them.
    for (WORD position = 1; position <= rule_count; ++position) {
        DddRecord* rule = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kTrayRuleKind, position, &rule) != DDD_OK ||
            rule == nullptr)
            break;
        rules.push_back(rule);
    }
    bool read = true;
    const WORD bin_count = ddd_GetRecordCount(&model->primary, kBinKind);
    for (WORD position = 1; position <= bin_count && read; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kBinKind, position, &record) != DDD_OK ||
            record == nullptr) {
            // Unlike an unreadable rule, which only shortens the rule list, an unreadable bin
            // fails the whole table.
            read = false;
            break;
        }
        const auto* source = reinterpret_cast<const DddValueClassRecord*>(record);
        TrayBin bin{};
        bin.code = source->head.id;
        bin.min_width = static_cast<WORD>(source->pair_a.width);
        bin.min_length = static_cast<WORD>(source->pair_a.height);
        bin.max_width = static_cast<WORD>(source->pair_b.width);
        bin.max_length = static_cast<WORD>(source->pair_b.height);
        // A bin accepting more papers than its record holds cannot be told truly.
        if (source->first_list.count > kMostBinPapers) {
            read = false;
        } else {
            bin.paper_count = source->first_list.count;
            for (WORD i = 0; i < bin.paper_count; ++i)
                bin.papers[i] = static_cast<WORD>(source->first_list.items[i].a);
        }
        // The bin's values have been copied by now; source points into this record and must not be
        // used after this call.
        ddd_FreeRecordByKind(&record, kBinKind);
        for (DddRecord* rule : rules) {
            const auto* r = reinterpret_cast<const DddTriplesRecord*>(rule);
            const int held = EvalTrayConditions(r->conditions.count, r->conditions.items, list_a_count, list_a);
            // A rule that cannot be evaluated hides the rules after it, so the bin is kept with
            // tray number 0 rather than matched by a later rule.
            if (held < 0)
                break;
            if (held == 0)
                continue;
            bool mapped = false;
            // The first pair naming the bin decides. With pairs (4, 1) and (7, 2), bin 7 gets tray
            // 2; a bin that no pair names goes on to the next rule.
            for (WORD m = 0; m < r->triples.count && !mapped; ++m)
                if (static_cast<WORD>(r->triples.items[m].a) == bin.code) {
                    bin.tray_number = static_cast<WORD>(r->triples.items[m].b);
                    mapped = true;
                }
            if (mapped)
                break;
        }
        if (read)
            bins->push_back(bin);
    }
    // Reached on failure too, since the bin loop ends through read instead of returning, so the
    // loaded rules are released either way.
    for (DddRecord*& rule : rules)
        ddd_FreeRecordByKind(&rule, kTrayRuleKind);
    // A model without bins counts as a failure, and bins read before a bad one are dropped.
    if (!read || bins->empty()) {
        bins->clear();
        return 0;
    }
    return 1;
}
