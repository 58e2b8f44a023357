// The window's content: the base dialog with its tabs, the pages and the button bar, the logo
// strip and the picture window, their layout and which of them each tab shows.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "status_window/psw_context.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"

namespace {

// The toner area of the status page, hidden in the error layout.
static const int kTonerArea[] = {122, 203, 204, 205, 206, 207, 208, 209, 210,
                                 430, 431, 432, 433, 440, 441, 442, 443, 65535};

constexpr int kTabStatus = 0;
constexpr int kTabConsumables = 1;
constexpr int kTabMinWidth = 120;
constexpr LONG kBoldWeight = 700;
constexpr int kControlWarningText = 131;
constexpr COLORREF kWarningInk = RGB(255, 0, 0);

// UpdateLayoutKind stores 3 or 6 for the error layout and 0 or 5 for the normal one; the two
// places must agree on these numbers.
bool error_layout(const StatusWindowContext* context)
{
    return context->layout_kind == 3 || context->layout_kind == 6;
}

// A null handle is skipped, so callers can pass a page that was not made or a control GetDlgItem
// did not find. SW_SHOWNA shows the window without activating it.
void show(HWND window, bool visible)
{
    if (window != nullptr)
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

SIZE client_size(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

// Every dialog keeps the context it was made with; all pages are white.
INT_PTR page_common(HWND dialog, UINT message, LPARAM lparam, StatusWindowContext** context)
{
    // The context arrives as the creation parameter, which WM_INITDIALOG carries in lparam.
    // Messages sent before that find DWLP_USER still zero and give the caller a null context, so
    // the page procedures test it outside WM_INITDIALOG.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        *context = reinterpret_cast<StatusWindowContext*>(lparam);
        // This runs before the page's own WM_INITDIALOG work. A make_bold call placed ahead of
        // page_common would have its fonts overwritten here.
        HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return TRUE;
    }
    *context = reinterpret_cast<StatusWindowContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself as its result, not
    // through DWLP_MSGRESULT. The brush is a stock object, so it needs no freeing.
    switch (message) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    default:
        return FALSE;
    }
}

// The window's bold copy of the default GUI font, made once.
HFONT bold_font(StatusWindowContext* context)
{
    // Controls do not copy the font WM_SETFONT hands them, so this one must outlive the controls
    // that make_bold touches. After a failed creation the field stays null and the next call tries
    // again.
    if (context->bold_font == nullptr) {
        LOGFONTW font{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfWeight = kBoldWeight;
        context->bold_font = CreateFontIndirectW(&font);
    }
    return context->bold_font;
}

void make_bold(StatusWindowContext* context, HWND dialog, std::initializer_list<int> ids)
{
    for (int id : ids)
        SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(bold_font(context)), FALSE);
}

void clear_icons(HWND dialog, std::initializer_list<int> ids)
{
    for (int id : ids)
        SendDlgItemMessageW(dialog, id, STM_SETICON, 0, 0);
}

// WM_DRAWITEM of a gauge (203 to 206).
bool draw_gauge(StatusWindowContext* context, LPARAM lparam)
{
    // The range matches the four rows DrawTonerGauge derives from the control id: 203 gives row 0
    // and 206 row 3.
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (context == nullptr || item == nullptr || item->CtlID < 203 || item->CtlID > 206)
        return false;
    DrawTonerGauge(context, item);
    return true;
}

}  // namespace

PSW_EXPORT INT_PTR BaseDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    StatusWindowContext* context = nullptr;
    const INT_PTR common = page_common(dialog, message, lparam, &context);
    if (message == WM_INITDIALOG) {
        // CreatePages makes the pages as children of context->base, so the handle must be stored
        // before the creation of this dialog returns.
        context->base = dialog;
        context->tab = GetDlgItem(dialog, kControlTab);
        for (int i = 0; i < 2; ++i) {
            WCHAR text[64];
            LoadTextInLanguage(context->language, i == 0 ? kStringTabStatus : kStringTabConsumables, text, 64);
            // The next turn reuses the text buffer, which works because the tab control copies the
            // string on insertion. The index i becomes the tab's number, so the order must match
            // kTabStatus and kTabConsumables.
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            SendMessageW(context->tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(context->tab, TCM_SETMINTABWIDTH, 0, kTabMinWidth);
        // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page switch below does not run while the
        // pages do not exist yet. LayOutWindow calls ShowPagesForTab later.
        SendMessageW(context->tab, TCM_SETCURSEL, kTabStatus, 0);
        return TRUE;
    }
    if (message == WM_NOTIFY && context != nullptr) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header != nullptr && header->hwndFrom == context->tab && header->code == TCN_SELCHANGE) {
            // The refresh is posted and so runs after this notification has returned, while the
            // pages are switched at once.
            PostMessageW(context->main, WM_COMMAND, kControlRefresh, 0);
            ShowPagesForTab(context);
            return TRUE;
        }
    }
    return common;
}

PSW_EXPORT INT_PTR StsDlgProc01(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    StatusWindowContext* context = nullptr;
    const INT_PTR common = page_common(dialog, message, lparam, &context);
    if (message == WM_INITDIALOG) {
        context->status_page = dialog;
        make_bold(context, dialog, {121, 122});
        clear_icons(dialog, {430, 431, 432, 433});
        ShowStatusTexts(context);
        ShowTonerStates(context);
        // ShowJobName uses the bytes held for this item and does not read it itself, so the read
        // comes first. It also needs status_page, set above.
        ReadStatusItem(context, kItemPrintingJobInfo);
        ShowJobName(context);
        return TRUE;
    }
    if (message == WM_DRAWITEM && draw_gauge(context, lparam))
        return TRUE;
    if ((message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) && context != nullptr)
        PostMessageW(context->main, WM_COMMAND, kControlRefresh, 0);
    return common;
}

namespace {

// A page with nothing of its own but its place in the context.
INT_PTR plain_page(HWND dialog, UINT message, LPARAM lparam, HWND StatusWindowContext::*page)
{
    // The context is not handed back. A caller that needs it reads DWLP_USER, which page_common
    // has filled even during WM_INITDIALOG.
    StatusWindowContext* context = nullptr;
    const INT_PTR common = page_common(dialog, message, lparam, &context);
    if (message == WM_INITDIALOG)
        context->*page = dialog;
    return common;
}

}  // namespace

PSW_EXPORT INT_PTR StsDlgProc02(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    const INT_PTR common = plain_page(dialog, message, lparam, &StatusWindowContext::warning_page);
    // This must follow plain_page, which stores the pointer during WM_INITDIALOG. Read earlier, it
    // would be null for that message and the warning would not become bold.
    StatusWindowContext* context = reinterpret_cast<StatusWindowContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG && context != nullptr)
        make_bold(context, dialog, {kControlWarningText});
    // Here wparam is the control's device context and lparam its window. The result in common is
    // already the white brush, and the transparent mode lets it show behind the letters.
    if (message == WM_CTLCOLORSTATIC) {
        // The consumables warning is red.
        auto dc = reinterpret_cast<HDC>(wparam);
        const bool warning = GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == kControlWarningText;
        SetTextColor(dc, warning ? kWarningInk : RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
    }
    return common;
}

PSW_EXPORT INT_PTR StsDlgProc04(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    const INT_PTR common = plain_page(dialog, message, lparam, &StatusWindowContext::recovery_page);
    if (message == WM_INITDIALOG) {
        auto* context = reinterpret_cast<StatusWindowContext*>(lparam);
        make_bold(context, dialog, {121});
        ShowStatusTexts(context);
    }
    return common;
}

PSW_EXPORT INT_PTR CsmDlgProc01(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    const INT_PTR common = plain_page(dialog, message, lparam, &StatusWindowContext::consumables_page);
    StatusWindowContext* context = reinterpret_cast<StatusWindowContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (context == nullptr)
        return common;
    switch (message) {
    case WM_INITDIALOG:
        make_bold(context, dialog, {121, 125});
        clear_icons(dialog, {410, 430, 431, 432, 433});
        // ShowPaperSource returns at once while consumables_page is null; plain_page has set it by
        // now.
        ShowPaperSource(context);
        ShowTonerStates(context);
        return common;
    case WM_DRAWITEM:
        return draw_gauge(context, lparam) ? TRUE : common;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        ShowTonerStates(context);
        ShowPaperSource(context);
        return common;
    default:
        return common;
    }
}

PSW_EXPORT INT_PTR BtnDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    StatusWindowContext* context = nullptr;
    const INT_PTR common = page_common(dialog, message, lparam, &context);
    if (message == WM_INITDIALOG) {
        context->buttons = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && context != nullptr) {
        const int id = LOWORD(wparam);
        // The command goes on unchanged and is posted, so this procedure returns before the main
        // window acts on it.
        if (id == kControlClose || id == kControlRefresh || id == kControlPrintQueue) {
            PostMessageW(context->main, WM_COMMAND, wparam, lparam);
            return TRUE;
        }
        if (id == kControlHelp) {
            PostMessageW(context->main, PSWM_OPEN_HELP, 0, 0);
            return TRUE;
        }
    }
    return common;
}

PSW_EXPORT INT_PTR UGNotInstWarDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    StatusWindowContext* context = nullptr;
    const INT_PTR common = page_common(dialog, message, lparam, &context);
    switch (message) {
    case WM_INITDIALOG:
        // The field holds the handle while the dialog is open. The buttons clear it before
        // EndDialog and WM_DESTROY clears it for other ends, so no stale handle stays in the
        // context.
        context->guide_warning = dialog;
        CentreOverParent(dialog);
        ForceForeground(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            if (context != nullptr)
                context->guide_warning = nullptr;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (context != nullptr)
            context->guide_warning = nullptr;
        return FALSE;
    // Reporting the message as handled keeps the default processing from passing the help request
    // to the parent window.
    case WM_HELP:
        return TRUE;
    default:
        return common;
    }
}

PSW_EXPORT LRESULT LogoBmpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The last argument of CreateWindowExW, the context, arrives as lpCreateParams. The message
    // still goes on to DefWindowProcW, whose zero result lets the creation continue.
    if (message == WM_CREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        DrawBitmap(dc, kBitmapLogo, 0, 0);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

PSW_EXPORT LRESULT StsBmpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams));
    if (message == WM_PAINT) {
        auto* context = reinterpret_cast<StatusWindowContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // BeginPaint and EndPaint run even without a context: they clear the update region, and
        // without them WM_PAINT would keep coming.
        if (context != nullptr)
            PaintPrinterPicture(context, dc);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool CreatePages(StatusWindowContext* context)
{
    const auto param = reinterpret_cast<LPARAM>(context);
    // The base comes first because its WM_INITDIALOG sets context->base, the parent of the pages
    // below. Its failure is the one reported; a page that cannot be made leaves its handle null.
    if (CreateDialogInLanguage(context->language, kDialogBase, context->main, BaseDlgProc, param) == nullptr)
        return false;
    struct Page {
        int id;
        DLGPROC procedure;
    };
    static const Page kPages[] = {
        {kDialogStatus, StsDlgProc01},     {kDialogSuppliesWarning, StsDlgProc02}, {kDialogRecovery, StsDlgProc04},
        {kDialogConsumables, CsmDlgProc01}, {kDialogButtons, BtnDlgProc},
    };
    for (const Page& p : kPages)
        CreateDialogInLanguage(context->language, p.id, context->base, p.procedure, param);
    HINSTANCE instance = StatusWindowModule();
    // Both picture windows are children of the main window, not of the base, and start hidden with
    // no size until LayOutWindow places them. WS_DISABLED keeps mouse and keyboard input from
    // them.
    context->logo = CreateWindowExW(0, context->logo_class, u"LogoBmp", WS_CHILD | WS_DISABLED, 0, 0, 0, 0,
                                    context->main, nullptr, instance, context);
    context->picture = CreateWindowExW(0, context->picture_class, u"StsBmp", WS_CHILD | WS_DISABLED, 0, 0, 0, 0,
                                       context->main, nullptr, instance, context);
    // The consumables warning follows the toner states the last page showed.
    ShowStatusTexts(context);
    return true;
}

void LayOutWindow(StatusWindowContext* context)
{
    if (context->main == nullptr || context->base == nullptr || context->tab == nullptr ||
        context->status_page == nullptr || context->consumables_page == nullptr || context->buttons == nullptr ||
        context->logo == nullptr)
        return;
    HWND lower = error_layout(context) ? context->recovery_page : context->warning_page;
    const SIZE status = client_size(context->status_page);
    const SIZE below = client_size(lower);
    const SIZE bar = client_size(context->buttons);
    // The tab control is sized from the inside out. TRUE turns the area the pages need into the
    // size of the whole control, FALSE gives back where that area lies in it. If pages of 400 by
    // 290 need a border of 4 and a tab row of 24 at the top, the rectangle becomes -4, -24, 404,
    // 294, so the control is 408 by 318 and the pages start at 4, 24.
    RECT tab_rect{0, 0, status.cx, status.cy + below.cy + bar.cy};
    SendMessageW(context->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab_rect));
    const int tab_width = tab_rect.right - tab_rect.left, tab_height = tab_rect.bottom - tab_rect.top;
    MoveWindow(context->tab, 0, 0, tab_width, tab_height, TRUE);
    RECT display{0, 0, tab_width, tab_height};
    SendMessageW(context->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    const int x = display.left, y = display.top;
    MoveWindow(context->status_page, x, y, status.cx, status.cy, TRUE);
    MoveWindow(lower, x, y + status.cy, status.cx, below.cy, TRUE);
    MoveWindow(context->buttons, x, y + status.cy + below.cy, status.cx, bar.cy, TRUE);
    // The consumables page covers the status page and the lower page together, so the button bar
    // keeps its place on both tabs.
    MoveWindow(context->consumables_page, x, y, status.cx, status.cy + below.cy, TRUE);
    // The pages are children of the base, which moves below the logo as a whole, so their
    // coordinates above leave out the logo height.
    MoveWindow(context->base, 0, kLogoHeight, tab_width, tab_height, TRUE);
    MoveWindow(context->logo, 0, 0, tab_width, kLogoHeight, TRUE);
    context->logo_width = tab_width;

    // The picture is centred on the toner heading of the status page, at its top.
    if (HWND heading = GetDlgItem(context->status_page, kControlTonerHeading)) {
        // The heading's screen position depends on the base and the status page, so this must
        // follow their moves.
        RECT h{};
        GetWindowRect(heading, &h);
        // Half the spare width goes to the left: a heading from 100 to 400 and a picture 200 wide
        // would give 100 + (300 - 200) / 2 = 150. The point is then converted for the main window,
        // the picture's parent.
        POINT at{h.left + (h.right - h.left - kPictureWidth) / 2, h.top};
        ScreenToClient(context->main, &at);
        MoveWindow(context->picture, at.x, at.y, kPictureWidth, kPictureHeight, TRUE);
    }
    context->width = tab_width + 2 * GetSystemMetrics(SM_CXEDGE);
    context->height = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + kLogoHeight + tab_height;
    // The pair -1, -1 stands for a position not yet chosen. Later layouts find the stored position
    // and keep it.
    if (context->x == -1 && context->y == -1) {
        RECT r{0, 0, context->width, context->height};
        PlaceInWorkArea(&r, 1);
        context->x = context->previous_x = r.left;
        context->y = context->previous_y = r.top;
    }
    MoveWindow(context->main, context->x, context->y, context->width, context->height, TRUE);
    ShowPagesForTab(context);
    show(context->base, true);
    show(context->logo, true);
    if (IsWindowVisible(context->main))
        UpdateWindow(context->main);
}

void ShowPagesForTab(StatusWindowContext* context)
{
    if (context->tab == nullptr)
        return;
    const bool consumables = SendMessageW(context->tab, TCM_GETCURSEL, 0, 0) == kTabConsumables;
    // The print queue button is a child of the bar, which stays visible on both tabs, so it is
    // switched by itself.
    HWND print_queue = GetDlgItem(context->buttons, kControlPrintQueue);
    if (consumables) {
        show(context->status_page, false);
        show(context->warning_page, false);
        show(context->recovery_page, false);
        // The picture is not a child of the status page, so hiding that page does not hide it.
        show(context->picture, false);
        show(context->consumables_page, true);
        show(context->buttons, true);
        show(print_queue, false);
    } else {
        show(context->consumables_page, false);
        show(context->status_page, true);
        show(context->buttons, true);
        show(print_queue, true);
        // In the error layout the recovery page replaces the warning page, and the picture takes
        // the place of the toner controls, which are hidden for it.
        const bool error = error_layout(context);
        show(context->warning_page, !error);
        show(context->recovery_page, error);
        show(context->picture, error);
        for (int id : kTonerArea)
            show(GetDlgItem(context->status_page, id), !error);
    }
    if (IsWindowVisible(context->main))
        UpdateWindow(context->main);
}

void UpdateLayoutKind(StatusWindowContext* context, int reason)
{
    if (reason == 4)
        return;  // asked while hidden
    // A dirty sensor of an attention row still shows the error layout.
    bool error = CurrentStatusRow(context)->category == kCategoryError;
    if (context->status_code == 29) {
        ReadStatusItem(context, kItemErrHWError);
        WCHAR code[32];
        FormatErrorCode(ItemDword(context, kItemErrHWError), code);
        error = error || std::u16string_view(code) == u"092-910";
    }
    const int kind = context->watch_state == 2 ? (error ? 6 : 5) : (error ? 3 : 0);
    if (kind != context->layout_kind) {
        // The kind is stored first because LayOutWindow picks the lower page by it. LayOutWindow
        // also ends in ShowPagesForTab, so a changed kind needs no further call.
        context->layout_kind = kind;
        LayOutWindow(context);
    }
}

void ShowJobName(StatusWindowContext* context)
{
    if (context->status_code == 3 || context->status_page == nullptr)
        return;
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, kItemPrintingJobInfo, &size);
    if (bytes == nullptr)
        return;
    WCHAR name[256] = {};
    // At most 255 characters are copied into the zeroed buffer, so a terminator remains even if
    // the value has none. A value of 600 bytes holds 300 characters and is cut to 255; an odd last
    // byte is dropped.
    const std::size_t chars = std::min<std::size_t>(size / sizeof(WCHAR), 255);
    std::memcpy(name, bytes, chars * sizeof(WCHAR));
    SetDlgItemTextW(context->status_page, kControlJobLine, name);
}
