// Windows as objects: classes, creation and destruction, the parent and owner tree, the
// window longs, properties, texts, rectangles, enabled and visible state, focus.
//
// There is no screen. A window is a record in one table of the process: its class and
// procedure, id, styles, text, rectangle (pixels, in its parent's client coordinates; a
// top-level window's in screen coordinates), parent, owner, children in creation order,
// user data, extra bytes, properties and the state of its control kind. A window belongs to
// the thread that created it; its procedure runs on that thread.
#pragma once

#include <vector>

#include "platform/win32/message_box.h"  // HWND and the message box
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct HMENU__;
struct HFONT__;
struct HBRUSH__;
struct HCURSOR__;
struct HICON__;
using HMENU = HMENU__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HCURSOR = HCURSOR__*;
using HICON = HICON__*;
using ATOM = WORD;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// ---- Styles --------------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;

constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD CS_GLOBALCLASS = 0x4000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ---- Window longs ----------------------------------------------------------------------------

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// ---- GetWindow, GetAncestor, ShowWindow, SetWindowPos ------------------------------------------

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_SHOWNOACTIVATE = 4;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ---- ChildWindowFromPointEx, GetSystemMetrics ---------------------------------------------------

constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_MIDEASTENABLED = 74;

// ---- Records -----------------------------------------------------------------------------------

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
static_assert(sizeof(WNDCLASSW) == 72);

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
static_assert(sizeof(WNDCLASSEXW) == 80);

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTW) == 80);

#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

extern "C" {

// Classes. A class is found by name (any case) or atom; the built-in classes "STATIC",
// "BUTTON", "EDIT", the dialog class "#32770", the tab control "SysTabControl32" and the
// tooltip window "tooltips_class32" always exist, as does the tree view "SysTreeView32"
// (tree_view.h). A second class of the same name and instance fails with
// ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassW(const WNDCLASSW* window_class);
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSEXW* out);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out);
int GetClassNameW(HWND window, LPWSTR buffer, int capacity);

// Creation sends WM_NCCREATE and WM_CREATE (an answer of FALSE or -1 destroys the window and
// creation fails); a child's `menu` is its id. CW_USEDEFAULT places a top-level window at
// 0, 0 with a size of 640 x 480.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// WM_DESTROY to the window, then to its children and owned windows; the focus leaves first.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// The parent of a child window, the owner of a top-level one, none for the rest.
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND new_parent);
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT command);
BOOL IsChild(HWND parent, HWND window);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Every descendant, depth first, in creation order; FALSE from the callback stops.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);

// The longs: GWLP_WNDPROC (setting it subclasses the window), GWLP_HINSTANCE,
// GWLP_HWNDPARENT (the owner), GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, and the
// class's extra bytes from 0 (a dialog's DWLP_* longs). A bad index fails with
// ERROR_INVALID_INDEX, a bad window with ERROR_INVALID_WINDOW_HANDLE; both answer 0.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// Properties by name (any case) or atom.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);

// Texts go through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int capacity);
int GetWindowTextLengthW(HWND window);

// Rectangles in pixels. A top-level window with a caption has a frame of 3 pixels and a
// caption bar of 22 above its client area; child windows are all client.
BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);  // 0, 0, width, height
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);

// Enabled and visible state (WS_DISABLED, WS_VISIBLE), with WM_ENABLE and WM_SHOWWINDOW.
BOOL EnableWindow(HWND window, BOOL enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int command);  // answers whether it was visible before
BOOL IsWindowVisible(HWND window);           // it and every ancestor

// Focus and activation, per thread: WM_KILLFOCUS to the old focus, WM_SETFOCUS to the new.
HWND SetFocus(HWND window);
HWND GetFocus(void);
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow(void);
HWND GetForegroundWindow(void);
BOOL SetForegroundWindow(HWND window);
HWND GetDesktopWindow(void);
// The id of the thread that made the window (0 for a bad window); `process` gets this
// process's id.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD process);
// Input state stays per thread here; the calls are checked and recorded (ui::input_attachments).
BOOL AttachThreadInput(DWORD attach, DWORD attach_to, BOOL attach_input);

// The child of the window whose rectangle holds the point (the window's client coordinates),
// the first made first, unless the flags skip it (hidden, disabled, WS_EX_TRANSPARENT); the
// window itself when no child does and the point is in its client area, else null.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The cursor, in screen coordinates: where the scripted user last moved the mouse.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Sizes of the screen and its parts at 96 dpi, from a fixed table; 0 for an index it lacks.
int GetSystemMetrics(int index);
}

namespace ui {
struct InputAttachment {
    DWORD attach;
    DWORD attach_to;
    bool attached;
};
// The AttachThreadInput calls that succeeded since the last take, oldest first.
std::vector<InputAttachment> input_attachments_take();
}  // namespace ui

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
