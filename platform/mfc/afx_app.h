// CWinApp: the application object of a dialog program. AfxWinMain runs it: the thread's
// message filter is set to the application's ProcessMessageFilter for every modal loop, then
// InitInstance runs; a program whose InitInstance returns FALSE ends with ExitInstance's code.
#pragma once

#include "platform/mfc/afx_thread.h"
#include "platform/mfc/afx_wnd.h"

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR app_name = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override { return 0; }
    // Each message of a modal loop, before the dialog manager; TRUE takes it.
    virtual BOOL ProcessMessageFilter(int code, MSG* msg);
    // Replaces m_pszHelpFilePath.
    void SetHelpFilePath(LPCWSTR path);

    HINSTANCE m_hInstance = nullptr;
    LPCWSTR m_lpCmdLine = u"";
    LPCWSTR m_pszAppName = u"";
    // The program's own path with ".chm" for its extension until the program names another.
    LPCWSTR m_pszHelpFilePath = u"";

private:
    CString app_name_, command_line_, help_path_;
    friend int AfxWinMain(CWinApp* app, HINSTANCE instance, LPCWSTR command_line);
};

// The application object that lives now, or null.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// Where dialogs and strings are loaded from: the application's module unless set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Runs the application: its exit code.
int AfxWinMain(CWinApp* app, HINSTANCE instance, LPCWSTR command_line);

// Control containment and the 3-D controls: nothing to do here.
inline void AfxEnableControlContainer() {}
inline BOOL Enable3dControlsStatic() { return TRUE; }
