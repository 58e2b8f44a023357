// CDialog: a dialog object run modally (from its template id or from a template in memory)
// or made as a modeless child, with the virtual OnInitDialog, OnOK and OnCancel.
#pragma once

#include "platform/mfc/afx_wnd.h"

class CDialog : public CWnd {
public:
    CDialog() = default;
    // The template of that id in the application's resource module.
    explicit CDialog(UINT template_id, CWnd* parent = nullptr) : m_nIDHelp(template_id), parent_(parent) {}

    // A template in memory for DoModal; the memory stays the caller's.
    BOOL InitModalIndirect(LPCDLGTEMPLATEW dialog_template, CWnd* parent = nullptr);
    // EndDialog's result, IDCANCEL when the dialog ended without one, -1 when it could not
    // be made.
    virtual INT_PTR DoModal();
    // A modeless dialog from a template in memory: a child when the template says WS_CHILD.
    virtual BOOL CreateIndirect(LPCDLGTEMPLATEW dialog_template, CWnd* parent = nullptr);
    BOOL Create(UINT template_id, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // The procedure of every dialog of the class library; WM_INITDIALOG's lParam is the object.
    static INT_PTR AfxDlgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    UINT m_nIDHelp = 0;

protected:
    void OnCommandOK() { OnOK(); }
    void OnCommandCancel() { OnCancel(); }
    DECLARE_MESSAGE_MAP()

private:
    HWND parent_window() const;
    LPCDLGTEMPLATEW template_ = nullptr;
    CWnd* parent_ = nullptr;
};
