// The tree view of COMCTL32 ("SysTreeView32"): items with texts and data under parents, each
// parent expanded or collapsed, one item selected and one shown first. The picture shows the
// shown items, the children of an expanded item indented under it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/common_controls.h"

inline LPCWSTR const WC_TREEVIEWW = u"SysTreeView32";

struct TREEITEM_;
using HTREEITEM = TREEITEM_*;

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFD)))

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
static_assert(sizeof(TVITEMW) == 56);

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;       // TVI_ROOT or an item
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
    union {
        TVITEMW item;
        BYTE itemex[80];  // the extended item's room; only its TVITEMW part is read
    };
};
static_assert(sizeof(TVINSERTSTRUCTW) == 96);

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;   // lParam the item, or TVI_ROOT for all
constexpr UINT TVM_EXPAND = TV_FIRST + 2;       // wParam TVE_*, lParam the item
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam TVGN_*, lParam the item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;   // wParam TVGN_CARET or TVGN_FIRSTVISIBLE
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;  // answers the new item, null on failure
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;

constexpr WPARAM TVE_COLLAPSE = 0x0001;
constexpr WPARAM TVE_EXPAND = 0x0002;
constexpr WPARAM TVE_TOGGLE = 0x0003;

constexpr WPARAM TVGN_ROOT = 0x0000;
constexpr WPARAM TVGN_NEXT = 0x0001;
constexpr WPARAM TVGN_PREVIOUS = 0x0002;
constexpr WPARAM TVGN_PARENT = 0x0003;
constexpr WPARAM TVGN_CHILD = 0x0004;
constexpr WPARAM TVGN_FIRSTVISIBLE = 0x0005;
constexpr WPARAM TVGN_NEXTVISIBLE = 0x0006;
constexpr WPARAM TVGN_CARET = 0x0009;

// Each shown item is a row of this many pixels; each level of nesting indents by the next.
constexpr int kTreeRowHeight = 16;
constexpr int kTreeIndent = 19;

namespace ui {

// An item as tests read it, in the tree's order (depth first).
struct TreeViewItem {
    std::u16string text;
    int depth = 0;  // 0 for the root's items
    bool expanded = false;
    bool has_children = false;
    bool selected = false;
    LPARAM param = 0;
};

// Every item of the tree view, or only those shown (under expanded parents, from the first
// shown one); empty for a window that is not a tree view.
std::vector<TreeViewItem> tree_view_items(HWND tree, bool shown_only = false);

}  // namespace ui
