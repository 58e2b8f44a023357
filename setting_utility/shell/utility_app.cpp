// CUtilityApp: the start of the utility for one printer.
#include "setting_utility/shell/utility_app.h"

#include <vector>

#include "platform/spooler/winspool.h"
#include "platform/ui/images.h"
#include "platform/win32/message_box.h"
#include "setting_utility/shell/main_dialog.h"
#include "setting_utility/shell/network_helpers.h"
#include "setting_utility/shell/registry_key.h"
#include "setting_utility/shell/resource_loader.h"
#include "setting_utility/shell/utility_ids.h"

using namespace utility;

namespace {

// Runs the utility for the one printer named on the command line. InitInstance cuts out the queue
// name and RunForPrinter opens the queue, copies its driver and port names, fills the main
// dialog's fields and shows it modally, so the whole run takes place inside InitInstance. The
// driver name has to be stored before the help file is chosen, because the registry path is built
// from it. UtilityMain wraps all this and sets the resource handle that the icon load reads.
constexpr DWORD kHelpPathBytes = 260;

}  // namespace

CUtilityApp::CUtilityApp() : CWinApp(u"K731ZZZ") {}

CUtilityApp::~CUtilityApp() = default;

// Both texts are upper-cased as copies for the search, and the positions found are then applied to
// the line as typed. With "/P:Office /G:X" and "/p:", the switch is at 0, the value starts at 3
// and the next " /" is at 9, which gives "Office".
CString CUtilityApp::GetSwitchValue(const CString& command_line, const CString& switch_text)
{
    CString line(command_line), wanted(switch_text);
    line.MakeUpper();
    wanted.MakeUpper();
    const int at = wanted.IsEmpty() ? -1 : line.Find(wanted);
    if (at < 0)
        return CString();
    const int start = at + wanted.GetLength();
    // Starting one past the match keeps a switch text that itself begins with " /" from ending its
    // own value.
    int end = line.Find(u" /", at + 1);
    if (end < 0)
        end = line.GetLength();
    // A switch text with " /" inside it puts the end before the start: "/A /B" found at 0 gives
    // start 5 and end 2.
    if (end < start)
        return CString();
    CString value = command_line.Mid(start, end - start);
    return value.TrimRight();
}

BOOL CUtilityApp::PrinterNameOf(const CString& command_line, CString* printer)
{
    // Only this copy is upper-cased, so the queue name keeps its case; on FALSE *printer is left
    // untouched.
    CString line(command_line);
    if (line.MakeUpper().Find(u"/P:") < 0)
        return FALSE;
    // "/P:" is expected at the very start and the name runs to the end of the line.
    *printer = command_line.Mid(3);
    return TRUE;
}

int CUtilityApp::RegisterMainWindowClass()
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(m_hInstance, kMainWindowClass, &existing))
        return 1;
    WNDCLASSEXW copy{};
    copy.cbSize = sizeof copy;
    // A null instance asks for the system's own dialog class. The copy brings its window procedure
    // and extra window bytes, which dialog handling relies on.
    if (!GetClassInfoExW(nullptr, WC_DIALOG, &copy))
        return 1;
    copy.hInstance = m_hInstance;
    copy.hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIconProgram));
    copy.lpszClassName = kMainWindowClass;
    // The class keeps its icon for the process's life.
    if (RegisterClassExW(&copy) == 0 && copy.hIcon != nullptr)
        DestroyIcon(copy.hIcon);
    return 1;
}

BOOL CUtilityApp::InitInstance()
{
    AfxEnableControlContainer();
    InitCommonControls();
    Enable3dControlsStatic();
    // The dialog object must exist before RunForPrinter, which writes the printer, address and
    // port kind into it; its window comes later.
    m_dialog = std::make_unique<CMainDlg>();
    m_hMainWindow = nullptr;
    m_hInstanceMutex = nullptr;
    m_bModelSwitch = 0;
    m_strDriverName.Empty();
    m_strPrinterName.Empty();

    m_strCommandLine = m_lpCmdLine;
    CString printer;
    if (PrinterNameOf(m_strCommandLine, &printer))
        RunForPrinter(printer);
    // Without "/P:" the program does nothing; choosing a printer by its model ("/G:") is
    // the Select Printer dialog's.
    m_dialog.reset();
    return FALSE;
}

BOOL CUtilityApp::RunForPrinter(const CString& printer)
{
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printer)), &handle, nullptr)) {
        CResourceLoader loader;
        MessageBoxW(nullptr, loader.Text(kStringNoPrinter), loader.Text(kStringCaption), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    DWORD needed = 0;
    // This call only asks for the size; the second one fills the buffer.
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    if (needed == 0 || !GetPrinterW(handle, 2, info.data(), needed, &needed)) {
        ClosePrinter(handle);
        return FALSE;
    }
    // The strings of the record lie inside the info buffer, so they are copied into CString
    // objects that outlive it.
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    m_strDriverName = level2->pDriverName;
    const CString port = level2->pPortName;
    CString connected_to;
    {
        // The block ends this object's life as soon as the two address lookups are done.
        CWinsockInit winsock;
        // On -1 whatever was left in connected_to is dropped, and the address is looked up from
        // the port instead.
        if (GetPortAddressFamily(port, &connected_to) == -1) {
            connected_to.Empty();
            ResolvePortHostAddress(port, &connected_to);
        }
    }
    const int port_kind = PortKindOf(port, kPortUsb);
    ClosePrinter(handle);
    m_strPrinterName = printer;

    ChooseHelpFile();
    RegisterMainWindowClass();
    m_dialog->m_strPrinter = printer;
    m_dialog->m_strConnectedTo = connected_to;
    m_dialog->m_nPortKind = port_kind;
    CResourceLoader loader;
    LPCDLGTEMPLATEW main_template = loader.LoadDialogTemplate(kTemplateMain);
    if (main_template != nullptr && m_dialog->InitModalIndirect(main_template)) {
        // m_pMainWnd borrows the dialog only while it runs. It is cleared again before
        // InitInstance destroys the dialog, or it would dangle.
        m_pMainWnd = m_dialog.get();
        m_dialog->DoModal();
        m_pMainWnd = nullptr;
    }
    return TRUE;
}

// Each early return leaves the help path as it was, so a model without a key or value does not
// stop the start.
void CUtilityApp::ChooseHelpFile()
{
    CString key_path;
    key_path.Format(kModelKeyFormat, static_cast<LPCWSTR>(m_strDriverName));
    CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, key_path, KEY_READ) != ERROR_SUCCESS)
        return;
    // The limit counts bytes, not characters: 260 bytes make 130 characters, the last at index
    // 129.
    WCHAR path[kHelpPathBytes / sizeof(WCHAR)] = {};
    DWORD size = kHelpPathBytes;
    if (key.ReadString(path, u"HELPPATH", &size) != ERROR_SUCCESS)
        return;
    // Registry strings may be stored without a final NUL, so one is forced before the buffer is
    // read as text.
    path[kHelpPathBytes / sizeof(WCHAR) - 1] = 0;
    // The value ends with its backslash: the name follows it directly.
    CResourceLoader loader;
    CString help(path);
    help += HelpFileName(loader.GetLanguage());
    SetHelpFilePath(help);
}

BOOL CUtilityApp::ProcessMessageFilter(int code, MSG* msg)
{
    if (m_hMainWindow != nullptr && msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSCHAR) &&
        (msg->hwnd == m_hMainWindow || IsChild(m_hMainWindow, msg->hwnd)))
        PostMessageW(m_hMainWindow, WM_FORWARD_TO_PAGE, WM_PAGE_SCROLL_TO_FOCUS, 0);
    return CWinApp::ProcessMessageFilter(code, msg);
}

int UtilityMain(HINSTANCE resources, LPCWSTR command_line)
{
    CUtilityApp app;
    // Must precede AfxWinMain, since the window class's icon is loaded through this handle during
    // InitInstance.
    AfxSetResourceHandle(resources);
    const int code = AfxWinMain(&app, resources, command_line);
    AfxSetResourceHandle(nullptr);
    return code;
}
