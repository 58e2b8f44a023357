// The three stores of a sheet's pages: small records of the edit controls (store 0), the
// bitmaps (1) and the icons of the owner-drawn lists and icon views (2), by key (usually a
// control id) and page window. Their users own the data; the stores own the nodes.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct KeyedList;

constexpr int PAGE_STORE_EDITS = 0;
constexpr int PAGE_STORE_BITMAPS = 1;
constexpr int PAGE_STORE_ICONS = 2;

struct PageStoreNode {
    int key;
    void* data;
};

// Store n of the window's sheet record, or null.
KeyedList* GetPageStore(int n, HWND window);
PageStoreNode* PageStoreFind(int n, HWND window, int key, HWND page);
// 2 when the key is present, 0 added, -1 on failure.
int PageStoreAdd(int n, HWND window, int key, HWND page, void* data);
// Frees the node, not its data: 1, or 0 when there is none.
int PageStoreRemove(int n, HWND window, int key, HWND page);
