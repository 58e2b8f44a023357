// The bitmap control (control kind 14): a static picture control, subclassed, that paints its
// layer list itself, can show the hand cursor and report a click to its page, and keeps a
// captured picture of the parent's background to paint over.
//
//   WM_INITDIALOG        the property "KVR_BITMAPTBL" set to the control's CtrlInfo, subclassed
//   PSN_SETACTIVE,       invalidated, and shown as its setting's state (hidden for the
//   UIM_REFRESH          placeholder setting 0x9039)
//   WM_PAINT             the layers of the descriptor's loader or bitmap id
//   WM_ERASEBKGND        answers 1; background 1 captures (or recaptures) the parent's picture
//   WM_SETCURSOR         the hand, for a clickable control
//   WM_LBUTTONDOWN       UIM_LINKCLICK (wParam the click value) posted to the page
#pragma once

#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "driver_ui/sheet/msg_context.h"

// The window property on every table-driven bitmap control: its CtrlInfo.
inline constexpr WCHAR kBitmapCtrlProperty[] = u"KVR_BITMAPTBL";

// A setting id that binds no setting: a bitmap control whose current link names it is hidden.
constexpr WORD FUNC_NO_SETTING_PLACEHOLDER = 0x9039;

// Backgrounds of a bitmap control.
constexpr DWORD BITMAP_BACKGROUND_NONE = 0;
constexpr DWORD BITMAP_BACKGROUND_CAPTURED = 1;
constexpr DWORD BITMAP_BACKGROUND_BUTTON_FACE = 2;
constexpr DWORD BITMAP_BACKGROUND_PATTERN = 3;

// Supplies a control's layer list (and palette): PICTURE_OK, or another result code.
using BitmapLoader = WORD (*)(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);
// A control's own subclass procedure in place of BitmapLinkCtrlProc.
using BitmapCtrlProc = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);

struct BitmapCtrlDesc {
    BitmapLoader loader;    // null: the resource bitmap below
    DWORD bitmap_id;        // 0 draws nothing
    BitmapCtrlProc procedure;
    LONG click_value;       // 0: not clickable
    DWORD composed;         // non-zero: layers drawn off-screen with magenta left out
    DWORD background;       // BITMAP_BACKGROUND_*
    DWORD recapture;        // background 1: captured again on every erase
};
static_assert(sizeof(BitmapCtrlDesc) == 40);

// The default item handler of kind 14: 0 for every message.
LONG_PTR BitmapItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);

// Subclasses the page's control with BitmapCtrlSubclassProc; the first control of a sheet
// leaves its previous procedure in the sheet state. 1, or 0 without the control.
int SubclassBitmapCtrl(HWND page, int ctrl_id);
// A control with the property goes to its descriptor's procedure or BitmapLinkCtrlProc; one
// without it is a fixed preview control (FixedPreviewCtrlProc).
LRESULT BitmapCtrlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BitmapLinkCtrlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl);
// The control's previous procedure (the sheet's), or DefWindowProcW without a sheet.
LRESULT CallPreviousBitmapProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Paints the descriptor's picture between BeginPaint and EndPaint; without a picture (no
// loader and no id, or a failing loader) nothing at all is drawn. A loader that missed some
// pictures (PICTURE_NO_RESOURCE) has the layers it made drawn.
void PaintBitmapCtrl(HWND page, HWND control, const BitmapCtrlDesc* desc);

// On version 5.1 or later, for a control without an entry: its client area as `dc` shows it
// copied into a new entry of the sheet's bitmap list with the two flags. PICTURE_OK (also when
// nothing is captured) or PICTURE_FAILED.
WORD CaptureCtrlBackground(HWND control, HDC dc, int pending, int refreshed);
// With recapture: the entry replaced by a new capture, pending exactly when the old one was
// there and not refreshed. Without: captured when the control has no entry.
WORD RecaptureCtrlBackground(SheetState* state, int ctrl_id, HWND control, HDC dc, DWORD recapture);
// A pending entry (5.1 or later) makes the parent repaint the control's place with erase, so
// the background is captured afresh; otherwise the control alone is repainted. PICTURE_OK, or
// PICTURE_FAILED without the page or control.
WORD InvalidateBitmapCtrl(HWND page, int ctrl_id);
