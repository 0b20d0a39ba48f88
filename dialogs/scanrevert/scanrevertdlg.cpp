/*
 * Runs the option dialogs of the document-wide commands and the question put for a citation during
 * Revert. CDialog::OnInitDialog loads the members into the controls, so the overrides fill their
 * lists before calling it; CDialog::OnOK saves them back, so the overrides use the members only
 * afterwards. Scan and Unformat start from theDefaultCitationFormat and store the choice there,
 * while Revert leaves that default alone.
 */
#include "scanrevertdlg.h"

#include "hosttemplate.h"
#include "identifydlg.h"
#include "helpers.h"
#include "paths.h"
#include "settings.h"

namespace {

constexpr int kMaxScanDelimiter = 8;
constexpr int kMaxRevertDelimiter = 31;

// Only the length counts, so a single space is enough. The m_hWnd test covers an edit that
// DDX_Control has not attached yet.
bool HasText(const CEdit& edit) { return edit.m_hWnd && ::GetWindowTextLengthA(edit.m_hWnd) > 0; }

}  // namespace

UINT ScanTemplate() { return HostTemplate(21003, 21014); }
UINT RevertTemplate() { return HostTemplate(21017, 21012); }
UINT ConfirmRevertTemplate() { return 21011; }
UINT UnformatTemplate() { return HostTemplate(21016, 21005); }

// --- CScanDlg ---

BEGIN_MESSAGE_MAP(CScanDlg, CDialog)
    ON_EN_CHANGE(IDC_LEFT_DELIMITER, OnDelimiterChange)
    ON_EN_CHANGE(IDC_RIGHT_DELIMITER, OnDelimiterChange)
    ON_BN_CLICKED(IDC_BROWSE_DATABASE, OnBrowseDatabase)
    ON_BN_CLICKED(IDOK, OnOK)
END_MESSAGE_MAP()

CScanDlg::CScanDlg(CWnd* parent)
    : CDialog(ScanTemplate(), parent),
      m_nScanType(-1),
      m_bGenerateAfterwards(0),
      m_nCitationFormat(theDefaultCitationFormat.Get())
{
}

CScanDlg::~CScanDlg() = default;

void CScanDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_LEFT_DELIMITER, m_leftEdit);
    DDX_Control(dx, IDC_RIGHT_DELIMITER, m_rightEdit);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Text(dx, IDC_LEFT_DELIMITER, m_strLeftDelimiter);
    // Must directly follow its DDX_Text, since the check applies to the control exchanged last.
    DDV_MaxChars(dx, m_strLeftDelimiter, kMaxScanDelimiter);
    DDX_Text(dx, IDC_RIGHT_DELIMITER, m_strRightDelimiter);
    DDV_MaxChars(dx, m_strRightDelimiter, kMaxScanDelimiter);
    DDX_Radio(dx, IDC_SCAN_IDENTIFYING_TEXT, m_nScanType);
    DDX_Check(dx, IDC_GENERATE_AFTERWARDS, m_bGenerateAfterwards);
    DDX_CBIndex(dx, IDC_CITATION_FORMAT, m_nCitationFormat);
    DDX_LookIn(dx, m_lookIn, m_strDatabase);
    DDV_FileExists(dx, m_strDatabase);
}

BOOL CScanDlg::OnInitDialog()
{
    // The box is attached and filled before CDialog::OnInitDialog, whose exchange already hands it
    // to DDX_LookIn.
    m_lookIn.SubclassDlgItem(IDC_LOOK_IN, this);
    m_lookIn.m_strExtension = ".lqd";
    FillLookInCombo();
    FillCitationFormats(this, IDC_CITATION_FORMAT);
    CDialog::OnInitDialog();
    // Sets the first state of OK, which is possible only once the exchange has attached the button
    // and loaded the delimiters.
    OnDelimiterChange();
    return TRUE;
}

void CScanDlg::FillLookInCombo() { FillLookInBox(m_lookIn); }

void CScanDlg::OnDelimiterChange()
{
    if (m_okButton.m_hWnd)
        m_okButton.EnableWindow(HasText(m_leftEdit) && HasText(m_rightEdit));
}

void CScanDlg::OnBrowseDatabase() { BrowseForLookInDatabase(this, m_lookIn); }

// The database and format are kept even when validation keeps the dialog open.
void CScanDlg::OnOK()
{
    // Runs first because its UpdateData(TRUE) fills the members stored below. When a delimiter is
    // refused the exchange stops there, and database and format keep the values they had.
    CDialog::OnOK();
    AddRecentDatabase(m_strDatabase);
    theDefaultCitationFormat.Set(m_nCitationFormat);
}

// --- CRevertDlg ---

CRevertDlg::CRevertDlg(CWnd* parent) : CDialog(RevertTemplate(), parent), m_nRevertFormat(-1) {}

CRevertDlg::~CRevertDlg() = default;

void CRevertDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_REVERT_FORMAT, m_nRevertFormat);
    DDX_Text(dx, IDC_LEFT_DELIMITER, m_strLeftDelimiter);
    DDV_MaxChars(dx, m_strLeftDelimiter, kMaxRevertDelimiter);
    DDX_Text(dx, IDC_RIGHT_DELIMITER, m_strRightDelimiter);
    DDV_MaxChars(dx, m_strRightDelimiter, kMaxRevertDelimiter);
}

BOOL CRevertDlg::OnInitDialog()
{
    // The formats must be listed before the exchange selects one by index; the initial -1 selects
    // none.
    FillCitationFormats(this, IDC_REVERT_FORMAT);
    return CDialog::OnInitDialog();
}

// --- CConfirmRevertDlg ---

BEGIN_MESSAGE_MAP(CConfirmRevertDlg, CDialog)
    ON_BN_CLICKED(IDREVERT_ALL, OnRevertAll)
    ON_BN_CLICKED(IDSKIP, OnSkip)
END_MESSAGE_MAP()

CConfirmRevertDlg::CConfirmRevertDlg(CWnd* parent) : CDialog(ConfirmRevertTemplate(), parent) {}

int CConfirmRevertDlg::Confirm(CString& text)
{
    CConfirmRevertDlg dlg;
    // The dialog edits a copy, taken back only for Revert and Revert All, so Skip and Stop leave
    // the caller's text unchanged.
    dlg.m_strText = text;
    const int button = int(dlg.DoModal());
    if (button == IDOK || button == IDREVERT_ALL)
        text = dlg.m_strText;
    return button;
}

CConfirmRevertDlg::~CConfirmRevertDlg() = default;

void CConfirmRevertDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_REVERT_TEXT, m_strText); }

void CConfirmRevertDlg::OnRevertAll()
{
    // EndDialog does not read the controls, so the edited text is saved first for Confirm to pick
    // up.
    if (UpdateData(TRUE))
        EndDialog(IDREVERT_ALL);
}

void CConfirmRevertDlg::OnSkip()
{
    if (UpdateData(TRUE))
        EndDialog(IDSKIP);
}

// --- CUnformatDlg ---

BEGIN_MESSAGE_MAP(CUnformatDlg, CDialog)
    ON_BN_CLICKED(IDOK, OnOK)
END_MESSAGE_MAP()

CUnformatDlg::CUnformatDlg(CWnd* parent)
    : CDialog(UnformatTemplate(), parent), m_nCitationFormat(theDefaultCitationFormat.Get())
{
}

CUnformatDlg::~CUnformatDlg() = default;

void CUnformatDlg::DoDataExchange(CDataExchange* dx) { DDX_CBIndex(dx, IDC_CITATION_FORMAT, m_nCitationFormat); }

BOOL CUnformatDlg::OnInitDialog()
{
    FillCitationFormats(this, IDC_CITATION_FORMAT);
    return CDialog::OnInitDialog();
}

void CUnformatDlg::OnOK()
{
    // The combo must be read before its format is stored. RunUnformatDlg returns only TRUE or
    // FALSE, so its caller finds the choice in theDefaultCitationFormat.
    CDialog::OnOK();
    theDefaultCitationFormat.Set(m_nCitationFormat);
}

BOOL RunUnformatDlg()
{
    CUnformatDlg dlg(nullptr);
    return dlg.DoModal() == IDOK;
}
