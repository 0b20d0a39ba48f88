// The citation walker and Revert to Original Text.
#include "wpcitationop.h"

#include "addinapp.h"
#include "afxapp.h"
#include "citation.h"
#include "identifying_text.h"
#include "scanrevertdlg.h"
#include "wpapi.h"
#include "wpdatacode.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpsavers.h"
#include "wpsettings.h"
#include "wpwindow.h"

// ---- the walker

CWPCitationOperation::CWPCitationOperation() = default;

CWPCitationOperation::~CWPCitationOperation() = default;

// The base class accepts every command, so a derived one overrides Begin only when it has
// something to ask or prepare.
BOOL CWPCitationOperation::Begin() { return TRUE; }

void CWPCitationOperation::End() {}

BOOL CWPCitationOperation::ProcessCitation(CCitation&) { return TRUE; }

BOOL CWPCitationOperation::Run()
{
    // Begin comes before the environment saver, so a cancelled dialog leaves without one having
    // been made.
    if (!Begin())
        return FALSE;
    // Lives until Run returns, so its destructor also runs when an exception ends the walk.
    CWPOperationEnvironmentSaver saver;
    UINT message;
    BOOL completed;
    if (theWPAPI.GetSelectionLength() != 0) {
        theWPDocument.MoveOutOfCitation();
        message = IDS_WP_FINISHED_SELECTION;
        completed = ProcessSelection();
    } else {
        message = IDS_WP_FINISHED_DOCUMENT;
        completed = ProcessDocument();
    }
    // What End stores is done before the message that the command has finished, so that a
    // failure to store it is the one message.
    End();
    // A stopped walk gets no message, although End has already stored its settings.
    if (completed && m_bEndMessage)
        ShowFinishedMessage(message);
    return TRUE;
}

BOOL CWPCitationOperation::ProcessDocument() { return WalkCitations(TRUE); }

BOOL CWPCitationOperation::ProcessSelection() { return WalkCitations(FALSE); }

BOOL CWPCitationOperation::StartWalk(BOOL wholeDocument)
{
    m_nCount = 0;
    m_nUnreadable = 0;
    if (!m_busy.Create())
        return FALSE;
    m_busy.SetStatus(m_strStatusText);
    if (wholeDocument)
        theWPDocument.MoveToDocumentStart();
    // Set on every walk, because the find setting lives in WordPerfect and outlasts this object.
    theWPAPI.SetFindInSelection(!wholeDocument);
    return TRUE;
}

BOOL CWPCitationOperation::WalkCitations(BOOL wholeDocument)
{
    if (!StartWalk(wholeDocument))
        return FALSE;
    for (;;) {
        // A new object for each round keeps the fields of one citation out of the next.
        CCitation citation;
        if (!theWPDocument.ReadNextCitation(citation, m_nUnreadable))
            break;
        // Tested before ProcessCitation, so the walk stops with this citation still untouched.
        if (!theWPDocument.CheckTempSpace())
            return FALSE;
        if (!ProcessCitation(citation))
            return FALSE;
        if (!ShowProgress())
            return FALSE;
    }
    m_busy.DestroyWindow();
    return TRUE;
}

BOOL CWPCitationOperation::ShowProgress()
{
    CString status;
    // Skipped citations do not raise the count, so the figure shown is of those replaced, not of
    // those visited.
    if (m_nCount > 0)
        status.Format(m_strCountFormat, m_nCount);
    return m_busy.SetStatus(status);
}

void CWPCitationOperation::ShowFinishedMessage(UINT id)
{
    CPromptBracket prompt(&m_busy);
    if (m_nUnreadable == 0) {
        AfxMessageBox(id, MB_OK | MB_ICONQUESTION);
        return;
    }
    // The text is put together here, so the id is passed separately to serve as the help context.
    AfxMessageBox(LoadResString(id) + "\n\n" + UnreadableCitationsText(m_nUnreadable), MB_OK | MB_ICONEXCLAMATION,
                  id);
}

BOOL CWPCitationOperation::CheckCitationEdited(const CCitation& citation)
{
    // The comparison is exact: one added blank is enough to bring up the question. The citation
    // must already be selected.
    if (theWPAPI.GetSelectedText() == citation.m_formattedText.GetText())
        return TRUE;
    CPromptBracket prompt(&m_busy);
    return AfxMessageBox(IDS_WP_CITATION_EDITED, MB_OKCANCEL) == IDOK;
}

// ---- Revert to Original Text

CWPRevertOperation::CWPRevertOperation() = default;

CWPRevertOperation::~CWPRevertOperation() = default;

BOOL CWPRevertOperation::Begin()
{
    CWPDocumentSettings settings;
    settings.Load();
    CRevertDlg dlg;
    dlg.m_nRevertFormat = settings.m_nRevertFormat;
    dlg.m_strLeftDelimiter = settings.m_strLeftDelimiter;
    dlg.m_strRightDelimiter = settings.m_strRightDelimiter;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Copied only after OK, so a cancelled dialog changes neither this object nor the document.
    m_nRevertFormat = dlg.m_nRevertFormat;
    m_strLeftDelimiter = dlg.m_strLeftDelimiter;
    m_strRightDelimiter = dlg.m_strRightDelimiter;
    m_strStatusText.LoadString(IDS_WP_REVERT_STATUS);
    m_strCountFormat.LoadString(IDS_WP_REVERT_COUNT);
    return TRUE;
}

void CWPRevertOperation::End()
{
    // The delimiters stay with the document, where Scan Document and the find commands look.
    CWPDocumentSettings settings;
    // Loaded afresh because Save writes the whole set; only the three values below are replaced,
    // and the others stay as now stored.
    settings.Load();
    settings.m_nRevertFormat = m_nRevertFormat;
    settings.m_strLeftDelimiter = m_strLeftDelimiter;
    settings.m_strRightDelimiter = m_strRightDelimiter;
    settings.Save();
}

BOOL CWPRevertOperation::ProcessCitation(CCitation& citation)
{
    if (!theWPDocument.SelectCitationText(citation.m_formattedText.GetText()))
        return TRUE;  // what is selected is not known to be the citation: it is not replaced
    // Once all are to be reverted no dialog shows the text any more, so the edit check takes its
    // place. Choosing to stop there leaves this citation as it is.
    if (m_bRevertAll) {
        if (!CheckCitationEdited(citation))
            return FALSE;
        ReplaceCitation(MakeRevertText(citation, m_nRevertFormat));
        return TRUE;
    }
    // One by one the user sees the text in the dialog, so no edit check is made.
    CString text = MakeRevertText(citation, m_nRevertFormat);
    // The text goes in by reference, so what is typed is whatever the dialog leaves in it.
    switch (ConfirmRevert(text)) {
    case IDOK:
        ReplaceCitation(text);
        return TRUE;
    case IDREVERT_ALL:
        m_bRevertAll = TRUE;
        ReplaceCitation(text);
        return TRUE;
    case IDSKIP:
        return TRUE;
    // Any other answer, such as Cancel, ends the walk; citations already replaced stay replaced.
    default:
        return FALSE;
    }
}

int CWPRevertOperation::ConfirmRevert(CString& text)
{
    CPromptBracket prompt(&m_busy);
    return CConfirmRevertDlg::Confirm(text);
}

void CWPRevertOperation::ReplaceCitation(const CString& text)
{
    // Typed over the selection made by SelectCitationText, so that must have succeeded just
    // before. With delimiters { and } the text "Smith 1999 12" becomes "{Smith 1999 12}".
    theWPAPI.TypeText(m_strLeftDelimiter + text + m_strRightDelimiter);
    ++m_nCount;
}
