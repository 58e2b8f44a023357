// The "STATIC" control, and what every standard control shares.
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/control_state.h"
#include "platform/ui/images.h"

namespace ui_internal {

// Provides the static control and helpers for other controls: window text, parent notices and
// picture sizes. The text helpers reach the window record under the table lock and send no
// messages; the string returned is a copy, usable after the lock is released. For the control
// itself, a template's icon at creation and the STM_ messages both go through set_image, which
// stores the handle and may resize the window.
std::u16string raw_text(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    return w == nullptr ? std::u16string() : w->text;
}

void set_raw_text(HWND window, const std::u16string& text)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    if (Window* w = find_window(window))
        w->text = text;
}

void notify_parent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    // For a window that is not a child, GetParent can give its owner, which must not receive its
    // commands.
    if (parent == nullptr || !(window_style(control) & WS_CHILD))
        return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

SIZE image_size(HANDLE image, WPARAM type)
{
    BITMAP b{};
    if (type == IMAGE_ICON) {
        ICONINFO info{};
        if (image == nullptr || !GetIconInfo(static_cast<HICON>(image), &info))
            return SIZE{0, 0};
        // GetIconInfo makes new bitmaps that the caller must delete, so the size is read first and
        // both are then released.
        GetObjectW(info.hbmColor, sizeof b, &b);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    } else if (image == nullptr || !GetObjectW(image, sizeof b, &b)) {
        return SIZE{0, 0};
    }
    return SIZE{b.bmWidth, b.bmHeight};
}

namespace {

// The icon of a template's text "#<id>" in the module, else null.
HICON icon_of_text(HINSTANCE module, LPCWSTR text)
{
    // A value with nothing above its low 16 bits is a resource number, not a pointer, so this is
    // tested before text[0] is read.
    if (module == nullptr || text == nullptr || (reinterpret_cast<ULONG_PTR>(text) >> 16) == 0 || text[0] != u'#')
        return nullptr;
    unsigned long id = 0;
    for (const WCHAR* p = text + 1; *p; ++p) {
        // Checking the size before each further digit keeps id from overflowing: "#123" gives 123,
        // "#12a" is refused, and "#70000" fails the test after the loop.
        if (*p < u'0' || *p > u'9' || id > 0xFFFF)
            return nullptr;
        id = id * 10 + static_cast<unsigned long>(*p - u'0');
    }
    return id == 0 || id > 0xFFFF ? nullptr : LoadIconW(module, MAKEINTRESOURCEW(id));
}

// Puts the picture in: the control takes its size unless told otherwise, and is painted again.
HANDLE set_image(HWND window, HANDLE image, WPARAM type)
{
    StaticState* state = control_state<StaticState>(window);
    if (state == nullptr)
        return nullptr;
    // The old picture is handed back, not deleted, so it stays the caller's to release.
    HANDLE old = state->image;
    state->image = image;
    state->image_type = type;
    const DWORD style = window_style(window);
    const DWORD kind = style & SS_TYPEMASK;
    if ((kind == SS_ICON || kind == SS_BITMAP) && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) && image != nullptr) {
        const SIZE size = image_size(image, type);
        if (size.cx > 0 && size.cy > 0)
            SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window, nullptr, TRUE);
    return old;
}

}  // namespace

LRESULT static_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        if ((window_style(window) & SS_TYPEMASK) == SS_ICON && create != nullptr)
            if (HICON icon = icon_of_text(create->hInstance, create->lpszName))
                set_image(window, icon, IMAGE_ICON);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the window beneath, so a plain label
        // blocks no clicks.
        return (window_style(window) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(set_image(window, reinterpret_cast<HANDLE>(wparam), IMAGE_ICON));
    case STM_SETIMAGE:
        return reinterpret_cast<LRESULT>(set_image(window, reinterpret_cast<HANDLE>(lparam), wparam));
    case STM_GETIMAGE:
    case STM_GETICON: {
        StaticState* state = control_state<StaticState>(window);
        return state == nullptr ? 0 : reinterpret_cast<LRESULT>(state->image);
    }
    case WM_LBUTTONUP:
        if (window_style(window) & SS_NOTIFY)
            notify_parent(window, STN_CLICKED);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace ui_internal
