// Change records, id lists, outcome priorities and the comparison of two typed values.
#include <cstdlib>
#include <cstring>

#include "driver_core/rules/rule_engine.h"

namespace {

// A heap list is full when it holds the inline room plus a whole number of 5-entry steps.
bool list_full(WORD count, WORD room_size) { return count >= room_size && (count - room_size) % 5 == 0; }

// Frees the storage only when it is not the inline room, then points back to the room. The count
// is left to the caller.
void free_heap(WORD* room, WORD** storage)
{
    if (*storage && *storage != room)
        std::free(*storage);
    *storage = room;
}

// Starts the target afresh in its inline room, so any heap storage must have been released before;
// rule_CopyChangeList does that with its reset.
WORD copy_list(WORD* room, WORD room_size, WORD** storage, WORD* count, const WORD* from, WORD n)
{
    *storage = room;
    *count = 0;
    return rule_AddIds(room, room_size, storage, count, from, n);
}

struct Weight {
    WORD code;
    WORD weight;
};
// Priority comes from the weight, not from the code or the row order: code 6 (900) ranks above 1
// (800), and 0 (100) lies below the rest.
static const Weight kWeights[] = {{6, 900}, {1, 800}, {7, 700}, {8, 600},  {15, 590}, {14, 580},
                                  {12, 555}, {10, 550}, {13, 545}, {11, 540}, {2, 500},  {5, 400},
                                  {3, 300}, {9, 270},  {4, 200},  {0, 100}};

int weight_of(WORD code)
{
    for (const Weight& w : kWeights)
        if (w.code == code)
            return w.weight;
    return -1;
}

}  // namespace

// Appends an id unless it is present. Returns 0 for a duplicate too, 1 for missing pointers and 2
// when memory runs out, in which case the list is unchanged.
WORD rule_AddId(WORD id, WORD* room, WORD room_size, WORD** storage, WORD* count)
{
    if (!storage || !count)
        return 1;
    if (!*storage)
        *storage = room;
    for (WORD i = 0; i < *count; ++i)
        if ((*storage)[i] == id)
            return 0;
    if (list_full(*count, room_size)) {
        // With an inline room of 8, the ninth id moves the list to a block of 13, and the
        // fourteenth to one of 18. No capacity is stored: list_full works it out from the count,
        // so the step of 5 must match there and here.
        auto* grown = static_cast<WORD*>(std::malloc(sizeof(WORD) * (*count + 5u)));
        if (!grown)
            return 2;
        if (*count)
            std::memcpy(grown, *storage, sizeof(WORD) * *count);
        // The old entries must be copied before this call, and the new pointer set after it,
        // because it resets storage to the inline room.
        free_heap(room, storage);
        *storage = grown;
    }
    (*storage)[(*count)++] = id;
    return 0;
}

// Stops at the first failure and keeps the ids added so far; a null array counts as empty.
WORD rule_AddIds(WORD* room, WORD room_size, WORD** storage, WORD* count, const WORD* ids, WORD n)
{
    if (!storage || !count)
        return 1;
    if (n == 0 || !ids)
        return 0;
    for (WORD i = 0; i < n; ++i) {
        WORD code = rule_AddId(ids[i], room, room_size, storage, count);
        if (code)
            return code;
    }
    return 0;
}

void rule_InitIdList(IdList* list, WORD room_size)
{
    list->count = 0;
    // The size must not exceed the inline array, since list_full relies on it to decide when to
    // leave the room.
    list->room_size = room_size > 20 ? 20 : room_size;
    // The pointer leads into the struct itself, so a plain copy of an IdList would still refer to
    // the original's room.
    list->items = list->room;
}

WORD rule_ListAdd(IdList* list, WORD id)
{
    if (!list)
        return 1;
    return rule_AddId(id, list->room, list->room_size, &list->items, &list->count);
}

bool rule_ListHas(const IdList* list, WORD id)
{
    for (WORD i = 0; list && i < list->count; ++i)
        if (list->items[i] == id)
            return true;
    return false;
}

// Leaves an empty list that can be filled again, as the room size is kept.
void rule_FreeIdList(IdList* list)
{
    free_heap(list->room, &list->items);
    list->count = 0;
}

ChangeList* rule_CreateChangeList()
{
    // Zeroed memory matters: the reset looks at the three storage pointers and must find null, not
    // garbage.
    auto* list = static_cast<ChangeList*>(std::calloc(1, sizeof(ChangeList)));
    if (list)
        rule_ResetChangeList(list);
    return list;
}

WORD rule_ResetChangeList(ChangeList* list)
{
    if (!list)
        return 1;
    free_heap(list->room1, &list->list1);
    free_heap(list->room2, &list->list2);
    free_heap(list->room3, &list->list3);
    // The heap blocks are released first, since clearing the struct wipes their pointers; the
    // pointers to the inline rooms are then set again.
    std::memset(list, 0, sizeof(*list));
    list->list1 = list->room1;
    list->list2 = list->room2;
    list->list3 = list->room3;
    return 0;
}

// Here 1 means the list was freed and 0 that there was none, the reverse of the error codes used
// by its neighbours.
WORD rule_FreeChangeList(ChangeList* list)
{
    if (!list)
        return 0;
    rule_ResetChangeList(list);
    std::free(list);
    return 1;
}

WORD rule_CopyChangeList(ChangeList* to, const ChangeList* from)
{
    if (!to || !from)
        return 1;
    // Empties the target before the source is read, so the two must be different objects. If a
    // later list fails to copy, the target keeps what was copied before.
    rule_ResetChangeList(to);
    to->sheet_word = from->sheet_word;
    to->outcome = from->outcome;
    to->involved = from->involved;
    WORD code = copy_list(to->room1, 8, &to->list1, &to->count1, from->list1, from->count1);
    if (!code)
        code = copy_list(to->room2, 8, &to->list2, &to->count2, from->list2, from->count2);
    if (!code)
        code = copy_list(to->room3, 20, &to->list3, &to->count3, from->list3, from->count3);
    return code;
}

// The inline sizes 8, 8 and 20 must match those in rule_CopyChangeList. The model rules put fired
// kind 7 numbers in list1, fired kind 8 numbers in list2 and setting ids in list3.
WORD rule_AddToList1(ChangeList* list, WORD id) { return rule_AddId(id, list->room1, 8, &list->list1, &list->count1); }
WORD rule_AddToList2(ChangeList* list, WORD id) { return rule_AddId(id, list->room2, 8, &list->list2, &list->count2); }
WORD rule_AddToList3(ChangeList* list, WORD id) { return rule_AddId(id, list->room3, 20, &list->list3, &list->count3); }

// Outcome 3 (300) gives way to code 1 (800), and a later code 2 (500) leaves 1 in place. An
// unlisted code weighs -1 and cannot win, while an unlisted current outcome counts as 0.
void rule_KeepHigherPriority(WORD* outcome, WORD code)
{
    if (!outcome || code == 0)
        return;
    int next = weight_of(code);
    int current = weight_of(*outcome);
    if (current < 0)
        current = 0;
    if (next > current)
        *outcome = code;
}

namespace {

bool known_type(WORD type) { return (type >= 1 && type <= 6) || type == 8 || type == 10; }

// Copies the bytes out rather than casting, so the cell need not be aligned; types other than 2
// read four bytes.
LONG signed_of(WORD type, const void* v)
{
    switch (type) {
    case 2: { SHORT s; std::memcpy(&s, v, 2); return s; }
    default: { LONG l; std::memcpy(&l, v, 4); return l; }
    }
}

DWORD unsigned_of(WORD type, const void* v)
{
    switch (type) {
    case 3: { WORD w; std::memcpy(&w, v, 2); return w; }
    case 8: return *static_cast<const BYTE*>(v);
    default: { DWORD d; std::memcpy(&d, v, 4); return d; }
    }
}

// The setting's value v stands on the left and the constant c on the right: op 3 with v = 5 and c
// = 7 holds.
template <typename T>
WORD relation(int op, T v, T c)
{
    bool holds = false;
    switch (op) {
    case 2: holds = v != c; break;
    case 3: holds = v < c; break;
    case 4: holds = v <= c; break;
    case 5: holds = v > c; break;
    case 6: holds = v >= c; break;
    default: holds = v == c; break;  // 0, 1, 7, 8, 10, 11, 12
    }
    return holds ? RULE_CMP_HOLDS : RULE_CMP_FAILS;
}

// Compares code units, so case matters and no locale is involved.
int wide_compare(const WCHAR* a, const WCHAR* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

}  // namespace

// The checks run from missing data through unknown and differing types to an unsuitable operator,
// each with its own code. Numbers are not converted here; callers bring both sides to one type
// first.
WORD rule_CompareValue(int op, WORD c_type, const void* c, WORD v_type, const void* v)
{
    if (!c || !v)
        return RULE_CMP_MISSING;
    if (!known_type(c_type) || !known_type(v_type))
        return RULE_CMP_BAD_TYPE;
    if (c_type != v_type)
        return RULE_CMP_TYPES_DIFFER;
    // Operator 9 has no comparison of two values; rule_EvalCondition handles it before it gets
    // this far.
    if (op == 9 || op > 12 || op < 0)
        return RULE_CMP_NOT_FOR_TYPE;
    bool ordered = op >= 3 && op <= 6;
    if ((c_type == 1 || c_type == 6) && ordered)
        return RULE_CMP_NOT_FOR_TYPE;
    switch (c_type) {
    case 6: {
        const WCHAR* cs = rule_ValueText(c);
        const WCHAR* vs = rule_ValueText(v);
        if (!cs || !vs)
            return RULE_CMP_MISSING;
        // The text difference is compared with 0, so equal and unequal work through the same
        // template.
        return relation(op, wide_compare(vs, cs), 0);
    }
    case 1: {
        // Both sides are reduced to true or false first, so 1 and -1 count as equal.
        bool cb = signed_of(4, c) != 0, vb = signed_of(4, v) != 0;
        return relation(op, vb, cb);
    }
    case 2: case 4: case 10:
        return relation(op, signed_of(c_type, v), signed_of(c_type, c));
    default:
        return relation(op, unsigned_of(c_type, v), unsigned_of(c_type, c));
    }
}
