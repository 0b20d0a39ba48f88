// Screen freeze, window hiding, field-code and dialog-field switches, the Word option.
#include "wordfreeze.h"

#include <exception>

namespace {

// Selects a region with no area, so whatever is drawn through this device context is clipped away.
// SelectClipRgn works on a copy, which is why the region can be deleted at once.
void SelectEmptyClip(HWND window)
{
    if (HDC dc = GetDC(window)) {
        HRGN empty = CreateRectRgn(0, 0, 0, 0);
        SelectClipRgn(dc, empty);
        DeleteObject(empty);
        ReleaseDC(window, dc);
    }
}

void RemoveClip(HWND window)
{
    if (HDC dc = GetDC(window)) {
        SelectClipRgn(dc, nullptr);
        ReleaseDC(window, dc);
    }
}
}  // namespace

// ---- CScreenFreezeWnd

BEGIN_MESSAGE_MAP(CScreenFreezeWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CScreenFreezeWnd::~CScreenFreezeWnd()
{
    // Never destroys the window it borrowed.
    if (m_hWnd)
        UnsubclassWindow();
}

// Paints the visible area white itself, then shuts the clip again. The same device context
// normally serves the painting that follows the erase, so that painting leaves no mark.
BOOL CScreenFreezeWnd::OnEraseBkgnd(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    // An empty clip left by an earlier pass would make the clip box empty and PatBlt paint
    // nothing, so it is lifted first.
    SelectClipRgn(hdc, nullptr);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    RECT box;
    GetClipBox(hdc, &box);
    PatBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
    SelectObject(hdc, old);
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(hdc, empty);
    DeleteObject(empty);
    return TRUE;
}

// ---- CScreenFreeze

CScreenFreeze::CScreenFreeze(short mode)
{
    m_savedState = theWordAPI.GetScreenUpdating();
    theWordAPI.SetScreenUpdating(mode);
    if (mode == 1) {
        theWordAPI.WordCommand0299();
    } else if (mode == 0) {
        // GetFocus returns null when the focus is not in this thread's message queue; the
        // subclassing then fails and only Word's screen updating is off.
        m_hFocus = GetFocus();
        if (m_wnd.SubclassWindow(m_hFocus))
            SelectEmptyClip(m_hFocus);
    }
}

CScreenFreeze::~CScreenFreeze()
{
    // There is a handle only if mode 0 subclassed a window that still exists. Its clip goes before
    // updating is restored, so that it can draw again by then.
    if (HWND window = m_wnd.GetSafeHwnd()) {
        RemoveClip(window);
        m_wnd.UnsubclassWindow();
    }
    RunRestore([&] { theWordAPI.SetScreenUpdating(m_savedState); });
}

// ---- CWindowHider

CWindowHider::CWindowHider(CWnd* window) : CWindowHider(window ? window->GetSafeHwnd() : nullptr) {}

// Collapses the window onto its own centre: a rectangle from (100, 200) to (500, 300) becomes
// zero-sized at (300, 250). A null or dead handle is stored as null, which makes the destructor do
// nothing.
CWindowHider::CWindowHider(HWND window) : m_hWnd(window)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) {
        m_hWnd = nullptr;
        return;
    }
    GetWindowRect(m_hWnd, &m_rect);
    const int width = m_rect.right - m_rect.left;
    const int height = m_rect.bottom - m_rect.top;
    POINT at{m_rect.left + width / 2, m_rect.top + height / 2};
    // SetWindowPos takes parent client coordinates for a child but screen coordinates otherwise.
    // The style test is needed because GetParent also returns the owner of a popup.
    if (HWND parent = GetParent(m_hWnd); parent && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &at);
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

CWindowHider::~CWindowHider()
{
    // The window may have been destroyed while it was hidden.
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    POINT at{m_rect.left, m_rect.top};
    if (HWND parent = GetParent(m_hWnd); parent && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &at);
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, m_rect.right - m_rect.left,
                 m_rect.bottom - m_rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- switches

CFieldCodeSwitch::CFieldCodeSwitch(BOOL show)
{
    m_bSaved = theWordAPI.AreFieldCodesShown();
    theWordAPI.ShowFieldCodes(show ? 1 : 0);
}

CFieldCodeSwitch::~CFieldCodeSwitch()
{
    RunRestore([&] { theWordAPI.ShowFieldCodes(m_bSaved ? 1 : 0); });
}

CDialogFieldSwitch::CDialogFieldSwitch(short value)
{
    // Read before the write, so a failed read leaves the field untouched.
    m_nSaved = theWordAPI.GetDialogField(0x00CC, 39);
    theWordAPI.SetDialogField(0x00CC, 39, value);
}

CDialogFieldSwitch::~CDialogFieldSwitch()
{
    RunRestore([&] { theWordAPI.SetDialogField(0x00CC, 39, m_nSaved); });
}

// ---- the Word option behind the Application object

namespace {
// Property 2 of the Application object, then its item 1: the object that holds the option.
class COptionItem {
public:
    // Each returned reference is attached at once, so the holder is still released if fetching the
    // item throws.
    COptionItem()
    {
        LPDISPATCH holder = nullptr;
        CWordApplication.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_DISPATCH, &holder,
                                      reinterpret_cast<const BYTE*>(VTS_NONE));
        m_holder.AttachDispatch(holder);
        COleVariant index;
        index.vt = VT_I2;
        index.iVal = 1;
        LPDISPATCH item = nullptr;
        m_holder.InvokeHelper(DISPID_VALUE, DISPATCH_METHOD, VT_DISPATCH, &item,
                              reinterpret_cast<const BYTE*>(VTS_PVARIANT), &index);
        m_item.AttachDispatch(item);
    }
    BOOL Get()
    {
        BOOL on = FALSE;
        m_item.GetProperty(25, VT_BOOL, &on);
        return on;
    }
    void Set(BOOL on) { m_item.SetProperty(25, VT_BOOL, on); }

private:
    // Released in reverse: the item, then the object it came from.
    COleDispatchDriver m_holder;
    COleDispatchDriver m_item;
};
}  // namespace

SuspendWordOption::SuspendWordOption()
{
    if (!CWordApplication.m_lpDispatch)
        return;
    COptionItem option;
    // Remembers whether the option was on; one that was already off is neither written here nor
    // switched on at the end.
    m_bSuspended = option.Get();
    if (m_bSuspended)
        option.Set(FALSE);
}

void SuspendWordOption::RestoreWordOption() noexcept
{
    if (!CWordApplication.m_lpDispatch || !m_bSuspended)
        return;
    // The item is fetched afresh inside RunRestore, so a failure to reach it is also kept from
    // escaping the destructor.
    RunRestore([] { COptionItem().Set(TRUE); });
    m_bSuspended = FALSE;
}
