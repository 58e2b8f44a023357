// CUtilityApp: the setting utility's application object. It reads the command line, opens
// the printer, works out how it is attached and which language and help file to use, and
// runs the main dialog modally; InitInstance always answers FALSE, so the program ends when
// the dialog closes.
#pragma once

#include <memory>

#include "platform/mfc/afxwin.h"

class CMainDlg;

class CUtilityApp : public CWinApp {
public:
    CUtilityApp();
    ~CUtilityApp() override;

    BOOL InitInstance() override;
    // A key of the main window or one of its children also asks the shown page to scroll its
    // focused control into view.
    BOOL ProcessMessageFilter(int code, MSG* msg) override;

    // The value of a switch found in any case, cut from the line as typed: up to the next
    // blank followed by a slash (searched from the switch's second character) or the end,
    // trailing blanks removed; "" when the switch is not there.
    static CString GetSwitchValue(const CString& command_line, const CString& switch_text);
    // The queue name of a line that holds "/P:" (in any case): everything after its first
    // three characters, blanks included; FALSE when the line holds no "/P:".
    static BOOL PrinterNameOf(const CString& command_line, CString* printer);
    // Registers the main window's class as a copy of the dialog class with the program icon;
    // an existing registration is kept. Always 1.
    int RegisterMainWindowClass();

    HWND m_hMainWindow = nullptr;
    CString m_strDriverName;
    HANDLE m_hInstanceMutex = nullptr;
    int m_bModelSwitch = 0;
    CString m_strCommandLine;
    CString m_strPrinterName;

private:
    // Steps 6 to 12 of the start for one printer; FALSE stops the program.
    BOOL RunForPrinter(const CString& printer);
    void ChooseHelpFile();
    std::unique_ptr<CMainDlg> m_dialog;
};

// The program's run: K731ZZZ's main calls it with the module that holds its resources.
int UtilityMain(HINSTANCE resources, LPCWSTR command_line);
