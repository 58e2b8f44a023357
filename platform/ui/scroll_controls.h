// The controls that set a number by moving: the scroll bar ("SCROLLBAR"), the trackbar
// ("msctls_trackbar32") and the up-down control ("msctls_updown32").
//
// A scroll bar control keeps a range and a position and tells its parent what the user did,
// WM_HSCROLL (SBS_HORZ) or WM_VSCROLL (SBS_VERT) with the SB_ code in the low word, the thumb's
// position in the high word for SB_THUMBTRACK and SB_THUMBPOSITION, and the control in lParam;
// each action ends with SB_ENDSCROLL. It never moves itself: the parent sets the position.
//
// A trackbar moves its own thumb (by its line size for the arrow keys, its page size for page
// keys and clicks beside the thumb, to its ends for Home and End, wherever it is dragged) and
// then tells its parent WM_HSCROLL (WM_VSCROLL with TBS_VERT) with the TB_ code in the low word
// and, for TB_THUMBTRACK and TB_THUMBPOSITION, the position in the high word. Every move ends
// with TB_ENDTRACK when the key or the button is let go.
//
// An up-down control steps a position within its range when an arrow is clicked (up towards
// the upper limit): it asks its parent with WM_NOTIFY UDN_DELTAPOS (an answer other than 0
// keeps the position), moves, shows the position in its buddy with UDS_SETBUDDYINT, and tells
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION with the new position in the high
// word; letting the button go sends SB_ENDSCROLL. At a limit it still asks and tells, with the
// position unchanged (UDS_WRAP goes round to the other limit). UDS_AUTOBUDDY takes the window
// made just before it as its buddy, and UDS_ALIGNRIGHT or UDS_ALIGNLEFT places it at that side
// of the buddy, which gives up the room.
#pragma once

#include "platform/ui/common_controls.h"

inline LPCWSTR const WC_SCROLLBAR = u"SCROLLBAR";
inline LPCWSTR const TRACKBAR_CLASSW = u"msctls_trackbar32";
inline LPCWSTR const UPDOWN_CLASSW = u"msctls_updown32";

// ---- Scroll bars ---------------------------------------------------------------------------------

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

// The bar of SetScrollRange and friends: only the control itself (SB_CTL) is a bar here.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// What the user did (low word of WM_HSCROLL and WM_VSCROLL).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28);

constexpr DWORD ERROR_NO_SCROLLBARS = 1447;

extern "C" {
// The bar is SB_CTL, the window a scroll bar control; any other bar fails with
// ERROR_NO_SCROLLBARS. A new control's range is 0 .. 0. The position stays inside the range.
// The one window bar there is: the vertical bar (SB_VERT) of a multi-line edit while it has
// WS_VSCROLL, whose range the edit keeps at 0 .. its line count - 1 and its page at the lines
// that fit; GetScrollRange and GetScrollInfo read it, the setters do not change it.
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
// Shows or hides a window's own bars (SB_HORZ, SB_VERT, SB_BOTH: WS_HSCROLL and WS_VSCROLL), or a
// scroll bar control itself (SB_CTL).
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// Answers the position before.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
}

// ---- Trackbar ----------------------------------------------------------------------------------

constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_TOOLTIPS = 0x0100;
constexpr DWORD TBS_REVERSED = 0x0200;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_GETTIC = WM_USER + 3;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// ---- Up-down control ---------------------------------------------------------------------------

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

// UDM_SETRANGE takes the upper limit in the low word of lParam and the lower one in the high
// word; UDM_GETRANGE answers them so. A new control counts from 100 (lower) to 0 (upper).
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;    // the position before the step
    int iDelta;  // the change asked for: the up arrow's is +1 when the upper limit is the larger
};
static_assert(sizeof(NMUPDOWN) == 32);

// Where the up-down control's arrows are: the upper (or with UDS_HORZ right) half steps up.
constexpr int kUpDownWidth = 16;
