// Dialogs: windows made from dialog templates (type-5 resources in our own format, see
// dialog_template.h), the dialog manager and the modal loop.
//
// A dialog is a window of the class "#32770" whose procedure calls the dialog procedure kept
// at DWLP_DLGPROC. A dialog procedure answers TRUE for a message it handled; the window then
// answers DWLP_MSGRESULT (cleared before each call), except for WM_INITDIALOG and the few
// messages whose answer is the procedure's own. Unhandled: DM_GETDEFID names the default
// push button, WM_CLOSE becomes IDCANCEL.
//
// The dialog manager (IsDialogMessageW) turns Enter into the default button's command
// (IDOK when there is none; a focused push button is pressed itself), Esc into IDCANCEL and
// Tab into the next control with WS_TABSTOP.
//
// DialogBoxParamW runs a modal loop until EndDialog. Whenever the loop finds nothing queued,
// the scripted user (ui_script.h) takes the window's next step; with no step left the loop
// ends the dialog with IDCANCEL and records an unexpected window, so no test ever waits.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/win32/resource.h"  // MAKEINTRESOURCEW names templates

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog template in memory: our own format (dialog_template.h), named as Windows names it.
struct DLGTEMPLATE;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's longs, in its window's extra bytes (64-bit layout).
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
constexpr int DLGWINDOWEXTRA = 30;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Answers of WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

inline LPCWSTR const RT_DIALOG = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(5));

// Base units of the dialog font: 6 x 13 pixels at 96 dpi, whatever font a template names.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

extern "C" {
// The template is resource type 5 of the module; the dialog procedure gets `param` with
// WM_INITDIALOG. Answers EndDialog's result, or -1 when the template is missing or bad
// (ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_INVALID_DATA) or the dialog cannot be made.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure, LPARAM param);
// A modeless dialog: made, sent WM_INITDIALOG and shown when its template says WS_VISIBLE;
// its owner's loop feeds it through IsDialogMessageW.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure, LPARAM param);
// The same from a template in memory (what LockResource gives for a RT_DIALOG found with
// FindResourceExW in a language, or a copy the program made); a template of the module's
// resources keeps its id. -1 or null, with ERROR_INVALID_DATA, for a bad template.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM param);
// Ends the modal loop of the dialog with the result (a modeless dialog is hidden).
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog window's own procedure, for dialogs of classes registered by the caller.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL IsDialogMessageW(HWND dialog, MSG* msg);

// Dialog units to pixels: x * 6 / 4, y * 13 / 8.
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits(void);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Leading and trailing blanks are allowed; *translated is FALSE for anything else.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the others from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
}
