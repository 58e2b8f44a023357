// The control classes' operations that are more than one message.
#include "platform/mfc/afx_controls.h"

#include "platform/gdi/gdi.h"

// Wraps the control messages that need a buffer or a record prepared, and ties a GDI font's life
// to its object. Text is fetched from a combo box in two steps, length and then characters, and an
// index it refuses gives an empty string.
void CComboBox::GetLBText(int index, CString& text) const
{
    const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    LPWSTR buffer = text.GetBuffer(static_cast<int>(length) + 1);
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
}

LONG CTabCtrl::InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM param)
{
    TCITEMW record{};
    record.mask = mask;
    record.pszText = const_cast<LPWSTR>(text);
    record.iImage = image;
    record.lParam = param;
    return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&record)));
}

CString CTabCtrl::GetItemText(int item) const
{
    // Zeroed, so a failed query gives an empty string.
    WCHAR text[260] = {};
    TCITEMW record{};
    record.mask = TCIF_TEXT;
    record.pszText = text;
    record.cchTextMax = 260;
    SendMessage(TCM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&record));
    return CString(text);
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font)
{
    // The old font goes first, so a failed creation leaves the object without one.
    DeleteObject();
    m_hObject = CreateFontIndirectW(font);
    return m_hObject != nullptr;
}

BOOL CFont::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    ::DeleteObject(m_hObject);
    // Cleared so that a later call or the destructor doesn't delete the same font again.
    m_hObject = nullptr;
    return TRUE;
}

int CFont::GetLogFont(LOGFONTW* font) const
{
    return m_hObject != nullptr ? GetObjectW(m_hObject, sizeof(LOGFONTW), font) : 0;
}
