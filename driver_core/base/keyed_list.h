// The keyed list: a singly linked list of data pointers with two keys each, newest first.
#pragma once

#include "platform/win32/types.h"

struct KeyedListNode {
    ULONGLONG key;
    ULONGLONG subkey;
    void* data;
    KeyedListNode* next;
};
struct KeyedList {
    int count;
    KeyedListNode* head;
};
// Puts a node at the head: 1, or 0 without a list or data or when memory is short.
int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data);
// The newest node's data with the iterator at the next node; none for an empty list.
void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator);
// The iterator's data with the iterator advanced; none at the end.
void* KeyedListNext(KeyedListNode* iterator, KeyedListNode** next);
// The data of the index-th node in the order of adding (0 the first added); none past the end.
void* KeyedListGetAt(KeyedList* list, int index);
// Frees the nodes (not their data).
void KeyedListFree(KeyedList* list);
