/*
 * Runs the dialogs that take identifying text, search the citation manager for it and keep the
 * records found. Opening a dialog fills its combo boxes first and then loads the members into the
 * controls. OK saves the controls back, searches through DoSearch and closes on success; otherwise
 * the dialog stays open for another try. The recent searches and recent databases are lists shared
 * by the dialogs, and the Look In helpers translate between the "all databases" label and an empty
 * path.
 */
#include "identifydlg.h"

#include <algorithm>

#include "citemgrdispatch.h"
#include "helpers.h"
#include "hosttemplate.h"
#include "paths.h"
#include "settings.h"

namespace {

constexpr UINT IDS_ALL_OPEN_DATABASES = 59;
constexpr UINT IDP_TOO_MANY_MATCHES = 22000;
constexpr UINT IDP_NO_MATCHES = 22001;
constexpr int kMaxIdentifyingText = 255;

// In the order of the setting's values (the list sorts them the same way).
const char* const kCitationFormats[] = {"Author Date RefID", "RefID"};

CString AllOpenDatabases()
{
    CString text;
    text.LoadString(IDS_ALL_OPEN_DATABASES);
    return text;
}

void CheckFile(CDataExchange* dx, const CString& path)
{
    // Loading passes unchecked, so a dialog can still open on a path whose file is gone.
    if (!dx->m_bSaveAndValidate || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return;
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_FILE_NOT_FOUND_PATH, path);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_FILE_NOT_FOUND_PATH);
    // Fail throws a CUserException, which ends the whole exchange; UpdateData then returns FALSE
    // to its caller.
    dx->Fail();
}

// Called repeatedly by the rich edit control: a count of 0 with result 0 ends the text normally,
// and a nonzero result aborts the load. Exceptions are held here because they must not pass
// through the control's own code.
DWORD CALLBACK StreamInCallback(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* count)
{
    *count = 0;
    try {
        auto* file = reinterpret_cast<CFile*>(cookie);
        const DWORD length = file->GetLength(), position = file->GetPosition();
        // Limits the read to what remains: with length 1000, position 900 and 4096 bytes
        // requested, 100 are read. A position at or past the end gives 0 instead of an unsigned
        // wrap-around.
        const DWORD left = position < length ? length - position : 0;
        const UINT wanted = UINT(std::min<DWORD>(DWORD(std::max<LONG>(requested, 0)), left));
        *count = LONG(file->Read(buffer, wanted));
        return 0;
    } catch (CException* e) {
        // A CUserException means the user has already been told, so it is not reported again.
        if (!dynamic_cast<CUserException*>(e))
            e->ReportError();
        e->Delete();
    } catch (...) {
    }
    return 1;
}

}  // namespace

void FillCitationFormats(CWnd* dialog, int id)
{
    if (HWND formats = ::GetDlgItem(dialog->m_hWnd, id))
        for (const char* format : kCitationFormats)
            ::SendMessageA(formats, CB_ADDSTRING, 0, LPARAM(format));
}

void FillLookInBox(CFileListComboBox& box)
{
    box.ResetContent();
    // The label is stored like a path, so the box can select and return it as any other entry;
    // DDX_LookIn turns it back into an empty path.
    box.AddPath(AllOpenDatabases());
    for (int i = 0; i < theRecentDatabases.GetSize(); ++i)
        if (!theRecentDatabases[i].IsEmpty())
            box.AddPath(theRecentDatabases[i]);
    box.Refill();
}

void BrowseForLookInDatabase(CWnd* dialog, CFileListComboBox& box)
{
    CString current;
    // A separate exchange object reads this one box, so the dialog's other fields are neither
    // saved nor validated while the user is browsing.
    CDataExchange save(dialog, TRUE);
    DDX_LookIn(&save, box, current);
    const CPathParts parts(current);
    CString folder = parts.m_drive + parts.m_folder;
    if (folder.IsEmpty())
        folder = GetDatabaseDirectory();
    CString chosen;
    if (!BrowseForDatabase(folder, chosen))
        return;
    // The box is rebuilt from the recent databases, so the choice must join them first. Refilling
    // clears the selection, which the loading exchange below then sets to the chosen file.
    AddRecentDatabase(chosen);
    FillLookInBox(box);
    CDataExchange load(dialog, FALSE);
    DDX_LookIn(&load, box, chosen);
}

// --- CIdentifyingTextDlg ---

BEGIN_MESSAGE_MAP(CIdentifyingTextDlg, CDialog)
    ON_CBN_EDITCHANGE(IDC_IDENTIFYING_TEXT, UpdateInsertButton)
    ON_CBN_SELCHANGE(IDC_IDENTIFYING_TEXT, OnTextSelChange)
    ON_BN_CLICKED(IDOK, OnOK)
    ON_BN_CLICKED(IDIGNORE, OnIgnore)
    ON_BN_CLICKED(IDIGNORE_ALL, OnIgnoreAll)
END_MESSAGE_MAP()

CIdentifyingTextDlg::CIdentifyingTextDlg(const char* database, const char* identifyingText,
                                         UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_strIdentifyingText(identifyingText), m_strDatabase(database)
{
}

CIdentifyingTextDlg::~CIdentifyingTextDlg() = default;

BOOL CIdentifyingTextDlg::OnInitDialog()
{
    // The box is attached by hand because it must be filled before the base class runs the first
    // data exchange, which puts the text into its edit field.
    m_textBox.SubclassDlgItem(IDC_IDENTIFYING_TEXT, this);
    if (!m_strIdentifyingText.IsEmpty())
        theRecentSearches.Add(m_strIdentifyingText);  // in memory; written after a search
    else
        m_strIdentifyingText = theRecentSearches[0];
    theRecentSearches.FillCombo(m_textBox.m_hWnd);
    CDialog::OnInitDialog();
    // Reads the text length from the control, so it has to follow the exchange that loads the
    // text.
    UpdateInsertButton();
    return TRUE;
}

void CIdentifyingTextDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Text(dx, IDC_IDENTIFYING_TEXT, m_strIdentifyingText);
    // Must directly follow the exchange of the text, so that a failure puts the focus back on that
    // field. A text of 255 characters passes and one of 256 is refused.
    DDV_MaxChars(dx, m_strIdentifyingText, kMaxIdentifyingText);
}

void CIdentifyingTextDlg::EnableInsert(bool hasText)
{
    // The button is attached during the first data exchange; until then there is no window to
    // enable.
    if (m_okButton.m_hWnd)
        m_okButton.EnableWindow(hasText);
    // Where the dialog has an Ignore button, it becomes the default while the text is empty, so
    // Enter does not land on the disabled OK button.
    if (::GetDlgItem(m_hWnd, IDIGNORE))
        SetDefID(hasText ? IDOK : IDIGNORE);
}

void CIdentifyingTextDlg::UpdateInsertButton()
{
    EnableInsert(m_textBox.GetWindowTextLength() > 0);
}

// A recent search picked from the list: the edit text follows only after this notification.
void CIdentifyingTextDlg::OnTextSelChange()
{
    const int index = m_textBox.GetCurSel();
    // With a list item selected, its own length counts, since the edit field still holds the old
    // text. Without one, GetCurSel gives -1 and the edit field is measured.
    EnableInsert(index >= 0 ? m_textBox.GetLBTextLen(index) > 0 : m_textBox.GetWindowTextLength() > 0);
}

BOOL CIdentifyingTextDlg::DoSearch()
{
    // On failure the exchange has already shown its message, so the search just stops.
    if (!UpdateData(TRUE))
        return FALSE;
    try {
        CMatchingRecordList results;
        {
            // The inner block ends the wait cursor and the search object before any message box
            // below appears.
            CWaitCursor wait;
            CSearchDispatch search;
            if (!search.Initialize())
                return FALSE;
            search.Search(m_strDatabase, m_strIdentifyingText, results);
        }
        if (results.m_tooManyMatches) {
            AfxMessageBox(IDP_TOO_MANY_MATCHES);
            return FALSE;
        }
        if (results.GetSize() == 0) {
            AfxMessageBox(IDP_NO_MATCHES);
            return FALSE;
        }
        // Reached only with at least one record, so a failed search leaves the earlier results as
        // they were.
        m_results = results;
        theRecentSearches.Add(m_strIdentifyingText);
        theRecentSearches.WriteList();
        // Reloads the drop-down list, so that it shows the search just added if the dialog stays
        // open.
        theRecentSearches.FillCombo(m_textBox.m_hWnd);
        return TRUE;
    } catch (CException* e) {
        ReportExceptionIfNeeded(e);
        e->Delete();
    }
    return FALSE;
}

void CIdentifyingTextDlg::OnOK()
{
    if (DoSearch())
        EndDialog(IDOK);
}

// --- CInsertCitationDlg ---

BEGIN_MESSAGE_MAP(CInsertCitationDlg, CIdentifyingTextDlg)
    ON_BN_CLICKED(IDC_BROWSE_DATABASE, OnBrowseDatabase)
END_MESSAGE_MAP()

CInsertCitationDlg::CInsertCitationDlg(const char* database, const char* identifyingText,
                                       UINT templateId, CWnd* parent)
    : CIdentifyingTextDlg(database, identifyingText, templateId, parent),
      m_nCitationFormat(theDefaultCitationFormat.Get())
{
}

CInsertCitationDlg::~CInsertCitationDlg() = default;

BOOL CInsertCitationDlg::OnInitDialog()
{
    m_lookIn.SubclassDlgItem(IDC_LOOK_IN, this);
    // The extension must be set before filling, because AddPath strips it to build the sort key
    // and Refill to build the title.
    m_lookIn.m_strExtension = ".lqd";
    FillLookInCombo();
    FillCitationFormats(this, IDC_CITATION_FORMAT);
    // Comes last: the base class loads the members into the controls, and selecting a format or
    // database needs filled lists.
    return CIdentifyingTextDlg::OnInitDialog();
}

void CInsertCitationDlg::FillLookInCombo() { FillLookInBox(m_lookIn); }

void CInsertCitationDlg::DoDataExchange(CDataExchange* dx)
{
    CIdentifyingTextDlg::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_CITATION_FORMAT, m_nCitationFormat);
    // This has to precede the file check: it turns the label into an empty path, which the check
    // lets pass.
    DDX_LookIn(dx, m_lookIn, m_strDatabase);
    DDV_FileExists(dx, m_strDatabase);
}

void CInsertCitationDlg::OnOK()
{
    CIdentifyingTextDlg::OnOK();
    // EndDialog merely marks the dialog for closing, so the window and members are still usable
    // after a successful search.
    AddRecentDatabase(m_strDatabase);
    theDefaultCitationFormat.Set(m_nCitationFormat);
}

void CInsertCitationDlg::OnBrowseDatabase() { BrowseForLookInDatabase(this, m_lookIn); }

// --- CNoMatchDlg ---

BEGIN_MESSAGE_MAP(CNoMatchDlg, CIdentifyingTextDlg)
END_MESSAGE_MAP()

CNoMatchDlg::CNoMatchDlg(const char* database, const char* identifyingText, CWnd* parent)
    : CIdentifyingTextDlg(database, identifyingText, HostTemplate(21004, 21013), parent)
{
}

CNoMatchDlg::~CNoMatchDlg() = default;

void CNoMatchDlg::DoDataExchange(CDataExchange* dx) { CIdentifyingTextDlg::DoDataExchange(dx); }

// --- data exchange helpers ---

void DDX_LookIn(CDataExchange* dx, CFileListComboBox& box, CString& databasePath)
{
    const CString all = AllOpenDatabases();
    if (dx->m_bSaveAndValidate) {
        box.DDX_FilePath(dx, databasePath);
        if (databasePath == all)
            databasePath.Empty();
    } else {
        // A copy is used so that the caller's empty path is not replaced by the label.
        CString entry = databasePath.IsEmpty() ? all : databasePath;
        box.DDX_FilePath(dx, entry);
    }
}

void DDV_FileExists(CDataExchange* dx, const CString& path)
{
    if (!path.IsEmpty())
        CheckFile(dx, path);
}

// An empty path is looked up like any other, is not found and is therefore refused.
void DDV_FileMustExist(CDataExchange* dx, const CString& path) { CheckFile(dx, path); }

void StreamFileIntoRichEdit(CDataExchange* dx, int id, CFile& file)
{
    if (dx->m_bSaveAndValidate)
        return;
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!control)
        return;
    ::SendMessageA(control, WM_SETREDRAW, FALSE, 0);
    // The file is passed as the cookie that StreamInCallback casts back. SendMessage returns after
    // the load has ended, so both the local structure and the caller's file outlive their use.
    // Redrawing is off meanwhile and the control is repainted once at the end.
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&file), 0, &StreamInCallback};
    ::SendMessageA(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    ::SendMessageA(control, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(control, nullptr, TRUE);
    ::UpdateWindow(control);
}
