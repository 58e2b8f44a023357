// CWnd and the message maps: a window object bound to a window of platform/ui, whose
// messages go to the handlers its class's static table names, walked from the class to its
// bases, and to the window's default processing when none takes them.
//
//     class CMine : public CDialog {
//         LRESULT OnPing(WPARAM, LPARAM);
//         DECLARE_MESSAGE_MAP()
//     };
//     BEGIN_MESSAGE_MAP(CMine, CDialog)
//         ON_MESSAGE(WM_USER + 1, &CMine::OnPing)
//     END_MESSAGE_MAP()
//
// A WM_NOTIFY or control WM_COMMAND that the parent's map does not take is reflected to the
// control's own object (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT).
#pragma once

#include "platform/mfc/afx_collections.h"
#include "platform/mfc/afx_string.h"
#include "platform/ui/ui.h"

class CWnd;
class CCmdTarget;

using AFX_PMSG = void (CCmdTarget::*)();

// How a map entry's handler is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_lwl,        // LRESULT (WPARAM, LPARAM): ON_MESSAGE
    AfxSig_vv,         // void (): ON_COMMAND, ON_CONTROL, ON_WM_CLOSE, ON_WM_DESTROY, ON_WM_PAINT
    AfxSig_vNMHDRpl,   // void (NMHDR*, LRESULT*): ON_NOTIFY, ON_NOTIFY_REFLECT
    AfxSig_bNMHDRpl,   // BOOL (NMHDR*, LRESULT*): ON_NOTIFY_REFLECT_EX
    AfxSig_vMINMAX,    // void (MINMAXINFO*): ON_WM_GETMINMAXINFO
    AfxSig_vwii,       // void (UINT, int, int): ON_WM_SIZE
    AfxSig_viDRAW,     // void (int, DRAWITEMSTRUCT*): ON_WM_DRAWITEM
    AfxSig_bHELPINFO,  // BOOL (HELPINFO*): ON_WM_HELPINFO
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;  // control notification code
    UINT nID;    // control id, first of a range
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages are the parent's message plus this.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                    \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }             \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                               \
    {                                                                                             \
        using ThisClass = theClass;                                                               \
        using TheBaseClass = baseClass;                                                           \
        static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                             \
    {0, 0, 0, 0, AfxSig_end, nullptr}                                 \
    }                                                                 \
    ;                                                                 \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                      \
    }

// The handler as the entry keeps it: a member of a class derived from CCmdTarget.
// The entry keeps one member type for all; call_entry casts it back to the entry's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <typename Class, typename Member>
AFX_PMSG afx_pmsg(Member Class::*member)
{
    return reinterpret_cast<AFX_PMSG>(static_cast<Member CCmdTarget::*>(member));
}
#pragma GCC diagnostic pop

#define ON_MESSAGE(message, memberFxn) \
    {message, 0, 0, 0, AfxSig_lwl, afx_pmsg<ThisClass, LRESULT(WPARAM, LPARAM)>(memberFxn)},
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, id, id, AfxSig_vv, afx_pmsg<ThisClass, void()>(memberFxn)},
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, code, id, id, AfxSig_vv, afx_pmsg<ThisClass, void()>(memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, AfxSig_vv, afx_pmsg<ThisClass, void()>(memberFxn)},
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, code, id, id, AfxSig_vNMHDRpl, afx_pmsg<ThisClass, void(NMHDR*, LRESULT*)>(memberFxn)},
#define ON_NOTIFY_REFLECT(code, memberFxn)                                 \
    {WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AfxSig_vNMHDRpl,             \
     afx_pmsg<ThisClass, void(NMHDR*, LRESULT*)>(memberFxn)},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                              \
    {WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AfxSig_bNMHDRpl,             \
     afx_pmsg<ThisClass, BOOL(NMHDR*, LRESULT*)>(memberFxn)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_vv, afx_pmsg<ThisClass, void()>(&ThisClass::OnClose)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, afx_pmsg<ThisClass, void()>(&ThisClass::OnDestroy)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_vv, afx_pmsg<ThisClass, void()>(&ThisClass::OnPaint)},
#define ON_WM_GETMINMAXINFO() \
    {WM_GETMINMAXINFO, 0, 0, 0, AfxSig_vMINMAX, afx_pmsg<ThisClass, void(MINMAXINFO*)>(&ThisClass::OnGetMinMaxInfo)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, afx_pmsg<ThisClass, void(UINT, int, int)>(&ThisClass::OnSize)},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, AfxSig_viDRAW, afx_pmsg<ThisClass, void(int, DRAWITEMSTRUCT*)>(&ThisClass::OnDrawItem)},
#define ON_WM_HELPINFO() \
    {WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, afx_pmsg<ThisClass, BOOL(HELPINFO*)>(&ThisClass::OnHelpInfo)},

class CCmdTarget : public CObject {
public:
    // The base of every map: no entries.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CDataExchange;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A window still bound is destroyed with its object.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object bound to the window, or null.
    static CWnd* FromHandlePermanent(HWND window);
    // The bound object, else a plain one kept for the window until it is destroyed.
    static CWnd* FromHandle(HWND window);
    BOOL Attach(HWND window);
    HWND Detach();
    // Binds the object to a control of a dialog and routes the control's messages through
    // the object's map first (its own procedure after).
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL DestroyWindow();
    // The map's handler, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
    // TRUE, with the answer, when a map entry took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    // A reflected notification of the parent: TRUE when the control's map took it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL save_and_validate = TRUE);
    // After the window's last message; an object made by `new` for its window deletes itself.
    virtual void PostNcDestroy();

    LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;
    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    void CenterWindow(CWnd* alternate_owner = nullptr);
    HICON SetIcon(HICON icon, BOOL big);
    DWORD GetStyle() const;
    HDC GetDC();
    int ReleaseDC(HDC dc);
    void SetRedraw(BOOL redraw = TRUE);
    CWnd* SetFocus();
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

    // The procedure of every bound window.
    static LRESULT AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    WNDPROC m_pfnSuper = nullptr;  // the window's own procedure behind the object's
};

// DDX: the dialog's controls and its members, one way or the other.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL save_and_validate) : m_pDlgWnd(dialog), m_bSaveAndValidate(save_and_validate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    // FALSE once a control was missing.
    BOOL m_bFailed = FALSE;
};

// Binds `control` to the dialog's control of that id the first time (subclassing it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
