// The keyed list: nodes from the global heap, each added at the head.
#include "driver_core/base/keyed_list.h"

#include "platform/win32/global_memory.h"

int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data)
{
    if (list == nullptr || data == nullptr)
        return 0;
    auto* node = static_cast<KeyedListNode*>(GlobalAlloc(GPTR, sizeof(KeyedListNode)));
    if (node == nullptr)
        return 0;
    *node = {key, subkey, data, list->head};
    list->head = node;
    ++list->count;
    return 1;
}

void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator)
{
    if (list == nullptr || list->head == nullptr) {
        if (iterator != nullptr)
            *iterator = nullptr;
        return nullptr;
    }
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

void* KeyedListGetAt(KeyedList* list, int index)
{
    if (list == nullptr || index < 0 || index >= list->count)
        return nullptr;
    // The head is the newest node: the index-th added lies count - 1 - index nodes in.
    KeyedListNode* node = list->head;
    for (int steps = list->count - 1 - index; node != nullptr && steps > 0; --steps)
        node = node->next;
    return node != nullptr ? node->data : nullptr;
}

void KeyedListFree(KeyedList* list)
{
    if (list == nullptr)
        return;
    for (KeyedListNode* node = list->head; node != nullptr;) {
        KeyedListNode* next = node->next;
        GlobalFree(node);
        node = next;
    }
    list->head = nullptr;
    list->count = 0;
}
