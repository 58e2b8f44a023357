// The bitmap control: its item handler, subclass procedures, painting and background capture.
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_ui/sheet/bitmaps/bitmap_drawing.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/images.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr SHORT kHiddenState = 6;

// BitmapItemHandler sets the property at WM_INITDIALOG and BitmapLinkCtrlProc removes it at
// WM_DESTROY, so the result is null before and after that span.
const CtrlInfo* ctrl_of(HWND window)
{
    return static_cast<const CtrlInfo*>(GetPropW(window, kBitmapCtrlProperty));
}

const BitmapCtrlDesc* desc_of(const CtrlInfo* ctrl)
{
    return ctrl != nullptr ? static_cast<const BitmapCtrlDesc*>(ctrl->descriptor) : nullptr;
}

// Used for drawing only when the descriptor asks for a background. The button colour is read at
// each paint, so it follows a change of the system colours.
COLORREF background_colour(DWORD background)
{
    switch (background) {
    case BITMAP_BACKGROUND_CAPTURED:
        return kCapturedBackground;
    case BITMAP_BACKGROUND_PATTERN:
        return kPatternBackground;
    default:
        return GetSysColor(COLOR_BTNFACE);
    }
}

// The control's state shown again: hidden for the placeholder setting, else by its rules.
void show_state(HWND page, const CtrlInfo* ctrl)
{
    const LinkState* link = CtrlCurLink(page, ctrl);
    if (link != nullptr && link->func_id == FUNC_NO_SETTING_PLACEHOLDER)
        SetCtrlState(GetDlgItem(page, ctrl->ctrl_id), kHiddenState);
    else
        UpdateCtrlState(page, ctrl, nullptr);
}

}  // namespace

// Prepares the control once and later repaints it when it is shown or the palette changes. The
// answer is 0 in every case, also when the control or the sheet's state is missing.
LONG_PTR BitmapItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void*)
{
    HWND page = MsgCtxGetWindow(context);
    HWND control = ctrl != nullptr ? GetDlgItem(page, ctrl->ctrl_id) : nullptr;
    if (control == nullptr || GetPageSheetState(page) == nullptr)
        return 0;
    if (message == WM_INITDIALOG) {
        // The property goes on before the subclassing, because the subclass procedure treats a
        // control without it as a fixed preview.
        SetPropW(control, kBitmapCtrlProperty, const_cast<CtrlInfo*>(ctrl));
        SubclassBitmapCtrl(page, ctrl->ctrl_id);
    } else if (IsShowMessage(message, lparam)) {
        InvalidateBitmapCtrl(page, ctrl->ctrl_id);
        show_state(page, ctrl);
    } else if (message == WM_QUERYNEWPALETTE ||
               (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wparam) != control)) {
        // A palette change that the control caused itself is left out, as repainting for it could
        // set off the next one.
        InvalidateBitmapCtrl(page, ctrl->ctrl_id);
    }
    return 0;
}

int SubclassBitmapCtrl(HWND page, int ctrl_id)
{
    HWND control = GetDlgItem(page, ctrl_id);
    SheetState* state = GetPageSheetState(page);
    if (control == nullptr || state == nullptr)
        return 0;
    const LONG_PTR subclass = reinterpret_cast<LONG_PTR>(&BitmapCtrlSubclassProc);
    // A control that is already subclassed must not go through again: its current procedure would
    // be saved as the previous one and the chain would call itself without end.
    if (GetWindowLongPtrW(control, GWLP_WNDPROC) == subclass)
        return 1;
    const LONG_PTR previous = SetWindowLongPtrW(control, GWLP_WNDPROC, subclass);
    // One saved procedure serves the whole sheet and the first control supplies it, so the
    // controls subclassed here must all have started with the same one.
    if (state->bitmap_ctrl_proc == 0)
        state->bitmap_ctrl_proc = previous;
    return 1;
}

LRESULT CallPreviousBitmapProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const SheetState* state = GetPageSheetState(GetParent(window));
    // Without a saved procedure the message still gets the system's default handling.
    if (state == nullptr || state->bitmap_ctrl_proc == 0)
        return DefWindowProcW(window, message, wparam, lparam);
    return CallWindowProcW(reinterpret_cast<WNDPROC>(state->bitmap_ctrl_proc), window, message, wparam, lparam);
}

// Chooses by what is attached to the window: without a property the fixed preview procedure, with
// a procedure in the descriptor that one, else BitmapLinkCtrlProc. Messages that arrive after
// WM_DESTROY has removed the property take the first way.
LRESULT BitmapCtrlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const CtrlInfo* ctrl = ctrl_of(window);
    if (ctrl == nullptr)
        return FixedPreviewCtrlProc(window, message, wparam, lparam);
    const BitmapCtrlDesc* desc = desc_of(ctrl);
    if (desc != nullptr && desc->procedure != nullptr)
        return desc->procedure(window, message, wparam, lparam, ctrl);
    return BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
}

// Messages that do not return here go on to the previous procedure, including WM_PAINT, whose
// update region has been used up by then.
LRESULT BitmapLinkCtrlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    const BitmapCtrlDesc* desc = desc_of(ctrl);
    HWND page = GetParent(window);
    switch (message) {
    case WM_PAINT:
        PaintBitmapCtrl(page, window, desc);
        break;
    case WM_ERASEBKGND:
        if (GetDlgCtrlID(window) == 0)
            return 0;
        if (desc != nullptr && desc->background == BITMAP_BACKGROUND_CAPTURED)
            RecaptureCtrlBackground(GetPageSheetState(page), GetDlgCtrlID(window), window,
                                    reinterpret_cast<HDC>(wparam), desc->recapture);
        // Claims the background as erased although nothing was filled, so what the page painted
        // there stays visible.
        return 1;
    case WM_SETCURSOR:
        if (desc != nullptr && desc->click_value != 0) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            // Returns at once, so the previous procedure cannot replace the hand with its own
            // cursor.
            return 1;
        }
        break;
    case WM_LBUTTONDOWN:
        // Posted, so the page handles the click after this mouse message is done.
        if (desc != nullptr && desc->click_value != 0)
            PostMessageW(page, UIM_LINKCLICK, static_cast<WPARAM>(desc->click_value), 0);
        break;
    case WM_DESTROY:
        RemovePropW(window, kBitmapCtrlProperty);
        break;
    default:
        break;
    }
    return CallPreviousBitmapProc(window, message, wparam, lparam);
}

void PaintBitmapCtrl(HWND page, HWND control, const BitmapCtrlDesc* desc)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    if (dc == nullptr)
        return;
    HINSTANCE module = GetResourceInstance();
    const int ctrl_id = GetDlgCtrlID(control);
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // Stands when the descriptor has neither loader nor bitmap. Nothing is drawn then, but
    // BeginPaint and EndPaint still run, without which Windows would keep sending WM_PAINT.
    WORD loaded = PICTURE_FAILED;
    // A loader takes precedence over a bitmap id.
    if (desc != nullptr && desc->loader != nullptr)
        loaded = desc->loader(module, page, ctrl_id, &layers, &palette);
    else if (desc != nullptr && desc->bitmap_id != 0)
        loaded = LoadCtrlBitmap(module, page, ctrl_id, static_cast<int>(desc->bitmap_id), &layers, &palette);
    // A loader that misses some of its pictures hands back the others to draw.
    if ((loaded == PICTURE_OK || loaded == PICTURE_NO_RESOURCE) && layers != nullptr) {
        RECT client{};
        GetClientRect(control, &client);
        DrawBitmapLayers(module, control, dc, &client, layers, palette, desc->composed != 0,
                         desc->background != BITMAP_BACKGROUND_NONE, background_colour(desc->background));
    }
    // Nothing is kept between paints: layers and palette are loaded for each one, and released
    // here whether they were drawn or not.
    FreeGdiObjectArray(layers);
    if (palette != nullptr)
        DeleteObject(palette);
    EndPaint(control, &paint);
}

WORD CaptureCtrlBackground(HWND control, HDC dc, int pending, int refreshed)
{
    // A copy that already exists is kept. To take a new one the old entry has to be removed first,
    // as RecaptureCtrlBackground does.
    if (!IsXPOrLater() || FindBitmapEntry(control) != nullptr)
        return PICTURE_OK;
    RECT client{};
    if (dc == nullptr || !GetClientRect(control, &client) || client.right <= 0 || client.bottom <= 0)
        return PICTURE_FAILED;
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP picture = CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
    // Once AddBitmapEntry succeeds, the entry holds the device context with the bitmap selected in
    // it, so neither is released on that path.
    if (copy != nullptr && picture != nullptr && SelectObject(copy, picture) != nullptr &&
        BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY) &&
        AddBitmapEntry(control, copy, picture, pending, refreshed))
        return PICTURE_OK;
    // The device context goes first, because a bitmap cannot be deleted while it is selected into
    // one.
    DeleteDC(copy);
    DeleteObject(picture);
    return PICTURE_FAILED;
}

WORD RecaptureCtrlBackground(SheetState* state, int ctrl_id, HWND control, HDC dc, DWORD recapture)
{
    int pending = 0;
    if (recapture != 0) {
        const BitmapEntry* old = FindBitmapEntry(control);
        // Has to be read before the entry is removed. It is 1 only when an old entry exists whose
        // value2 is 0; after InvalidateBitmapCtrl has set value2 to 1, or with no entry, it is 0.
        pending = old != nullptr && old->value2 == 0 ? 1 : 0;
        RemoveBitmapEntry(state, ctrl_id);
    }
    return CaptureCtrlBackground(control, dc, pending, 0);
}

WORD InvalidateBitmapCtrl(HWND page, int ctrl_id)
{
    HWND control = page != nullptr ? GetDlgItem(page, ctrl_id) : nullptr;
    if (control == nullptr)
        return PICTURE_FAILED;
    BitmapEntry* entry = IsXPOrLater() ? FindBitmapEntry(control) : nullptr;
    if (entry != nullptr && entry->value1 != 0) {
        // With value1 cleared, further calls take the plain branch below until it is set again, so
        // the page is not repainted for each of them.
        entry->value1 = 0;
        entry->value2 = 1;
        // The parent paints the background again and the control captures it afresh.
        RECT place{};
        GetWindowRect(control, &place);
        // A RECT is laid out as two points, so both corners are converted from screen to page
        // coordinates in one call.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
        InvalidateRect(page, &place, TRUE);
        // Erasing is asked for here because WM_ERASEBKGND is what starts the new capture.
        InvalidateRect(control, nullptr, TRUE);
    } else {
        // Without a copy to renew, the control repaints over itself and the page beneath is left
        // alone.
        InvalidateRect(control, nullptr, FALSE);
    }
    return PICTURE_OK;
}
