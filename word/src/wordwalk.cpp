// The citation walker and Revert to Original Text.
#include "wordwalk.h"

#include "afxapp.h"
#include "citation.h"
#include "identifying_text.h"
#include "scanrevertdlg.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordres.h"

namespace {

constexpr int kSaveEvery = 100;
// Messages run between two items before the walk goes on regardless: a window that never
// validates itself must not hold the walk.
constexpr int kMostMessagesBetweenItems = 1000;

// One message through the application's pump (a plain pump without an application). FALSE at
// the end of the message loop; WM_QUIT stays posted.
BOOL PumpOneMessage()
{
    if (CWinApp* app = AfxGetApp())
        return app->PumpMessage();
    MSG msg;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0)
        ::PostQuitMessage(int(msg.wParam));
    if (got == 0 || got == -1)
        return FALSE;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    return TRUE;
}

// Field-code display and the 0x00CC switch shown for one story's walk.
struct CStoryWalkSwitches {
    CDialogFieldSwitch dialogField{1};
    CFieldCodeSwitch codes{TRUE};
};

}  // namespace

// ---- the walker

CWordCitationOperation::CWordCitationOperation() { m_strStatusFormat.LoadString(IDS_WORD_STATUS_FORMAT); }

CWordCitationOperation::~CWordCitationOperation() = default;

BOOL CWordCitationOperation::ProcessItem(int*) { return TRUE; }

BOOL CWordCitationOperation::Run()
{
    // The wait cursor is cleared by hand on both early ways out, a Begin that throws and one that
    // returns FALSE, because the walk frame does not exist yet at that point.
    theWordAPI.SetWaitCursor(1);
    BOOL begun = FALSE;
    try {
        begun = Begin();
    } catch (...) {
        RestoreDropping([] { theWordAPI.SetWaitCursor(0); });
        throw;
    }
    if (!begun) {
        theWordAPI.SetWaitCursor(0);
        return FALSE;
    }

    // These defaults serve the whole-document walk, and the branches below replace them. The
    // insert of 0 for a selection leaves the inserted text empty in ShowEndMessage.
    UINT message = IDS_WORD_FINISHED_STORY, insert = IDS_WORD_STORY_DOCUMENT;
    BOOL completed;
    {
        CWalkFrame frame(CWalkFrame::citationWalk);
        m_bPeriodicSave = frame.m_bPeriodicSave;
        // The selection is asked about first, so a selection made inside a note is walked as a
        // selection and not as the whole notes story.
        if (theWordAPI.GetSelStart() != theWordAPI.GetSelEnd()) {
            message = IDS_WORD_FINISHED_SELECTION;
            insert = 0;
            completed = WalkSelection();
        } else if (theWordAPI.GetSelectionInfo(35) == -1) {
            insert = IDS_WORD_STORY_FOOTNOTES;
            completed = WalkStory();
        } else if (theWordAPI.GetSelectionInfo(36) == -1) {
            insert = IDS_WORD_STORY_ENDNOTES;
            completed = WalkStory();
        } else if (theWordAPI.GetSelectionInfo(26) == -1) {
            insert = IDS_WORD_STORY_ANNOTATIONS;
            completed = WalkStory();
        } else {
            completed = WalkDocument();
        }
        // End runs inside the frame's block and also after a stopped walk; the end message waits
        // until the block is left.
        End();
    }
    // Word is given back before the walk says it has finished: a failure to give it back is
    // the one message, not a second one after "finished".
    ThrowHeldWordFailure();
    if (completed && m_bEndMessage)
        ShowEndMessage(message, insert);
    return completed;
}

BOOL CWordCitationOperation::WalkStory()
{
    // Must be read before the switches below are constructed, since they turn the field codes on
    // and the user's own setting could no longer be seen.
    m_bUserFieldCodes = theWordAPI.AreFieldCodesShown();
    CStoryWalkSwitches switches;
    theWordAPI.CollapseTo(0);
    m_addinsAhead.Forget();
    FindFirst();
    while (theWordAPI.FindFound()) {
        int changed = 0;
        if (!ProcessItem(&changed))
            return FALSE;
        // Fields read ahead describe the document before the change, so the next citation has to
        // be read afresh.
        if (changed)
            m_addinsAhead.Forget();
        if (!AfterItem(changed))
            return FALSE;
        FindNext();
    }
    EndRange();
    return TRUE;
}

BOOL CWordCitationOperation::WalkSelection()
{
    long rangeStart, rangeEnd;
    theWordAPI.GetSelection(rangeStart, rangeEnd);
    theWordAPI.CollapseTo(rangeStart);
    m_bUserFieldCodes = theWordAPI.AreFieldCodesShown();
    CStoryWalkSwitches switches;

    // While this is -1 no item has been processed, and the original end of the selection stands in
    // for it.
    long lastEnd = -1;  // end of the last item processed
    m_addinsAhead.Forget();
    FindFirst();
    while (theWordAPI.FindFound()) {
        long itemStart, itemEnd;
        theWordAPI.GetSelection(itemStart, itemEnd);
        // An item that ends past the range ends the walk unless it adjoins the previous item, or
        // the range end if there was none, and shows nothing.
        if (itemEnd > rangeEnd && !ContinuesSelection(lastEnd >= 0 ? lastEnd : rangeEnd))
            break;
        int changed = 0;
        if (!ProcessItem(&changed))
            return FALSE;
        if (changed) {
            m_addinsAhead.Forget();
            const long newEnd = theWordAPI.GetSelEnd();
            // The range grows or shrinks with the replaced item. With a range of 100 to 200, an
            // item that ended at 180 and now ends at 210 moves the range end to 230. Without this,
            // later items of the selection would be taken for outside ones.
            rangeEnd += newEnd - itemEnd;
            itemEnd = newEnd;
        }
        // Kept after the correction above, because ContinuesSelection compares it with positions
        // in the changed document.
        lastEnd = itemEnd;
        if (!AfterItem(changed))
            return FALSE;
        FindNext();
    }
    EndRange();
    theWordAPI.CollapseTo(lastEnd >= 0 ? lastEnd : rangeEnd);
    return TRUE;
}

BOOL CWordCitationOperation::ContinuesSelection(long previousEnd)
{
    // With the codes displayed the user could see where the citation lies and chose to leave it
    // out, so just the hidden case goes on to be read.
    if (m_bUserFieldCodes || theWordAPI.GetSelStart() != previousEnd)
        return FALSE;
    CCitation citation;
    return ReadCitationOrSkip(citation, &m_addinsAhead) && citation.m_formattedText.IsEmpty();
}

BOOL CWordCitationOperation::WalkDocument()
{
    if (!WalkStory())
        return FALSE;
    // The end message shows the main text as the user keeps it.
    struct KeepUserCodes {
        // WalkStory overwrites m_bUserFieldCodes for the story it walks. The destructor puts back
        // the main text's value on every way out, including a walk stopped in the notes.
        BOOL& flag;
        BOOL kept;
        ~KeepUserCodes() { flag = kept; }
    } keep{m_bUserFieldCodes, m_bUserFieldCodes};
    CNotesPaneState panes;
    if (panes.State().footnotesPresent) {
        CNotesPaneState::EnterFootnotes();
        if (!WalkStory())
            return FALSE;
    }
    if (panes.State().endnotesPresent) {
        CNotesPaneState::EnterEndnotes();
        if (!WalkStory())
            return FALSE;
    }
    // Annotations are never present for this add-in.
    return TRUE;
}

BOOL CWordCitationOperation::AfterItem(BOOL changed)
{
    MSG msg;
    // The message is looked at without being removed, so that Esc can be left in place and other
    // messages are still there for PumpOneMessage to take.
    for (int n = 0; n < kMostMessagesBetweenItems && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++n) {
        // Esc stays in the queue, for Word.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            return FALSE;
        if (!PumpOneMessage())
            return FALSE;
    }
    // The count stands still while items are passed over. After the 100th change it stays 100
    // until the next one, and without the test of changed the document would be saved again after
    // each unchanged item. A document without a file name is not saved.
    if (changed && m_bPeriodicSave && m_nCount % kSaveEvery == 0 &&
        !theWordAPI.GetDocumentFileName(0).IsEmpty())
        theWordAPI.SaveDocument();
    CString status;
    status.Format(m_strStatusFormat, m_nCount);
    theWordAPI.SetStatusBarText(status);
    return TRUE;
}

// Shown once the walk has given Word back: the user's own view is on the screen already.
void CWordCitationOperation::ShowEndMessage(UINT messageId, UINT insertId)
{
    CString insert, text;
    if (insertId)
        insert.LoadString(insertId);
    AfxFormatString1(text, messageId, insert);
    AfxMessageBox(text, MB_OK | MB_ICONQUESTION);
}

void FindNextQuoteField() { theWordAPI.Find(g_strQuoteFindText, 0, 0, 0, 0, 0, 0, 0, 0); }

BOOL ReadCitationOrSkip(CCitation& citation, CAddinFieldsAhead* ahead)
{
    // Reading can fail with the selection moved off the item. The saved range is restored after an
    // archive exception so that the next search goes on from this citation; other exceptions pass
    // through to the caller.
    long start, end;
    theWordAPI.GetSelection(start, end);
    try {
        return ReadCitationField(citation, ahead);
    } catch (CArchiveException* e) {
        e->Delete();
    }
    theWordAPI.SetSelection(start, end);
    return FALSE;
}

// ---- Revert to Original Text

void __stdcall LQ5RevertToOriginalText()
{
    RunWordCommand(TRUE, [] {
        CWordRevertOperation revert;
        revert.Run();
    });
}

CWordRevertOperation::CWordRevertOperation() = default;

CWordRevertOperation::~CWordRevertOperation() = default;

BOOL CWordRevertOperation::Begin()
{
    ReadRevertSettings(m_nRevertFormat, m_strLeftDelimiter, m_strRightDelimiter);
    CPromptFrame prompt(m_bUserFieldCodes);
    CRevertDlg dlg;
    dlg.m_nRevertFormat = m_nRevertFormat;
    dlg.m_strLeftDelimiter = m_strLeftDelimiter;
    dlg.m_strRightDelimiter = m_strRightDelimiter;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Copied back only after OK. After Cancel, Run returns before End, so the stored settings keep
    // their old values.
    m_nRevertFormat = dlg.m_nRevertFormat;
    m_strLeftDelimiter = dlg.m_strLeftDelimiter;
    m_strRightDelimiter = dlg.m_strRightDelimiter;
    return TRUE;
}

void CWordRevertOperation::End() { WriteRevertSettings(m_nRevertFormat, m_strLeftDelimiter, m_strRightDelimiter); }

BOOL CWordRevertOperation::ProcessItem(int* changed)
{
    CCitation citation;
    // TRUE here means go on: an unreadable citation is passed over and does not stop the walk.
    if (!ReadCitationOrSkip(citation, &m_addinsAhead))
        return TRUE;
    CString text = MakeRevertText(citation, m_nRevertFormat);
    if (!m_bRevertAll) {
        switch (ConfirmRevert(text)) {
        case IDOK:
            break;
        case IDREVERT_ALL:
            // The text edited in this dialog is used for this citation alone; later ones take the
            // text MakeRevertText gives them, without a question.
            m_bRevertAll = TRUE;
            break;
        case IDSKIP:
            return TRUE;
        // Any other answer stops the walk. Citations already reverted stay reverted.
        default:
            return FALSE;
        }
    }
    // When the citation was not replaced, changed stays 0, so the walk neither moves its range end
    // nor drops what it read ahead.
    if (ReplaceCitation(text))
        *changed = 1;
    return TRUE;
}

int CWordRevertOperation::ConfirmRevert(CString& text) { return CConfirmRevertDlg::Confirm(text); }

BOOL CWordRevertOperation::ReplaceCitation(const CString& text)
{
    if (!ReplaceSelectedCitationWithText(m_strLeftDelimiter + text + m_strRightDelimiter))
        return FALSE;
    // Counts replaced citations, not visited ones; AfterItem uses it for the status bar and the
    // periodic save.
    ++m_nCount;
    return TRUE;
}
