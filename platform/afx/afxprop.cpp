/*
 * Runs the system's property sheet modally over page objects that the caller owns. DoModal copies
 * the pages' descriptions into one array and publishes the sheet in the thread's SheetInit slot,
 * and AfxPropSheetCallback attaches the window from there. AfxPropPageDlgProc links each page
 * window to its object, and OnNotify then turns sheet notifications into the page's virtual
 * methods. An accepted PSN_APPLY sets m_bApplied, from which DoModal chooses IDOK or IDCANCEL.
 */
#include "afxprop.h"

#include <new>

#include "afxapp.h"
#include "afxres.h"

namespace {

// The sheet whose window the callback is about to announce (sheets run one at a time per
// thread, nested ones included, since each is modal).
CPropertySheet*& SheetInit() { return reinterpret_cast<CPropertySheet*&>(AfxThreadSheetInit()); }

// Stops at the first window without WS_CHILD, so a popup is returned itself, not its owner. Null
// stays null.
HWND TopLevel(HWND hwnd)
{
    while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

HWND MainWindow()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    return main ? main->m_hWnd : nullptr;
}

}  // namespace

// ---- CPropertyPage

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId)
{
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEA(templateId);
    m_psp.pfnDlgProc = &AfxPropPageDlgProc;
    // AfxPropPageDlgProc gets the object back from here, so the page must stay at this address
    // while the sheet runs.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (captionId && m_strCaption.LoadString(captionId)) {
        m_psp.dwFlags |= PSP_USETITLE;
        // Points into m_strCaption's buffer; changing that string later would leave this pointer
        // stale.
        m_psp.pszTitle = m_strCaption;
    }
}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

// Answers sheet notifications through both DWLP_MSGRESULT and *result; codes not listed go on to
// CDialog.
BOOL CPropertyPage::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    // Notifications of the page's own controls go through the message map; the sheet's come
    // from its window, which is our parent.
    if (!header || header->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wp, lp, result);
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        answer = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        // The sense is reversed: the sheet reads TRUE as "do not leave this page".
        answer = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        if (!OnApply()) {
            answer = PSNRET_INVALID_NOCHANGEPAGE;
        } else if (m_pSheet) {
            m_pSheet->m_bApplied = true;
        }
        break;
    case PSN_RESET:
        OnReset();
        break;
    default:
        return CDialog::OnNotify(wp, lp, result);
    }
    // The sheet reads the answer from the message's result; a dialog also keeps it here.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, answer);
    *result = answer;
    return TRUE;
}

// Only WM_INITDIALOG matters here: its lParam is the page's PROPSHEETPAGEA, whose own lParam holds
// the object.
INT_PTR CALLBACK AfxPropPageDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_INITDIALOG)
        return FALSE;
    auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lp);
    auto* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    return AfxInitDialogWindow(hwnd, page);
}

// ---- CPropertySheet

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(static_cast<const char*>(nullptr), parent, selectPage)
{
    m_strCaption.LoadString(captionId);
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_pParentWnd(parent)
{
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK;
    m_psh.nStartPage = selectPage;
    m_psh.pfnCallback = &AfxPropSheetCallback;
}

CPropertySheet::~CPropertySheet()
{
    // The window belongs to the system's sheet; we only knew it while it ran.
    if (m_hWnd)
        Detach();
}

void CPropertySheet::AddPage(CPropertyPage* page) { m_pages.push_back(page); }

// Pages without a window are skipped, so a null answer from the sheet cannot match one of them.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    if (!m_hWnd)
        return nullptr;
    HWND current = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd && page->m_hWnd == current)
            return page;
    return nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    CPropertyPage* active = GetActivePage();
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == active)
            return int(i);
    return -1;
}

// Works only while the sheet runs; before that, m_psh.nStartPage selects the page.
BOOL CPropertySheet::SetActivePage(int index)
{
    if (!m_hWnd || index < 0 || index >= GetPageCount())
        return FALSE;
    return BOOL(::SendMessageA(m_hWnd, PSM_SETCURSEL, WPARAM(index), 0));
}

// Attach only records the handle. Clearing the slot keeps a later sheet window from being taken
// for this one.
int CALLBACK AfxPropSheetCallback(HWND hwnd, UINT msg, LPARAM)
{
    if (msg == PSCB_INITIALIZED && SheetInit() && !SheetInit()->m_hWnd) {
        SheetInit()->Attach(hwnd);
        SheetInit() = nullptr;
    }
    return 0;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd || m_pages.empty())
        return -1;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);

    // The header needs one contiguous array, and it must live until PropertySheetA returns.
    std::vector<PROPSHEETPAGEA> pages;
    pages.reserve(m_pages.size());
    for (CPropertyPage* page : m_pages) {
        page->m_pSheet = this;
        pages.push_back(page->GetPSP());
    }
    HWND owner = TopLevel(m_pParentWnd ? m_pParentWnd->m_hWnd : MainWindow());
    // Without a given parent, an open dialog of the main window becomes the owner instead of the
    // main window below it.
    if (owner && !m_pParentWnd)
        owner = GetLastActivePopup(owner);

    m_psh.hwndParent = owner;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = UINT(pages.size());
    m_psh.ppsp = pages.data();
    if (m_psh.nStartPage >= m_psh.nPages)
        m_psh.nStartPage = 0;
    // A modeless call would return at once with a window handle instead of waiting for the user.
    m_psh.dwFlags &= ~DWORD(PSH_MODELESS);

    m_bApplied = false;
    // Saved and put back so that a nested sheet leaves the outer one's slot as it was.
    CPropertySheet* outer = SheetInit();
    SheetInit() = this;
    const INT_PTR result = ::PropertySheetA(&m_psh);
    SheetInit() = outer;
    if (m_hWnd)
        Detach();
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
    if (result < 0)
        return -1;
    return m_bApplied ? IDOK : IDCANCEL;
}
