// The dialogs that set up the document-wide commands. The host command fills a dialog's
// members from its settings, runs it, and copies the members back when it ends with OK.
#pragma once

#include "afxdlgs.h"
#include "filelistcombo.h"

enum : int {
    IDC_LEFT_DELIMITER = 1009,
    IDC_RIGHT_DELIMITER = 1010,
    IDC_SCAN_IDENTIFYING_TEXT = 1012,
    IDC_SCAN_RECORD_IDS = 1013,
    IDC_REVERT_TEXT = 1028,
    IDC_GENERATE_AFTERWARDS = 1036,
    IDC_REVERT_FORMAT = 1039,
    IDSKIP = 20001,
    IDREVERT_ALL = 20002,
};

// Scan Document: delimiters, what the delimited text holds, the database to look in, the
// citation format and whether to generate the bibliography afterwards.
class CScanDlg : public CDialog {
public:
    explicit CScanDlg(CWnd* parent = nullptr);
    ~CScanDlg() override;

    CEdit m_leftEdit;
    CEdit m_rightEdit;
    CButton m_okButton;
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;
    CString m_strDatabase;    // empty: every database open in the citation manager
    int m_nScanType;          // -1 none chosen, 0 identifying text, 1 record IDs
    int m_bGenerateAfterwards;
    int m_nCitationFormat;    // 0 "Author Date RefID", 1 "RefID"
    CFileListComboBox m_lookIn;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDelimiterChange();
    void OnBrowseDatabase();
    void FillLookInCombo();

    DECLARE_MESSAGE_MAP()
};

// Revert to Original Text: format and delimiters of the text that replaces each citation.
class CRevertDlg : public CDialog {
public:
    explicit CRevertDlg(CWnd* parent = nullptr);
    ~CRevertDlg() override;

    int m_nRevertFormat;  // -1 at construction
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};

// One citation's confirmation during Revert, with the (editable) text that will replace it.
// DoModal: IDOK Revert, IDREVERT_ALL, IDSKIP, IDCANCEL Stop.
class CConfirmRevertDlg : public CDialog {
public:
    explicit CConfirmRevertDlg(CWnd* parent = nullptr);
    ~CConfirmRevertDlg() override;

    CString m_strText;

    // Asks about one citation's original text: IDOK or IDREVERT_ALL with `text` as the user
    // left it, IDSKIP, or IDCANCEL (Stop).
    static int Confirm(CString& text);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRevertAll();
    void OnSkip();

    DECLARE_MESSAGE_MAP()
};

// Unformat Citations: the citation format.
class CUnformatDlg : public CDialog {
public:
    explicit CUnformatDlg(CWnd* parent = nullptr);
    ~CUnformatDlg() override;

    int m_nCitationFormat;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};

// Each add-in's template ids.
UINT ScanTemplate();
UINT RevertTemplate();
UINT ConfirmRevertTemplate();
UINT UnformatTemplate();

// Runs a CUnformatDlg without a parent: TRUE when it ended with OK (the format is then stored).
BOOL RunUnformatDlg();
