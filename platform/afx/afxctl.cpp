/*
 * Sends control messages for the list classes and paints owner-drawn buttons from bitmaps. List
 * text is read by asking for its length, lending the string's buffer to the control and closing it
 * at the count copied. A draw request enters through OnChildNotify, which calls the virtual
 * DrawItem, where the bitmap button picks a picture by item state. LoadBitmaps has to run before
 * AutoLoad, because sizing needs the up bitmap.
 */
#include "afxctl.h"

void CComboBox::GetLBText(int index, CString& text) const
{
    const int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    char* buffer = text.GetBuffer(length);
    const int got = int(SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(buffer)));
    // Uses the count from the copy, not the earlier length, so a failed copy leaves empty text.
    text.ReleaseBuffer(got == CB_ERR ? 0 : got);
}

void CListBox::GetText(int index, CString& text) const
{
    const int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return;
    }
    char* buffer = text.GetBuffer(length);
    const int got = int(SendMessage(LB_GETTEXT, WPARAM(index), LPARAM(buffer)));
    text.ReleaseBuffer(got == LB_ERR ? 0 : got);
}

BOOL CButton::OnChildNotify(UINT msg, WPARAM, LPARAM lp, LRESULT* result)
{
    if (msg != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    *result = TRUE;
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled)
{
    // Old pictures go first, so an omitted id leaves that slot empty.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!m_bitmap.LoadBitmap(up))
        return FALSE;
    BOOL all = TRUE;
    if (down && !m_bitmapSel.LoadBitmap(down))
        all = FALSE;
    if (focus && !m_bitmapFocus.LoadBitmap(focus))
        all = FALSE;
    if (disabled && !m_bitmapDisabled.LoadBitmap(disabled))
        all = FALSE;
    return all;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent)
{
    // A button that already has a window is not subclassed again.
    if (!m_hWnd && !SubclassDlgItem(id, parent))
        return FALSE;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    if (m_bitmap.GetSafeHandle())
        SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    const CSize size = m_bitmap.GetSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    const CBitmap* bitmap = &m_bitmap;
    // Pressed wins over focused, focused over disabled. A state without a picture falls through:
    // pressed and focused with no down bitmap shows the focus bitmap.
    if ((item->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        bitmap = &m_bitmapSel;
    else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        bitmap = &m_bitmapFocus;
    else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        bitmap = &m_bitmapDisabled;
    if (!bitmap->GetSafeHandle())
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(item->hDC))
        return;
    HGDIOBJ old = memory.SelectObject(bitmap);
    const CRect r = item->rcItem;
    ::BitBlt(item->hDC, r.left, r.top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before the DC is destroyed.
    memory.SelectObject(old);
}
