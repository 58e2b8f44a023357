// The main window: its classes, its procedure, the remembered focus, the print queue and help.
#include <cstring>
#include <string>

#include "status_window/psw_context.h"

namespace {

// Runs the top-level status window from class registration to teardown. MainWndProc receives the
// context through the creation parameters, keeps it in the window's user data and fetches it with
// ContextOf for later messages, until WM_DESTROY clears the slot and TearDownWindow deletes the
// context. Item messages go to DispatchStatusMessage ahead of the switch; the rest save position,
// focus and layout in the context or call helpers. RegisterWindowClasses must come before the
// windows are created, since it both fills in the class names and registers them.
const WCHAR kHelpModule[] = u"HHCTRL.OCX";

// Drops an earlier registration first, so that the class gets the procedure passed now. Windows
// refuses to unregister a class that still has windows; RegisterClassW then fails too, and the
// lookup at the end accepts the class already there. False therefore means that no class of this
// name is available.
bool register_class(const WCHAR* name, WNDPROC procedure, bool icons)
{
    HINSTANCE instance = StatusWindowModule();
    UnregisterClassW(name, instance);
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = instance;
    wc.hIcon = icons ? LoadIconW(instance, MAKEINTRESOURCEW(kIconWindow)) : nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 reads a small value here as a system colour index plus one; the added one keeps index
    // 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    if (RegisterClassW(&wc) != 0)
        return true;
    WNDCLASSW existing{};
    return GetClassInfoW(instance, name, &existing) != FALSE;
}

// Joins the prefix and the driver name, converted from the ANSI code page. At most 67 characters
// of the driver survive, so with the longest prefix used here, 12 characters, the caller's buffer
// needs 80 places with the terminator.
void class_name(WCHAR* out, const WCHAR* prefix, const char* driver)
{
    WCHAR wide[68] = {};
    MultiByteToWideChar(CP_ACP, 0, driver, -1, wide, 68);
    // A conversion that runs out of room does not promise a terminator, and the concatenation
    // below reads up to one.
    wide[67] = 0;
    std::u16string name = std::u16string(prefix) + wide;
    name.resize(std::min<std::size_t>(name.size(), 256));
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
}

// On WM_DESTROY: everything the window holds goes, then the context itself.
void TearDownWindow(StatusWindowContext* context)
{
    if (context->polling_mutex != nullptr)
        CloseHandle(context->polling_mutex);
    if (context->html_help_module != nullptr)
        FreeLibrary(context->html_help_module);
    for (HICON& icon : context->state_icons)
        if (icon != nullptr) {
            DestroyIcon(icon);
            icon = nullptr;
        }
    ReleaseSharedPalette();
    if (context->bold_font != nullptr)
        DeleteObject(context->bold_font);
    // Sending a null icon detaches the current one and returns it, so the window no longer refers
    // to a handle that is about to be destroyed. MainWndProc has already cleared the user data, so
    // this message goes straight to DefWindowProcW and does not touch the context.
    HICON small_icon = reinterpret_cast<HICON>(SendMessageW(context->main, WM_SETICON, ICON_SMALL, 0));
    HICON big_icon = reinterpret_cast<HICON>(SendMessageW(context->main, WM_SETICON, ICON_BIG, 0));
    if (small_icon != nullptr)
        DestroyIcon(small_icon);
    if (big_icon != nullptr)
        DestroyIcon(big_icon);
    // The path has to come from new[]; null is fine when help was never opened.
    delete[] context->help_path;
    // close_manager points into the manager's library, so the handle is closed before that library
    // is freed.
    if (context->manager.handle != nullptr && context->manager.close_manager != nullptr)
        context->manager.close_manager(context->manager.handle);
    if (context->manager.module != nullptr)
        FreeLibrary(context->manager.module);
    if (context->accelerators != nullptr)
        DestroyAcceleratorTable(context->accelerators);
    FreeStatusItems(context);
    StopBeeps(context);
    delete context;
}

}  // namespace

// Gives null before WM_CREATE has stored the pointer and again once WM_DESTROY has cleared it;
// callers must test for that.
StatusWindowContext* ContextOf(HWND window)
{
    return reinterpret_cast<StatusWindowContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The driver name in each class name keeps the classes of different drivers apart. The results are
// collected first and combined afterwards, so one failure does not stop the other classes from
// being registered.
bool RegisterWindowClasses(StatusWindowContext* context)
{
    class_name(context->main_class, u"PSWWndClass ", context->driver);
    class_name(context->picture_class, u"StsBmpWnd", context->driver);
    class_name(context->logo_class, u"LogoBmpWnd", context->driver);
    const bool main = register_class(context->main_class, MainWndProc, true);
    const bool picture = register_class(context->picture_class, StsBmpWndProc, false);
    const bool logo = register_class(context->logo_class, LogoBmpWndProc, false);
    return main && picture && logo;
}

// Runs on creation and again on a display change. WM_SETICON returns the icon it replaces;
// LoadImageW was called without LR_SHARED, so that icon belongs to this code and is destroyed
// here. context->main must already be set.
void LoadWindowIcons(StatusWindowContext* context)
{
    HINSTANCE instance = StatusWindowModule();
    for (WPARAM kind : {ICON_SMALL, ICON_BIG}) {
        const int size = kind == ICON_SMALL ? 16 : 32;
        HICON icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconWindow), IMAGE_ICON, size, size, 0));
        HICON old = reinterpret_cast<HICON>(SendMessageW(context->main, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon)));
        if (old != nullptr)
            DestroyIcon(old);
    }
}

// Notes which control has the keyboard so that WM_SETFOCUS can return to it. Only the tab and four
// buttons count; focus anywhere else leaves the earlier choice in place. Nothing is recorded until
// the listed child windows exist.
void RememberFocus(StatusWindowContext* context)
{
    if (context->base == nullptr || context->warning_page == nullptr || context->recovery_page == nullptr ||
        context->consumables_page == nullptr || context->buttons == nullptr)
        return;
    HWND focus = GetFocus();
    const bool ours = focus != nullptr && (focus == context->tab || focus == GetDlgItem(context->buttons, kControlPrintQueue) ||
                                           focus == GetDlgItem(context->buttons, kControlRefresh) ||
                                           focus == GetDlgItem(context->buttons, kControlClose) ||
                                           focus == GetDlgItem(context->buttons, kControlHelp));
    if (!ours)
        return;
    // For a minimised or hidden window Close is remembered in place of the focused control, and is
    // made the default button as well.
    if (IsIconic(context->main) || !IsWindowVisible(context->main)) {
        context->focus = GetDlgItem(context->buttons, kControlClose);
        PostMessageW(context->buttons, DM_SETDEFID, kControlClose, 0);
    } else {
        context->focus = focus;
    }
}

void ShowPrintQueue(StatusWindowContext* context)
{
    // The queue name stays one argument: a quote inside it is escaped.
    std::u16string parameters = u"printui.dll,PrintUIEntry /o /n\"";
    for (const WCHAR* c = context->printer; *c != 0; ++c) {
        // For example, a printer called A"B is passed as A\"B between the outer quotes.
        if (*c == u'"')
            parameters += u'\\';
        parameters += *c;
    }
    parameters += u'"';
    ShellExecuteW(context->main, nullptr, u"rundll32.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

// The path is looked up once and then reused from the context. FindHelpFile must leave help_path
// set when it returns true, because the string below is built from it at once.
void OpenHelp(StatusWindowContext* context)
{
    if (context->help_path == nullptr && !FindHelpFile(context))
        return;
    const std::u16string path = context->help_path;
    // The length test comes first: for a path under four characters the subtraction would wrap and
    // compare would throw.
    const bool chm = path.size() >= 4 && (path.compare(path.size() - 4, 4, u".CHM") == 0 ||
                                          path.compare(path.size() - 4, 4, u".chm") == 0);
    if (chm) {
        // HTML Help is loaded on first use and stays loaded until teardown, because html_help
        // points into the module.
        if (context->html_help == nullptr) {
            context->html_help_module = LoadLibraryW(kHelpModule);
            if (context->html_help_module != nullptr)
                context->html_help =
                    win32::proc_as<decltype(&HtmlHelpW)>(GetProcAddress(context->html_help_module, "HtmlHelpW"));
            if (context->html_help == nullptr) {
                if (context->html_help_module != nullptr)
                    FreeLibrary(context->html_help_module);
                // Cleared so that TearDownWindow does not free the module a second time and the
                // next help request tries to load it again.
                context->html_help_module = nullptr;
                return;
            }
        }
        context->html_help(GetDesktopWindow(), path.c_str(), 0, 0);
        return;
    }
    WinHelpW(context->main, path.c_str(), HELP_FINDER, 0);
}

PSW_EXPORT LRESULT MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    StatusWindowContext* context = message == WM_CREATE ? nullptr : ContextOf(window);
    if (message == WM_CREATE) {
        // The creator must pass the context as the last argument of the window creation call; it
        // is dereferenced two statements later.
        context = static_cast<StatusWindowContext*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
        // Set before LoadWindowIcons, which sends its messages to context->main.
        context->main = window;
        DeleteMenu(GetSystemMenu(window, FALSE), SC_SIZE, MF_BYCOMMAND);
        LoadWindowIcons(context);
        return 0;
    }
    // Covers messages that arrive before WM_CREATE, such as WM_NCCREATE, and after WM_DESTROY,
    // such as WM_NCDESTROY.
    if (context == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    if ((message >= PSWM_ITEM_FIRST && message <= PSWM_ITEM_LAST) || message == PSWM_REFRESH_ALL)
        return DispatchStatusMessage(context, message, wparam, lparam);
    switch (message) {
    case WM_DESTROY:
        // Cleared before teardown, which sends messages to this same window and then deletes the
        // context; they must not find the old pointer.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        TearDownWindow(context);
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        // A minimised window reports a parking position, which must not be saved as the user's
        // choice.
        if (!IsIconic(window)) {
            RECT r{};
            GetWindowRect(window, &r);
            // The last position is kept for the SIZE_MINIMIZED case, which falls back to it.
            context->previous_x = context->x;
            context->previous_y = context->y;
            context->x = r.left;
            context->y = r.top;
            SavePosition(context);
        }
        return 0;
    case WM_SIZE:
        if (wparam == SIZE_RESTORED) {
            // Built from the remembered position and size, then brought back onto a monitor if
            // need be before the children are laid out.
            RECT r{context->x, context->y, context->x + context->width, context->y + context->height};
            KeepCaptionOnScreen(window, &r);
            LayOutWindow(context);
            return 0;
        }
        if (wparam == SIZE_MINIMIZED) {
            context->x = context->previous_x;
            context->y = context->previous_y;
            SavePosition(context);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
        RememberFocus(context);
        return 0;
    case WM_SETFOCUS:
        // The frame itself now has the focus and is not one of the remembered controls, so this
        // normally changes nothing; the focus then moves on to the stored control, or to Close
        // when there is none yet.
        RememberFocus(context);
        if (context->focus == nullptr && context->buttons != nullptr) {
            context->focus = GetDlgItem(context->buttons, kControlClose);
            SendMessageW(context->buttons, DM_SETDEFID, kControlClose, 0);
        }
        if (context->focus != nullptr)
            SetFocus(context->focus);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself, so 0xF022 must still match SC_MINIMIZE,
        // 0xF020. The focus is noted before DefWindowProcW minimises the window and takes it away.
        if ((wparam & 0xFFF0) == SC_MINIMIZE)
            RememberFocus(context);
        DefWindowProcW(window, message, wparam, lparam);
        return 0;
    case WM_CLOSE:
        // WM_CLOSE does not reach DefWindowProcW, which would destroy the window;
        // CloseStatusWindow decides what closing means.
        CloseStatusWindow(window, 1);
        return 0;
    case WM_QUERYENDSESSION:
        // Saved at the query, since WM_ENDSESSION does nothing here.
        SavePosition(context);
        return TRUE;
    case WM_ENDSESSION:
        return 0;
    case WM_SYSCOLORCHANGE:
        // Windows sends this only to top-level windows, so children have to be told by hand; some
        // may not exist yet.
        for (HWND w : {context->base, context->tab, context->status_page, context->warning_page, context->recovery_page,
                       context->consumables_page, context->buttons})
            if (w != nullptr)
                SendMessageW(w, message, wparam, lparam);
        return 0;
    case WM_HELP:
    case PSWM_OPEN_HELP:
        OpenHelp(context);
        return 0;
    case WM_DISPLAYCHANGE:
        ReleaseSharedPalette();
        LoadWindowIcons(context);
        LayOutWindow(context);
        for (HWND w : {context->status_page, context->consumables_page})
            if (w != nullptr)
                SendMessageW(w, message, wparam, lparam);
        return 0;
    case WM_TIMER:
        if (wparam == kRefreshGiveUpTimer) {
            // Window timers repeat, so it is stopped to make this a single timeout.
            KillTimer(window, kRefreshGiveUpTimer);
            GiveUpStatusRefresh(context);
        }
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDCANCEL:
        case kControlClose:
            // Sent through WM_CLOSE so that Escape and the button take the same path as the title
            // bar.
            SendMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case kControlRefresh:
            if (!context->refresh_pending)
                RequestStatusRefresh(context, 2);
            return 0;
        case kControlHelp:
            // Posted, so the button's command returns before help is opened.
            PostMessageW(window, PSWM_OPEN_HELP, 0, 0);
            return 0;
        case kControlPrintQueue:
            ShowPrintQueue(context);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
        }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}
