// Scan Document: delimited identifying text (or record ids) typed in the document becomes
// citations. Each delimited text is found with a wildcard Find, each of its terms is looked up
// in the citation manager, the user resolves terms that match nothing or several records, and
// the citations take the delimited text's place.
#pragma once

#include "citemgrdispatch.h"
#include "matchingrecord.h"
#include "wordfields.h"
#include "wordwalk.h"

LQ5_WORD_EXPORT void __stdcall LQ5ScanDocument();

class CWordScanOperation : public CWordCitationOperation {
public:
    CWordScanOperation();
    ~CWordScanOperation() override;

    BOOL Run() override;
    BOOL Begin() override;
    void FindFirst() override
    {
        m_fields.Reset();
        FindDelimitedText();
    }
    void FindNext() override { FindDelimitedText(); }
    BOOL ProcessItem(int* changed) override;

    void FindDelimitedText();
    // The button that ended the lookup: IDOK (records appended), IDIGNORE, IDIGNORE_ALL or
    // IDCANCEL (Stop).
    int LookUpItem(CString& term, CRecordKeyArray& keys, CStringArray& texts);
    BOOL IsInRefList();
    // Whether the found text lies in a field's code or result; the selection stays as it was.
    BOOL IsInField();

    CString m_strFindText;
    int m_nLeftLength = 0;
    int m_nRightLength = 0;
    BOOL m_bRecordIds = FALSE;
    BOOL m_bIgnoreAll = FALSE;
    BOOL m_bGenerateAfterScan = FALSE;
    CSearchDispatch m_search;
    CString m_strDatabase;
    CFieldsAroundWalk m_fields;
};
