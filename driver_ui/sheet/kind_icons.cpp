// Icons of a setting: the icon view, which paints the current option's icon through a subclass
// of its static control, and the icon routine of page handlers that pick an icon by setting.
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/images.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/win32/global_memory.h"

namespace {

// Any other value of the descriptor's subclass field leaves the control with its own window
// procedure; it is then just sized to an icon.
constexpr SHORT kSubclassed = 1;
constexpr BYTE kStateOnRefresh = 0x1;

// The cell of store 2 that keeps the control's own window procedure; null before the subclass.
WNDPROC* kept_procedure(HWND page, int ctrl_id)
{
    // The list engine keeps its icons in this same store under their icon ids, so a control id on
    // the page must differ from those.
    PageStoreNode* node = PageStoreFind(PAGE_STORE_ICONS, page, ctrl_id, page);
    return node != nullptr ? static_cast<WNDPROC*>(node->data) : nullptr;
}

// Selects and realises the current option's palette in the control: the entries realised.
UINT realize_palette(HWND page, const CtrlInfo* ctrl)
{
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    HPALETTE palette = static_cast<HPALETTE>(OptionList_GetExtra(list, GetCtrlCurOptionIndex(page, ctrl)));
    HWND control = GetDlgItem(page, ctrl->ctrl_id);
    // The DC is taken only when both palette and control exist, so a single null check covers
    // every case with nothing to realise.
    HDC dc = palette != nullptr && control != nullptr ? GetDC(control) : nullptr;
    if (dc == nullptr)
        return 0;
    HPALETTE before = SelectPalette(dc, palette, FALSE);
    const UINT realized = RealizePalette(dc);
    // The former palette goes back before the release, so the option's palette does not stay
    // selected in the DC.
    SelectPalette(dc, before, FALSE);
    ReleaseDC(control, dc);
    return realized;
}

void redraw(HWND page, const CtrlInfo* ctrl, const IconViewDesc* desc)
{
    // With refresh_state 1 and keep_state 0 the control's state is computed anew; with keep_state
    // 1 the control is only invalidated.
    if (desc != nullptr && (desc->refresh_state & kStateOnRefresh) && !(desc->keep_state & kStateOnRefresh))
        UpdateCtrlState(page, ctrl, nullptr);
    InvalidateRect(GetDlgItem(page, ctrl->ctrl_id), nullptr, TRUE);
}

// The icon view's control: on WM_PAINT it takes the current option's icon, which its own
// procedure then paints.
LRESULT icon_view_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND page = GetParent(control);
    const int ctrl_id = GetDlgCtrlID(control);
    WNDPROC* kept = kept_procedure(page, ctrl_id);
    if (message == WM_SHOWWINDOW) {
        DefWindowProcW(control, message, wparam, lparam);
        return 0;
    }
    if (message == WM_PAINT) {
        // This empty pair validates the update region before the icon changes; the message still
        // goes on to the kept procedure below.
        PAINTSTRUCT paint{};
        BeginPaint(control, &paint);
        EndPaint(control, &paint);
        int tab_id = kNoCtrlTable;
        // A window procedure gets no CtrlInfo, so the page is asked for its tab id, which with the
        // control id finds it.
        SendMessageW(page, UIM_GETTABID, 0, reinterpret_cast<LPARAM>(&tab_id));
        if (const CtrlInfo* ctrl = FindCtrlInfo(page, tab_id, ctrl_id)) {
            const OptionList* list = GetCtrlCurOptionList(page, ctrl);
            // The message comes back into this procedure, which hands it on to the kept one.
            SendMessageW(control, STM_SETICON,
                         reinterpret_cast<WPARAM>(OptionList_GetIcon(list, GetCtrlCurOptionIndex(page, ctrl))), 0);
        }
    }
    return kept != nullptr ? CallWindowProcW(*kept, control, message, wparam, lparam)
                           : DefWindowProcW(control, message, wparam, lparam);
}

// Sizes the control to an icon and subclasses it: false when it is not to be painted here.
bool subclass(HWND page, const CtrlInfo* ctrl, const IconViewDesc* desc)
{
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    HWND control = GetDlgItem(page, ctrl->ctrl_id);
    if (list == nullptr || list->count < 1 || control == nullptr)
        return false;
    RECT outer{}, client{};
    GetWindowRect(control, &outer);
    GetClientRect(control, &client);
    // The frame is what the window has beyond its client area: 40 outside and 36 inside give 4, so
    // an icon 32 wide needs a window 36 wide.
    const int frame_x = (outer.right - outer.left) - (client.right - client.left);
    const int frame_y = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(control, nullptr, 0, 0, GetSystemMetrics(SM_CXICON) + frame_x, GetSystemMetrics(SM_CYICON) + frame_y,
                 SWP_NOMOVE | SWP_NOZORDER);
    auto* kept = static_cast<WNDPROC*>(GlobalAlloc(GPTR, sizeof(WNDPROC)));
    if (kept == nullptr)
        return false;
    *kept = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    // The cell must be in the store before the procedure is replaced, because icon_view_proc looks
    // it up at each message. If the store does not take it, it is still owned here and freed.
    if (PageStoreAdd(PAGE_STORE_ICONS, page, ctrl->ctrl_id, page, kept) != 0) {
        GlobalFree(kept);
        return false;
    }
    // Taking the cell back keeps kept_procedure null, which elsewhere means that the control is
    // not subclassed.
    if (desc == nullptr || desc->subclass != kSubclassed) {
        PageStoreRemove(PAGE_STORE_ICONS, page, ctrl->ctrl_id, page);
        GlobalFree(kept);
        return false;
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(icon_view_proc));
    return true;
}

// Undoes subclass in reverse: the control gets its own procedure back before the cell holding it
// is removed and freed. A second call finds no cell and does nothing.
void unsubclass(HWND page, const CtrlInfo* ctrl)
{
    WNDPROC* kept = kept_procedure(page, ctrl->ctrl_id);
    if (kept == nullptr)
        return;
    if (HWND control = GetDlgItem(page, ctrl->ctrl_id))
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*kept));
    PageStoreRemove(PAGE_STORE_ICONS, page, ctrl->ctrl_id, page);
    GlobalFree(kept);
}

}  // namespace

// Activation subclasses the control, refreshes and palette changes invalidate it, and the
// resulting WM_PAINT fetches the icon in icon_view_proc. Apply and reset remove the subclass; a
// later activation sets it again.
LONG_PTR IconViewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    const auto* desc = static_cast<const IconViewDesc*>(descriptor);
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        // Subclassing twice would keep icon_view_proc as the control's own procedure, and it would
        // then call itself without end.
        if (kept_procedure(page, ctrl->ctrl_id) == nullptr && !subclass(page, ctrl, desc))
            return 0;
        realize_palette(page, ctrl);
        redraw(page, ctrl, desc);
        return 0;
    }
    if (message == UIM_REFRESH) {
        realize_palette(page, ctrl);
        redraw(page, ctrl, desc);
        return 0;
    }
    // A palette change caused by this very control is passed over; answering it would realise
    // again and start a loop.
    if ((message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wparam) != GetDlgItem(page, ctrl->ctrl_id)) ||
        message == WM_QUERYNEWPALETTE) {
        const UINT realized = realize_palette(page, ctrl);
        if (realized > 0)
            redraw(page, ctrl, desc);
        return static_cast<LONG_PTR>(realized);
    }
    if (IsNotification(message, lparam, PSN_APPLY) || IsNotification(message, lparam, PSN_RESET))
        unsubclass(page, ctrl);
    return 0;
}

LONG_PTR IconItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    // The descriptor is the function itself, not a pointer to a structure as in
    // IconViewItemHandler.
    auto* icon_of = reinterpret_cast<IconFunction>(descriptor);
    if (context == nullptr || ctrl == nullptr || icon_of == nullptr || !IsShowMessage(message, lparam))
        return 0;
    HWND page = MsgCtxGetWindow(context);
    int icon_id = 0;
    // A nonzero answer means that no icon was picked, and the control keeps the one it shows.
    if (icon_of(context, GetCtrlCurFuncId(page, ctrl), ctrl->ctrl_id, &icon_id) != 0)
        return 0;
    HICON icon = LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(icon_id));
    if (icon == nullptr)
        return 0;
    // Each load is an icon of its own: the control keeps the one it shows, and the one it
    // showed before is given back.
    auto before = reinterpret_cast<HICON>(SendDlgItemMessageW(page, ctrl->ctrl_id, STM_SETICON,
                                                              reinterpret_cast<WPARAM>(icon), 0));
    // Nothing comes back at the first show, and a handle equal to the new one is now on display
    // and must live on.
    if (before != nullptr && before != icon)
        DestroyIcon(before);
    return 0;
}
