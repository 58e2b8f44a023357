// Rule data for the linked partners: 267 -> 325, 320 -> 326 and 341 -> 344.
#include "settings_items/linked_rules.h"

#include <cstddef>

namespace {

// Table lookups turn a value written to one item into the value its partner item takes. For 267 a
// single map gives the answer. For 320 and 341 the answer also depends on a state, so the caller
// first matches dmOrientation and item 295 to a state and then passes that state to the compute
// call. A lookup without a result returns false and leaves the output as it was; the tables are
// constant, so calls share no state.
struct ValueMap {
    WORD value;
    WORD partner;
};

// New value of 267 -> value of 325.
const ValueMap kLayoutKindMap[] = {
    {0, 0}, {1, 3}, {3, 3}, {2, 4}, {7, 4}, {4, 2}, {8, 2}, {5, 1}, {6, 1},
};

// One row of the 320 / 341 tables. Rows with any_state apply whatever the orientation.
struct LinkedRow {
    WORD value;
    bool any_state;
    WORD in_state_a;
    WORD in_state_b;
};

const LinkedRow kRowsOf320[] = {
    {0, true, 0x0000, 0x0000},  {3, false, 0x0101, 0x0303}, {5, false, 0x0404, 0x0101},
    {7, false, 0x0202, 0x0404}, {1, false, 0x0303, 0x0202}, {4, false, 0x0104, 0x0103},
    {2, false, 0x0103, 0x0203}, {6, false, 0x0204, 0x0104}, {8, false, 0x0203, 0x0204},
    {9, true, 0x0606, 0x0606},  {10, true, 0x0707, 0x0707}, {11, true, 0x0808, 0x0808},
};

const LinkedRow kRowsOf341[] = {
    {0, true, 0x0000, 0x0000},  {2, false, 0x0101, 0x0303}, {3, false, 0x0404, 0x0101},
    {4, false, 0x0202, 0x0404}, {1, false, 0x0303, 0x0202}, {5, true, 0x0606, 0x0606},
};

// Groups of item 295: 1 holds 1, 4, 16; 2 holds 2, 8, 32.
struct StateRule {
    SHORT orientation;
    int group;
    LinkState state;
};

const StateRule kStateRules[] = {
    {1, 1, LINK_STATE_A},
    {2, 2, LINK_STATE_A},
    {1, 2, LINK_STATE_B},
    {2, 1, LINK_STATE_B},
};

int group_of_295(DWORD value) {
    switch (value) {
    case 1: case 4: case 16: return 1;
    case 2: case 8: case 32: return 2;
    default: return 0;
    }
}

// The array size is deduced from the argument, so rows can be added without changing a count. In
// the 320 table, value 3 gives 0x0101 in state A and 0x0303 in state B.
template <std::size_t N>
bool find_row(const LinkedRow (&rows)[N], DWORD value, LinkState state, WORD* out) {
    for (const LinkedRow& row : rows) {
        if (row.value != value) continue;
        if (row.any_state) { *out = row.in_state_a; return true; }
        if (state == LINK_STATE_A) { *out = row.in_state_a; return true; }
        if (state == LINK_STATE_B) { *out = row.in_state_b; return true; }
        // Without a state, rows that depend on it give no value; rows with any_state, such as 9,
        // have already returned.
        return false;
    }
    return false;
}

}  // namespace

bool dma_MapLinkedValue(DWORD value, WORD* out_partner) {
    for (const ValueMap& map : kLayoutKindMap) {
        if (map.value == value) {
            *out_partner = map.partner;
            return true;
        }
    }
    return false;
}

LinkState dma_MatchLinkRule(SHORT orientation, DWORD item_295) {
    // An unlisted value gives group 0, which no rule holds, so it ends as LINK_NO_STATE.
    // Orientation 1 with value 4 gives group 1 and state A.
    int group = group_of_295(item_295);
    for (const StateRule& rule : kStateRules)
        if (rule.orientation == orientation && rule.group == group) return rule.state;
    return LINK_NO_STATE;
}

bool dma_ComputeLinkedValue(WORD source_item, DWORD value, LinkState state, WORD* out_partner) {
    if (source_item == 320) return find_row(kRowsOf320, value, state, out_partner);
    if (source_item == 341) return find_row(kRowsOf341, value, state, out_partner);
    return false;
}
