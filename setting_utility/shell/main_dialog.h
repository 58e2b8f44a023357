// CMainDlg: the utility's one main window (template 101, class "TKMNToolBoxWndClass"): a
// banner, a bar with the help link, three tabs and the function list page inside them. This
// is its frame: tabs, layout, drawing, help, the close rules and the messages of second
// instances.
#pragma once

#include <memory>

#include "platform/mfc/afxwin.h"
#include "setting_utility/shell/printer_context.h"
#include "setting_utility/shell/ui_helpers.h"

// One function of a tab: its text and its page's template.
struct FunctionRow {
    UINT textId;
    UINT dialogId;
};

// One tab: the item mask (text only), its title and its functions in list order.
struct TabRow {
    UINT mask;
    UINT titleId;
    const FunctionRow* functions;
    int functionCount;
};

extern const TabRow kMainTabs[3];

class CMainDlg : public CDialog {
public:
    CMainDlg();
    ~CMainDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;  // Enter does not close the dialog
    void OnCancel() override;

    // Given by the application before the dialog runs.
    CString m_strPrinter;
    CString m_strConnectedTo;
    int m_nPortKind = 0;
    int m_nInitialTab = -1;
    int m_nInitialPage = -1;

    CPrinterContext& Printer() { return m_printer; }
    // The page the function list is to select (a page id from "/D:"), -1 for none.
    int PageToSelect() const { return m_nSelectPage; }
    // The window size the dialog keeps at this dpi and work area.
    static SIZE WindowSize(int dpi, int work_area_height);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnClose();
    void OnDestroy();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT kind, int cx, int cy);
    void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    void OnPaint();
    BOOL OnHelpInfo(HELPINFO* info);
    void OnHelpLinkClicked();
    void OnTabChanging(NMHDR* header, LRESULT* result);
    void OnTabChanged(NMHDR* header, LRESULT* result);
    LRESULT OnLeftButtonUp(WPARAM wparam, LPARAM lparam);
    LRESULT OnCtlColorStatic(WPARAM wparam, LPARAM lparam);
    LRESULT OnQueryDragIcon(WPARAM wparam, LPARAM lparam);
    LRESULT OnSysCommand(WPARAM wparam, LPARAM lparam);
    LRESULT OnHandOver(WPARAM wparam, LPARAM lparam);
    LRESULT OnQueryPrinter(WPARAM wparam, LPARAM lparam);
    LRESULT OnForwardToPage(WPARAM wparam, LPARAM lparam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL InsertTabs();
    // Fills the function list for the selected tab (the list page's part).
    void FillList();
    void ShowHelp();
    void LayOut();
    // The help link's rectangle in the dialog's client area, 21 pixels wider to the left.
    RECT HelpRectangle() const;
    HWND ShownPage() const;

    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    CBitmapPainter m_painter;
    CTabCtrl m_tabs;
    // The function list page (template 102), a child of the dialog inside the tabs.
    CDialog m_list;
    std::vector<BYTE> m_listTemplate;
    CPrinterContext m_printer;
    SIZE m_size{};
    int m_nSelectPage = -1;
};
