// Adding, retitling and moving the tools of a tooltip window.
#include "driver_ui/sheet/tooltips/tip_tools.h"

#include <algorithm>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace {

// Wraps the messages that add a tooltip tool, replace its text and move its rectangle, with
// helpers for a control's rectangle and a bounded text copy. The three senders build their
// TOOLINFOW here, and the tooltip finds a tool again by its window and id, so later calls must
// pass the dialog and id it was added with. A new tool's rectangle is all zero, so it needs
// SetToolRect before it covers any area.
TOOLINFOW tool_of(HWND dialog, UINT_PTR tool_id, UINT flags, const WCHAR* text)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = flags;
    tool.hwnd = dialog;
    tool.uId = tool_id;
    tool.hinst = GetResourceInstance();
    tool.lpszText = const_cast<WCHAR*>(text);
    return tool;
}

}  // namespace

BOOL AddToolTip(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const WCHAR* text)
{
    if (tips == nullptr || text == nullptr)
        return FALSE;
    TOOLINFOW tool = tool_of(dialog, tool_id, flags, text);
    return SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

BOOL UpdateToolTipText(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const WCHAR* text)
{
    if (tips == nullptr || text == nullptr)
        return FALSE;
    TOOLINFOW tool = tool_of(dialog, tool_id, flags, text);
    // This message returns no result, so TRUE means only that it was sent.
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    return TRUE;
}

BOOL SetToolRect(HWND dialog, HWND tips, UINT_PTR tool_id, UINT flags, const RECT* rect)
{
    if (tips == nullptr || rect == nullptr)
        return FALSE;
    TOOLINFOW tool = tool_of(dialog, tool_id, flags, nullptr);
    tool.rect = *rect;
    SendMessageW(tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    return TRUE;
}

BOOL GetCtrlRectInDialog(HWND dialog, int ctrl_id, RECT* rect)
{
    HWND control = dialog != nullptr ? GetDlgItem(dialog, ctrl_id) : nullptr;
    if (control == nullptr || rect == nullptr || !GetWindowRect(control, rect))
        return FALSE;
    // GetWindowRect gives screen coordinates; passing two points lets a mirrored dialog keep left
    // below right.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
    return TRUE;
}

void CopyTipText(WCHAR* out, int chars, const WCHAR* text)
{
    if (out == nullptr || chars <= 0)
        return;
    std::u16string whole = text != nullptr ? text : u"";
    // With chars 4 and two letters followed by a surrogate pair, keep starts at 3, whole[3] is the
    // low half, and keep drops to 2.
    std::size_t keep = std::min(whole.size(), static_cast<std::size_t>(chars - 1));
    // The slot ends before a pair it would split.
    if (keep < whole.size() && keep > 0 && whole[keep] >= 0xDC00 && whole[keep] <= 0xDFFF)
        --keep;
    whole.copy(out, keep);
    out[keep] = 0;
}
