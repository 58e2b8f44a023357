// CMainDlg's frame: start, tabs, layout, drawing, help, closing and second instances.
#include "setting_utility/shell/main_dialog.h"

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/images.h"
#include "platform/win32/atom.h"
#include "platform/win32/file_io.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource.h"
#include "setting_utility/shell/resource_loader.h"
#include "setting_utility/shell/utility_app.h"
#include "setting_utility/shell/utility_ids.h"

using namespace utility;

namespace {

// clang-format off
const FunctionRow kReportFunctions[] = {
    {5007, 103}, {5008, 104}, {5009, 105}, {5020, 106},
};
// The row count is repeated by hand in kMainTabs, so a row added here needs the 11 there changed
// too. A text id may recur with another page: 5020 goes with template 106 in the report tab and
// with 115 here.
const FunctionRow kMaintenanceFunctions[] = {
    {5010, 107}, {5011, 108}, {5012, 109}, {5013, 110}, {5015, 111}, {5014, 112},
    {5016, 113}, {5017, 114}, {5018, 132}, {5020, 115}, {5019, 116},
};
const FunctionRow kDiagnosisFunctions[] = {
    {5021, 117}, {5022, 133}, {5023, 118}, {5024, 119}, {5025, 120},
};
// clang-format on

constexpr int kBaseWidth = 770;
constexpr int kBaseHeight = 600;
constexpr int kMaxTrackHeight = 1000;
constexpr int kHelpLinkRightMargin = 16;
constexpr int kHelpIconReach = 21;  // the small icon left of the link answers clicks too
constexpr int kTabInset = 3;

// The size of a bitmap resource of the program, from its header.
SIZE bitmap_size(UINT id)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    // A bitmap resource holds no file header, so its data starts straight with the
    // BITMAPINFOHEADER.
    const auto* header =
        found != nullptr ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found))) : nullptr;
    // The null test comes first, so a resource that was not found is not asked for its size. The
    // caller then gets 0 by 0 and lays out as if the picture took no room.
    if (header == nullptr || SizeofResource(module, found) < sizeof(BITMAPINFOHEADER))
        return SIZE{0, 0};
    return SIZE{header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight};
}

// As _wtoi: blanks, a sign and digits; 0 for none.
int text_to_int(const CString& text)
{
    // " -12x" goes past the blank, takes the sign as -1, builds 1 and then 12, stops at the x and
    // gives -12.
    int at = 0, sign = 1, value = 0;
    while (at < text.GetLength() && (text.GetAt(at) == u' ' || text.GetAt(at) == u'\t'))
        ++at;
    if (at < text.GetLength() && (text.GetAt(at) == u'-' || text.GetAt(at) == u'+'))
        sign = text.GetAt(at++) == u'-' ? -1 : 1;
    for (; at < text.GetLength() && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at)
        value = value * 10 + (text.GetAt(at) - u'0');
    return sign * value;
}

CString atom_text(WPARAM atom, int capacity)
{
    CString text;
    // The capacity leaves out the terminator, so one more is asked for. Reading the name does not
    // release the atom; that stays with whoever added it.
    LPWSTR buffer = text.GetBuffer(capacity + 1);
    GlobalGetAtomNameW(static_cast<ATOM>(atom), buffer, capacity + 1);
    text.ReleaseBuffer();
    return text;
}

}  // namespace

// The position in this array is the tab's index in the control, which InsertTabs checks as it adds
// them. Each count must equal the number of rows in its table.
const TabRow kMainTabs[3] = {
    {TCIF_TEXT, kStringTabReport, kReportFunctions, 4},
    {TCIF_TEXT, kStringTabMaintenance, kMaintenanceFunctions, 11},
    {TCIF_TEXT, kStringTabDiagnosis, kDiagnosisFunctions, 5},
};

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_WM_DRAWITEM()
ON_WM_PAINT()
ON_WM_HELPINFO()
ON_CONTROL(STN_CLICKED, kControlHelpLink, &CMainDlg::OnHelpLinkClicked)
ON_NOTIFY(TCN_SELCHANGING, kControlTabs, &CMainDlg::OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, kControlTabs, &CMainDlg::OnTabChanged)
ON_MESSAGE(WM_LBUTTONUP, &CMainDlg::OnLeftButtonUp)
ON_MESSAGE(WM_CTLCOLORSTATIC, &CMainDlg::OnCtlColorStatic)
ON_MESSAGE(WM_QUERYDRAGICON, &CMainDlg::OnQueryDragIcon)
ON_MESSAGE(WM_SYSCOMMAND, &CMainDlg::OnSysCommand)
ON_MESSAGE(WM_HANDOVER_COMMANDLINE, &CMainDlg::OnHandOver)
ON_MESSAGE(WM_QUERY_PRINTER, &CMainDlg::OnQueryPrinter)
ON_MESSAGE(WM_FORWARD_TO_PAGE, &CMainDlg::OnForwardToPage)
END_MESSAGE_MAP()

CMainDlg::CMainDlg()
{
    m_hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIconProgram));
}

CMainDlg::~CMainDlg()
{
    // Each load made an icon of its own.
    if (m_hSmallIcon != nullptr)
        DestroyIcon(m_hSmallIcon);
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
}

// Width follows the dpi alone; height also has to fit the work area. At 120 dpi the width is 770 *
// 120 / 100 = 924 and the height at most 720, so a work area 700 high gives 924 by 700. Up to 96
// dpi the base size is used unscaled.
SIZE CMainDlg::WindowSize(int dpi, int work_area_height)
{
    const bool scaled = dpi > 96;
    const int width = scaled ? kBaseWidth * dpi / 100 : kBaseWidth;
    const int most = scaled ? kBaseHeight * dpi / 100 : kBaseHeight;
    return SIZE{width, work_area_height < most ? work_area_height : most};
}

BOOL CMainDlg::OnInitDialog()
{
    // The base class runs DoDataExchange, which attaches m_tabs, so this must come before the test
    // of m_tabs.m_hWnd.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    m_printer.printerName = m_strPrinter;
    m_printer.connectedTo = m_strConnectedTo;
    m_printer.portKind = m_nPortKind;
    m_printer.mainWindow = this;

    if (m_tabs.m_hWnd == nullptr || !InsertTabs()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    CResourceLoader loader;
    CWnd* link = GetDlgItem(kControlHelpLink);
    if (link != nullptr) {
        const CString help = loader.Text(kStringHelp);
        link->SetWindowText(help);
        // Done before LayOut, which moves the link but keeps the width and height it has by then.
        CFontHelper().FitToText(link, help, 0, 0);
    }
    m_hSmallIcon = static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIconHelpLink), IMAGE_ICON, 16, 16, 0));
    if (m_nInitialPage > 0) {
        m_nSelectPage = m_nInitialPage;
        m_nInitialPage = -1;
    }
    LPCDLGTEMPLATEW list = loader.LoadDialogTemplate(kTemplateFunctionList);
    if (list == nullptr || !m_list.CreateIndirect(list, this)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_list.ShowWindow(SW_SHOW);
    // OnDestroy clears this handle again, so the application does not keep that of a dead window.
    if (auto* app = dynamic_cast<CUtilityApp*>(AfxGetApp()))
        app->m_hMainWindow = m_hWnd;

    CString title;
    title.Format(u"%s - %s", static_cast<LPCWSTR>(m_printer.printerName),
                 static_cast<LPCWSTR>(m_printer.connectedTo));
    SetWindowText(title);
    // The size for this screen, laid out and centred in the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HDC dc = GetDC();
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr)
        ReleaseDC(dc);
    // m_size is set before the window is resized because OnGetMinMaxInfo takes its limits from it;
    // while its width is zero the limits passed in are left alone. The 96 stands in when the dpi
    // query gives nothing usable.
    m_size = WindowSize(dpi > 0 ? dpi : 96, work.bottom - work.top);
    SetWindowPos(nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    CenterWindow();
    return TRUE;
}

void CMainDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kControlTabs, m_tabs);
}

BOOL CMainDlg::InsertTabs()
{
    CResourceLoader loader;
    // InsertItem returns the index it gave the item, so a failure and a wrong position are caught
    // alike, and OnInitDialog then ends the dialog.
    for (int i = 0; i < 3; ++i)
        if (m_tabs.InsertItem(kMainTabs[i].mask, i, loader.Text(kMainTabs[i].titleId)) != i)
            return FALSE;
    if (m_nInitialTab > 0) {
        m_tabs.SetCurSel(m_nInitialTab);
        m_nInitialTab = -1;
    }
    return TRUE;
}

void CMainDlg::FillList()
{
    // The function list page fills itself from kMainTabs[m_tabs.GetCurSel()].
}

HWND CMainDlg::ShownPage() const
{
    return nullptr;  // function pages come with the function list page
}

void CMainDlg::OnOK() {}

// A running test has the first say: without closing set the request is refused with a message,
// with it the dialog quits. When no test runs, closing skips the question; otherwise the user must
// confirm.
void CMainDlg::OnCancel()
{
    CResourceLoader loader;
    const CString caption = loader.Text(kStringCaption);
    auto quit = [this] {
        PostQuitMessage(0);
        EndDialog(IDCANCEL);
    };
    if (m_printer.testRunning != 0) {
        if (m_printer.closing != 0)
            quit();
        else
            MessageBoxW(m_hWnd, loader.Text(kStringTestRunningNoClose), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_printer.closing != 0) {
        quit();
        return;
    }
    CString question;
    question.Format(loader.Text(kStringConfirmExit), static_cast<LPCWSTR>(caption));
    if (MessageBoxW(m_hWnd, question, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        // Set before quitting, so another cancel that arrives on the way out does not ask again.
        m_printer.closing = 1;
        quit();
    }
}

void CMainDlg::OnClose()
{
    OnCancel();
}

void CMainDlg::OnDestroy()
{
    if (auto* app = dynamic_cast<CUtilityApp*>(AfxGetApp()))
        app->m_hMainWindow = nullptr;
    m_printer.mainWindow = nullptr;
}

void CMainDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (m_size.cx == 0)
        return;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG work_height = work.bottom - work.top;
    // Equal minimum and maximum widths leave only the height free to change. A work area 1040 high
    // allows up to 1000, one 728 high up to 728.
    info->ptMinTrackSize = {m_size.cx, m_size.cy};
    info->ptMaxTrackSize = {m_size.cx, work_height < kMaxTrackHeight ? work_height : kMaxTrackHeight};
}

void CMainDlg::OnSize(UINT, int, int)
{
    LayOut();
}

// Stacks the window from the top: banner, bar, then the tabs with the list page inside. WM_SIZE
// can arrive before the controls exist, hence the early return.
void CMainDlg::LayOut()
{
    CWnd* bar = GetDlgItem(kControlBar);
    CWnd* link = GetDlgItem(kControlHelpLink);
    if (bar == nullptr || m_tabs.m_hWnd == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    const SIZE banner = bitmap_size(kBitmapBanner), bar_picture = bitmap_size(kBitmapBarLeft);
    bar->MoveWindow(0, banner.cy, client.right, bar_picture.cy);
    if (link != nullptr) {
        RECT r{};
        link->GetWindowRect(&r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Keeps the link 16 pixels from the right edge and centred in the bar: under a banner 60
        // high, a link 16 high in a bar 24 high sits at 60 + (24 - 16) / 2 = 64.
        link->MoveWindow(client.right - kHelpLinkRightMargin - w, banner.cy + (bar_picture.cy - h) / 2, w, h);
    }
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int top = banner.cy + bar_picture.cy + kTabInset;
    RECT tabs{frame, top, client.right - frame - kTabInset, client.bottom - frame - kTabInset};
    m_tabs.MoveWindow(&tabs);
    if (m_list.m_hWnd != nullptr) {
        // AdjustRect turns the tab control's rectangle into the area inside it, in the control's
        // own coordinates. The list page is a child of the dialog, so the control's position is
        // added back below.
        RECT display{0, 0, tabs.right - tabs.left, tabs.bottom - tabs.top};
        m_tabs.AdjustRect(FALSE, &display);
        m_list.MoveWindow(tabs.left + display.left + 1, tabs.top + display.top, display.right - display.left - 4,
                          display.bottom - display.top);
        m_list.ShowWindow(SW_SHOW);
    }
}

void CMainDlg::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (id != kControlBar || item == nullptr)
        return;
    const SIZE right = bitmap_size(kBitmapBarRight);
    m_painter.DrawBMP(item->hDC, kBitmapBarLeft, 0, 0, 0, 0, 0);
    m_painter.DrawBMP(item->hDC, kBitmapBarRight, item->rcItem.right - right.cx, 0, 0, 0, 0);
    if (m_hSmallIcon != nullptr) {
        // HelpRectangle answers in the dialog's client coordinates, but the drawing starts at the
        // bar, so the bar's left edge is taken off. The rectangle begins 21 pixels before the
        // link, so the icon of 16 leaves a gap of 5.
        RECT link = HelpRectangle();
        RECT bar{};
        GetDlgItem(kControlBar)->GetWindowRect(&bar);
        ScreenToClient(&bar);
        const int y = (item->rcItem.bottom - item->rcItem.top - 16) / 2;
        DrawIconEx(item->hDC, link.left - bar.left, y, m_hSmallIcon, 16, 16, 0, nullptr, DI_NORMAL);
    }
}

void CMainDlg::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (IsIconic()) {
        // Minimised: the program icon, centred.
        RECT client{};
        GetClientRect(&client);
        DrawIconEx(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
                   (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    } else {
        m_painter.DrawBMP(dc, kBitmapBanner, 0, 0, 0, 0, 0);
    }
    EndPaint(m_hWnd, &paint);
}

RECT CMainDlg::HelpRectangle() const
{
    // Without a link this stays empty, and the half-open test in OnLeftButtonUp then matches no
    // point.
    RECT r{};
    if (CWnd* link = GetDlgItem(kControlHelpLink)) {
        link->GetWindowRect(&r);
        ScreenToClient(&r);
        r.left -= kHelpIconReach;
    }
    return r;
}

void CMainDlg::ShowHelp()
{
    CWinApp* app = AfxGetApp();
    LPCWSTR path = app != nullptr ? app->m_pszHelpFilePath : u"";
    if (path != nullptr && *path != 0 && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        HtmlHelpW(nullptr, path, HH_DISPLAY_TOPIC, 0);
        return;
    }
    CResourceLoader loader;
    MessageBoxW(m_hWnd, loader.Text(kStringNoHelpFile), loader.Text(kStringCaption), MB_OK | MB_ICONWARNING);
}

BOOL CMainDlg::OnHelpInfo(HELPINFO*)
{
    ShowHelp();
    return TRUE;
}

void CMainDlg::OnHelpLinkClicked()
{
    ShowHelp();
}

LRESULT CMainDlg::OnLeftButtonUp(WPARAM, LPARAM lparam)
{
    // The words are cast to SHORT to keep their sign: 0xFFFB must read as -5, not 65531.
    const POINT at{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
    const RECT r = HelpRectangle();
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
        ShowHelp();
    return 0;
}

LRESULT CMainDlg::OnCtlColorStatic(WPARAM wparam, LPARAM lparam)
{
    if (::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) != kControlHelpLink)
        return DefWindowProc(WM_CTLCOLORSTATIC, wparam, lparam);
    HDC dc = reinterpret_cast<HDC>(wparam);
    // With a null brush and a transparent background only the link's letters are painted, so the
    // bar's picture shows behind them.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0x000000);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT CMainDlg::OnQueryDragIcon(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_hIcon);
}

LRESULT CMainDlg::OnSysCommand(WPARAM wparam, LPARAM lparam)
{
    if (wparam >= 16 && wparam <= 31)
        return 0;
    return DefWindowProc(WM_SYSCOMMAND, wparam, lparam);
}

void CMainDlg::OnTabChanging(NMHDR*, LRESULT* result)
{
    *result = FALSE;
    // This notice comes before the switch, and TRUE in the result keeps the old tab selected.
    if (m_printer.testRunning != 0) {
        CResourceLoader loader;
        MessageBoxW(m_hWnd, loader.Text(kStringTestRunningNoSwitch), loader.Text(kStringCaption),
                    MB_OK | MB_ICONWARNING);
        *result = TRUE;
    }
}

void CMainDlg::OnTabChanged(NMHDR*, LRESULT* result)
{
    FillList();
    *result = 0;
}

LRESULT CMainDlg::OnHandOver(WPARAM wparam, LPARAM)
{
    CString line = atom_text(wparam, 256);
    line.MakeUpper();
    const CString tab = CUtilityApp::GetSwitchValue(line, u"/T:");
    // The return value answers the sender: 0 says the line held no value for /T:, 1 that it named
    // a tab and was taken.
    if (tab.IsEmpty())
        return 0;
    m_nSelectPage = text_to_int(CUtilityApp::GetSwitchValue(line, u"/D:"));
    // SetCurSel sends no TCN_SELCHANGE, so OnTabChanged does not run and FillList is called here
    // directly.
    m_tabs.SetCurSel(text_to_int(tab));
    FillList();
    return 1;
}

LRESULT CMainDlg::OnQueryPrinter(WPARAM wparam, LPARAM)
{
    // Case is ignored; 1 tells the asking instance that this window serves the printer named by
    // the atom.
    return atom_text(wparam, 260).CompareNoCase(m_printer.printerName) == 0 ? 1 : 0;
}

LRESULT CMainDlg::OnForwardToPage(WPARAM wparam, LPARAM lparam)
{
    // wparam carries the number of the message to pass on, so the page gets 0 in its place.
    // Posting returns before the page has handled it.
    if (HWND page = ShownPage())
        PostMessageW(page, static_cast<UINT>(wparam), 0, lparam);
    return 0;
}
