// The tree view: its items under their parents, the messages that change and read them, and
// its picture.
#include "platform/ui/tree_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/ui/control_state.h"
#include "platform/ui/draw_kit.h"
#include "platform/ui/window_table.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// One node, kept in TreeState::items under its handle. The links are handles and run both ways, so
// `parent` and the parent's `children` must be changed together.
struct TreeItem {
    std::u16string text;
    LPARAM param = 0;
    HTREEITEM parent = nullptr;  // null for the root's items
    std::vector<HTREEITEM> children;
    bool expanded = false;
};

// The whole data of one tree. An item's handle stands once in its level's list, which is `roots`
// or its parent's `children`; insert and erase_item keep that in step with `items`. walk relies on
// it, since its at() throws for an unknown handle.
struct TreeState : ControlState {
    std::map<HTREEITEM, TreeItem> items;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    HTREEITEM first_shown = nullptr;  // null: the first root
    // The handle for the next item, raised by 0x10 each time: 0x100, 0x110, 0x120. A deleted
    // item's handle is not given out again until the whole state is reset.
    ULONG_PTR next = 0x100;
};

// The list that orders the items under `parent`, to be changed in place. The parent must be null
// or a known item, since items[] would otherwise create an empty one.
std::vector<HTREEITEM>& siblings_of(TreeState& s, HTREEITEM parent)
{
    return parent == nullptr ? s.roots : s.items[parent].children;
}

bool is_item(const TreeState& s, HTREEITEM item)
{
    return item != nullptr && s.items.count(item) != 0;
}

// Depth first from the roots; only below expanded items when `shown`.
void walk(const TreeState& s, const std::vector<HTREEITEM>& level, int depth, bool shown,
          std::vector<std::pair<HTREEITEM, int>>& out)
{
    for (HTREEITEM h : level) {
        const TreeItem& item = s.items.at(h);
        out.emplace_back(h, depth);
        // With `shown`, a collapsed item is listed itself but its subtree is passed over.
        if (!shown || item.expanded)
            walk(s, item.children, depth + 1, shown, out);
    }
}

// The items shown, from the first one shown, with their depths.
std::vector<std::pair<HTREEITEM, int>> shown_rows(const TreeState& s)
{
    std::vector<std::pair<HTREEITEM, int>> rows;
    walk(s, s.roots, 0, true, rows);
    // When first_shown is null, or hidden below a collapsed parent, the search finds nothing and
    // the list stays whole.
    auto first = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == s.first_shown; });
    if (first != rows.end())
        rows.erase(rows.begin(), first);
    return rows;
}

void erase_item(TreeState& s, HTREEITEM h)
{
    auto it = s.items.find(h);
    if (it == s.items.end())
        return;
    // A copy is walked, because each recursive call removes its handle from this very list.
    for (HTREEITEM child : std::vector<HTREEITEM>(it->second.children))
        erase_item(s, child);
    std::vector<HTREEITEM>& level = siblings_of(s, it->second.parent);
    level.erase(std::remove(level.begin(), level.end(), h), level.end());
    if (s.selected == h)
        s.selected = nullptr;
    if (s.first_shown == h)
        s.first_shown = nullptr;
    // Erased last, because `it` supplies the children and the parent above.
    s.items.erase(h);
}

HTREEITEM insert(TreeState& s, const TVINSERTSTRUCTW* in)
{
    if (in == nullptr)
        return nullptr;
    // Null stands for the root level from here on, so a null hParent means the root as well as
    // TVI_ROOT does.
    HTREEITEM parent = in->hParent == TVI_ROOT ? nullptr : in->hParent;
    if (parent != nullptr && !is_item(s, parent))
        return nullptr;
    TreeItem item;
    item.parent = parent;
    if ((in->item.mask & TVIF_TEXT) && in->item.pszText != nullptr)
        item.text = in->item.pszText;
    if (in->item.mask & TVIF_PARAM)
        item.param = in->item.lParam;
    if (in->item.mask & TVIF_STATE)
        item.expanded = (in->item.state & in->item.stateMask & TVIS_EXPANDED) != 0;
    auto handle = reinterpret_cast<HTREEITEM>(s.next);
    s.next += 0x10;
    std::vector<HTREEITEM>& level = siblings_of(s, parent);
    auto at = level.end();
    if (in->hInsertAfter == TVI_FIRST) {
        at = level.begin();
    } else if (in->hInsertAfter == TVI_SORT) {
        // Goes before the first greater text, compared by code unit, and so after equal ones: "b"
        // lands between "a" and "c". This presumes a level that is already sorted.
        at = std::find_if(level.begin(), level.end(), [&](HTREEITEM h) { return s.items[h].text > item.text; });
    } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter != nullptr) {
        auto after = std::find(level.begin(), level.end(), in->hInsertAfter);
        // A sibling that is not in this level leaves `at` at the end, so the item is appended.
        if (after != level.end())
            at = after + 1;
    }
    level.insert(at, handle);
    // `level` may refer into the map, and stays valid here because std::map does not move its
    // nodes when one is added.
    s.items[handle] = std::move(item);
    return handle;
}

BOOL get_item(TreeState& s, TVITEMW* out)
{
    if (out == nullptr || !is_item(s, out->hItem))
        return FALSE;
    const TreeItem& item = s.items[out->hItem];
    if ((out->mask & TVIF_TEXT) && out->pszText != nullptr && out->cchTextMax > 0) {
        // One place is kept for the terminator: with cchTextMax 4, "child" becomes "chi".
        const std::size_t n = std::min<std::size_t>(item.text.size(), static_cast<std::size_t>(out->cchTextMax) - 1);
        std::memcpy(out->pszText, item.text.data(), n * sizeof(WCHAR));
        out->pszText[n] = 0;
    }
    if (out->mask & TVIF_PARAM)
        out->lParam = item.param;
    // The state is overwritten whole, whatever stateMask says. Selection is not stored in the item
    // but derived from s.selected.
    if (out->mask & TVIF_STATE)
        out->state = (item.expanded ? TVIS_EXPANDED : 0) | (s.selected == out->hItem ? TVIS_SELECTED : 0);
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = item.children.empty() ? 0 : 1;
    return TRUE;
}

BOOL set_item(TreeState& s, const TVITEMW* in)
{
    if (in == nullptr || !is_item(s, in->hItem))
        return FALSE;
    TreeItem& item = s.items[in->hItem];
    if ((in->mask & TVIF_TEXT) && in->pszText != nullptr)
        item.text = in->pszText;
    if (in->mask & TVIF_PARAM)
        item.param = in->lParam;
    // Just the expanded bit can be changed here, and only when stateMask names it; selection goes
    // through TVM_SELECTITEM.
    if ((in->mask & TVIF_STATE) && (in->stateMask & TVIS_EXPANDED))
        item.expanded = (in->state & TVIS_EXPANDED) != 0;
    return TRUE;
}

HTREEITEM next_item(TreeState& s, WPARAM how, HTREEITEM from)
{
    // These three ignore `from`, so they are answered before it is checked and work with a null
    // item.
    switch (how) {
    case TVGN_ROOT: return s.roots.empty() ? nullptr : s.roots.front();
    case TVGN_CARET: return s.selected;
    case TVGN_FIRSTVISIBLE: return s.first_shown != nullptr ? s.first_shown : next_item(s, TVGN_ROOT, nullptr);
    default: break;
    }
    if (!is_item(s, from))
        return nullptr;
    const TreeItem& item = s.items[from];
    switch (how) {
    case TVGN_PARENT: return item.parent;
    case TVGN_CHILD: return item.children.empty() ? nullptr : item.children.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const std::vector<HTREEITEM>& level = siblings_of(s, item.parent);
        auto at = std::find(level.begin(), level.end(), from);
        if (how == TVGN_NEXT)
            return at + 1 == level.end() ? nullptr : *(at + 1);
        return at == level.begin() ? nullptr : *(at - 1);
    }
    case TVGN_NEXTVISIBLE: {
        std::vector<std::pair<HTREEITEM, int>> rows;
        // Counts from the first root rather than from first_shown, so an item scrolled out above
        // still has a successor. An item under a collapsed parent is not among the rows and yields
        // null.
        walk(s, s.roots, 0, true, rows);
        auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == from; });
        return at == rows.end() || at + 1 == rows.end() ? nullptr : (at + 1)->first;
    }
    default: return nullptr;
    }
}

}  // namespace

LRESULT tree_view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages inside the tree view's range stay here; one without a case answers 0 and does not
    // reach DefWindowProcW.
    if (message < TV_FIRST || message > TVM_SETITEMW)
        return DefWindowProcW(window, message, wparam, lparam);
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    TreeState* s = control_state<TreeState>(window);
    if (s == nullptr)
        return 0;
    // Meaningful just for messages whose lParam is a handle; the insert, get and set cases read it
    // as a structure.
    auto item = reinterpret_cast<HTREEITEM>(lparam);
    switch (message) {
    case TVM_INSERTITEMW:
        return reinterpret_cast<LRESULT>(insert(*s, reinterpret_cast<const TVINSERTSTRUCTW*>(lparam)));
    case TVM_DELETEITEM:
        // Replacing the state drops items, selection and first shown item at once, and handles
        // start again at 0x100.
        if (item == TVI_ROOT || item == nullptr) {
            *s = TreeState{};
            return TRUE;
        }
        if (!is_item(*s, item))
            return FALSE;
        erase_item(*s, item);
        return TRUE;
    case TVM_EXPAND: {
        if (!is_item(*s, item))
            return FALSE;
        TreeItem& t = s->items[item];
        // The mask keeps the low two bits: 1 collapses, 2 expands, 3 toggles. With neither bit set
        // nothing changes and the answer is FALSE.
        const WPARAM how = wparam & TVE_TOGGLE;
        const bool was = t.expanded;
        t.expanded = how == TVE_EXPAND ? true : how == TVE_COLLAPSE ? false : how == TVE_TOGGLE ? !was : was;
        return how != 0 ? TRUE : FALSE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(next_item(*s, wparam, item));
    case TVM_SELECTITEM:
        // Null is accepted: it clears the selection, or takes the view back to the first root.
        if (item != nullptr && !is_item(*s, item))
            return FALSE;
        if (wparam == TVGN_CARET) {
            s->selected = item;
            // The selected item is shown: its parents open.
            for (HTREEITEM p = item != nullptr ? s->items[item].parent : nullptr; p != nullptr; p = s->items[p].parent)
                s->items[p].expanded = true;
            return TRUE;
        }
        if (wparam == TVGN_FIRSTVISIBLE) {
            s->first_shown = item;
            return TRUE;
        }
        return FALSE;
    case TVM_GETITEMW:
        return get_item(*s, reinterpret_cast<TVITEMW*>(lparam));
    case TVM_SETITEMW:
        return set_item(*s, reinterpret_cast<const TVITEMW*>(lparam));
    default:
        return 0;
    }
}

void draw_tree_view(cairo_t* cr, HWND window, double x, double y, double width, double height)
{
    fonts_used();
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    // The cast gives null for a window without a tree's state, which then gets just the empty
    // frame.
    const auto* s = w != nullptr ? dynamic_cast<const TreeState*>(w->control.get()) : nullptr;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.478, 0.478, 0.478);
    cairo_set_line_width(cr, 1);
    // Moved in by half a pixel, so that a line one unit wide covers whole pixels instead of
    // blurring over two.
    cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    if (s == nullptr || w == nullptr) {
        cairo_restore(cr);
        return;
    }
    const bool buttons = (w->style & TVS_HASBUTTONS) != 0;
    const bool root_lines = (w->style & TVS_LINESATROOT) != 0;
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Rows that do not all fit bring the vertical scroll bar, as the real control shows it.
    std::vector<std::pair<HTREEITEM, int>> all_rows;
    walk(*s, s->roots, 0, true, all_rows);
    const std::vector<std::pair<HTREEITEM, int>> rows = shown_rows(*s);
    // Whole rows that fit, less 4 pixels for the margins: a height of 100 gives 96 / 16 = 6. It is
    // at least 1, even for a tiny control.
    const int page = std::max(1, static_cast<int>((height - 4) / kTreeRowHeight));
    const bool bar = static_cast<int>(all_rows.size()) > page;
    if (bar) {
        const double total = static_cast<double>(all_rows.size());
        // The scroll position is the number of rows above the first shown one: 10 rows in all with
        // 7 left gives 3.
        draw_list_scroll_bar(cr, Box{x + width - kScrollBarWidth, y + 1, kScrollBarWidth - 1, height - 2},
                             total - static_cast<double>(rows.size()), page, total);
        cairo_rectangle(cr, x + 1, y + 1, width - kScrollBarWidth - 1, height - 2);
    } else {
        cairo_rectangle(cr, x + 1, y + 1, width - 2, height - 2);
    }
    // Keeps long texts and a partial last row off the border and the scroll bar, until
    // cairo_restore lifts the clip.
    cairo_clip(cr);
    double row_y = y + 2;
    for (const auto& [handle, depth] : rows) {
        if (row_y >= y + height)
            break;
        const TreeItem& item = s->items.at(handle);
        // At depth 1 with lines at the root this is x + 3 + 2 * 19 = x + 41; the extra step makes
        // room for the roots' boxes.
        const double indent = x + 3 + (depth + (root_lines ? 1 : 0)) * kTreeIndent;
        if (buttons && !item.children.empty()) {
            // The box left of the text: minus when the children are shown, plus when not.
            const double bx = std::floor(indent - 14) + 0.5, by = std::floor(row_y + 3) + 0.5;
            cairo_set_source_rgb(cr, 0.478, 0.478, 0.478);
            cairo_rectangle(cr, bx, by, 8, 8);
            cairo_move_to(cr, bx + 2, by + 4);
            cairo_line_to(cr, bx + 6, by + 4);
            if (!item.expanded) {
                cairo_move_to(cr, bx + 4, by + 2);
                cairo_line_to(cr, bx + 4, by + 6);
            }
            cairo_stroke(cr);
        }
        const std::string text = win32::wide_to_utf8(item.text);
        if (s->selected == handle) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, text.c_str(), &extents);
            cairo_set_source_rgb(cr, 0.8, 0.894, 0.969);
            cairo_rectangle(cr, indent, row_y, extents.x_advance + 4, kTreeRowHeight);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        // cairo_show_text starts at the baseline, so the ascent is added to the top of the centred
        // line.
        cairo_move_to(cr, std::floor(indent + 2),
                      std::floor(row_y + (kTreeRowHeight - (font.ascent + font.descent)) / 2 + font.ascent));
        cairo_show_text(cr, text.c_str());
        row_y += kTreeRowHeight;
    }
    cairo_restore(cr);
}

}  // namespace ui_internal

namespace ui {

std::vector<TreeViewItem> tree_view_items(HWND tree, bool shown_only)
{
    std::lock_guard<std::recursive_mutex> guard(ui_internal::table_lock());
    ui_internal::Window* w = ui_internal::find_window(tree);
    const auto* s = w != nullptr ? dynamic_cast<const ui_internal::TreeState*>(w->control.get()) : nullptr;
    std::vector<TreeViewItem> out;
    if (s == nullptr)
        return out;
    std::vector<std::pair<HTREEITEM, int>> rows;
    if (shown_only)
        rows = ui_internal::shown_rows(*s);
    else
        ui_internal::walk(*s, s->roots, 0, false, rows);
    // The handles in `rows` are resolved and the texts copied under the lock, so the result stays
    // valid after it is released.
    for (const auto& [handle, depth] : rows) {
        const ui_internal::TreeItem& item = s->items.at(handle);
        out.push_back({item.text, depth, item.expanded, !item.children.empty(), s->selected == handle, item.param});
    }
    return out;
}

}  // namespace ui
