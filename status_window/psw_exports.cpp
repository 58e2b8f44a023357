// The exports a status-monitor host calls: make the window, show it, hide it, end it.
#include <cstring>

#include "status_window/psw_context.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/wsprintf.h"

#include <new>
#include <vector>
#include "platform/win32/system_info.h"

namespace {

// The logon user in the form the language monitor publishes: through the ANSI code page.
void read_user(StatusWindowContext* context)
{
    // The buffers hold 31 characters and a terminator. A longer name, or one whose ANSI form needs
    // more than 31 bytes, makes a call fail and leaves the user empty.
    WCHAR wide[32] = {};
    DWORD size = 32;
    char ansi[32] = {};
    if (!GetUserNameW(wide, &size) ||
        WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr) == 0) {
        context->user[0] = 0;
        return;
    }
    ansi[31] = 0;
    if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, context->user, 32) == 0)
        context->user[0] = 0;
    context->user[31] = 0;
}

// True only when a driver name was copied; the caller then picks the language and help file from
// it.
bool read_driver(StatusWindowContext* context)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(context->printer, &printer, nullptr))
        return false;
    DWORD needed = 0;
    // The first call passes no buffer and is expected to fail; it serves to learn the size in
    // `needed`.
    GetPrinterDriverA(printer, nullptr, 1, nullptr, 0, &needed);
    bool read = false;
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterDriverA(printer, nullptr, 1, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const DRIVER_INFO_1A*>(buffer.data());
            if (info->pName != nullptr) {
                // pName points into the local buffer, so the text must be copied out here. At most
                // 67 bytes are copied into the zero-initialised 68, which keeps the string
                // terminated.
                std::strncpy(context->driver, info->pName, sizeof context->driver - 1);
                read = true;
            }
        }
    }
    ClosePrinter(printer);
    return read;
}

}  // namespace

// Returns 0 on success, 1 for refused input or a failed window step, and 2 when the item table
// cannot be allocated. Codes from binding and opening the manager are passed through. Without
// window_out2 no window is made: the call returns 0 and reports 1 in result_out.
PSW_EXPORT int InitializeStatusWindowEx(LPCSTR printer, ULONG_PTR, ULONG_PTR enable, HWND* window_out,
                                        HWND* window_out2, HACCEL* accelerators_out, int* result_out)
{
    if (enable == 0)
        return 1;
    if (window_out2 == nullptr) {
        if (result_out != nullptr)
            *result_out = 1;
        return 0;
    }
    auto* context = new (std::nothrow) StatusWindowContext;
    if (context == nullptr)
        return 1;
    // The items come before everything that reads a value, as ReadStatusItem indexes this table
    // without a null test.
    context->items = CopyStatusItemTable();
    if (context->items == nullptr) {
        delete context;
        return 2;
    }
    if (printer == nullptr) {
        FreeStatusItems(context);
        delete context;
        return 1;
    }
    MultiByteToWideChar(CP_ACP, 0, printer, -1, context->printer, 260);
    context->printer[259] = 0;
    read_user(context);
    // When the driver cannot be read, the language stays English as initialised and no help file
    // is looked for.
    if (read_driver(context)) {
        context->language = PickLanguage(context->driver);
        FindHelpFile(context);
    }
    HINSTANCE instance = StatusWindowModule();
    for (int i = 0; i < 4; ++i)
        context->state_icons[i] =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kStateIcons[i]), IMAGE_ICON, 16, 16, 0));
    ReadSoundSetting(context);
    // Up to the creation of the window, each failing step has to free the items and the context
    // itself.
    if (!RegisterWindowClasses(context)) {
        FreeStatusItems(context);
        delete context;
        return 1;
    }
    WCHAR format[128], caption[400];
    LoadTextInLanguage(context->language, kStringCaption, format, 128);
    // The caption fits: a format of at most 127 characters whose "%s" gives way to a name of at
    // most 259 makes 384 characters, below the 400 available.
    wsprintfW(caption, format, context->printer);
    // The window starts with no size; LayOutWindow comes after the pages exist. The context
    // travels as the creation parameter.
    HWND window = CreateWindowExW(0, context->main_class, caption, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0,
                                  0, nullptr, nullptr, instance, context);
    if (window == nullptr) {
        FreeStatusItems(context);
        delete context;
        return 1;
    }
    // The handle is handed out before the manager is bound, so that the host has something to
    // destroy if a later step fails. window_out2 is filled only once the pages are laid out.
    if (window_out != nullptr)
        *window_out = window;
    // From here the window owns the context; the host destroys it on any result.
    if (const int bound = LoadStatusManager(context); bound != 0)
        return bound;
    if (const int opened = OpenStatusManager(context); opened != 0)
        return opened;
    CreatePages(context);
    ReadPosition(context);
    context->previous_x = context->x;
    context->previous_y = context->y;
    LayOutWindow(context);
    *window_out2 = window;
    context->accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(kAcceleratorTable));
    if (accelerators_out != nullptr)
        *accelerators_out = context->accelerators;
    // The host's current directory is left alone: nothing here opens files by relative name.
    ShowWindow(window, SW_HIDE);
    // The settings are read before the thread that shares them starts, so it does not begin with
    // the defaults.
    ReadPrinterSettings(context);
    StartSettingUpdateThread(context);
    return 0;
}

// Requests 1 and 2 come from the user; other values are automatic. A refusal also returns 0, and 1
// means that the window has no context.
PSW_EXPORT int DisplayStatusWindow(HWND window, ULONG_PTR request)
{
    StatusWindowContext* context = window != nullptr ? ContextOf(window) : nullptr;
    if (context == nullptr)
        return 1;
    const bool user = request == 1 || request == 2;
    // The right is read afresh on each call. Without bit 0 nothing is shown.
    ReadStatusItem(context, kItemUserAuthority);
    if (!(ItemDword(context, kItemUserAuthority) & 1)) {
        if (user)
            PostMessageW(window, PSWM_ITEM_USER_AUTHORITY, 1, 0);
        return 0;
    }
    context->display_request = user ? 1 : 0;
    RECT r{context->x, context->y, context->x + context->width, context->y + context->height};
    // A window already on screen is just restored and brought forward; its tab and page stay as
    // the user left them.
    if (user && IsWindowVisible(window)) {
        if (IsIconic(window)) {
            KeepCaptionOnScreen(window, &r);
            ShowWindow(window, SW_RESTORE);
        }
        ForceForeground(window);
        return 0;
    }
    if (context->display_request == 1) {
        const bool polls = (ItemDword(context, kItemLMStatus) & 1) || (ItemDword(context, kItemCompulsivePolling) & 1);
        // The refresh is posted, so it runs after this call has returned to the message loop.
        if (!polls && (ItemDword(context, kItemCurrentStatus, 3 * sizeof(DWORD)) & 0x8))
            PostMessageW(window, WM_COMMAND, kControlRefresh, 0);
        // The suppression flags are brought up to date right before they are tested.
        UpdateWatchState(context);
        if (context->suppression.load() != 0) {
            // Refused: the request is forgotten, so the pop-up rules are not held back by it.
            context->display_request = 0;
            return 0;
        }
        KeepCaptionOnScreen(window, &r);
        SetForegroundWindow(window);
        ShowWindow(window, SW_RESTORE);
        // TCM_SETCURSEL sends no selection notification to the parent, so the pages must be
        // switched by the explicit call that follows.
        SendMessageW(context->tab, TCM_SETCURSEL, 0, 0);
        ShowPagesForTab(context);
    } else if (context->show_minimised == 1) {
        ShowWindow(window, SW_SHOWMINNOACTIVE);
    } else {
        PlaceInWorkArea(&r, 3);
        // The corrected position is stored, so later calls start from where the window really
        // went.
        context->x = r.left;
        context->y = r.top;
        WINDOWPLACEMENT placement{};
        // SetWindowPlacement fails unless the length is filled in.
        placement.length = sizeof placement;
        GetWindowPlacement(window, &placement);
        placement.rcNormalPosition = r;
        placement.showCmd = SW_RESTORE;
        SetWindowPlacement(window, &placement);
        KeepCaptionOnScreen(window, &r);
        ForceForeground(window);
        ShowWindow(window, SW_RESTORE);
        SendMessageW(context->tab, TCM_SETCURSEL, 0, 0);
        ShowPagesForTab(context);
    }
    // Position and size are kept. The null second argument is HWND_TOP, which puts the window at
    // the top of the Z order.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateLayoutKind(context, 0);
    return 0;
}

// Hides the window and keeps its context; DestroyStatusWindow ends it.
PSW_EXPORT int CloseStatusWindow(HWND window, ULONG_PTR forced)
{
    StatusWindowContext* context = window != nullptr ? ContextOf(window) : nullptr;
    if (context == nullptr)
        return 1;
    // This must precede the reset of display_request below, which tells a window the user asked
    // for from one that came up by itself.
    if (context->display_request == 0)
        context->user_closed = forced ? 3 : 0;
    if (!forced) {
        // Both values are read again because the decision depends on the present state. With
        // status 0x8 and DualLM 1, the low three bits are 0 and the window stays, although the
        // call returns 0.
        ReadStatusItem(context, kItemPrinterExtStatus);
        ReadStatusItem(context, kItemDualLM);
        // The monitor holds a second connection: the window stays while the port is idle.
        if (!(ItemDword(context, kItemPrinterExtStatus) & 0x7) && (ItemDword(context, kItemDualLM) & 1))
            return 0;
    }
    // The next showing starts afresh, with the close button as default and no remembered focus.
    if (context->buttons != nullptr)
        SendMessageW(context->buttons, DM_SETDEFID, kControlClose, 0);
    context->focus = nullptr;
    ShowWindow(window, SW_HIDE);
    context->display_request = 0;
    return 0;
}

PSW_EXPORT int DestroyStatusWindow(HWND window)
{
    StatusWindowContext* context = window != nullptr ? ContextOf(window) : nullptr;
    if (context == nullptr)
        return 1;
    // The thread and the notifications are stopped first, since both work with the context. The
    // modal warning is ended before its surroundings go, position and settings are saved while the
    // window still exists, and DestroyWindow comes last because the window owns the context.
    StopSettingUpdateThread(context);
    KillItemNotifications(context);
    if (context->guide_warning != nullptr)
        EndDialog(context->guide_warning, IDOK);
    SavePosition(context);
    SavePrinterSettings(context);
    DestroyWindow(window);
    return 0;
}
