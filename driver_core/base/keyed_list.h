// The keyed list: a singly linked list of data pointers with two keys each, newest first.
// Positions count from the oldest node: position 0 is the last node of the chain, position
// count - 1 the head.
#pragma once

#include "platform/win32/types.h"

struct KeyedListNode {
    ULONGLONG key;
    ULONGLONG subkey;  // 0xFFFF for callers that need one key only
    KeyedListNode* next;  // the next older node
    void* data;           // the caller's; the list never frees it
};
static_assert(sizeof(KeyedListNode) == 32);

struct KeyedList {
    int count;  // -1 marks an unusable list, on which every positional operation fails
    KeyedListNode* head;
};
static_assert(sizeof(KeyedList) == 16);

// A subkey that matches any subkey in a search.
constexpr ULONGLONG KEYED_LIST_ANY_SUBKEY = 0xFFFF;

// A new empty list from the global heap (DestroyKeyedList frees it); none when memory is short.
KeyedList* CreateKeyedList();
// Frees every node and the list, and clears the caller's pointer: 1, also for a pointer to
// no list; 0 for no pointer. The data stay with the caller.
int DestroyKeyedList(KeyedList** list);
// Puts a node at the head: 1, or 0 without a list or data or when memory is short.
int KeyedListAdd(KeyedList* list, ULONGLONG key, ULONGLONG subkey, void* data);
// The newest node with the key and subkey (KEYED_LIST_ANY_SUBKEY matches any), with the node
// before it in the chain in `previous` (none for the head); none when there is no such node.
KeyedListNode* KeyedListFindNode(KeyedList* list, ULONGLONG key, ULONGLONG subkey, KeyedListNode** previous);
// The data of the node KeyedListFindNode finds, or none.
void* KeyedListFind(KeyedList* list, ULONGLONG key, ULONGLONG subkey);
// Unlinks and frees the node KeyedListFindNode finds: 1, or 0 when there is none.
int KeyedListRemove(KeyedList* list, ULONGLONG key, ULONGLONG subkey);
// The newest node's data with the iterator at the next node; none for an empty list.
void* KeyedListFirst(KeyedList* list, KeyedListNode** iterator);
// The iterator's data with the iterator advanced; none at the end.
void* KeyedListNext(KeyedListNode* iterator, KeyedListNode** next);
// The data of the node at the position; none outside 0 .. count - 1.
void* KeyedListGetAt(KeyedList* list, int position);
// Unlinks and frees the node at the position: 1, or 0 outside 0 .. count - 1.
int KeyedListRemoveAt(KeyedList* list, int position);
// A new node that takes the position of an existing node, which moves up by one with every
// newer node (it goes between that node and its older neighbour): 1, or 0 without a node at
// the position (an empty list takes no insertion) or when memory is short.
int KeyedListInsertAt(KeyedList* list, int position, ULONGLONG key, ULONGLONG subkey, void* data);
// Frees the nodes (not their data) of a list the caller holds itself.
void KeyedListFree(KeyedList* list);
