/*
 * Moves and stretches a dialog's controls when its client area changes size. Init must come first,
 * then AddControl for each control while the dialog still has the size Init measured, because
 * Resize works from the difference to that size. The saved rectangles are never updated, so
 * rounding does not pile up over many resizes.
 */
#include "dialogresizer.h"

namespace {

// With a count of 2, MapWindowPoints takes the RECT as two corner points and converts both from
// screen to dialog client coordinates.
CRect ClientRectOf(HWND control, HWND dialog)
{
    CRect r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

void CDialogResizer::Init(CWnd* dialog)
{
    m_pDialog = dialog;
    CRect client;
    dialog->GetClientRect(&client);
    m_nInitialWidth = client.Width();
    m_nInitialHeight = client.Height();
}

void CDialogResizer::AddControl(int id, int flags)
{
    if (!m_pDialog)
        return;
    HWND control = ::GetDlgItem(m_pDialog->m_hWnd, id);
    if (!control)
        return;
    m_entries.push_back({id, flags, ClientRectOf(control, m_pDialog->m_hWnd)});
}

void CDialogResizer::Resize(int clientWidth, int clientHeight)
{
    if (!m_pDialog || m_entries.empty())
        return;
    const int dx = clientWidth - m_nInitialWidth;
    const int dy = clientHeight - m_nInitialHeight;
    for (const Entry& e : m_entries) {
        HWND control = ::GetDlgItem(m_pDialog->m_hWnd, e.id);
        if (!control)
            continue;
        // Edges that no flag names keep their present place; the others are computed from the
        // saved rectangle.
        CRect r = ClientRectOf(control, m_pDialog->m_hWnd);
        const RECT& s = e.rect;
        if (e.flags & kAnchorStretchRight)
            r.right = s.right + dx;
        if (e.flags & kAnchorStretchDown)
            r.bottom = s.bottom + dy;
        if (e.flags & kAnchorMoveRight) {
            r.left = s.left + dx;
            r.right = s.right + dx;
        }
        if (e.flags & kAnchorMoveDown) {
            r.top = s.top + dy;
            r.bottom = s.bottom + dy;
        }
        // With dy = 100 the upper control's bottom drops by 33, the middle one moves +33 and +66,
        // the lower one +66 and +99.
        if (e.flags & kAnchorUpperThird)
            r.bottom = s.bottom + dy / 3;
        if (e.flags & kAnchorMiddleThird) {
            r.top = s.top + dy / 3;
            r.bottom = s.bottom + 2 * (dy / 3);
        }
        if (e.flags & kAnchorLowerThird) {
            r.top = s.top + (2 * dy) / 3;
            r.bottom = s.bottom + dy / 3 + (2 * dy) / 3;
        }
        if (e.flags & kAnchorMoveThird) {
            r.top = s.top + dy / 3;
            r.bottom = s.bottom + dy / 3;
        }
        if (e.flags & kAnchorMoveTwoThirds) {
            r.top = s.top + (2 * dy) / 3;
            r.bottom = s.bottom + (2 * dy) / 3;
        }
        ::SetWindowPos(control, nullptr, r.left, r.top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_pDialog->Invalidate(TRUE);
}
