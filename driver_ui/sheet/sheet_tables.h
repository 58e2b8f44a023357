// The static records that describe every dialog of the driver's property sheets: which
// controls a dialog has, which settings each control is bound to, which control kind and
// handler serve it, and which help ids belong to it. The framework turns these records into
// pages and runs them; the pages add only their own handlers.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win32/types.h"

struct MsgContext;
struct CtrlInfo;

// ---- Sentinels -----------------------------------------------------------------------------------

constexpr int kNoControl = -3;    // a CtrlInfo without a control; no value text; no title; end of a list
constexpr int kNoCtrlTable = -4;  // the dialog id of a dialog without WndInfo and table
constexpr int kNoLink = -6;       // a control without a current link

// The window types a dialog procedure passes to the dispatcher.
constexpr SHORT WINDOW_MAIN_PAGE = 1;    // a page of the main sheet
constexpr SHORT WINDOW_NESTED_PAGE = 3;  // a page of a nested sheet opened by a button
constexpr SHORT WINDOW_SUB_DIALOG = 4;   // a modal sub-dialog opened by a button

// The control kinds (the keys of the control-kind table).
constexpr SHORT CTRL_KIND_NONE = 0;  // serves no control of its own: names its own handler
constexpr SHORT CTRL_KIND_ICON_COMBO = 1;
constexpr SHORT CTRL_KIND_ICON_LIST = 2;
constexpr SHORT CTRL_KIND_OWN = 3;  // a control served only by its own handler
constexpr SHORT CTRL_KIND_EDIT = 4;
constexpr SHORT CTRL_KIND_RADIO = 5;
constexpr SHORT CTRL_KIND_PUSH_BUTTON = 6;
constexpr SHORT CTRL_KIND_CHECK = 7;
constexpr SHORT CTRL_KIND_SCROLL_BAR = 8;
constexpr SHORT CTRL_KIND_SPIN = 9;
constexpr SHORT CTRL_KIND_STATIC = 10;
constexpr SHORT CTRL_KIND_OPTION_NOTE = 11;
constexpr SHORT CTRL_KIND_SLIDER = 12;
constexpr SHORT CTRL_KIND_ICON_VIEW = 13;
constexpr SHORT CTRL_KIND_BITMAP = 14;
constexpr SHORT CTRL_KIND_STATE_ONLY = 15;

// An item handler: called as handler(context, message, wParam, lParam, CtrlInfo, descriptor).
// It answers 0 for a message it handled and 1 for one it leaves to the default processing; for
// page-leave and validation messages 1 means the value was refused.
using ItemHandler = LONG_PTR (*)(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);

// ---- Records -----------------------------------------------------------------------------------

// A setting a control is bound to, and when its states are evaluated.
struct CtrlLink {
    WORD func_id;     // FUNC_VIRTUAL_FIRST and above: a virtual setting, never read
    WORD pass_flags;  // LINK_PASS_*
};
constexpr WORD LINK_PASS_ACTIVATE = 1;  // when the page is activated
constexpr WORD LINK_PASS_REFRESH = 2;   // when the page is refreshed after a change

// Bits of a control's flags word.
constexpr DWORD CTRL_FLAG_KEEP_ENABLED = 1;      // stays enabled on a read-only sheet
constexpr DWORD CTRL_FLAG_NO_DEFAULTS = 2;       // left alone when a page is set to its defaults
constexpr DWORD CTRL_FLAG_TEXT_FOLLOWS_STATE = 4;  // its value text follows it on a read-only sheet

struct CtrlInfo {
    int ctrl_id;  // kNoControl: no control, but it takes part in broadcasts
    int link_count;
    const CtrlLink* links;
    SHORT kind;           // CTRL_KIND_*: 0 and 3 have no default handler
    ItemHandler handler;  // null: the default handler of the kind
    void* descriptor;     // the kind's descriptor (writable: length edits write theirs)
    int value_text_id;    // a static control showing the value as text, or kNoControl
    int value_text_string_id;  // the string composing that text, or kNoControl
    const DWORD* flags;        // CTRL_FLAG_*, or null
};
static_assert(sizeof(CtrlInfo) == 56);

// The control table of one dialog; the sheet keeps a writable copy of each in its registry.
struct CtrlTable {
    const CtrlInfo* ctrls;
    DWORD count;
    DWORD help_id;           // of the dialog as a whole; 9999 for every tab
    const int* help_pairs;   // {control id, help context id} pairs ended by control id 0
    const int* locked_ids;   // shown but disabled on a read-only sheet, ended by kNoControl; or null
    DWORD needs_init;        // registry copy: 1 after its states were freed, until rebuilt
};
static_assert(sizeof(CtrlTable) == 40);

constexpr DWORD kTabHelpId = 9999;

// What every dialog made from a descriptor has; arrays of these describe the nested pages and
// sub-dialogs of a button.
struct PageInfoHead {
    ULONGLONG template_id;  // in the resource module, used as a 16-bit id
    DLGPROC dialog_proc;
    int dialog_id;          // its tab id; kNoCtrlTable for a dialog without a table
    int title_id;           // resource string of the title, or kNoControl
    ULONGLONG title_func_id;  // title_id kNoControl and not 0: the setting's model-data name
};
static_assert(sizeof(PageInfoHead) == 32);

struct WndInfo;

// A tab's descriptor: the head and the tab's sub-dialogs.
struct PageInfo {
    PageInfoHead head;
    const WndInfo* const* sub_dialogs;
    DWORD sub_dialog_count;
};
static_assert(sizeof(PageInfo) == 48);

// One per dialog.
struct WndInfo {
    ULONGLONG id;  // tab id 0 to 58, also the dialog's slot in the page registry
    const CtrlTable* ctrl_table;
    const PageInfo* page_info;  // a tab's; null for a sub-dialog
};
static_assert(sizeof(WndInfo) == 24);

constexpr int kTabIdCount = 59;

// ---- The common controls -----------------------------------------------------------------------

// The push buttons every dialog shares, consulted when a command names a control its own table
// lacks.
extern const CtrlInfo kCommonCtrlTable[];
extern const int kCommonCtrlCount;

// ---- Static-table access -------------------------------------------------------------------------
// A null argument answers 0, -1 or null.

const CtrlInfo* CtrlInfoAt(const CtrlInfo* ctrls, int n);
int CtrlInfoGetId(const CtrlInfo* ctrl);  // kNoControl without a record
int CtrlInfoGetLinkCount(const CtrlInfo* ctrl);
SHORT CtrlInfoGetKind(const CtrlInfo* ctrl);  // -1 without a record
void* CtrlInfoGetDescriptor(const CtrlInfo* ctrl);
DWORD CtrlInfoGetFlags(const CtrlInfo* ctrl);
// Link n, null out of range.
const CtrlLink* CtrlInfoLinkAt(const CtrlInfo* ctrl, int n);
// True with the position when the FuncID is one of the links; else false and position 0.
bool CtrlInfoFindLink(const CtrlInfo* ctrl, WORD func_id, int* position);
const PageInfoHead* PageInfoAt(const PageInfoHead* heads, int n);
