// Which model-data PJL records a header takes: the duplicate check and the condition terms.
#include <cstring>
#include <string>

#include "driver_core/job_header/pjl_header.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "settings_items/item_types.h"

namespace {

const char16_t kJobAttrCommand[] = u"@PJL SET JOBATTR=";

std::u16string text_of(const DddText& text)
{
    return text.text ? std::u16string(text.text) : std::u16string();
}

void remember(WCHAR (&slot)[128], const std::u16string& key)
{
    // Cut to 127 units to leave room for the ending zero.
    const size_t n = key.size() < 127 ? key.size() : 127;
    std::memcpy(slot, key.data(), n * sizeof(WCHAR));
    slot[n] = 0;
}

// One stored value of a term, widened to 64 bits with the sign of its type.
long long stored_number(const BYTE* p, DWORD width, WORD type)
{
    // Assembled byte by byte, low byte first, so the data need not be aligned.
    unsigned long long v = 0;
    for (DWORD i = 0; i < width && i < 8; ++i)
        v |= static_cast<unsigned long long>(p[i]) << (8 * i);
    const bool is_signed = type == 2 || type == 4 || type == 10;
    // The bytes FF FF give -1 as type 2 but 65535 as type 3. The width test avoids a shift by 64
    // bits, which is undefined.
    if (is_signed && width > 0 && width < 8 && (v >> (8 * width - 1)) & 1)
        v |= ~0ULL << (8 * width);
    return static_cast<long long>(v);
}

// One setting as read for a comparison: `text` is filled for VALUE_WTEXT, `number` for other types
// of 1 to 8 bytes.
struct ItemValue {
    WORD type;
    LONG length;
    long long number;
    std::u16string text;
};

// 1 holds, 0 does not, or a negative error.
int compare_one(const ItemValue& item, const DddElement& term, const BYTE* value, DWORD stride)
{
    const WORD type = term.value.type;
    // Types must be identical; even two types of the same width are not converted but end in an
    // error.
    if (type != item.type)
        return PJL_E_TERM_TYPE;
    switch (type) {
    case 1: case 4: case 5: case 10:
        if (item.length != 4)
            return PJL_E_ITEM_SIZE;
        break;
    case 2: case 3:
        if (item.length != 2)
            return PJL_E_ITEM_SIZE;
        break;
    case 8:
        if (item.length != 1)
            return PJL_E_ITEM_SIZE;
        break;
    case 6:
        break;
    default:
        return PJL_E_TYPE;
    }
    const BYTE op = term.op;
    // Types 1 and 6 know only equal (1) and not equal (2).
    if (type == 1 || type == 6) {
        if (op != 1 && op != 2)
            return PJL_E_ORDERING;
        bool equal;
        if (type == 1) {
            // Compared as zero or nonzero, so 1 and 2 count as equal.
            equal = (item.number != 0) == (stored_number(value, stride, 5) != 0);
        } else {
            const std::u16string& a = item.text;
            equal = a == load_wide_text(value, stride);
        }
        // Operator 1 holds when the values are equal, operator 2 when they are not.
        return (op == 1) == equal ? 1 : 0;
    }
    const long long v = stored_number(value, stride, type);
    const long long x = item.number;
    switch (op) {
    // Operators 7, 8, 10, 11 and 12 test equality just as 1 does; 9 is not accepted.
    case 1: case 7: case 8: case 10: case 11: case 12: return x == v;
    case 2: return x != v;
    case 3: return x < v;
    case 4: return x <= v;
    case 5: return x > v;
    case 6: return x >= v;
    default: return PJL_E_OPERATOR;
    }
}

int read_item(const JobHeaderRequest* request, WORD func_id, ItemValue* item)
{
    alignas(8) BYTE cell[16] = {};
    WORD code = dm_GetValue(func_id, request->devmode, request->settings_block, &item->type, &item->length, cell);
    if (code == ITEM_NOT_IN_RANGE)
        return PJL_E_ITEM_RANGE;
    if (code != ITEM_DONE)
        return PJL_E_ITEM;
    item->number = 0;
    // Text is fetched by its own helper, not taken from the 16-byte cell.
    if (item->type == VALUE_WTEXT) {
        item->text = pjl_ItemText(request, func_id);
    } else if (item->length > 0 && item->length <= 8) {
        item->number = stored_number(cell, static_cast<DWORD>(item->length), item->type);
    }
    return 0;
}

// The truth of one term, or a negative error.
int term_truth(DddElement& term, const JobHeaderRequest* request)
{
    // Decided before the item is read, so a term without values is false even if its item could
    // not be read.
    if (term.value_count == 0 && term.value.length == 0)
        return 0;
    ItemValue item{};
    int code = read_item(request, static_cast<WORD>(term.func_id), &item);
    if (code < 0)
        return code;
    // Loading replaces the table reference with its values, so count, type and data must be read
    // after this step.
    if (term.value.type == DDD_TYPE_TABLE && ddd_LoadTableData(term.image, &term) != DDD_OK)
        return PJL_E_TABLE;
    // Nothing to compare with: "equal" is false, "not equal" is true, and an ordering has no
    // answer. This also keeps the division below from dividing by zero.
    if (term.value_count == 0) {
        if (term.op == 1)
            return 0;
        if (term.op == 2)
            return 1;
        return PJL_E_TABLE;
    }
    // The values are of equal size: 12 bytes for 3 values make 4 bytes each.
    const DWORD stride = term.value.length / term.value_count;
    const auto* data = static_cast<const BYTE*>(term.value.data);
    if (!data || stride == 0)
        return 0;
    // Operator 2 must hold for every value, other operators for just one. With values 1, 2, 3 and
    // item 2, operator 1 is true and operator 2 false, both settled at the second value.
    for (WORD k = 0; k < term.value_count; ++k) {
        int one = compare_one(item, term, data + static_cast<size_t>(k) * stride, stride);
        if (one < 0)
            return one;
        if (term.op == 2 && !one)
            return 0;
        if (term.op != 2 && one)
            return 1;
    }
    return term.op == 2 ? 1 : 0;
}

// Passes over terms after `from` up to the next one whose connector is 3, 4 or 6; -1 when none.
int next_closing(const DddList& terms, int from)
{
    for (int j = from + 1; j < terms.count; ++j) {
        const BYTE c = terms.items[j].connector;
        if (c == 3 || c == 4 || c == 6)
            return j;
    }
    return -1;
}

// Rule S: the skip's result, with `stop` the term where it ended.
int skip_forward(const DddList& terms, int at, int mode, int status, int* stop)
{
    // Starts at the term that began the skip; its own connector never equals `mode`, so the search
    // moves past it. Skipped terms are not evaluated.
    for (int j = at; j < terms.count; ++j) {
        const BYTE c = terms.items[j].connector;
        *stop = j;
        if (c == 3 || c == 4)
            return status;
        // Connector 5 negates what stands before it. A false chain thus becomes true and
        // evaluation resumes at the next term; a true one fails, and all up to the closing term is
        // passed over.
        if (c == 5) {
            if (!status)
                return 0;
            int k = next_closing(terms, j);
            *stop = k < 0 ? terms.count : k;
            return 0;
        }
        // Connector 6 closes with the negated result: for A(1) B(6) with A false, the conditions
        // hold.
        if (c == 6)
            return !status;
        if (c == mode)
            return 0;
    }
    *stop = terms.count;
    return status;
}

}  // namespace

// Chooses the key to compare by: the command, the value of a record with a function id, or the
// name part of a job attribute. For a job stored on the printer it also returns 1 for records not
// marked to be kept, and remembers their key so that later ones with the same key go too.
int pjl_IsDuplicate(const DddPjlRecord* record, PjlDuplicateState* state, DWORD job_flags)
{
    const std::u16string command = text_of(record->command);
    const std::u16string value = text_of(record->value);
    enum { BY_COMMAND, BY_FUNC_ATTR, BY_JOBATTR } kind = BY_COMMAND;
    std::u16string key = command;
    if ((job_flags & PJL_JOB_ATTRIBUTE_MODE) && !value.empty()) {
        if (record->func_id != 0) {
            kind = BY_FUNC_ATTR;
            key = value;
        } else if (command == kJobAttrCommand) {
            const size_t eq = value.find(u'=');
            if (eq == std::u16string::npos)
                return 0;
            // The value "@AB=4" with a leading quote gives the key @AB= without it.
            key = value.substr(0, eq + 1);
            if (!key.empty() && key[0] == u'"')
                key.erase(0, 1);
            kind = BY_JOBATTR;
        }
    }
    // Without the marker, an empty command would match the zeroed slot.
    if (state->marker) {
        const std::u16string remembered_command = state->command;
        const std::u16string remembered_key = state->attribute_key;
        // An attribute name may stand anywhere in the remembered key, since that may be a whole
        // value. Each slot holds just the latest key.
        if ((kind == BY_COMMAND && key == remembered_command) || (kind == BY_FUNC_ATTR && key == remembered_key) ||
            (kind == BY_JOBATTR && remembered_key.find(key) != std::u16string::npos))
            return 1;
    }
    if (!(state->options & 1))
        return 0;
    WORD flags = 0;
    // Bit 0 keeps the record; a field that cannot be read counts as not set.
    if (ddd_GetVersionedField(&record->head, &flags) == DDD_OK && (flags & 1))
        return 0;
    remember(kind == BY_COMMAND ? state->command : state->attribute_key, key);
    state->marker = 1;
    return 1;
}

// Walks the terms from left to right, each term's connector saying what its truth leads to. 1
// works as "and", 2 as an "or" that binds tighter, 3 ends an alternative, 4 ends the whole. For
// A(2) B(1) C(4) with A true, B is skipped and C decides; with A false, B is read first.
int pjl_EvalConditions(const DddPjlRecord* record, const JobHeaderRequest* request)
{
    // Table references are expanded in place, once, on the record this header owns.
    DddList& terms = const_cast<DddPjlRecord*>(record)->conditions;
    if (terms.count == 0)
        return 1;
    int i = 0;
    while (i < terms.count) {
        int t = term_truth(terms.items[i], request);
        if (t < 0)
            return t;
        const BYTE c = terms.items[i].connector;
        // Connectors 5 and 6 negate, so below `t` is already the negated truth.
        if (c == 5 || c == 6)
            t = !t;
        int skip = -1;  // mode of rule S, when one starts
        switch (c) {
        case 1:
            if (!t)
                skip = 0;
            break;
        case 2:
            if (t)
                skip = 1;
            break;
        case 3:
            // A true alternative settles the result; a false one passes on to the term after it.
            if (t)
                return 1;
            break;
        case 4:
        case 6:
            return t;
        case 5:
            if (!t) {
                int k = next_closing(terms, i);
                // With no closing term left there is no further alternative to try.
                if (k < 0)
                    return 0;
                i = k + 1;
                continue;
            }
            break;
        default:
            return PJL_E_CONNECTOR;
        }
        if (skip >= 0) {
            int stop = i;
            int result = skip_forward(terms, i, skip, t, &stop);
            // A result of 0 does not mean failure: it may be a satisfied "or" chain or a failed
            // alternative, and evaluation goes on after `stop`.
            if (result)
                return 1;
            i = stop + 1;
            continue;
        }
        ++i;
    }
    // Running out of terms without a true alternative means the record does not apply.
    return 0;
}
