// CDialog over the dialogs of platform/ui.
#include "platform/mfc/afx_dialog.h"

#include "platform/mfc/afx_app.h"

// Runs modal and modeless dialogs through one dialog procedure that passes each message to the
// dialog's C++ object. The object travels as the creation parameter and is attached to its window
// at WM_INITDIALOG; later messages find it by the window's handle. OK and Cancel arrive through
// the message map and close the dialog with their own identifiers.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnCommandOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCommandCancel)
END_MESSAGE_MAP()

namespace {

// Messages whose answer is the dialog procedure's own return value.
bool answers_directly(UINT message)
{
    return message == WM_CTLCOLORMSGBOX || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORMSGBOX + 6) ||
           message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
           message == WM_QUERYDRAGICON || message == WM_INITDIALOG;
}

}  // namespace

// The parent given comes first, then the application's main window, unless that is this dialog
// itself, which can't own its own window.
HWND CDialog::parent_window() const
{
    if (parent_ != nullptr)
        return parent_->m_hWnd;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this)
        return app->m_pMainWnd->m_hWnd;
    return nullptr;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialog_template, CWnd* parent)
{
    // Only the pointer is kept, so the template must live until DoModal has used it.
    template_ = dialog_template;
    parent_ = parent;
    return dialog_template != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE module = AfxGetResourceHandle();
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    if (template_ != nullptr)
        return DialogBoxIndirectParamW(module, template_, parent_window(), &CDialog::AfxDlgProc, self);
    // m_nIDHelp doubles as the resource identifier of the template.
    return DialogBoxParamW(module, MAKEINTRESOURCEW(m_nIDHelp), parent_window(), &CDialog::AfxDlgProc, self);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW dialog_template, CWnd* parent)
{
    parent_ = parent;
    HWND made = CreateDialogIndirectParamW(AfxGetResourceHandle(), dialog_template,
                                           parent != nullptr ? parent->m_hWnd : nullptr, &CDialog::AfxDlgProc,
                                           reinterpret_cast<LPARAM>(this));
    return made != nullptr;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent)
{
    parent_ = parent;
    m_nIDHelp = template_id;
    HWND made = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(template_id),
                                   parent != nullptr ? parent->m_hWnd : nullptr, &CDialog::AfxDlgProc,
                                   reinterpret_cast<LPARAM>(this));
    return made != nullptr;
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    // Moves the members' values into the controls before the dialog shows.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the transfer from the controls fails, the dialog stays open for another try.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

INT_PTR CDialog::AfxDlgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Handled ahead of the lookup because no object is attached yet. Messages that come earlier
    // find none and get the default handling.
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lparam);
        if (dialog == nullptr || !dialog->Attach(window))
            return FALSE;
        return dialog->OnInitDialog();
    }
    CWnd* object = FromHandlePermanent(window);
    if (object == nullptr)
        return FALSE;
    if (message == WM_NCDESTROY) {
        object->Detach();
        // Comes after Detach and is the last use of the object, since an override may delete it.
        object->PostNcDestroy();
        return FALSE;
    }
    LRESULT result = 0;
    if (!object->OnWndMsg(message, wparam, lparam, &result))
        return FALSE;
    if (answers_directly(message))
        return static_cast<INT_PTR>(result);
    // For other messages the dialog manager takes TRUE as "handled" and reads the real answer from
    // this window slot.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}
