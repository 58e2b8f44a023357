// The owner-drawn combo boxes (kind 1) and list boxes (kind 2): one engine in two modes whose
// differences are the message table's two columns. A list shows the options of its control's
// current setting (mode 1) or one entry per bound setting with its value (mode 2); entries carry
// availability or check-box icons, or colour swatches, drawn by DrawListItem.
#pragma once

#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/msg_context.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/paint.h"

struct OptionItem;

constexpr SHORT LIST_MODE_OPTIONS = 1;
constexpr SHORT LIST_MODE_SUMMARY = 2;

// Entry flags of a summary list.
constexpr BYTE LIST_ENTRY_LABEL = 0x1;
constexpr BYTE LIST_ENTRY_VALUE = 0x2;

// Flags of a ListDesc.
constexpr WORD LIST_DOUBLE_CLICK_STEPS = 0x1;
constexpr WORD LIST_CHECK_BOXES = 0x2;
constexpr WORD LIST_AVAILABILITY = 0x4;
constexpr WORD LIST_TYPED_VALUE = 0x8;
constexpr WORD LIST_FILL_CALLBACK = 0x10;
constexpr WORD LIST_DRAW_CALLBACK = 0x20;
constexpr WORD LIST_KEEP_TEXTS = 0x40;
constexpr WORD LIST_SWATCHES = 0x100;
constexpr WORD LIST_ICON_HOOK = 0x200;

// The engine's mode: the column of the message table.
constexpr int LIST_BOX = 0;
constexpr int COMBO_BOX = 1;

// The icons of the entries, kept per page while it is active.
constexpr int kIconNotAvailable = 859;
constexpr int kIconConditional = 384;
constexpr int kIconCheckOff = 252;
constexpr int kIconCheckOn = 253;
// The entry of a summary list without settings, and the value of a setting that is unavailable.
constexpr UINT kNoSettingsString = 391;
constexpr UINT kNotAvailableString = 5157;

struct ListDesc;
using ListFill = int (*)(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode);
using ListDraw = LONG_PTR (*)(MsgContext* context, const DRAWITEMSTRUCT* item, const CtrlInfo* ctrl,
                              const ListDesc* desc, int mode);
// The resource icon of an entry's option, or 0.
using ListIconHook = int (*)(int ctrl_id, const OptionItem* option, void* devmode, void* settings);
// Paints an entry's text at (x, y).
using ListTextDraw = void (*)(MsgContext* context, const CtrlInfo* ctrl, const DRAWITEMSTRUCT* item, int mode, int x,
                              int y);

struct ListDesc {
    SHORT mode;        // LIST_MODE_*
    BYTE entry_flags;  // LIST_ENTRY_*
    SHORT tab_stop;    // dialog units
    WORD flags;        // LIST_*
    EditDesc* edit;    // the typed value's (LIST_TYPED_VALUE)
    void* callback;    // ListFill (LIST_FILL_CALLBACK) or ListDraw (LIST_DRAW_CALLBACK)
    ListIconHook icon_hook;
};
static_assert(sizeof(ListDesc) == 32);

LONG_PTR IconComboItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
LONG_PTR IconListItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);

// Draws one entry: its colours, icon or swatch and text (by `draw` when given, else `text` or
// the entry's own). TRUE, or FALSE for an entry that is not drawn.
LONG_PTR DrawListItem(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, const DRAWITEMSTRUCT* item,
                      int mode, ListTextDraw draw, const WCHAR* text, ULONG_PTR item_data);
// Sets an entry's item data: its icon from the page's store, or its swatch colour. 1, or 0 when
// the list refuses the data.
int SetListItemIcon(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, int link, LONG option,
                    int position);
// The page's icons loaded into its store (an icon that cannot be loaded is kept as null), and
// removed again.
void LoadListIcons(MsgContext* context);
void FreeListIcons(MsgContext* context);
// Fills the list (with its texts when `add_texts`): 1, or 0 when a list message fails.
int FillListEntries(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, int add_texts);
// The option of an entry's text: the option at `index` when its full name is the text, else the
// first whose name before its note (or whole) is. -1 when none.
LONG OptionIndexByName(const struct OptionList* list, LONG index, const WCHAR* text);
// The link whose label is the entry's text (up to its tab with both entry flags). -1 when none.
int LinkIndexByText(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, const WCHAR* text);

// Draws the icon, mirrored when the DC lays out right to left.
void DrawIconForLayout(HDC dc, int x, int y, HICON icon);
// A mirrored copy of an icon whose mask is 32 x 32 monochrome (DestroyIcon), else null.
HICON MirrorIcon(HICON icon);
// An icon hook: the pictures of the option values 0x0102, 0x0202, 0x0303 and 0x0404.
int ValueIconDraw(int ctrl_id, const OptionItem* option, void* devmode, void* settings);
