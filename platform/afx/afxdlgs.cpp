/*
 * Runs dialogs from resource templates, modal through DoModal or modeless through Create. Both
 * load the template, find a top-level owner and hand the object's address to the system, which
 * passes it back with WM_INITDIALOG. AfxDlgProc then has AfxInitDialogWindow bind the window to
 * the object before OnInitDialog runs. From there the message map drives OnOK, OnCancel and
 * OnHelp, while m_bModal tells PreTranslateMessage whether keyboard handling is its job.
 */
#include "afxdlgs.h"

#include <new>

namespace {

HWND MainWindow()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    return main ? main->m_hWnd : nullptr;
}

// Climbs out of child windows, since a dialog's owner has to be a top-level window: a control
// inside a view inside a frame yields the frame. Null stays null.
HWND TopLevel(HWND hwnd)
{
    while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent)
{
}

// Only the pointer is kept, so a template name given as a string must stay valid until the dialog
// is created.
CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
    if (IS_INTRESOURCE(templateName))
        m_nIDHelp = UINT(UINT_PTR(templateName));
}

CDialog::~CDialog()
{
    // A modeless dialog still open goes with its object.
    if (m_hWnd)
        DestroyWindow();
}

const DLGTEMPLATE* CDialog::LoadTemplate() const
{
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceA(module, m_lpszTemplateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* dialogTemplate = LoadTemplate();
    if (!dialogTemplate || m_hWnd)
        return -1;
    HWND owner = TopLevel(m_pParentWnd ? m_pParentWnd->m_hWnd : MainWindow());
    // Only the default owner moves to its last active popup, so a dialog opened over another one
    // is owned by that one; an explicit parent is taken as given.
    if (owner && !m_pParentWnd)
        owner = GetLastActivePopup(owner);
    m_bModal = true;
    const INT_PTR result = DialogBoxIndirectParamA(AfxGetResourceHandle(), dialogTemplate, owner,
                                                   &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    if (m_hWnd)  // destroyed without reaching us
        Detach();
    return result;
}

HWND CDialog::ModelessOwner() const
{
    return TopLevel(m_pParentWnd ? m_pParentWnd->m_hWnd : MainWindow());
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName))
        m_nIDHelp = UINT(UINT_PTR(templateName));
    // A null parent keeps the one given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    const DLGTEMPLATE* dialogTemplate = LoadTemplate();
    if (!dialogTemplate)
        return FALSE;
    m_bModal = false;
    HWND hwnd = CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate, ModelessOwner(),
                                           &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd) {
        // Initialisation may have bound the object before creation failed; without Detach it would
        // keep a dead handle and refuse the next Create.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return m_hWnd == hwnd;
}

INT_PTR AfxInitDialogWindow(HWND hwnd, CDialog* dialog)
{
    // A window already bound to this object is not initialised twice.
    if (!dialog || CWnd::FromHandlePermanent(hwnd) == dialog)
        return TRUE;
    if (!dialog->SubclassWindow(hwnd))
        return TRUE;
    // From here on every message of the dialog passes through AfxWndProc; this one is handled
    // here, with the same guard against exceptions.
    BOOL focusDefault = TRUE;
    try {
        focusDefault = dialog->OnInitDialog();
    } catch (CException* e) {
        // A CUserException means the user has already been told, so it is deleted silently. After
        // any exception the dialog stays open with the default focus.
        if (!dynamic_cast<CUserException*>(e))
            e->ReportError();
        e->Delete();
    } catch (const std::bad_alloc&) {
        // A local object needs no heap when memory is short, and must not be given to Delete().
        CMemoryException memory;
        memory.ReportError();
    } catch (...) {
        AfxMessageBox(AFX_IDS_UNKNOWN_ERROR, MB_OK | MB_ICONSTOP);
    }
    return focusDefault;
}

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_INITDIALOG)
        return FALSE;
    return AfxInitDialogWindow(hwnd, reinterpret_cast<CDialog*>(lp));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Failed validation leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

DWORD CDialog::GetDefID() const
{
    return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // A modal dialog's own loop does this; a modeless one needs the pump's help.
    if (m_bModal || !m_hWnd)
        return FALSE;
    // Only keyboard messages go to the dialog manager. TRUE means it has consumed the message,
    // which must not be dispatched again.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

void CDialog::OnHelp()
{
    // Template 130 (0x82) gives topic 0x20082.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
}
