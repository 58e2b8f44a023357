// The list box ("LISTBOX") and the combo box ("COMBOBOX"): entries with texts and item data,
// sorted or in the order given, one selected, drawn plainly or by their owner.
//
// A list box tells its parent (with LBS_NOTIFY) LBN_SELCHANGE when the user selects another
// entry by a click or a key, LBN_DBLCLK on a double click, LBN_SETFOCUS and LBN_KILLFOCUS.
// With LBS_WANTKEYBOARDINPUT each key first goes to the parent as WM_VKEYTOITEM (the key in
// the low word of wParam, the caret's entry in the high word, the list in lParam): -2 means
// the parent handled it, -1 the list's own handling, an entry number that handling at that
// entry. LB_SETCURSEL and the other messages of the program tell nothing.
//
// A combo box shows its selection in a field (CBS_DROPDOWNLIST) or in an edit of its own whose
// id is 1001 (CBS_DROPDOWN, CBS_SIMPLE), and its entries in a list that drops down under it.
// Its height in a template is the field's and the dropped list's together; the window keeps
// the field's height (the height of the field's item plus 8 pixels). It tells its parent
// CBN_DROPDOWN before the list drops; a pick in the dropped list (of any entry, the selected
// one too) tells CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP; a list the user closes without
// a choice (Esc, a click on the field, the focus leaving) tells CBN_SELENDCANCEL, CBN_CLOSEUP
// and then CBN_SELCHANGE for the selection it puts back; a key that changes the selection of
// a closed list tells CBN_SELCHANGE and CBN_SELENDOK. Its edit's changes come as CBN_EDITUPDATE and
// CBN_EDITCHANGE, the focus as CBN_SETFOCUS and CBN_KILLFOCUS.
//
// Owner-drawn lists (LBS_OWNERDRAWFIXED, CBS_OWNERDRAWFIXED and the VARIABLE kinds) ask their
// parent for the height of their entries with WM_MEASUREITEM when they are made (a combo box
// asks for its field, item -1, then its entries; a variable one for each entry as it is
// added) and have their parent draw each shown entry with WM_DRAWITEM (paint.h): the field of
// a combo box with ODS_COMBOBOXEDIT, an empty focused list box as item -1 with ODA_FOCUS.
// Without LBS_HASSTRINGS (CBS_HASSTRINGS) an owner-drawn list keeps no texts: the "string" of
// an add is the entry's item data, and a sorted one asks its parent with WM_COMPAREITEM.
// A sorted list (LBS_SORT, CBS_SORT) places each text by a comparison that ignores case.
#pragma once

#include "platform/ui/messages.h"

inline LPCWSTR const WC_LISTBOX = u"LISTBOX";
inline LPCWSTR const WC_COMBOBOX = u"COMBOBOX";

// The id of a combo box's own edit.
constexpr int kComboEditId = 1001;

// ---- List box ----------------------------------------------------------------------------

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOSEL = 0x4000;
constexpr DWORD LBS_COMBOBOX = 0x8000;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_INITSTORAGE = 0x01A8;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo box ---------------------------------------------------------------------------

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_UPPERCASE = 0x2000;
constexpr DWORD CBS_LOWERCASE = 0x4000;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_INITSTORAGE = 0x0161;
constexpr UINT CBM_FIRST = 0x1700;
constexpr UINT CB_SETMINVISIBLE = CBM_FIRST + 1;
constexpr UINT CB_GETMINVISIBLE = CBM_FIRST + 2;

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// The entries a combo box shows dropped unless CB_SETMINVISIBLE says otherwise.
constexpr int kComboMinVisible = 30;
// The height of an entry that is not owner-drawn, and the first guess an owner gets to change.
constexpr UINT kListItemHeight = 13;

// What WM_COMPAREITEM asks a sorted owner-drawn list's parent; the answer is -1, 0 or 1 as
// the first item comes before, with or after the second.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
static_assert(sizeof(COMPAREITEMSTRUCT) == 56);
