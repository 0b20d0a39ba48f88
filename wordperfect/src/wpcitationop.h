// The walk over the in-text citations of a WordPerfect document (or of the selection) that the
// document-wide commands share, and Revert to Original Text.
#pragma once

#include <afx.h>

#include "busydlg.h"
#include "identifying_text.h"

class CCitation;

class CWPCitationOperation {
public:
    CWPCitationOperation();
    virtual ~CWPCitationOperation();
    CWPCitationOperation(const CWPCitationOperation&) = delete;
    CWPCitationOperation& operator=(const CWPCitationOperation&) = delete;

    // The command: TRUE when Begin accepted it, whether or not the walk reached its end.
    virtual BOOL Run();
    // The two walks; FALSE when stopped.
    virtual BOOL ProcessDocument();
    virtual BOOL ProcessSelection();
    virtual BOOL Begin();
    virtual void End();
    // One citation, its data code just read; FALSE stops the walk.
    virtual BOOL ProcessCitation(CCitation& citation);

    void ShowFinishedMessage(UINT id);
    // With the citation selected: FALSE when the user chose to stop because its text was edited.
    BOOL CheckCitationEdited(const CCitation& citation);

protected:
    // Between two items: the running count, and whether Stop was pressed.
    BOOL ShowProgress();
    // Opens the busy dialog and sets the walk's range: the document from its start, or the
    // selection. FALSE when the dialog cannot be made.
    BOOL StartWalk(BOOL wholeDocument);

    int m_nCount = 0;
    CString m_strStatusText;
    CString m_strCountFormat;
    CBusyDlg m_busy;
    BOOL m_bEndMessage = TRUE;
    // Codes of citations met in the walk that did not read; they are left as they are and
    // named in the end message.
    int m_nUnreadable = 0;

private:
    BOOL WalkCitations(BOOL wholeDocument);
};

class CWPRevertOperation : public CWPCitationOperation {
public:
    CWPRevertOperation();
    ~CWPRevertOperation() override;

    BOOL Begin() override;
    void End() override;
    BOOL ProcessCitation(CCitation& citation) override;

    int ConfirmRevert(CString& text);
    void ReplaceCitation(const CString& text);

protected:
    int m_nRevertFormat = 0;  // 0 "Author Date RefID", 1 "RefID"
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;
    BOOL m_bRevertAll = FALSE;
};

