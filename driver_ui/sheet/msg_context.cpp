// The message context and its accessors.
#include "driver_ui/sheet/msg_context.h"

#include <cstdlib>

#include "driver_core/settings/sheet_state.h"
#include "platform/ui/common_controls.h"

// Keeps what the handlers of one message share: the window, the page's model and settings, the
// list of changed settings and the results passed between handlers. InitMsgContext fills in the
// message and looks the page's data up once, and later calls read those stored pointers, except
// MsgCtxGetSettingsCopy, which looks up the page again. Accessors accept a null context: getters
// then give 0, null, false or, for the message, -1, and setters do nothing. The changed list is a
// heap array ended by 0, and FreeMsgContext releases it with the context.
bool IsNotification(UINT message, LPARAM lparam, UINT code)
{
    return message == WM_NOTIFY && lparam != 0 && reinterpret_cast<const NMHDR*>(lparam)->code == code;
}

void InitMsgContext(MsgContext* context, UINT message, HWND window, HWND parent, int tab_id, SHORT window_type)
{
    if (context == nullptr)
        return;
    context->message = message;
    context->window = window;
    context->parent = parent;
    context->tab_id = tab_id;
    context->window_type = window_type;
    // Without page data, the editable flag, model and settings pointers keep their former values,
    // and the refresh, changed and action fields are not touched at all. A new context must
    // therefore be zeroed before this call.
    const SheetRecord* record = GetPageData(window);
    const SheetState* state = record != nullptr ? record->state : nullptr;
    if (state != nullptr) {
        context->editable = state->editable;
        context->model = state->model;
    }
    if (record != nullptr) {
        context->devmode = record->current.devmode;
        context->settings = record->current.settings;
    }
}

void FreeMsgContext(MsgContext* context)
{
    if (context == nullptr)
        return;
    std::free(context->changed);
    // Both blocks are released with free, so context and changed list must come from the malloc
    // family. The model and settings are only borrowed and stay alive.
    std::free(context);
}

HWND MsgCtxGetWindow(const MsgContext* context)
{
    return context != nullptr ? context->window : nullptr;
}

HWND MsgCtxGetParent(const MsgContext* context)
{
    return context != nullptr ? context->parent : nullptr;
}

LONG MsgCtxGetMessage(const MsgContext* context)
{
    return context != nullptr ? static_cast<LONG>(context->message) : -1;
}

void MsgCtxSetMessage(MsgContext* context, UINT message)
{
    if (context != nullptr)
        context->message = message;
}

int MsgCtxGetTab(const MsgContext* context)
{
    return context != nullptr ? context->tab_id : 0;
}

int MsgCtxIsEditable(const MsgContext* context)
{
    return context != nullptr ? context->editable : 0;
}

int MsgCtxGetRefresh(const MsgContext* context)
{
    return context != nullptr ? context->refresh : 0;
}

void MsgCtxSetRefreshFlag(MsgContext* context, int refresh)
{
    if (context != nullptr)
        context->refresh = refresh;
}

void MsgCtxSetRefresh(MsgContext* context, int refresh, WORD* changed, const CtrlInfo* ctrl)
{
    if (context == nullptr)
        return;
    context->refresh = refresh;
    // The context takes over the new list and frees the old one. Passing the list it already holds
    // must not free it, or the context would keep a dangling pointer.
    if (changed != context->changed) {
        std::free(context->changed);
        context->changed = changed;
    }
    context->ctrl = ctrl;
}

WORD* MsgCtxGetChanged(const MsgContext* context)
{
    return context != nullptr ? context->changed : nullptr;
}

void MsgCtxSetChanged(MsgContext* context, WORD* changed)
{
    // Unlike MsgCtxSetRefresh, this does not free the list it replaces; a caller who needs to
    // release it must fetch it with MsgCtxGetChanged first.
    if (context != nullptr)
        context->changed = changed;
}

bool MsgCtxIsChanged(const MsgContext* context, WORD func_id)
{
    if (context == nullptr || context->changed == nullptr)
        return false;
    // The 0 at the end stops the search, so a func_id of 0 is never reported as changed.
    for (const WORD* id = context->changed; *id != 0; ++id)
        if (*id == func_id)
            return true;
    return false;
}

ItemHandler MsgCtxGetDefaultHandler(const MsgContext* context)
{
    return context != nullptr ? context->default_handler : nullptr;
}

void MsgCtxSetDefaultHandler(MsgContext* context, ItemHandler handler)
{
    if (context != nullptr)
        context->default_handler = handler;
}

const CtrlInfo* MsgCtxGetCtrl(const MsgContext* context)
{
    return context != nullptr ? context->ctrl : nullptr;
}

void MsgCtxSetCtrl(MsgContext* context, const CtrlInfo* ctrl)
{
    if (context != nullptr)
        context->ctrl = ctrl;
}

int MsgCtxGetAction(const MsgContext* context)
{
    return context != nullptr ? context->action : 0;
}

void MsgCtxSetAction(MsgContext* context, int action)
{
    if (context != nullptr)
        context->action = action;
}

int MsgCtxGetActionResult(const MsgContext* context)
{
    return context != nullptr ? context->action_result : 0;
}

void MsgCtxSetActionResult(MsgContext* context, int result)
{
    if (context != nullptr)
        context->action_result = result;
}

DddContext* MsgCtxGetModel(const MsgContext* context)
{
    return context != nullptr ? context->model : nullptr;
}

int MsgCtxGetSettings(const MsgContext* context, void** devmode, void** settings)
{
    // Both pointers must be present, or neither is given and the outputs stay as they were. Either
    // output may be null if the caller doesn't want it.
    if (context == nullptr || context->devmode == nullptr || context->settings == nullptr)
        return 0;
    if (devmode != nullptr)
        *devmode = context->devmode;
    if (settings != nullptr)
        *settings = context->settings;
    return 1;
}

void* MsgCtxGetDevmode(const MsgContext* context)
{
    return context != nullptr ? context->devmode : nullptr;
}

void* MsgCtxGetSettingsBlock(const MsgContext* context)
{
    return context != nullptr ? context->settings : nullptr;
}

SettingsCopy* MsgCtxGetSettingsCopy(const MsgContext* context)
{
    SheetRecord* record = context != nullptr ? GetPageData(context->window) : nullptr;
    // The result points into the page's own record, so changes through it reach the page and the
    // caller must not free it.
    return record != nullptr ? &record->current : nullptr;
}

SHORT MsgCtxGetWindowType(const MsgContext* context)
{
    return context != nullptr ? context->window_type : 0;
}
