// The keyed list: nodes from the global heap, each added at the head.
#include "driver_core/base/keyed_list.h"

#include "platform/win32/global_memory.h"

namespace {

// Positional calls pass through here before node_at, so its step count is never negative. A count
// of 0 or -1 fails whatever the position.
bool usable_position(const KeyedList* list, int position)
{
    return list != nullptr && list->count > 0 && position >= 0 && position < list->count;
}

// The node at the position and the newer node before it in the chain (none for the head).
KeyedListNode* node_at(KeyedList* list, int position, KeyedListNode** newer)
{
    KeyedListNode* before = nullptr;
    KeyedListNode* node = list->head;
    // The chain runs newest to oldest while positions count from the oldest, hence the reversed
    // step count. With count 3, position 0 takes two steps to the last node, and position 2 takes
    // none and leaves `before` null. The null test stops the walk if the chain is shorter than
    // count.
    for (int steps = list->count - 1 - position; node != nullptr && steps > 0; --steps) {
        before = node;
        node = node->next;
    }
    if (newer != nullptr)
        *newer = before;
    return node;
}

// The newer node must be the direct neighbour of the node, or null when the node is the head; both
// finders supply it in that form. The link is rerouted before GlobalFree because node->next is
// unreadable afterwards.
void unlink(KeyedList* list, KeyedListNode* node, KeyedListNode* newer)
{
    if (newer == nullptr)
        list->head = node->next;
    else
        newer->next = node->next;
    GlobalFree(node);
    --list->count;
}

KeyedListNode* new_node(ULONGLONG key, ULONGLONG subkey, KeyedListNode* next, void* data)
{
    auto* node = static_cast<KeyedListNode*>(GlobalAlloc(GPTR, sizeof(KeyedListNode)));
    if (node != nullptr)
        *node = {key, subkey, next, data};
    return node;
}

}  // namespace

KeyedList* CreateKeyedList()
{
    // GPTR zeroes the block, which already is the empty list: count 0 and a null head.
    return static_cast<KeyedList*>(GlobalAlloc(GPTR, sizeof(KeyedList)));
}

int DestroyKeyedList(KeyedList** list)
{
    if (list == nullptr)
        return 0;
    if (*list != nullptr) {
        KeyedListFree(*list);
        GlobalFree(*list);
        *list = nullptr;
    }
    return 1;
}

int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data)
{
    // Null data is refused so that a null from the find, get and iteration calls can only mean
    // that there is no node.
    if (list == nullptr || data == nullptr)
        return 0;
    KeyedListNode* node = new_node(key, subkey, list->head, data);
    if (node == nullptr)
        return 0;
    // Equal keys are not checked for: the new node hides an older one with the same keys until it
    // is removed. Existing positions stay valid, as they count from the other end.
    list->head = node;
    ++list->count;
    return 1;
}

KeyedListNode* KeyedListFindNode(KeyedList* list, ULONGLONG key, ULONGLONG subkey, KeyedListNode** previous)
{
    if (previous != nullptr)
        *previous = nullptr;
    if (list == nullptr)
        return nullptr;
    KeyedListNode* before = nullptr;
    for (KeyedListNode* node = list->head; node != nullptr; before = node, node = node->next) {
        if (node->key == key && (subkey == KEYED_LIST_ANY_SUBKEY || node->subkey == subkey)) {
            if (previous != nullptr)
                *previous = before;
            return node;
        }
    }
    return nullptr;
}

void* KeyedListFind(KeyedList* list, ULONGLONG key, ULONGLONG subkey)
{
    KeyedListNode* node = KeyedListFindNode(list, key, subkey, nullptr);
    return node != nullptr ? node->data : nullptr;
}

int KeyedListRemove(KeyedList* list, ULONGLONG key, ULONGLONG subkey)
{
    KeyedListNode* previous = nullptr;
    KeyedListNode* node = KeyedListFindNode(list, key, subkey, &previous);
    if (node == nullptr)
        return 0;
    unlink(list, node, previous);
    return 1;
}

void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator)
{
    if (list == nullptr || list->head == nullptr) {
        if (iterator != nullptr)
            *iterator = nullptr;
        return nullptr;
    }
    // The iterator already stands on the following node, so the caller may remove the node just
    // returned, but not the one the iterator holds.
    if (iterator != nullptr)
        *iterator = list->head->next;
    return list->head->data;
}

void* KeyedListNext(KeyedListNode* iterator, KeyedListNode** next)
{
    if (iterator == nullptr) {
        if (next != nullptr)
            *next = nullptr;
        return nullptr;
    }
    if (next != nullptr)
        *next = iterator->next;
    return iterator->data;
}

void* KeyedListGetAt(KeyedList* list, int position)
{
    if (!usable_position(list, position))
        return nullptr;
    KeyedListNode* node = node_at(list, position, nullptr);
    return node != nullptr ? node->data : nullptr;
}

int KeyedListRemoveAt(KeyedList* list, int position)
{
    if (!usable_position(list, position))
        return 0;
    KeyedListNode* newer = nullptr;
    KeyedListNode* node = node_at(list, position, &newer);
    if (node == nullptr)
        return 0;
    unlink(list, node, newer);
    return 1;
}

int KeyedListInsertAt(KeyedList* list, int position, ULONGLONG key, ULONGLONG subkey, void* data)
{
    if (!usable_position(list, position) || data == nullptr)
        return 0;
    KeyedListNode* at = node_at(list, position, nullptr);
    if (at == nullptr)
        return 0;
    // With nodes C, B, A from the head, inserting at position 1 finds B and links the new node
    // between B and A. The new node is then at 1, B at 2 and C at 3.
    KeyedListNode* node = new_node(key, subkey, at->next, data);
    if (node == nullptr)
        return 0;
    at->next = node;
    ++list->count;
    return 1;
}

void KeyedListFree(KeyedList* list)
{
    if (list == nullptr)
        return;
    for (KeyedListNode* node = list->head; node != nullptr;) {
        // The link is saved first because the node is gone after GlobalFree.
        KeyedListNode* next = node->next;
        GlobalFree(node);
        node = next;
    }
    // Resetting both fields leaves an empty list that can be filled or freed again.
    list->head = nullptr;
    list->count = 0;
}
