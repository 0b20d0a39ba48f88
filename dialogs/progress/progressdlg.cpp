/*
 * Reports the progress of a long command and lets the user stop it. The constructor creates the
 * dialog hidden, disables the owner's top window and starts the wait cursor; the destructor undoes
 * all three. In between, the command calls SetPos after each step, which decides once whether to
 * show the window, moves the bar and pumps waiting messages. That pumping is how a click on Stop
 * reaches OnCancel, whose flag makes SetPos return FALSE.
 */
#include "progressdlg.h"

#include <cstdio>

#include "hosttemplate.h"

namespace {

constexpr int kStatusId = 1001;
constexpr int kFrameId = 1108;
constexpr int kBarId = 1109;
constexpr DWORD kShowDelay = 500;
constexpr int kShowBelowPercent = 20;
constexpr UINT kAppTitleId = 57344;  // "Lorvane: Quillset"

// One message through the application's pump (a plain pump without an application). FALSE on
// WM_QUIT, which stays posted.
BOOL PumpOneMessage()
{
    if (CWinApp* app = AfxGetApp())
        return app->PumpMessage();
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0)
        PostQuitMessage(int(msg.wParam));
    if (got == 0 || got == -1)
        return FALSE;
    if (!AfxPreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}

}  // namespace

// --- the bar ---

BEGIN_MESSAGE_MAP(CProgressBar, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CProgressBar::Setup()
{
    GetClientRect(&m_rcInner);
    // OnPaint fills only the inner rectangle, so the pixel around it keeps the class brush and
    // looks like a frame.
    InflateRect(&m_rcInner, -1, -1);
    GetWindowRect(&m_rcOuter);
    m_nFillEdge = m_rcInner.left;
    m_nPercent = 0;
    SetPos(100, 0);
}

void CProgressBar::SetPos(int range, int position)
{
    const int left = m_rcInner.left, right = m_rcInner.right;
    int edge = right;
    if (range > 0) {
        // Multiplies in 64 bits so that width times position cannot overflow. An inner rectangle
        // from 1 to 201 with 10 of 50 done gives 1 + 200 * 10 / 50 = 41; a range of 0 or less
        // fills the bar.
        const unsigned long long p = position < 0 ? 0 : position > range ? range : position;
        edge = left + int((unsigned long long)(right - left) * p / unsigned(range));
    }
    if (edge == m_nFillEdge)
        return;
    m_nFillEdge = edge;
    // RDW_UPDATENOW paints before the call returns, without waiting for the message loop.
    RedrawWindow(&m_rcInner, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CProgressBar::OnPaint()
{
    CPaintDC dc(this);
    const CRect inner = m_rcInner;
    if (m_nFillEdge >= inner.right)
        m_nFillEdge = inner.right;
    const CRect empty(m_nFillEdge, inner.top, inner.right, inner.bottom);
    const CRect filled(inner.left, inner.top, m_nFillEdge, inner.bottom);
    dc.FillRect(&empty, GetSysColorBrush(COLOR_BTNFACE));
    dc.FillRect(&filled, GetSysColorBrush(COLOR_ACTIVECAPTION));
    // Follows the drawn edge, not the position: edge 41 with a right side of 201 gives 4100 / 201
    // = 20. The test on inner.right prevents a division by zero.
    m_nPercent = m_nFillEdge == inner.right || inner.right <= 0
                     ? 100
                     : int(unsigned(m_nFillEdge) * 100u / unsigned(inner.right));
    char text[16];
    snprintf(text, sizeof text, "%d%%", m_nPercent);
    HGDIOBJ oldFont = nullptr;
    if (HFONT font = GetParent() ? GetParent()->GetFont() : nullptr)
        oldFont = dc.SelectObject(font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    CRect textRect = inner;
    dc.DrawText(text, -1, &textRect, DT_CENTER);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    if (oldFont)
        dc.SelectObject(oldFont);
}

// --- the dialog ---

CProgressDlg::CProgressDlg(int minimum, int maximum, UINT titleId, CWnd* parent, ProgressClock clock)
    : CDialog(HostTemplate(21000, 21007), parent),
      m_nMinimum(minimum),
      m_nMaximum(maximum),
      m_nPosition(minimum),
      m_clock(clock ? clock : &::GetTickCount)
{
    if (!Create(m_nIDHelp, parent))
        AfxThrowMemoryException();
    // Has to follow Create, because OnInitDialog runs inside it and sets the application title
    // that this one replaces.
    if (titleId) {
        CString title;
        title.LoadString(titleId);
        SetWindowText(title);
    }
    m_nPosition = minimum;
    m_bCancelled = 0;
    m_bPendingShow = 1;
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) {
        HWND top = ::GetAncestor(owner, GA_ROOTOWNER);
        // Only a window that was enabled is enabled again at the end.
        if (!::EnableWindow(top, FALSE))
            m_hwndDisabled = top;
    }
    if (CWinApp* app = AfxGetApp()) {
        app->BeginWaitCursor();
        m_bWaitCursor = true;
    }
    // The sum may wrap past zero, so SetPos tests a signed difference: a start at 0xFFFFFF00 gives
    // a deadline of 244, and a tick of 256 counts as 12 ms late.
    m_dwShowTime = m_clock() + kShowDelay;
    if (m_dwShowTime == 0)  // 0 means decided
        m_dwShowTime = 1;
}

CProgressDlg::~CProgressDlg()
{
    // The owner is enabled before the dialog is destroyed; otherwise Windows could activate a
    // window of another application instead.
    if (m_hwndDisabled)
        ::EnableWindow(m_hwndDisabled, TRUE);
    DestroyWindow();
    if (m_bWaitCursor)
        if (CWinApp* app = AfxGetApp())
            app->EndWaitCursor();
}

BOOL CProgressDlg::OnInitDialog()
{
    CenterWindow();
    m_status.Attach(::GetDlgItem(m_hWnd, kStatusId));
    CString title;
    title.LoadString(kAppTitleId);
    SetWindowText(title);
    CDialog::OnInitDialog();
    CRect frame;
    ::GetWindowRect(::GetDlgItem(m_hWnd, kFrameId), &frame);
    // The frame control marks the bar's place; a child window needs that rectangle in client
    // coordinates.
    ScreenToClient(&frame);
    const char* barClass = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW),
                                               GetSysColorBrush(COLOR_WINDOWFRAME));
    if (!m_bar.CreateEx(0, barClass, "", WS_CHILD | WS_VISIBLE, frame, this, kBarId))
        return FALSE;
    m_bar.Setup();
    return TRUE;
}

int CProgressDlg::PercentDone(int position) const
{
    const long long range = (long long)m_nMaximum - m_nMinimum;
    if (range <= 0)
        return 100;
    return int(((long long)position - m_nMinimum) * 100 / range);
}

BOOL CProgressDlg::SetPos(int position)
{
    // The show decision, taken once: from the progress reached by the previous step.
    if (m_bPendingShow && m_dwShowTime != 0 && LONG(m_clock() - m_dwShowTime) > 0) {
        // With a range of 0 to 200, 39 is 19 % and shows the dialog, while 40 is 20 % and leaves
        // it hidden.
        if (PercentDone(m_nPosition) < kShowBelowPercent)
            ShowWindow(SW_SHOW);
        m_dwShowTime = 0;
    }
    if (m_bar.m_hWnd)
        m_bar.SetPos(m_nMaximum - m_nMinimum, position - m_nMinimum);
    m_nPosition = position;
    if (!m_bCancelled) {
        MSG msg;
        // PM_NOREMOVE only looks, so the pump itself takes the message, WM_QUIT included. After
        // Stop the remaining messages stay queued.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!PumpOneMessage())
                return FALSE;
            if (m_bCancelled)
                break;
        }
    }
    return !m_bCancelled;
}

void CProgressDlg::SetStatusText(const char* text)
{
    if (m_status.m_hWnd)
        m_status.SetWindowText(text);
}

void CProgressDlg::OnCancel()
{
    m_bCancelled = 1;
    CDialog::OnCancel();
}
