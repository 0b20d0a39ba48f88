// Scan Document: delimited text typed in a WordPerfect document becomes citations.
#pragma once

#include "citemgrdispatch.h"
#include "recordkey.h"
#include "wpcitationop.h"

class CWPScanOperation : public CWPCitationOperation {
public:
    CWPScanOperation();
    ~CWPScanOperation() override;

    BOOL Run() override;
    BOOL Begin() override;
    BOOL ProcessDocument() override;
    BOOL ProcessSelection() override;
    // One delimited text, selected by the search, given by its inner text; FALSE stops the walk.
    virtual BOOL ProcessDelimitedText(CString& text);

    // With a delimited text selected: TRUE and its inner text when it is one to convert.
    BOOL GetDelimitedText(CString& text);
    // The lookup of one term: 1 (records appended), IDIGNORE, IDIGNORE_ALL or IDCANCEL (Stop).
    int SearchAndSelect(CString& term, CRecordKeyArray& keys, CStringArray& texts);

protected:
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;
    int m_nScanType = 0;  // 0 identifying texts separated by ";", else record IDs by ","
    BOOL m_bIgnoreAll = FALSE;
    BOOL m_bGenerateAfterScan = FALSE;
    CSearchDispatch m_search;
    CString m_strDatabase;  // empty: every database open in the citation manager

private:
    BOOL WalkDelimitedTexts(BOOL wholeDocument);
    // With a selected text too long to convert: passes over it and every later one that ends
    // at the same right delimiter and is too long as well.
    void PassOverLongTexts();
};
