// CWinApp and the program's run.
#include "platform/mfc/afx_app.h"

#include <atomic>

#include "platform/win32/module.h"

namespace {

// The class library's application state: the one application object and the resource module.
std::atomic<CWinApp*> g_app{nullptr};
std::atomic<HINSTANCE> g_resources{nullptr};

LRESULT app_message_filter(int code, WPARAM, LPARAM lparam);
thread_local HHOOK t_filter = nullptr;

LRESULT app_message_filter(int code, WPARAM wparam, LPARAM lparam)
{
    CWinApp* app = AfxGetApp();
    if (code >= 0 && app != nullptr && app->ProcessMessageFilter(code, reinterpret_cast<MSG*>(lparam)))
        return 1;
    return CallNextHookEx(t_filter, code, wparam, lparam);
}

}  // namespace

CWinApp::CWinApp(LPCWSTR app_name) : app_name_(app_name)
{
    m_bAutoDelete = FALSE;
    m_pszAppName = app_name_;
    g_app = this;
}

CWinApp::~CWinApp()
{
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::ProcessMessageFilter(int, MSG*)
{
    return FALSE;
}

void CWinApp::SetHelpFilePath(LPCWSTR path)
{
    help_path_ = path;
    m_pszHelpFilePath = help_path_;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE set = g_resources;
    return set != nullptr ? set : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module)
{
    g_resources = module;
}

int AfxWinMain(CWinApp* app, HINSTANCE instance, LPCWSTR command_line)
{
    if (app == nullptr)
        return -1;
    app->m_hInstance = instance;
    app->command_line_ = command_line;
    app->m_lpCmdLine = app->command_line_;
    // The help file beside the program, as the framework names it.
    WCHAR path[260] = {};
    GetModuleFileNameW(instance, path, 260);
    CString help(path);
    const int dot = help.ReverseFind(u'.'), slash = help.ReverseFind(u'\\');
    if (dot > slash)
        help = help.Left(dot);
    app->SetHelpFilePath(help + u".chm");

    t_filter = SetWindowsHookExW(WH_MSGFILTER, app_message_filter, nullptr, GetCurrentThreadId());
    // A dialog program does its work in InitInstance; ExitInstance gives the exit code.
    app->InitInstance();
    const int code = app->ExitInstance();
    // The thread's loop ends with the quit a dialog posted; it is taken here, as the loop
    // would take it.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        ;
    if (t_filter != nullptr)
        UnhookWindowsHookEx(t_filter);
    t_filter = nullptr;
    return code;
}
