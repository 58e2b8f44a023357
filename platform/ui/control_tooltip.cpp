// The tooltip window: its tools, the tip of the tool under the mouse shown below the cursor
// and hidden when the mouse leaves it.
#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/win32/resource.h"

namespace ui_internal {
namespace {

// Every tooltip window of the process; guarded by the table's lock.
std::vector<HWND>& tooltips()
{
    // Never deleted, so the list can still be reached while the process is shutting down.
    static auto* list = new std::vector<HWND>;
    return *list;
}

// A tool is known by its window and id together; flags and rectangle play no part, so two tools of
// one window need different ids.
bool same_tool(const ToolTipTool& t, const TOOLINFOW* info)
{
    return t.hwnd == info->hwnd && t.id == info->uId;
}

// The text of a tool as given: a string of its module, or a copy of its text.
std::u16string given_text(const TOOLINFOW* info)
{
    if (info->lpszText == nullptr)
        return {};
    // A value that fits in 16 bits is no pointer but the number of a string resource: 0x0065 asks
    // for string 101 of hinst.
    if ((reinterpret_cast<ULONG_PTR>(info->lpszText) >> 16) == 0) {
        // Cleared first, so a string that can't be loaded comes out empty; a longer one is cut at
        // 511 characters.
        WCHAR buffer[512] = {};
        LoadStringW(info->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info->lpszText)), buffer, 512);
        return buffer;
    }
    return info->lpszText;
}

void copy_text(const std::u16string& text, LPWSTR out, std::size_t room)
{
    // An out that fits in 16 bits is taken for a string number left in lpszText, not for a buffer
    // to write to.
    if (out == nullptr || room == 0 || (reinterpret_cast<ULONG_PTR>(out) >> 16) == 0)
        return;
    // room counts the closing zero: a text of 100 characters with room for 80 gives 79 and the
    // zero.
    const std::size_t n = std::min(room - 1, text.size());
    std::copy(text.begin(), text.begin() + static_cast<long>(n), out);
    out[n] = 0;
}

// The size check is left to the callers: info must be non-null and at least kToolInfoSmallestSize
// long, or the writes here may land outside the caller's structure.
void fill_info(const ToolTipTool& t, TOOLINFOW* info)
{
    info->uFlags = t.flags;
    info->hwnd = t.hwnd;
    info->uId = t.id;
    info->rect = t.rect;
    info->hinst = t.hinst;
    // A caller with the shorter structure has no room for lParam, and writing it would overrun its
    // memory.
    if (info->cbSize >= sizeof(TOOLINFOW))
        info->lParam = t.param;
    // The pointer in info stays as it is; the text goes into the buffer it points to, which the
    // caller must have made large enough for kToolTipTextCopied characters.
    copy_text(t.text, info->lpszText, kToolTipTextCopied);
}

// The pointer leads into s.tools and holds only until a tool is added or erased. A result also
// proves that info is non-null and large enough, which the message handlers rely on before they
// use it.
ToolTipTool* find_tool(TooltipState& s, const TOOLINFOW* info)
{
    if (info == nullptr || info->cbSize < kToolInfoSmallestSize)
        return nullptr;
    for (ToolTipTool& t : s.tools)
        if (same_tool(t, info))
            return &t;
    return nullptr;
}

// Whether a point of a window's client area lies in the tool.
bool tool_holds(const ToolTipTool& t, HWND window, POINT at)
{
    // Here the id is itself a window handle and its whole client area is the tool; the stored
    // rectangle isn't used.
    if (t.flags & TTF_IDISHWND) {
        if (reinterpret_cast<HWND>(t.id) != window)
            return false;
        RECT client{};
        GetClientRect(window, &client);
        return at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
    }
    return t.hwnd == window && at.x >= t.rect.left && at.x < t.rect.right && at.y >= t.rect.top && at.y < t.rect.bottom;
}

void tell(HWND tooltip, const ToolTipTool& t, UINT code)
{
    // A tool that is a window reports to that window's parent, and to its hwnd when there is no
    // parent.
    HWND to = (t.flags & TTF_IDISHWND) ? GetParent(reinterpret_cast<HWND>(t.id)) : t.hwnd;
    if (to == nullptr)
        to = t.hwnd;
    NMHDR note{tooltip, t.id, code};
    if (to != nullptr)
        SendMessageW(to, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&note));
}

// The tip's window sized to its text below the cursor.
void place(HWND tooltip, const TooltipState& s, const ToolTipTool& t)
{
    const bool prefixes = !(window_style(tooltip) & TTS_NOPREFIX);
    const SIZE size = tip_size(tip_lines(t.text, s.max_width, prefixes));
    POINT cursor{};
    GetCursorPos(&cursor);
    // With a cursor 32 pixels high the tip starts 21 pixels below the cursor's position. Not
    // activating it leaves the keyboard focus where it was.
    SetWindowPos(tooltip, nullptr, cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// tool is an index into s.tools, or negative to hide the tip. A change of tool goes through
// hiding, so TTN_POP for the old one is sent before TTN_SHOW for the new.
void show(HWND tooltip, TooltipState& s, int tool)
{
    // Moves within one tool end here, so the tip stays where it first appeared.
    if (s.shown == tool)
        return;
    if (s.shown >= 0) {
        // A copy, and shown is reset before the calls below: the owner may send this tooltip
        // messages while it handles TTN_POP, and these find no tip shown.
        const ToolTipTool left = s.tools[static_cast<std::size_t>(s.shown)];
        s.shown = -1;
        ShowWindow(tooltip, SW_HIDE);
        tell(tooltip, left, TTN_POP);
    }
    if (tool < 0)
        return;
    s.shown = tool;
    const ToolTipTool shown = s.tools[static_cast<std::size_t>(tool)];
    place(tooltip, s, shown);
    tell(tooltip, shown, TTN_SHOW);
    ShowWindow(tooltip, SW_SHOWNOACTIVATE);
}

// The mouse moved: the tool under it, when the tooltip sees this window's mouse.
void mouse_moved(HWND tooltip, TooltipState& s, HWND window, POINT at, bool relayed)
{
    if (!s.active)
        return;
    // The first match in list order wins where tools overlap. Relayed moves may match any tool
    // with a text, others just those with TTF_SUBCLASS as well.
    int found = -1;
    for (std::size_t i = 0; i < s.tools.size() && found < 0; ++i)
        if ((relayed || (s.tools[i].flags & TTF_SUBCLASS)) && tool_holds(s.tools[i], window, at) &&
            !s.tools[i].text.empty())
            found = static_cast<int>(i);
    // Anywhere but on a tool the tip goes.
    if (found >= 0 || s.shown >= 0)
        show(tooltip, s, found);
}

}  // namespace

LRESULT tooltip_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE: {
        // Whatever the caller asks, a tooltip is a pop-up tool window above the others.
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        if (Window* w = find_window(window)) {
            w->style = (w->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
            w->ex_style |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        }
        tooltips().push_back(window);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    case WM_NCDESTROY: {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        auto& list = tooltips();
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        return 0;
    }
    default:
        break;
    }
    TooltipState* s = control_state<TooltipState>(window);
    if (s == nullptr)
        return 0;
    // For some messages lparam is no TOOLINFOW, as the plain number of TTM_SETMAXTIPWIDTH, so info
    // may be read only in the cases that expect it.
    const auto* info = reinterpret_cast<TOOLINFOW*>(lparam);
    switch (message) {
    case TTM_SETMAXTIPWIDTH: {
        const int old = s->max_width;
        s->max_width = static_cast<int>(lparam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->max_width;
    case TTM_ACTIVATE:
        s->active = wparam != 0;
        if (!s->active)
            show(window, *s, -1);
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_ADDTOOLW: {
        if (info == nullptr || info->cbSize < kToolInfoSmallestSize)
            return FALSE;
        ToolTipTool t;
        t.flags = info->uFlags;
        t.hwnd = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        t.hinst = info->hinst;
        t.text = given_text(info);
        t.param = info->cbSize >= sizeof(TOOLINFOW) ? info->lParam : 0;
        // A tool added again replaces the old entry in place, so the indices, shown among them,
        // stay right.
        if (ToolTipTool* same = find_tool(*s, info))
            *same = t;
        else
            s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        ToolTipTool* t = find_tool(*s, info);
        if (t == nullptr)
            return 0;
        const int at = static_cast<int>(t - s->tools.data());
        // Hidden while the entry still exists, since show reads it for TTN_POP.
        if (at == s->shown)
            show(window, *s, -1);
        s->tools.erase(s->tools.begin() + at);
        // Later tools move down by one: with tool 3 shown, deleting tool 1 makes it tool 2.
        if (s->shown > at)
            --s->shown;
        return 0;
    }
    case TTM_NEWTOOLRECTW:
        if (ToolTipTool* t = find_tool(*s, info)) {
            t->rect = info->rect;
            // A tip whose tool moved away from under the mouse goes.
            if (s->shown == static_cast<int>(t - s->tools.data()) && (t->rect.right <= t->rect.left || t->rect.bottom <= t->rect.top))
                show(window, *s, -1);
        }
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (ToolTipTool* t = find_tool(*s, info)) {
            t->hinst = info->hinst;
            t->text = given_text(info);
            if (s->shown == static_cast<int>(t - s->tools.data()))
                place(window, *s, *t);
        }
        return 0;
    case TTM_SETTOOLINFOW:
        if (ToolTipTool* t = find_tool(*s, info)) {
            t->flags = info->uFlags;
            t->rect = info->rect;
            t->hinst = info->hinst;
            t->text = given_text(info);
        }
        return 0;
    case TTM_GETTOOLINFOW: {
        auto* out = reinterpret_cast<TOOLINFOW*>(lparam);
        ToolTipTool* t = find_tool(*s, out);
        if (t == nullptr)
            return FALSE;
        fill_info(*t, out);
        return TRUE;
    }
    case TTM_ENUMTOOLSW: {
        auto* out = reinterpret_cast<TOOLINFOW*>(lparam);
        if (out == nullptr || out->cbSize < kToolInfoSmallestSize || wparam >= s->tools.size())
            return FALSE;
        fill_info(s->tools[wparam], out);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW: {
        auto* out = reinterpret_cast<TOOLINFOW*>(lparam);
        if (s->shown < 0)
            return FALSE;
        if (out != nullptr && out->cbSize >= kToolInfoSmallestSize)
            fill_info(s->tools[static_cast<std::size_t>(s->shown)], out);
        return TRUE;
    }
    case TTM_GETTEXTW: {
        auto* out = reinterpret_cast<TOOLINFOW*>(lparam);
        if (ToolTipTool* t = find_tool(*s, out))
            copy_text(t->text, out->lpszText, wparam);
        return 0;
    }
    case TTM_HITTESTW: {
        auto* hit = reinterpret_cast<TTHITTESTINFOW*>(lparam);
        if (hit == nullptr)
            return FALSE;
        // Unlike mouse_moved this asks neither for a text nor for TTF_SUBCLASS, and it works while
        // the tooltip is inactive.
        for (const ToolTipTool& t : s->tools)
            if (tool_holds(t, hit->hwnd, hit->pt)) {
                if (hit->ti.cbSize >= kToolInfoSmallestSize)
                    fill_info(t, &hit->ti);
                return TRUE;
            }
        return FALSE;
    }
    case TTM_RELAYEVENT: {
        // The coordinates are signed 16-bit numbers: a low word of 0xFFFF is -1, left of the
        // window, not 65535.
        const auto* msg = reinterpret_cast<const MSG*>(lparam);
        if (msg != nullptr && msg->message == WM_MOUSEMOVE)
            mouse_moved(window, *s, msg->hwnd,
                        POINT{static_cast<SHORT>(LOWORD(msg->lParam)), static_cast<SHORT>(HIWORD(msg->lParam))}, true);
        return 0;
    }
    case TTM_POP:
        show(window, *s, -1);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void tooltips_mouse_moved(HWND window, POINT client)
{
    std::vector<HWND> all;
    {
        // Only the copy is made under the lock; mouse_moved sends messages to other windows, whose
        // handlers may create or destroy tooltips and so change the list.
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        all = tooltips();
    }
    for (HWND tip : all)
        if (TooltipState* s = control_state<TooltipState>(tip))
            mouse_moved(tip, *s, window, client, false);
}

std::vector<HWND> shown_tooltips()
{
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        all = tooltips();
    }
    std::vector<HWND> out;
    for (HWND tip : all)
        if (TooltipState* s = control_state<TooltipState>(tip); s != nullptr && s->shown >= 0)
            out.push_back(tip);
    return out;
}

}  // namespace ui_internal
