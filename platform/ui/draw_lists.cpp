// The pictures of list boxes and combo boxes: their entries drawn plainly with their texts
// at the tab stops, the selection marked, or each shown entry drawn by the owner; a combo
// box's field with its arrow, and its list under it while dropped.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/draw_kit.h"
#include "platform/ui/list_state.h"
#include "platform/ui/paint_state.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {
namespace {

// Pixels between an entry's left edge and its text; tab positions are measured from after this
// gap.
constexpr int kTextIndent = 2;
constexpr int kDefaultTabStop = 32;  // dialog units

// One entry's text with its tabs at the stops (pixels from the entry's left).
void draw_entry_text(cairo_t* cr, const ListModel& list, const std::u16string& text, bool tabs, Box b, Colour ink)
{
    // Stops are kept in dialog units, four to a horizontal base unit, so a stop at 32 lies eight
    // base units in.
    std::vector<double> stops;
    for (int du : list.tab_stops) stops.push_back(du * kDialogBaseUnitX / 4.0);
    // A single stop is a repeating interval, not one position; with no stops the interval is the
    // default one.
    const double every = (list.tab_stops.size() == 1 ? list.tab_stops[0] : kDefaultTabStop) * kDialogBaseUnitX / 4.0;
    double x = b.x + kTextIndent;
    std::size_t start = 0;
    // Each pass draws the piece up to the next tab and moves x past it; the piece after the last
    // tab ends the loop. Two tabs in a row give an empty piece of no width, which still moves on.
    for (;;) {
        const std::size_t end = text.find(u'\t', start);
        const std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        draw_text(cr, win32::wide_to_utf8(part), x, b.y, b.x + b.width - x, b.height, Align::left, ink);
        if (end == std::u16string::npos)
            return;
        cairo_text_extents_t e;
        cairo_text_extents(cr, win32::wide_to_utf8(part).c_str(), &e);
        // Measured from where the text starts, like the stops, so the two compare directly. The
        // advance is used rather than the ink's width because it counts trailing spaces.
        const double reached = x + e.x_advance - b.x - kTextIndent;
        double next = 0;
        if (!tabs) {
            next = reached + 4;  // a tab without stops is a space
        } else if (list.tab_stops.size() > 1) {
            // The first stop past the text; past the last stop a tab is a space.
            next = reached + 4;
            // The stops are tried in list order, so they must ascend for this to find the nearest
            // one.
            for (double stop : stops)
                if (stop > reached) {
                    next = stop;
                    break;
                }
        } else {
            // Adding one after the floor makes a tab always move forward: with an interval of 50,
            // text reaching 30 goes on at 50, and text reaching exactly 50 goes on at 100.
            next = (std::floor(reached / every) + 1) * every;
        }
        x = b.x + kTextIndent + next;
        start = end + 1;
    }
}

// The entries of a list from its top in the box, each its own height.
void draw_entries(cairo_t* cr, const Window& w, const ListModel& list, Box b, bool tabs, bool enabled)
{
    double y = b.y;
    // A negative top starts at the first entry. The loop ends at the first entry that begins at or
    // below the bottom edge, so one that straddles the edge is still drawn.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, list.top)); i < list.items.size() && y < b.y + b.height;
         ++i) {
        const double h = list.items[i].height;
        // No entry matches a selection of -1, so nothing is marked then.
        const bool selected = static_cast<int>(i) == list.selected;
        if (selected)
            fill_rect(cr, b.x, y, b.width, h, enabled ? kHighlight : kEtched);
        draw_entry_text(cr, list, list.items[i].text, tabs, Box{b.x, y, b.width, h},
                        selected ? kWhite : enabled ? kBlack : kGreyText);
        y += h;
    }
    (void)w;
}

// A list box with WS_VSCROLL whose entries do not all fit shows its vertical bar.
bool list_shows_bar(const Window& w, const ListModel& list, double height)
{
    if (!(w.style & WS_VSCROLL))
        return false;
    // Entries may differ in height, so the heights are summed. The 2 taken off is the border above
    // and below: five entries of 16 fit a box 82 high (80 against 80), but in one 81 high they
    // need the bar.
    double rows = 0;
    for (const ListItem& item : list.items)
        rows += item.height;
    return rows > height - 2;
}

// What the owner draws: the entries shown, or the empty list's focus.
struct OwnerItem {
    // The entry's index, or -1 as an unsigned number when there is no entry.
    UINT id;
    UINT action;
    UINT state;
    RECT rect;
    ULONG_PTR data;
};

// Copies out all that the owner's messages need, so that they can be sent once the table's lock is
// released. The rectangles are in the coordinates of `area`.
std::vector<OwnerItem> shown_entries(const ListModel& list, RECT area, UINT base_state, bool focused)
{
    std::vector<OwnerItem> out;
    LONG y = area.top;
    for (std::size_t i = static_cast<std::size_t>(std::max(0, list.top)); i < list.items.size() && y < area.bottom;
         ++i) {
        const LONG h = static_cast<LONG>(list.items[i].height);
        UINT state = base_state;
        if (static_cast<int>(i) == list.selected)
            state |= ODS_SELECTED;
        // The caret entry has the focus, or the selected one while the caret is negative; if both
        // are negative, none has.
        if (focused && static_cast<int>(i) == (list.caret >= 0 ? list.caret : list.selected))
            state |= ODS_FOCUS;
        out.push_back({static_cast<UINT>(i), ODA_DRAWENTIRE, state, RECT{area.left, y, area.right, y + h},
                       list.items[i].data});
        y += h;
    }
    // An empty list with the focus still sends one item, one entry high, so that the owner can
    // show the focus there.
    if (list.items.empty() && focused)
        out.push_back({static_cast<UINT>(-1), ODA_FOCUS, base_state | ODS_FOCUS,
                       RECT{area.left, area.top, area.right, area.top + static_cast<LONG>(list.item_height)}, 0});
    return out;
}

// Sends each item to the parent as WM_DRAWITEM. This runs the parent's own procedure, so both
// callers let their guard on the table go first. `dc_part` is the part the DC lies over, and the
// item rectangles are relative to it.
void send_owner_items(HWND window, UINT type, const std::vector<OwnerItem>& items, RECT dc_part)
{
    HWND parent = GetParent(window);
    if (parent == nullptr || items.empty())
        return;
    HDC dc = open_picture_dc(window, dc_part);
    if (dc == nullptr)
        return;
    // The list hands its owner a DC with its font, each item clipped to its own rectangle, so
    // a long text never runs over the field's arrow or the next entry.
    if (HFONT font = control_font(window))
        SelectObject(dc, font);
    const UINT id = static_cast<UINT>(GetDlgCtrlID(window));
    for (const OwnerItem& item : items) {
        // Clips only ever shrink, so without a save and restore for each item the second entry's
        // clip, intersected with the first's, would be empty. The restore also undoes fonts and
        // colours the owner selected.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, item.rect.left, item.rect.top, item.rect.right, item.rect.bottom);
        // The structure lives on the stack, which is enough because SendMessageW returns only
        // after the parent has handled it.
        DRAWITEMSTRUCT d{type, id, item.id, item.action, item.state, window, dc, item.rect, item.data};
        SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&d));
        RestoreDC(dc, saved);
    }
    close_picture_dc(dc);
}

// The field runs from 3 pixels in to the arrow's left edge. The lower bound of 3 keeps a very
// small combo box from giving an inverted rectangle.
RECT field_item_rect(const RECT& client)
{
    return RECT{3, 3, std::max<LONG>(3, client.right - kComboArrowWidth - 1), std::max<LONG>(3, client.bottom - 3)};
}

}  // namespace

void draw_listbox(cairo_t* cr, const Window& w, Box b)
{
    const bool enabled = !(w.style & WS_DISABLED);
    fill_rect(cr, b.x, b.y, b.width, b.height, kWhite);
    frame_rect(cr, b.x, b.y, b.width, b.height, kBorder);
    // Without list state the control stays an empty framed box.
    const auto* s = dynamic_cast<const ListBoxState*>(w.control.get());
    if (s == nullptr)
        return;
    double width = b.width - 2;
    if (list_shows_bar(w, s->list, b.height)) {
        width -= kScrollBarWidth;
        // Whole entries that fit, by the list's common height: a box 100 high with entries of 16
        // shows floor(98 / 16) = 6. An item height of 0 counts as 1 to avoid dividing by zero.
        const double page = std::floor((b.height - 2) / std::max(1u, s->list.item_height));
        draw_list_scroll_bar(cr, Box{b.x + 1 + width, b.y + 1, static_cast<double>(kScrollBarWidth), b.height - 2},
                             std::max(0, s->list.top), page, static_cast<double>(s->list.items.size()));
    }
    // The background, border and bar are drawn here for owner-drawn lists too; their entries come
    // from draw_list_owner_items.
    if (list_owner_drawn(w.style, false))
        return;
    draw_entries(cr, w, s->list, Box{b.x + 1, b.y + 1, width, b.height - 2}, (w.style & LBS_USETABSTOPS) != 0,
                 enabled);
}

void draw_combo(cairo_t* cr, HWND window, const Window& w, Box b)
{
    const bool enabled = !(w.style & WS_DISABLED);
    // The style is a two-bit number, not separate flags, so it is compared whole: CBS_DROPDOWN
    // shares a bit with CBS_DROPDOWNLIST.
    const bool list_only = (w.style & 0x3) == CBS_DROPDOWNLIST;
    fill_rect(cr, b.x, b.y, b.width, b.height, enabled ? kWhite : kFace);
    frame_rect(cr, b.x, b.y, b.width, b.height, kBorder);
    const Box arrow{b.x + b.width - kComboArrowWidth - 1, b.y + 1, static_cast<double>(kComboArrowWidth), b.height - 2};
    fill_rect(cr, arrow.x, arrow.y, arrow.width, arrow.height, kButtonFace);
    draw_arrow(cr, arrow, Arrow::down, enabled ? kBlack : kGreyText);
    const auto* s = dynamic_cast<const ComboState*>(w.control.get());
    // Only a plain drop-down list with a selection has its text drawn here; an owner-drawn field
    // is left to draw_list_owner_items.
    if (s == nullptr || !list_only || list_owner_drawn(w.style, true) || s->list.selected < 0)
        return;
    const bool focused = GetFocus() == window;
    // The width leaves the field ending one pixel short of the arrow.
    const Box field{b.x + 3, b.y + 3, arrow.x - b.x - 4, b.height - 6};
    if (focused)
        fill_rect(cr, field.x, field.y, field.width, field.height, kHighlight);
    draw_text(cr, win32::wide_to_utf8(list_entry_text(s->list, s->list.selected)), field.x + kTextIndent, field.y,
              field.width - kTextIndent, field.height, Align::left, focused ? kWhite : enabled ? kBlack : kGreyText);
}

// Gathers the items under the lock and sends them after it. Windows other than owner-drawn list
// and combo boxes are left alone.
void draw_list_owner_items(PictureTarget& t)
{
    std::vector<OwnerItem> items;
    UINT type = 0;
    RECT part{};
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(t.window);
        if (w == nullptr)
            return;
        const std::u16string kind = upper_class(t.window);
        const bool combo = kind == u"COMBOBOX";
        if ((!combo && kind != u"LISTBOX") || !list_owner_drawn(w->style, combo))
            return;
        RECT client{};
        GetClientRect(t.window, &client);
        part = client;
        const UINT disabled = (w->style & WS_DISABLED) ? ODS_DISABLED : 0;
        const bool focused = GetFocus() == t.window;
        if (const auto* s = dynamic_cast<const ListBoxState*>(w->control.get())) {
            type = ODT_LISTBOX;
            // The same test as in draw_listbox, so the owner's entries stop where the bar begins.
            const LONG bar = list_shows_bar(*w, s->list, client.bottom) ? kScrollBarWidth : 0;
            items = shown_entries(s->list, RECT{1, 1, client.right - 1 - bar, client.bottom - 1}, disabled, focused);
        } else if (const auto* c = dynamic_cast<const ComboState*>(w->control.get());
                   c != nullptr && c->edit == nullptr) {
            // The field: the selected entry, drawn as the field's item.
            type = ODT_COMBOBOX;
            // With nothing selected the field is still sent, as item -1 with data 0, so that the
            // owner can paint it empty.
            const int sel = c->list.selected;
            const bool valid = sel >= 0 && static_cast<std::size_t>(sel) < c->list.items.size();
            items.push_back({static_cast<UINT>(sel), ODA_DRAWENTIRE,
                             ODS_COMBOBOXEDIT | disabled | (focused ? ODS_SELECTED | ODS_FOCUS : 0),
                             field_item_rect(client), valid ? c->list.items[static_cast<std::size_t>(sel)].data : 0});
        }
    }
    send_owner_items(t.window, type, items, part);
}

// Paints the dropped list into t.client, which here is the list's box in the picture, not the
// field's. Plain entries are drawn at once under the lock; owner-drawn ones are collected and sent
// after it.
void draw_dropped_list(PictureTarget& t)
{
    std::vector<OwnerItem> items;
    bool owner = false;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(t.window);
        const auto* s = w != nullptr ? dynamic_cast<const ComboState*>(w->control.get()) : nullptr;
        if (s == nullptr || !s->dropped)
            return;
        const Box b = t.client;
        fill_rect(t.cr, b.x, b.y, b.width, b.height, kWhite);
        frame_rect(t.cr, b.x, b.y, b.width, b.height, kBlack);
        owner = list_owner_drawn(w->style, true);
        if (!owner) {
            // Tabs count as spaces here, and the entries are drawn as enabled whatever the
            // control's style.
            draw_entries(t.cr, *w, s->list, Box{b.x + 1, b.y + 1, b.width - 2, b.height - 2}, false, true);
            return;
        }
        // These rectangles start at the list's own corner, unlike the box above, to match the DC
        // opened over the list. The selected entry is marked, but none carries the focus.
        items = shown_entries(s->list,
                              RECT{1, 1, static_cast<LONG>(b.width) - 1, static_cast<LONG>(b.height) - 1}, 0, false);
    }
    // The dropped list's own coordinates: the DC lies over the list, not the field.
    send_owner_items(t.window, ODT_COMBOBOX, items,
                     RECT{0, 0, static_cast<LONG>(t.client.width), static_cast<LONG>(t.client.height)});
}

}  // namespace ui_internal
