// The dialogs in which the user types or corrects a citation's identifying text and searches
// the citation manager with it: CInsertCitationDlg (with the database to look in and the
// citation format) and CNoMatchDlg (Scan Document's Ignore, Ignore All and Stop). OK searches
// on a connection of its own and ends the dialog only when records were found.
//
// DoModal: 1 when a search found records (the text, database, results and format then hold
// what was searched), 2 Cancel or Stop, 5 Ignore, 20006 Ignore All.
#pragma once

#include "afxdlgs.h"
#include "filelistcombo.h"
#include "matchingrecord.h"

enum : int {
    IDC_IDENTIFYING_TEXT = 1017,
    IDC_LOOK_IN = 1032,
    IDC_BROWSE_DATABASE = 1033,
    IDC_CITATION_FORMAT = 1038,
    IDIGNORE_ALL = 20006,
};

class CIdentifyingTextDlg : public CDialog {
public:
    CIdentifyingTextDlg(const char* database, const char* identifyingText, UINT templateId,
                        CWnd* parent = nullptr);
    ~CIdentifyingTextDlg() override;

    // The search of the OK button: TRUE when it found records (which are then in m_results).
    BOOL DoSearch();

    CButton m_okButton;          // enabled while the text is not empty
    CComboBox m_textBox;         // the recent searches
    CString m_strIdentifyingText;
    CString m_strDatabase;       // empty: every database open in the citation manager
    CMatchingRecordList m_results;

    // Shared with the Select Matching Record dialog.
    void OnIgnore() { EndDialog(IDIGNORE); }
    void OnIgnoreAll() { EndDialog(IDIGNORE_ALL); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void UpdateInsertButton();
    void OnTextSelChange();

private:
    void EnableInsert(bool hasText);

    DECLARE_MESSAGE_MAP()
};

class CInsertCitationDlg : public CIdentifyingTextDlg {
public:
    // The citation format comes from "Default Citation Format".
    CInsertCitationDlg(const char* database, const char* identifyingText, UINT templateId,
                       CWnd* parent = nullptr);
    ~CInsertCitationDlg() override;

    int m_nCitationFormat;  // 0 "Author Date RefID", 1 "RefID"
    CFileListComboBox m_lookIn;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The search; then, whatever it gave, the database goes to the front of the recent
    // databases and the format is stored.
    void OnOK() override;
    void OnBrowseDatabase();
    void FillLookInCombo();

    DECLARE_MESSAGE_MAP()
};

class CNoMatchDlg : public CIdentifyingTextDlg {
public:
    CNoMatchDlg(const char* database, const char* identifyingText, CWnd* parent = nullptr);
    ~CNoMatchDlg() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DECLARE_MESSAGE_MAP()
};

// A database path and a Look In box: "[All Open Databases]" (string 59) stands for the empty
// path; loading adds a path the box does not have.
void DDX_LookIn(CDataExchange* dx, CFileListComboBox& box, CString& databasePath);
// Saving: refuses a path whose file cannot be found (61729). DDV_FileExists lets an empty
// path pass; DDV_FileMustExist does not.
void DDV_FileExists(CDataExchange* dx, const CString& path);
void DDV_FileMustExist(CDataExchange* dx, const CString& path);
// The Look In box: "[All Open Databases]", then each recent database.
void FillLookInBox(CFileListComboBox& box);
// The Browse button beside a Look In box: a database chosen from the folder of the box's path
// (or the database folder) joins the recent databases and becomes the box's choice.
void BrowseForLookInDatabase(CWnd* dialog, CFileListComboBox& box);
// The citation formats, in the order of the setting's values, into the dialog's combo box `id`.
void FillCitationFormats(CWnd* dialog, int id);
// Loading: the rich text held in `file`, from its current position, into the dialog's rich
// edit control `id`.
void StreamFileIntoRichEdit(CDataExchange* dx, int id, CFile& file);

// The Insert Citation dialog step: runs the dialog on the database and text and hands its
// records to the host's SelectMatchingRecords. FALSE when cancelled (both arguments unchanged).
BOOL RunInsertCitationDialog(CString& database, CString& identifyingText, CRecordKeyArray& keys,
                             CStringArray& texts);

// The host's record-selection step (each add-in has its own): appends the key of every record
// the user takes to `keys` and one identifying text for each to `texts`; FALSE when cancelled.
BOOL SelectMatchingRecords(CString& database, CString& identifyingText, CMatchingRecordList& records,
                           CRecordKeyArray& keys, CStringArray& texts);
