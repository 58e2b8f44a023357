// Control states: created per control and page, found through the page's sheet record.
#include "driver_ui/sheet/ctrl_states.h"

#include <cstdlib>

#include "driver_core/base/keyed_list.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/msg_context.h"

namespace {

// Widening through the signed type extends the sign, so an id of -1 becomes 0xFFFFFFFFFFFFFFFF.
// Adding, finding and removing must all build the key this way, or a state would not be found
// again.
ULONGLONG key_of(int ctrl_id)
{
    return static_cast<ULONGLONG>(static_cast<LONGLONG>(ctrl_id));
}

ULONGLONG subkey_of(HWND page)
{
    return reinterpret_cast<ULONGLONG>(page);
}

// Null while the page has no sheet record, or the record has no runtime yet.
KeyedList* states_of(HWND page)
{
    SheetRecord* record = GetPageData(page);
    return record != nullptr && record->runtime != nullptr ? record->runtime->ctrl_states : nullptr;
}

CtrlLinkEntry* entry_at(HWND page, const CtrlInfo* ctrl, int n)
{
    CtrlState* state = FindCtrlState(page, ctrl);
    // The entries array holds exactly link_count elements, so this test guards each indexed
    // access. It also lets callers pass the answer of GetCtrlCurLink unchecked: the -1 given
    // without a state ends here as null.
    if (state == nullptr || state->entries == nullptr || n < 0 || n >= ctrl->link_count)
        return nullptr;
    return &state->entries[n];
}

}  // namespace

int CreateCtrlState(HWND page, const CtrlInfo* ctrl, KeyedList* states)
{
    if (ctrl == nullptr || states == nullptr)
        return -1;
    if (KeyedListFind(states, key_of(ctrl->ctrl_id), subkey_of(page)) != nullptr)
        return 2;
    // Zeroed memory leaves each link's type, size and value bytes at 0 until a value is read.
    auto* state = static_cast<CtrlState*>(std::calloc(1, sizeof(CtrlState)));
    if (state == nullptr)
        return -1;
    state->ctrl_id = ctrl->ctrl_id;
    state->cur_link = kNoLink;
    if (ctrl->link_count > 0) {
        state->entries =
            static_cast<CtrlLinkEntry*>(std::calloc(static_cast<std::size_t>(ctrl->link_count), sizeof(CtrlLinkEntry)));
        if (state->entries == nullptr) {
            std::free(state);
            return -1;
        }
        for (int i = 0; i < ctrl->link_count; ++i) {
            // Zero would name the first option of the list, so "not found" has to be written
            // explicitly.
            state->entries[i].option_index = -1;
            state->entries[i].link.func_id = ctrl->links != nullptr ? ctrl->links[i].func_id : 0;
        }
    }
    // The list takes the state over only on success; until then both blocks belong to this
    // function and are freed here.
    if (!KeyedListAdd(states, key_of(ctrl->ctrl_id), subkey_of(page), state)) {
        std::free(state->entries);
        std::free(state);
        return -1;
    }
    return 0;
}

void FreeCtrlState(HWND page, int ctrl_id, KeyedList* states)
{
    auto* state = static_cast<CtrlState*>(KeyedListFind(states, key_of(ctrl_id), subkey_of(page)));
    if (state == nullptr)
        return;
    // Taken out of the list before it is freed, so that the list is not left with a dangling
    // pointer.
    KeyedListRemove(states, key_of(ctrl_id), subkey_of(page));
    FreeCtrlStateRecord(state);
}

void FreeCtrlStateRecord(CtrlState* state)
{
    if (state == nullptr)
        return;
    // The entries go first, as their address is kept in the state itself.
    std::free(state->entries);
    std::free(state);
}

CtrlState* FindCtrlState(HWND page, const CtrlInfo* ctrl)
{
    if (ctrl == nullptr)
        return nullptr;
    return static_cast<CtrlState*>(KeyedListFind(states_of(page), key_of(ctrl->ctrl_id), subkey_of(page)));
}

int GetCtrlCurLink(HWND page, const CtrlInfo* ctrl)
{
    // A control of one link has no choice to make, whatever its state.
    if (ctrl != nullptr && ctrl->link_count == 1)
        return 0;
    CtrlState* state = FindCtrlState(page, ctrl);
    return state != nullptr ? state->cur_link : -1;
}

int SetCtrlCurLink(HWND page, const CtrlInfo* ctrl, int n)
{
    CtrlState* state = FindCtrlState(page, ctrl);
    // FindCtrlState answers null for a null ctrl, so ctrl->link_count is read only when ctrl is
    // valid. With 3 links, 0 to 2 and kNoLink are accepted, and 3 is refused.
    if (state == nullptr || (n != kNoLink && (n < 0 || n >= ctrl->link_count)))
        return 0;
    state->cur_link = n;
    return 1;
}

LONG GetCtrlLinkOption(HWND page, const CtrlInfo* ctrl, int n)
{
    CtrlLinkEntry* entry = entry_at(page, ctrl, n);
    return entry != nullptr ? entry->option_index : -1;
}

LONG GetCtrlCurOptionIndex(HWND page, const CtrlInfo* ctrl)
{
    return GetCtrlLinkOption(page, ctrl, GetCtrlCurLink(page, ctrl));
}

WORD GetCtrlCurFuncId(HWND page, const CtrlInfo* ctrl)
{
    CtrlLinkEntry* entry = entry_at(page, ctrl, GetCtrlCurLink(page, ctrl));
    return entry != nullptr ? entry->link.func_id : 0;
}

LinkState* CtrlLinkAt(const MsgContext* context, const CtrlInfo* ctrl, int n)
{
    CtrlLinkEntry* entry = context != nullptr ? entry_at(MsgCtxGetWindow(context), ctrl, n) : nullptr;
    // The pointer leads into the state's entries array and is good only until that state is freed.
    return entry != nullptr ? &entry->link : nullptr;
}

LinkState* CtrlCurLink(HWND page, const CtrlInfo* ctrl)
{
    CtrlLinkEntry* entry = entry_at(page, ctrl, GetCtrlCurLink(page, ctrl));
    return entry != nullptr ? &entry->link : nullptr;
}

int LinkGetInfo(LinkState* link, WORD* func_id, WORD* type, LONG* size, void** value)
{
    if (link == nullptr)
        return 0;
    // Each output is optional; a null pointer skips that field.
    if (func_id != nullptr)
        *func_id = link->func_id;
    if (type != nullptr)
        *type = link->value_type;
    if (size != nullptr)
        *size = link->value_size;
    // This is the address of the link's own value bytes, not a copy. For a text those bytes hold a
    // pointer to it, so the caller has to dereference once more.
    if (value != nullptr)
        *value = link->value;
    return 1;
}

WORD LinkGetFuncId(const LinkState* link)
{
    return link != nullptr ? link->func_id : 0;
}

WORD LinkGetType(const LinkState* link)
{
    return link != nullptr ? link->value_type : 0;
}

void* LinkGetValuePtr(LinkState* link)
{
    return link != nullptr ? link->value : nullptr;
}
