// Property sheets: pages made from dialog templates, shown one at a time under a tab control
// (or as the steps of a wizard), with the sheet's OK, Cancel, Apply and Help buttons (Back,
// Next, Finish and Cancel in a wizard).
//
// A page is created when it is first shown: its template becomes a child dialog of the sheet,
// whose WM_INITDIALOG gets the sheet's copy of the PROPSHEETPAGEW. The sheet then tells the
// page what happens through WM_NOTIFY with a PSHNOTIFY; the page answers through
// DWLP_MSGRESULT:
//
//   PSN_SETACTIVE    the page is about to be shown (a wizard's page answers -1 to be skipped)
//   PSN_KILLACTIVE   it is about to be left: TRUE keeps it
//   PSN_APPLY        to every created page, in their order, for OK (lParam 1) and Apply
//                    (lParam 0): PSNRET_INVALID brings the sheet to that page and keeps it
//                    open, PSNRET_INVALID_NOCHANGEPAGE keeps it open where it is. After an
//                    Apply the shown page is activated again.
//   PSN_QUERYCANCEL  Cancel was pressed: TRUE keeps the sheet open
//   PSN_RESET        to every created page when the sheet is cancelled
//   PSN_HELP         Help was pressed
//   PSN_WIZBACK, PSN_WIZNEXT  0 goes on, -1 stays, a template id goes to that page
//   PSN_WIZFINISH    TRUE keeps the wizard open
//
// PSM_CHANGED enables Apply until the pages have been applied. PropertySheetW answers 1 when
// the pages were applied (OK, Finish, or an Apply before Cancel), 0 when they were not, -1 when
// the sheet cannot be shown. The sheet destroys the pages it was given, each with its
// PSPCB_RELEASE callback.
#pragma once

#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"

struct HPROPSHEETPAGE__;
using HPROPSHEETPAGE = HPROPSHEETPAGE__*;

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

// The 64-bit layout of version 3; a caller's record may be shorter (PROPSHEETPAGEW_V1_SIZE).
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;  // or a template in memory with PSP_DLGINDIRECT, which is not taken
    HICON hIcon;
    LPCWSTR pszTitle;     // with PSP_USETITLE: a text, or a string id of hInstance
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
static_assert(sizeof(PROPSHEETPAGEW) == 96);
constexpr DWORD PROPSHEETPAGEW_V1_SIZE = 72;  // up to pcRefParent

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USEHICON = 0x0002;
constexpr DWORD PSP_USEICONID = 0x0004;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_RTLREADING = 0x0010;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USEREFPARENT = 0x0040;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr DWORD PSP_PREMATURE = 0x0400;

// Why a page's callback is called: when the page is made, before its dialog is created (0
// refuses the page) and when it is destroyed.
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;  // a text, or a string id of hInstance
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;  // PSH_USEPSTARTPAGE: the title of the start page
    };
    union {
        const PROPSHEETPAGEW* ppsp;  // PSH_PROPSHEETPAGE: records, each dwSize bytes long
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    HANDLE hbmWatermark;
    HANDLE hplWatermark;
    HANDLE hbmHeader;
};
static_assert(sizeof(PROPSHEETHEADERW) == 96);
constexpr DWORD PROPSHEETHEADERW_V1_SIZE = 72;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;  // " Properties" after the caption
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_USEICONID = 0x0004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_WIZARDHASFINISH = 0x0010;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;  // not taken: every sheet here is modal

// The sheet's callback: once its window and buttons exist, before the start page is shown.
constexpr UINT PSCB_INITIALIZED = 1;

constexpr int MAXPROPPAGES = 100;

// ---- Notifications -----------------------------------------------------------------------------

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);

constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// ---- Messages to the sheet ---------------------------------------------------------------------

constexpr UINT PSM_SETCURSEL = WM_USER + 101;  // wParam index or lParam page; TRUE when shown
constexpr UINT PSM_CHANGED = WM_USER + 104;    // wParam the page
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;  // wParam the page
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;  // lParam PSWIZB_*
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;    // wParam PSBTN_*
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_SETTITLEW = WM_USER + 120;  // wParam PSH_PROPTITLE or 0, lParam the text

constexpr WPARAM PSBTN_BACK = 0;
constexpr WPARAM PSBTN_NEXT = 1;
constexpr WPARAM PSBTN_FINISH = 2;
constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
constexpr WPARAM PSBTN_HELP = 6;

constexpr LPARAM PSWIZB_BACK = 0x1;
constexpr LPARAM PSWIZB_NEXT = 0x2;
constexpr LPARAM PSWIZB_FINISH = 0x4;
constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x8;

// The sheet's own controls.
constexpr int IDHELP = 9;
constexpr int kSheetTabControlId = 12320;
constexpr int kSheetApplyId = 12321;
constexpr int kSheetBackId = 12323;
constexpr int kSheetNextId = 12324;
constexpr int kSheetFinishId = 12325;

extern "C" {
// A page from the record (at least PROPSHEETPAGEW_V1_SIZE bytes): the record is copied and the
// template read now, for its size and caption. PSP_USECALLBACK: the callback gets PSPCB_ADDREF
// here. Null, with the last error set, for a bad record or a template that cannot be read.
HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
// A page that no sheet took: PSPCB_RELEASE, and the page is gone.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Shows the sheet modally; see above for the answer.
INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);
}
