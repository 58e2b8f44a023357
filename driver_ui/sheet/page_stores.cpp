// The per-page stores of a sheet record.
#include "driver_ui/sheet/page_stores.h"

#include <cstdlib>

#include "driver_core/base/keyed_list.h"
#include "driver_core/settings/sheet_state.h"

namespace {

// Keeps small records per page, each addressed by a control key and a page window together. The
// window argument only picks the sheet record whose stores are used, while the page argument is
// the second half of the key. Adding and removing both start with the same find, so a pair is held
// at most once.
ULONGLONG key_of(int key)
{
    return static_cast<ULONGLONG>(static_cast<LONGLONG>(key));
}

}  // namespace

KeyedList* GetPageStore(int n, HWND window)
{
    SheetRecord* record = GetPageData(window);
    if (record == nullptr || n < 0 || n >= kPageStoreCount)
        return nullptr;
    return record->page_stores[n];
}

PageStoreNode* PageStoreFind(int n, HWND window, int key, HWND page)
{
    return static_cast<PageStoreNode*>(KeyedListFind(GetPageStore(n, window), key_of(key), reinterpret_cast<ULONGLONG>(page)));
}

int PageStoreAdd(int n, HWND window, int key, HWND page, void* data)
{
    KeyedList* store = GetPageStore(n, window);
    if (store == nullptr)
        return -1;
    if (PageStoreFind(n, window, key, page) != nullptr)
        return 2;
    auto* node = static_cast<PageStoreNode*>(std::malloc(sizeof(PageStoreNode)));
    if (node == nullptr)
        return -1;
    node->key = key;
    node->data = data;
    // The node belongs to the store only once the list has taken it; until then it is freed here.
    if (!KeyedListAdd(store, key_of(key), reinterpret_cast<ULONGLONG>(page), node)) {
        std::free(node);
        return -1;
    }
    return 0;
}

int PageStoreRemove(int n, HWND window, int key, HWND page)
{
    PageStoreNode* node = PageStoreFind(n, window, key, page);
    if (node == nullptr)
        return 0;
    // Taken out of the list first, so that no later find returns the freed node.
    KeyedListRemove(GetPageStore(n, window), key_of(key), reinterpret_cast<ULONGLONG>(page));
    std::free(node);
    return 1;
}
