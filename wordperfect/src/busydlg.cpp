/*
 * Shows progress in a modeless dialog and keeps the top-level window of its owner disabled
 * meanwhile. Create disables that window and DestroyWindow enables it again. In between, SetStatus
 * changes the text and also runs the waiting messages, which is how a press of Stop reaches the
 * walk as FALSE.
 */
#include "busydlg.h"

#include "wpres.h"

BEGIN_MESSAGE_MAP(CBusyDlg, CDialog)
END_MESSAGE_MAP()

CBusyDlg::CBusyDlg() : CDialog(IDD_WP_BUSY) {}

CBusyDlg::~CBusyDlg()
{
    // The base destructor would destroy the window without enabling WordPerfect again.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBusyDlg::Create()
{
    if (!CDialog::Create(IDD_WP_BUSY, nullptr))
        return FALSE;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    m_hDisabledTop = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
    if (m_hDisabledTop)
        ::EnableWindow(m_hDisabledTop, FALSE);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CBusyDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_WP_BUSY_STATUS, m_status);
}

BOOL CBusyDlg::OnInitDialog()
{
    CenterWindow();
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE))
        SetWindowText(title);
    return CDialog::OnInitDialog();
}

void CBusyDlg::OnCancel()
{
    m_bCancelled = TRUE;
    CDialog::OnCancel();
}

BOOL CBusyDlg::SetStatus(const char* text)
{
    if (text && *text && m_status.GetSafeHwnd())
        m_status.SetWindowText(text);
    CWinApp* app = AfxGetApp();
    MSG msg;
    while (!m_bCancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (app) {
            if (!app->PumpMessage())
                return FALSE;
        } else if (!AfxPumpWaitingMessages()) {
            return FALSE;
        }
    }
    return !m_bCancelled;
}

BOOL CBusyDlg::DestroyWindow()
{
    // Enabled before the dialog goes, so that Windows can activate this window again instead of
    // passing to another application. Clearing the handle keeps a second call from enabling it
    // once more.
    if (m_hDisabledTop) {
        ::EnableWindow(m_hDisabledTop, TRUE);
        m_hDisabledTop = nullptr;
    }
    return CDialog::DestroyWindow();
}
