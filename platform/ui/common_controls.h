// The common controls of COMCTL32 the Parts use: the notification header, the tab control and
// the tooltip window.
//
// A tab control ("SysTabControl32") keeps a row of items with their texts; a click on an item
// asks the parent with TCN_SELCHANGING (an answer of TRUE keeps the old item), selects it and
// tells the parent with TCN_SELCHANGE. TCM_SETCURSEL selects without asking or telling.
//
// A tooltip window ("tooltips_class32") is a top-level pop-up owned by the window given as its
// parent; it is never shown here, and keeps its maximum tip width. Its tools come with the
// issues that add them.
#pragma once

#include "platform/ui/messages.h"

inline LPCWSTR const WC_TABCONTROLW = u"SysTabControl32";
inline LPCWSTR const TOOLTIPS_CLASSW = u"tooltips_class32";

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

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
