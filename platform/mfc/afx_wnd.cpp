// CWnd: the handle map, the window procedure of bound windows and the walk of message maps.
#include "platform/mfc/afx_wnd.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/win32/message_box.h"

namespace {

// The class library's handle maps: objects bound to windows, and the plain objects handed
// out for windows that have none, kept until their window goes.
struct HandleMaps {
    // Recursive because FromHandle calls FromHandlePermanent while already holding it.
    std::recursive_mutex lock;
    std::map<HWND, CWnd*> permanent;
    // The map owns these objects; callers of FromHandle get a borrowed pointer, which dies when
    // Attach drops the entry.
    std::map<HWND, std::unique_ptr<CWnd>> temporary;
    // A plain object never owns its window.
    ~HandleMaps()
    {
        // With the handle cleared, ~CWnd neither destroys the window nor calls Detach, which would
        // reach back into these maps during their destruction.
        for (auto& entry : temporary)
            entry.second->m_hWnd = nullptr;
    }
};

HandleMaps& maps()
{
    static HandleMaps m;
    return m;
}

#pragma GCC diagnostic ignored "-Wcast-function-type"

// Calls the entry's handler with the message's arguments; the answer goes to `result`.
LRESULT call_entry(CCmdTarget* target, const AFX_MSGMAP_ENTRY& e, WPARAM wparam, LPARAM lparam, BOOL* taken)
{
    *taken = TRUE;
    // The tag must name the type the handler had before afx_pmsg cast it; the pointer is cast back
    // to that type here, and a mismatch would call it with the wrong arguments.
    switch (e.nSig) {
    case AfxSig_lwl:
        return (target->*reinterpret_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e.pfn))(wparam, lparam);
    case AfxSig_vv:
        (target->*e.pfn)();
        return 0;
    case AfxSig_vNMHDRpl: {
        // Stays 0 when the handler does not write an answer.
        LRESULT answer = 0;
        (target->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn))(reinterpret_cast<NMHDR*>(lparam),
                                                                                   &answer);
        return answer;
    }
    case AfxSig_bNMHDRpl: {
        // Here the handler's BOOL decides whether the message counts as taken, apart from the
        // answer it writes. On FALSE the caller goes on as if no entry had matched.
        LRESULT answer = 0;
        *taken = (target->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn))(
            reinterpret_cast<NMHDR*>(lparam), &answer);
        return answer;
    }
    case AfxSig_vMINMAX:
        (target->*reinterpret_cast<void (CCmdTarget::*)(MINMAXINFO*)>(e.pfn))(reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    // For WM_SIZE, an lparam of 0x01E00280 gives width 0x0280 = 640 and height 0x01E0 = 480.
    case AfxSig_vwii:
        (target->*reinterpret_cast<void (CCmdTarget::*)(UINT, int, int)>(e.pfn))(
            static_cast<UINT>(wparam), LOWORD(lparam), HIWORD(lparam));
        return 0;
    case AfxSig_viDRAW:
        (target->*reinterpret_cast<void (CCmdTarget::*)(int, DRAWITEMSTRUCT*)>(e.pfn))(
            static_cast<int>(wparam), reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
        return TRUE;
    case AfxSig_bHELPINFO:
        return (target->*reinterpret_cast<BOOL (CCmdTarget::*)(HELPINFO*)>(e.pfn))(reinterpret_cast<HELPINFO*>(lparam));
    // An unknown tag leaves the message untaken, so it goes on to default processing.
    default:
        *taken = FALSE;
        return 0;
    }
}

// The first entry of the class's maps, from the class to its bases, for the message.
const AFX_MSGMAP_ENTRY* find_entry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        // The end is marked by the tag AfxSig_end, which each table must have as its last entry.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e != nullptr && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != message)
                continue;
            // Other messages match on their number alone, so the first such entry wins, and a
            // class's entry hides those of its bases.
            const bool coded = message == WM_COMMAND || message == WM_NOTIFY || message >= WM_REFLECT_BASE;
            if (!coded)
                return e;
            // Menu commands and BN_CLICKED both carry code 0, so an ON_COMMAND entry answers
            // either.
            if (e->nCode != code && !(message == WM_COMMAND && e->nCode == 0 && code == 0))
                continue;
            // Reflected entries hold no control id, as the notification has already been brought
            // to its control. For the others the id range includes both ends.
            if (message >= WM_REFLECT_BASE || (id >= e->nID && id <= e->nLastID))
                return e;
        }
        if (map->pfnGetBaseMap == nullptr)
            break;
    }
    return nullptr;
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Just the end mark; with the null base pointer below, this is where each walk over the maps
    // stops.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

CWnd::~CWnd()
{
    // IsWindow tells a live window, which goes with its object, from a handle whose window has
    // already gone.
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        HWND window = m_hWnd;
        // Unbound first, so that the messages sent during destruction find no object in AfxWndProc
        // and do not reach one that is half destroyed. PostNcDestroy is therefore not called on
        // this path.
        Detach();
        ::DestroyWindow(window);
    } else if (m_hWnd != nullptr) {
        // The window is gone, but the map entry must not outlive the object.
        Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    HandleMaps& m = maps();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    auto found = m.permanent.find(window);
    return found != m.permanent.end() ? found->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND window)
{
    if (window == nullptr)
        return nullptr;
    HandleMaps& m = maps();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (CWnd* bound = FromHandlePermanent(window))
        return bound;
    // Indexing adds an empty entry for a new window, which is filled below; later calls return the
    // same object.
    std::unique_ptr<CWnd>& plain = m.temporary[window];
    if (plain == nullptr) {
        plain = std::make_unique<CWnd>();
        // Set directly rather than through Attach, so the object stays out of the permanent map
        // and receives no messages.
        plain->m_hWnd = window;
    }
    return plain.get();
}

BOOL CWnd::Attach(HWND window)
{
    // An object holds one window at a time; it must be detached before it can take another.
    if (window == nullptr || m_hWnd != nullptr)
        return FALSE;
    HandleMaps& m = maps();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    auto plain = m.temporary.find(window);
    if (plain != m.temporary.end()) {
        // Cleared so that erasing the plain object does not destroy the window. Pointers to it
        // from earlier FromHandle calls are invalid from here on.
        plain->second->m_hWnd = nullptr;
        m.temporary.erase(plain);
    }
    // Replaces the entry of an object bound before. That object keeps its m_hWnd, which is why
    // Detach checks whose entry it is before erasing.
    m.permanent[window] = this;
    m_hWnd = window;
    return TRUE;
}

// Removes the binding but leaves the window's procedure as it is; UnsubclassWindow also puts that
// back.
HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window != nullptr) {
        HandleMaps& m = maps();
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        auto found = m.permanent.find(window);
        if (found != m.permanent.end() && found->second == this)
            m.permanent.erase(found);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    // Bound before the procedure is swapped, so AfxWndProc finds the object from its first message
    // on.
    if (!Attach(window))
        return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = parent != nullptr ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    // Must come before Detach, which clears the handle needed here.
    if (m_pfnSuper != nullptr && m_hWnd != nullptr)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    CWnd* object = FromHandlePermanent(window);
    if (object == nullptr)
        return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is a window's last message and skips the object's map. Default processing
        // runs first, while the handle and m_pfnSuper are still set; then the object is unbound.
        const LRESULT answer = object->DefWindowProc(message, wparam, lparam);
        object->m_pfnSuper = nullptr;
        object->Detach();
        // An override may delete the object here, so the answer waits in a local and the object is
        // not used again.
        object->PostNcDestroy();
        return answer;
    }
    return object->WindowProc(message, wparam, lparam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    if (OnWndMsg(message, wparam, lparam, &result))
        return result;
    return DefWindowProc(message, wparam, lparam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Set by SubclassWindow; an object bound with Attach alone has none and falls to the system's
    // default.
    if (m_pfnSuper != nullptr)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wparam, lparam);
    return DefWindowProcW(m_hWnd, message, wparam, lparam);
}

// Tries this object's own map first, then offers a control's notification to the object bound to
// that control. FALSE sends the message to default processing in WindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    UINT code = 0, id = 0;
    HWND child = nullptr;
    if (message == WM_COMMAND) {
        // A wparam of 0x03000065 gives code 0x0300 and id 0x65 = 101. The child stays null for
        // menu commands, which are not reflected.
        code = HIWORD(wparam);
        id = LOWORD(wparam);
        child = reinterpret_cast<HWND>(lparam);
    } else if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header == nullptr)
            return FALSE;
        code = header->code;
        id = static_cast<UINT>(header->idFrom);
        child = header->hwndFrom;
    }
    if (const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), message, code, id)) {
        BOOL taken = FALSE;
        const LRESULT answer = call_entry(this, *e, wparam, lparam, &taken);
        if (taken) {
            *result = answer;
            return TRUE;
        }
    }
    // Not taken by the parent: the control's own object may take its notification.
    if ((message == WM_NOTIFY || (message == WM_COMMAND && child != nullptr)) && child != m_hWnd) {
        // Looks among bound objects, since a plain one from FromHandle has no handlers of its own.
        // The test above against m_hWnd keeps a window from reflecting to itself.
        if (CWnd* control = FromHandlePermanent(child))
            return control->OnChildNotify(message, wparam, lparam, result);
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    // For WM_NOTIFY, lparam must point to a header; OnWndMsg has checked that before calling.
    UINT code = message == WM_COMMAND ? HIWORD(wparam) : reinterpret_cast<const NMHDR*>(lparam)->code;
    // WM_NOTIFY, 0x004E, is looked up as 0xBC4E, apart from the notifications this control
    // receives as a parent. The id 0 is not compared for reflected messages.
    const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), WM_REFLECT_BASE + message, code, 0);
    if (e == nullptr)
        return FALSE;
    BOOL taken = FALSE;
    const LRESULT answer = call_entry(this, *e, wparam, lparam, &taken);
    if (taken)
        *result = answer;
    return taken;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL save_and_validate)
{
    // Lives for one pass; each DDX call in the override of DoDataExchange can set its failure
    // flag, which decides the result.
    CDataExchange dx(this, save_and_validate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) const
{
    return SendMessageW(m_hWnd, message, wparam, lparam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) const
{
    return PostMessageW(m_hWnd, message, wparam, lparam);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // A missing control gives null. Any other result belongs to the caller no more than the window
    // does and must not be deleted.
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

void CWnd::SetWindowText(LPCWSTR text)
{
    SetWindowTextW(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = GetWindowTextLengthW(m_hWnd);
    // The extra character is for the terminator: "Open" has length 4, needs a buffer of 5, and
    // ReleaseBuffer then cuts at the null in position 4.
    LPWSTR buffer = text.GetBuffer(length + 1);
    GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const
{
    return GetWindowTextLengthW(m_hWnd);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags)
{
    // A null handle here means the top of the Z order, unless the flags hold SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, insert_after != nullptr ? insert_after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetClientRect(RECT* rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    // A RECT is laid out as two POINTs, its top left and bottom right corners, hence the count of
    // 2. The null window stands for the screen.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ClientToScreen(RECT* rect) const
{
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

void CWnd::SetFont(HFONT font, BOOL redraw)
{
    // The window does not take ownership of the font; it must stay alive as long as the window
    // uses it.
    SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const
{
    return reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

void CWnd::CenterWindow(CWnd* alternate_owner)
{
    RECT around{};
    HWND owner = alternate_owner != nullptr ? alternate_owner->m_hWnd : GetWindow(m_hWnd, GW_OWNER);
    // A child, or a window without an owner, is centred in the work area of the screen instead.
    if (owner != nullptr && !(GetStyle() & WS_CHILD))
        ::GetWindowRect(owner, &around);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Half the spare width on each side: an owner from 100 to 900 and a window 300 wide give 100 +
    // (800 - 300) / 2 = 350.
    int x = around.left + (around.right - around.left - width) / 2;
    int y = around.top + (around.bottom - around.top - height) / 2;
    // A window larger than the area would start at a negative position; this keeps its top left
    // corner, and so its caption, in reach.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(
        SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
}

HDC CWnd::GetDC()
{
    // Each DC taken here must go back through ReleaseDC on the same window.
    return ::GetDC(m_hWnd);
}

int CWnd::ReleaseDC(HDC dc)
{
    return ::ReleaseDC(m_hWnd, dc);
}

void CWnd::SetRedraw(BOOL redraw)
{
    SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0);
}

CWnd* CWnd::SetFocus()
{
    // The result is the window that had the focus before, null when there was none.
    return FromHandle(::SetFocus(m_hWnd));
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBoxW(m_hWnd, text, caption, type);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on each UpdateData, so a control bound by an earlier pass is left alone;
    // binding it again would be refused by Attach and count as a failure.
    if (control.m_hWnd != nullptr)
        return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd))
        dx->m_bFailed = TRUE;
}
