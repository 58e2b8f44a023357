// The message map, the slot tables of the window types, and the call of a slot's handler.
#include "driver_ui/sheet/msg_dispatch.h"

#include <cstdlib>

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/property_sheet.h"

namespace {

// Routes each window message of a framework dialog to one handler. RunFrameworkPage looks the
// message up in kMsgMap to get a slot number, the slot picks a default handler from the table of
// the window type, and the page's overrides may then replace that handler. DispatchPageMsg calls
// the result with a context made for this one message and freed right after the call.
// BroadcastToCtrls works one level lower: it uses a context it is given to pass a message on to
// the item handlers of a dialog's controls.
struct MsgMapRow {
    WORD message;
    // Holds the low 16 bits of a notification code. LookupMsgHandler cuts the incoming code the
    // same way, so PSN_APPLY, 0xFFFFFF36 as a UINT, is compared as -202.
    SHORT code;  // of WM_NOTIFY
    WORD slot;
};

// Rows of one message stand together; for WM_NOTIFY the code selects the row.
const MsgMapRow kMsgMap[] = {
    {WM_COMMAND, 0, SLOT_COMMAND},
    {WM_INITDIALOG, 0, SLOT_INIT_DIALOG},
    {WM_NOTIFY, static_cast<SHORT>(PSN_SETACTIVE), SLOT_SET_ACTIVE},
    {WM_NOTIFY, static_cast<SHORT>(PSN_KILLACTIVE), SLOT_KILL_ACTIVE},
    {WM_NOTIFY, static_cast<SHORT>(PSN_RESET), SLOT_RESET},
    {WM_NOTIFY, static_cast<SHORT>(PSN_APPLY), SLOT_APPLY},
    {WM_NOTIFY, static_cast<SHORT>(PSN_HELP), SLOT_HELP_NOTIFY},
    {WM_NOTIFY, static_cast<SHORT>(TCN_SELCHANGE), SLOT_TAB_CHANGE},
    {WM_NOTIFY, static_cast<SHORT>(PSN_WIZFINISH), SLOT_WIZARD_FINISH},
    {WM_VSCROLL, 0, SLOT_VSCROLL},
    {WM_HSCROLL, 0, SLOT_HSCROLL},
    {WM_HELP, 0, SLOT_HELP},
    {WM_CONTEXTMENU, 0, SLOT_CONTEXT_MENU},
    {WM_MEASUREITEM, 0, SLOT_MEASURE_ITEM},
    {WM_DRAWITEM, 0, SLOT_DRAW_ITEM},
    {WM_ERASEBKGND, 0, SLOT_ERASE_BACKGROUND},
    {WM_VKEYTOITEM, 0, SLOT_VKEY_TO_ITEM},
    {WM_QUERYNEWPALETTE, 0, SLOT_QUERY_NEW_PALETTE},
    {WM_PALETTECHANGED, 0, SLOT_PALETTE_CHANGED},
    {WM_PAINT, 0, SLOT_PAINT},
    {WM_MOUSEMOVE, 0, SLOT_MOUSE_MOVE},
    {WM_DESTROY, 0, SLOT_DESTROY},
    {UIM_GETTABID, 0, SLOT_GET_TAB_ID},
    {UIM_CTRL_MESSAGE_FIRST, 0, SLOT_CTRL_MESSAGE_FIRST},
    {UIM_CTRL_MESSAGE_SECOND, 0, SLOT_CTRL_MESSAGE_SECOND},
    {UIM_WARN, 0, SLOT_WARN},
    {UIM_LINKCLICK, 0, SLOT_LINK_CLICK},
    {UIM_RECHECK, 0, SLOT_RECHECK},
    {WM_CTLCOLOR, 0, SLOT_CTL_COLOR},
    {WM_CTLCOLORSTATIC, 0, SLOT_CTL_COLOR_STATIC},
    {WM_CTLCOLORLISTBOX, 0, SLOT_CTL_COLOR_LISTBOX},
    {0, 0, 0},
};

using SlotTable = SlotHandler[32];

// The default handler of each slot by window type; a null slot answers 0 unless the page
// puts a handler into it.
const SlotTable kMainPageSlots = {
    OnPageCommand,    OnPageInitDialog, OnPageSetActive,  OnPageKillActive, OnPageReset,      OnPageApply,
    OnHelpRequest,    nullptr,          FilterWizFinish,  OnCtrlMessage,    OnCtrlMessage,    OnHelpRequest,
    OnHelpRequest,    OnMeasureItem,    OnCtrlMessage,    nullptr,          OnCtrlMessage,    OnPaletteOrPaint,
    OnPaletteOrPaint, OnPaletteOrPaint, nullptr,          OnPageDestroy,    OnGetTabId,       OnCtrlMessage,
    OnCtrlMessage,    OnShowWarnings,   OnLinkClick,      OnCtrlMessage,    OnCtlColor,       OnCtlColor,
    OnCtlColor,       nullptr,
};
// Differs from the main page's table in three slots: commands go straight to OnCtrlMessage,
// initialisation goes to OnSubDialogInit, and WM_DESTROY has no default. Entries are placed by
// SLOT_ number, so leaving one out would shift the later handlers by one slot.
const SlotTable kNestedPageSlots = {
    OnCtrlMessage,    OnSubDialogInit,  OnPageSetActive,  OnPageKillActive, OnPageReset,      OnPageApply,
    OnHelpRequest,    nullptr,          FilterWizFinish,  OnCtrlMessage,    OnCtrlMessage,    OnHelpRequest,
    OnHelpRequest,    OnMeasureItem,    OnCtrlMessage,    nullptr,          OnCtrlMessage,    OnPaletteOrPaint,
    OnPaletteOrPaint, OnPaletteOrPaint, nullptr,          nullptr,          OnGetTabId,       OnCtrlMessage,
    OnCtrlMessage,    OnShowWarnings,   OnLinkClick,      OnCtrlMessage,    OnCtlColor,       OnCtlColor,
    OnCtlColor,       nullptr,
};
// Same as the nested page's table except for slot 1, where OnSubDialogInitActivate takes the place
// of OnSubDialogInit.
const SlotTable kSubDialogSlots = {
    OnCtrlMessage,    OnSubDialogInitActivate, OnPageSetActive, OnPageKillActive, OnPageReset,   OnPageApply,
    OnHelpRequest,    nullptr,                 FilterWizFinish, OnCtrlMessage,    OnCtrlMessage, OnHelpRequest,
    OnHelpRequest,    OnMeasureItem,           OnCtrlMessage,   nullptr,          OnCtrlMessage, OnPaletteOrPaint,
    OnPaletteOrPaint, OnPaletteOrPaint,        nullptr,         nullptr,          OnGetTabId,    OnCtrlMessage,
    OnCtrlMessage,    OnShowWarnings,          OnLinkClick,     OnCtrlMessage,    OnCtlColor,    OnCtlColor,
    OnCtlColor,       nullptr,
};

const SlotTable* slots_of(SHORT window_type)
{
    switch (window_type) {
    case WINDOW_MAIN_PAGE: return &kMainPageSlots;
    case WINDOW_NESTED_PAGE: return &kNestedPageSlots;
    case WINDOW_SUB_DIALOG: return &kSubDialogSlots;
    default: return nullptr;
    }
}

// Called for one override after another, so a slot other than the found one is normal: *handler
// stays as it was and the answer is still 1. The answer 0 is kept for slot numbers outside 0 to 30
// and a missing pointer.
int replace_slot(SlotHandler page_handler, int slot, SlotHandler* handler, int found_slot)
{
    if (slot < 0 || slot >= kMsgSlotCount || found_slot < 0 || found_slot >= kMsgSlotCount || handler == nullptr)
        return 0;
    if (slot == found_slot)
        *handler = page_handler;
    return 1;
}

}  // namespace

// Searches by message first and then, for WM_NOTIFY, by code. On failure *slot is -1 and *handler
// is untouched. On success the handler can still be null, as for TCN_SELCHANGE in slot 7; the
// answer is 1 all the same, so that a page can fill the slot with an override.
int LookupMsgHandler(UINT message, WPARAM, LPARAM lparam, SHORT window_type, SlotHandler* handler, int* slot)
{
    if (slot != nullptr)
        *slot = -1;
    const MsgMapRow* row = kMsgMap;
    // The closing row with message 0 ends the search, so message 0 itself (WM_NULL) finds no slot.
    while (row->message != 0 && row->message != message)
        ++row;
    if (row->message == 0)
        return 0;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header == nullptr)
            return 0;
        const SHORT code = static_cast<SHORT>(header->code);
        // Goes on from the first WM_NOTIFY row and gives up at the first row of another message,
        // which is why these rows must stay together. PSN_APPLY, -202, passes the rows for -200,
        // -201 and -203 and stops at the fourth, slot 5.
        while (row->message == WM_NOTIFY && row->code != code)
            ++row;
        if (row->message != WM_NOTIFY)
            return 0;
    }
    const SlotTable* table = slots_of(window_type);
    if (table == nullptr)
        return 0;
    if (slot != nullptr)
        *slot = row->slot;
    if (handler != nullptr)
        *handler = (*table)[row->slot];
    return 1;
}

int OverrideSlotHandler(SlotHandler page_handler, int slot, SlotHandler* handler, int found_slot)
{
    return replace_slot(page_handler, slot, handler, found_slot);
}

int SelectSlotHandler(SlotHandler page_handler, int slot, SlotHandler* handler, int found_slot)
{
    return replace_slot(page_handler, slot, handler, found_slot);
}

LONG_PTR CallPageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         SlotHandler handler)
{
    return DispatchPageMsg(window, message, wparam, lparam, tab_id, window_type, handler);
}

LONG_PTR DispatchPageMsg(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         SlotHandler handler)
{
    if (handler == nullptr)
        return 0;
    SlotArgs args{nullptr, nullptr, 0, window_type};
    GetTabCtrls(window, tab_id, &args.ctrls, &args.count);
    // A main-sheet page lives in the sheet; the other dialogs know it from their record, once
    // they have one.
    HWND parent = nullptr;
    if (window_type == WINDOW_MAIN_PAGE) {
        parent = GetParent(window);
    } else if (const SheetRecord* record = GetPageData(window)) {
        parent = record->sheet_window;
    }
    // Zeroed, so that fields InitMsgContext does not fill, such as the changed list that
    // FreeMsgContext frees, start out null.
    auto* context = static_cast<MsgContext*>(std::calloc(1, sizeof(MsgContext)));
    if (context == nullptr)
        return 0;
    InitMsgContext(context, message, window, parent, tab_id, window_type);
    args.context = context;
    // The context and args last only for this call, so a handler must not keep pointers to them. A
    // message sent to a framework dialog from inside the handler comes through here again with a
    // context of its own.
    const LONG_PTR result = handler(window, message, wparam, lparam, tab_id, &args);
    FreeMsgContext(context);
    return result;
}

INT_PTR RunFrameworkDialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type)
{
    return RunFrameworkPage(window, message, wparam, lparam, tab_id, window_type, {});
}

INT_PTR RunFrameworkPage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SHORT window_type,
                         std::initializer_list<SlotOverride> overrides)
{
    SlotHandler handler = nullptr;
    int slot = -1;
    if (!LookupMsgHandler(message, wparam, lparam, window_type, &handler, &slot))
        return 0;
    // Overrides are compared with the slot already found, and a later match overwrites an earlier
    // one. Null handlers are skipped here because replace_slot would write the null over the
    // default.
    for (const SlotOverride& own : overrides) {
        if (own.handler != nullptr)
            OverrideSlotHandler(own.handler, own.slot, &handler, slot);
    }
    return CallPageHandler(window, message, wparam, lparam, tab_id, window_type, handler);
}

// An answer counts only if it differs from `initial`. With initial 0 and answers 0, 5, 0, 7 the
// result is 7, but for UIM_VALIDATE it is 5 and the fourth control is not asked. Without a context
// or controls the result is `initial`.
LONG_PTR BroadcastToCtrls(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrls,
                          int count, LONG_PTR initial)
{
    LONG_PTR result = initial;
    for (int i = 0; context != nullptr && ctrls != nullptr && i < count; ++i) {
        const CtrlInfo& ctrl = ctrls[i];
        // Stored before the control's own handler runs, so that this handler can fetch its kind's
        // default from the context and pass the message on to it.
        MsgCtxSetDefaultHandler(context, GetKindDefaultHandler(ctrl.kind));
        ItemHandler handler = ctrl.handler != nullptr ? ctrl.handler : MsgCtxGetDefaultHandler(context);
        if (handler == nullptr)
            continue;
        // Set again for each control, since the previous handler had the same context and may have
        // changed its message.
        MsgCtxSetMessage(context, message);
        const LONG_PTR answer = handler(context, message, wparam, lparam, &ctrl, ctrl.descriptor);
        if (answer == initial)
            continue;
        result = answer;
        if (message == UIM_VALIDATE)
            return result;
    }
    return result;
}
