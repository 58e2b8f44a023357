// The class library of the dialog programs (the setting utility, the installer, the launcher)
// over the window substitute of platform/ui: one include for all of it.
//
//   afx_string.h       CString
//   afx_collections.h  CObject, CList with its block size, CStringList
//   afx_wnd.h          CWnd, the message maps, DDX_Control
//   afx_dialog.h       CDialog: modal from a template id or from memory, modeless children
//   afx_controls.h     CComboBox, CEdit, CTabCtrl, CStatic, CButton, CFont
//   afx_thread.h       CWinThread, AfxBeginThread
//   afx_app.h          CWinApp, AfxWinMain, the resource module
#pragma once

#include "platform/mfc/afx_app.h"
#include "platform/mfc/afx_collections.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_dialog.h"
#include "platform/mfc/afx_string.h"
#include "platform/mfc/afx_thread.h"
#include "platform/mfc/afx_wnd.h"
