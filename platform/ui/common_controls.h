// The common controls of COMCTL32 the Parts use: the notification header, the tab control and
// the tooltip window.
//
// A tab control ("SysTabControl32") keeps a row of items with their texts; a click on an item
// asks the parent with TCN_SELCHANGING (an answer of TRUE keeps the old item), selects it and
// tells the parent with TCN_SELCHANGE. TCM_SETCURSEL selects without asking or telling.
//
// A tooltip window ("tooltips_class32") is a top-level pop-up owned by the window given as its
// parent, shown while the mouse rests on one of its tools (below).
#pragma once

#include "platform/ui/messages.h"

inline LPCWSTR const WC_TABCONTROLW = u"SysTabControl32";
inline LPCWSTR const TOOLTIPS_CLASSW = u"tooltips_class32";

// ---- Initialisation ----------------------------------------------------------------------------

// The classes of the common controls are there whenever this library is loaded: the calls
// that ask for them only check what they are given.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;

extern "C" {
void InitCommonControls(void);
// FALSE with ERROR_INVALID_PARAMETER for a null record or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
}

// ---- Notifications -----------------------------------------------------------------------------

// What WM_NOTIFY carries in lParam; the code is the notification's (negative numbers).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
static_assert(sizeof(NMHDR) == 24);

constexpr UINT NM_CLICK = static_cast<UINT>(-2);

// ---- Tab control -------------------------------------------------------------------------------

constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETMINTABWIDTH = TCM_FIRST + 49;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;

constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40);

struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEM = 0x0006;

// Each item is as high as this and as wide as its text needs; the items sit in one row.
constexpr int kTabItemHeight = 21;

// ---- Tooltip window ----------------------------------------------------------------------------

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;  // uId is a window: its whole client area is the tool
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;  // the tooltip sees the tool window's mouse by itself
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_HITTESTW = WM_USER + 55;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_ENUMTOOLSW = WM_USER + 58;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;

constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// A tool of a tooltip window: an area of a window (`rect` in its client coordinates, or its
// whole client area with TTF_IDISHWND, uId then the window) and its text, or the number of a
// string of `hinst` given as MAKEINTRESOURCEW. A tooltip keeps a copy of the text.
struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
};
static_assert(sizeof(TOOLINFOW) == 64);
// The first size callers may give: without lParam.
constexpr UINT kToolInfoSmallestSize = 56;

struct TTHITTESTINFOW {
    HWND hwnd;
    POINT pt;
    TOOLINFOW ti;
};
static_assert(sizeof(TTHITTESTINFOW) == 80);

// A tooltip shows the text of the tool under the mouse while the mouse stays in it (an empty
// rectangle never shows), as a pop-up below the cursor, as wide as its text or, after
// TTM_SETMAXTIPWIDTH, broken at its lines and at that width; it tells the tool's window
// TTN_SHOW and TTN_POP. It sees the mouse of TTF_SUBCLASS tools' windows, and what
// TTM_RELAYEVENT hands it. TTM_GETTEXTW copies at most wParam characters, TTM_GETTOOLINFOW
// and TTM_ENUMTOOLSW up to 80.
constexpr int kToolTipTextCopied = 80;
