// Recover Citations: citations whose hidden data was lost (only the text the field displays
// survived) are rebuilt. Each citation field of the main text, footnotes and endnotes is
// searched by the identifying text made from what it displays, the user confirms or picks the
// record unless Recover All was chosen, and a complete new citation takes the field's place.
#pragma once

#include "citemgrdispatch.h"
#include "identifydlg.h"
#include "wordentry.h"

LQ5_WORD_EXPORT void __stdcall LQ5RecoverCitations();

enum : int { IDRECOVER_ALL = 3 };

class CProgressDlg;

// The Recover Citation dialog: Insert Citation's dialog with Recover (IDOK), Recover All and
// Ignore. Recover All searches as Recover does but neither stores the format nor touches the
// recent databases.
class CRecoverCitationDlg : public CInsertCitationDlg {
public:
    CRecoverCitationDlg(const char* database, const char* identifyingText, CWnd* parent = nullptr);
    ~CRecoverCitationDlg() override;

protected:
    void OnRecoverAll();

    DECLARE_MESSAGE_MAP()
};

// No matching records: the text can be corrected and searched again (Recover), the field
// passed over (Ignore, Ignore All), or the command stopped.
class CRecoverNoMatchDlg : public CIdentifyingTextDlg {
public:
    CRecoverNoMatchDlg(const char* database, const char* identifyingText, CWnd* parent = nullptr);
    ~CRecoverNoMatchDlg() override;

protected:
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};

class CRecoverOperation {
public:
    CRecoverOperation();
    virtual ~CRecoverOperation();
    CRecoverOperation(const CRecoverOperation&) = delete;
    CRecoverOperation& operator=(const CRecoverOperation&) = delete;

    void Run();
    void RecoverDocument();
    BOOL RecoverStory(long length, CProgressDlg* progress);
    // One citation field, selected; FALSE stops.
    BOOL RecoverCitation();
    // IDOK or IDRECOVER_ALL with the record's key, IDIGNORE, IDIGNORE_ALL, or IDCANCEL (any
    // other close of a dialog).
    int LookUpCitation(CString& text, CRecordKey& key);

    CSearchDispatch m_search;
    CString m_strDatabase;
    BOOL m_bRecoverAll = FALSE;
    BOOL m_bIgnoreAll = FALSE;
    BOOL m_bUserFieldCodes = FALSE;
    CProgressDlg* m_pProgress = nullptr;
};

// The identifying text made from the selected field's displayed text: enclosing brackets
// dropped, ";" and "-" made "," and " ", a blank before the last "#", "=" before ", p.".
CString QuoteTextToSearchText();
// The same rules on a displayed text.
CString DisplayedTextToSearchText(const char* displayed);
