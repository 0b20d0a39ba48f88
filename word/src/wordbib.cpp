#include "wordbib.h"

#include <memory>

#include "addinapp.h"
#include "bibsetuppages.h"
#include "helpers.h"
#include "paigeedit.h"
#include "paths.h"
#include "progressdlg.h"
#include "settings.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordres.h"

namespace {

// The manager's reference list at the insertion point (nothing for an empty file name).
void InsertListFile(const CString& file)
{
    if (!file.IsEmpty())
        theWordAPI.InsertFile(file);  // the manager's file: the manager removes it
}

void FindNextCitation(short direction)
{
    theWordAPI.Find(g_strQuoteFindText, direction, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

// ---- the export

void __stdcall LQ5GenerateBibliography()
{
    RunWordCommand(FALSE, [] {
        CWordBibliographyGenerator generator;
        generator.GenerateBibliography();
    });
}

// ---- the set-up step

BOOL RunBibliographySetup(CBibliographySetup& setup)
{
    ReadBibliographySetup(setup);
    LoadOutputStyleSettings(setup);

    if (!RunBibliographySetupSheet(IDS_WORD_CONFIGURE_BIBLIOGRAPHY, setup))
        return FALSE;
    WriteBibliographySetup(setup);
    return TRUE;
}

// ---- the generator

CWordBibliographyGenerator::CWordBibliographyGenerator() = default;

CWordBibliographyGenerator::~CWordBibliographyGenerator()
{
    m_movedDatabases.RemoveAll();
}

void CWordBibliographyGenerator::GenerateBibliography()
{
    if (!PrepareFormatter())
        return;
    m_bUserFieldCodes = theWordAPI.AreFieldCodesShown();
    CWalkFrame frame(CWalkFrame::generateBibliography);
    m_bPeriodicSave = frame.m_bPeriodicSave;
    UpdateReferenceList();
}

BOOL CWordBibliographyGenerator::PrepareFormatter()
{
    if (!m_formatter.Initialize())
        return FALSE;
    CBibliographySetup setup;
    if (!RunBibliographySetup(setup))
        return FALSE;
    m_formatter.SetBibliographySetup(setup, 0);
    return TRUE;
}

void CWordBibliographyGenerator::UpdateReferenceList()
{
    long main = 0, footnotes = 0, endnotes = 0, annotations = 0;
    theWordAPI.GetStoryLengths(main, footnotes, endnotes, annotations);
    if (main == 0 && footnotes == 0 && endnotes == 0 && annotations == 0)
        return;
    // Replacing that list would delete the citations with it: nothing is changed.
    if (RefListHoldsCitation()) {
        CPromptFrame prompt(m_bUserFieldCodes);
        CString text;
        text.Format(LoadResString(IDS_WORD_LIST_BOOKMARK_HOLDS_CITATIONS),
                    static_cast<const char*>(GetRefListBookmarkName()));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, IDS_WORD_LIST_BOOKMARK_HOLDS_CITATIONS);
        return;
    }

    const std::unique_ptr<CProgressDlg> progress = std::make_unique<CProgressDlg>(
        0, int(2 * (main + footnotes + endnotes)), IDS_WORD_GENERATING_BIBLIOGRAPHY);
    m_pProgress = progress.get();
    struct Forget {
        CProgressDlg*& progress;
        ~Forget() { progress = nullptr; }
    } forget{m_pProgress};
    progress->SetStatusText(LoadResString(IDS_WORD_SEARCHING_FOR_CITATIONS));

    m_pfnPassCallback = &CWordBibliographyGenerator::AddCitationPass;
    if (!ScanStories(main, footnotes, endnotes, annotations)) {
        if (m_bTooMany)
            AfxMessageBox(IDS_TOO_MANY_CITATIONS, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_nFound == 0) {
        AfxMessageBox(IDS_WORD_NO_CITATIONS, MB_OK | MB_ICONINFORMATION);
        return;
    }

    progress->SetStatusText(LoadResString(IDS_WORD_GENERATING_CITATIONS));
    m_formatter.Format();

    m_pfnPassCallback = &CWordBibliographyGenerator::UpdateCitationPass;
    if (!ScanStories(main, footnotes, endnotes, annotations))
        return;

    progress->SetStatusText(LoadResString(IDS_WORD_UPDATING_REFERENCE_LIST));
    // The new list is had before the old one is touched, and stands after it before the old one
    // goes: a failure on the way leaves the document with one list, never with none.
    const CString file = m_formatter.GetBibliography();
    const CString bookmark = GetRefListBookmarkName();
    long start = 0, oldEnd = 0, end;
    // A bookmark that no longer holds the list written last marks the writer's text: that
    // stays, and the list is made anew.
    const BOOL marked = theWordAPI.BookmarkExists(bookmark) != 0;
    BOOL replace = marked;
    if (replace) {
        theWordAPI.GoToBookmark(bookmark);
        theWordAPI.GetSelection(start, oldEnd);
        replace = IsRecordedRefList(start, oldEnd);
    }
    ForgetRefList();
    if (replace) {
        theWordAPI.SetSelection(oldEnd, oldEnd);
        InsertListFile(file);
        end = -1;
        try {
            end = theWordAPI.GetSelEnd();
            theWordAPI.SetSelection(start, oldEnd);
            theWordAPI.DeleteSelection();
        } catch (CException*) {
            RestoreDropping([&] {
                if (end < 0)
                    end = theWordAPI.GetSelEnd();
                theWordAPI.SetSelection(oldEnd, end);
                theWordAPI.DeleteSelection();
            });
            throw;
        }
        end -= oldEnd - start;
    } else {
        if (marked)
            theWordAPI.ActivateMainText();  // the bookmark may stand in a note
        theWordAPI.EndOfStory(0);
        theWordAPI.InsertText("\r\r");
        start = theWordAPI.GetSelStart();
        InsertListFile(file);
        end = theWordAPI.GetSelEnd();
    }
    theWordAPI.SetSelection(start, end);
    theWordAPI.AddBookmark(MakeRefListBookmarkName());
    RecordRefList(start, end);
    const long at = start > 0 ? start - 1 : 0;
    theWordAPI.SetSelection(at, at);
    theWordAPI.ShowSelection();
}


BOOL CWordBibliographyGenerator::RefListHoldsCitation()
{
    const CString bookmark = GetRefListBookmarkName();
    if (theWordAPI.BookmarkExists(bookmark) == 0)
        return FALSE;
    theWordAPI.GoToBookmark(bookmark);
    long start, end;
    theWordAPI.GetSelection(start, end);
    // The last citation that starts before the list's end, as far back as it is.
    theWordAPI.SetSelection(end, end);
    FindNextCitation(1);
    const BOOL holds = theWordAPI.FindFound() && theWordAPI.GetSelEnd() > start;
    theWordAPI.SetSelection(start, end);
    return holds;
}

BOOL CWordBibliographyGenerator::ScanStories(long main, long footnotes, long endnotes, long)
{
    CNotesPaneState panes;
    if (main != 0) {
        theWordAPI.ActivateMainText();
        if (!ScanStoryCitations(main))
            return FALSE;
    }
    if (footnotes != 0) {
        CNotesPaneState::EnterFootnotes();
        if (!ScanStoryCitations(footnotes))
            return FALSE;
    }
    if (endnotes != 0) {
        CNotesPaneState::EnterEndnotes();
        if (!ScanStoryCitations(endnotes))
            return FALSE;
    }
    return TRUE;
}

BOOL CWordBibliographyGenerator::ScanStoryCitations(long length)
{
    m_nEndOfPrevious = 0;
    CDialogFieldSwitch dialogField(1);
    CFieldCodeSwitch codes(TRUE);

    const int base = m_pProgress->m_nPosition;
    theWordAPI.SetSelection(0, 0);
    m_addinsAhead.Forget();
    FindNextCitation(0);
    while (theWordAPI.FindFound()) {
        if (!m_pProgress->SetPos(base + int(theWordAPI.GetSelEnd())))
            return FALSE;
        CCitation citation;
        BOOL read = FALSE;
        try {
            // A citation passed over because Word failed would leave it out of the list, and
            // pass 2 would give every later citation the text of the one before it.
            read = ReadCitationField(citation, &m_addinsAhead);
        } catch (CMemoryException*) {
            throw;
        } catch (WDWordAPIException*) {
            throw;
        } catch (CException* e) {
            // A field whose data cannot be read is no citation of ours: skipped, in both passes.
            e->Delete();
        }
        if (read) {
            // The pass may rewrite it, which moves what follows.
            m_addinsAhead.Forget();
            if (!CallPassCallback(this, citation))
                return FALSE;
        }
        CString status;
        if (m_nPass2Index != 0)
            status.Format(LoadResString(IDS_WORD_UPDATING_CITATIONS_N_OF), m_nPass2Index, m_nFound);
        else
            status.Format(LoadResString(IDS_WORD_SEARCHING_FOR_CITATIONS_N), m_nFound);
        m_pProgress->SetStatusText(status);
        FindNextCitation(0);
    }
    return m_pProgress->SetPos(base + int(length));
}

BOOL CWordBibliographyGenerator::AddCitationPass(CCitation& citation)
{
    // One more could not be fetched by its index in pass 2: nothing is updated.
    if (m_nFound == CFormatDispatch::kMaxCitations) {
        m_bTooMany = TRUE;
        return FALSE;
    }
    CCitation copy(citation);
    if (!CheckDatabase(copy))
        return FALSE;
    const BOOL adjacent = m_nEndOfPrevious != 0 && theWordAPI.GetSelStart() == m_nEndOfPrevious;
    try {
        m_formatter.AddCitation(copy.m_record, copy.m_temporaryText.GetText(), adjacent);
    } catch (CException*) {
        // The user must be able to see which citation failed, also one that shows nothing.
        if (citation.m_formattedText.IsEmpty()) {
            const CStyledText visible = CStyledText("{") + citation.m_temporaryText + CStyledText("}");
            RestoreDropping([&] {
                ReplaceSelectedCitation(CCitation(visible, citation.m_record, citation.m_temporaryText));
                FindNextCitation(1);
            });
        }
        throw;
    }
    if (copy.IsDifferent(citation))
        ReplaceSelectedCitation(copy);
    ++m_nFound;
    m_nEndOfPrevious = theWordAPI.GetSelEnd();
    return TRUE;
}

BOOL CWordBibliographyGenerator::UpdateCitationPass(CCitation& citation)
{
    if (m_nPass2Index >= m_nFound)
        MessageBoxAndAbort(IDS_WORD_CITATION_COUNT_CHANGED, "", "");
    const CStyledText formatted = m_formatter.GetFormattedCitation(short(m_nPass2Index));
    ReplaceSelectedCitation(CCitation(formatted, citation.m_record, citation.m_temporaryText));
    ++m_nPass2Index;
    if (m_bPeriodicSave && m_nPass2Index % kSaveEvery == 0)
        theWordAPI.SaveDocument();
    return TRUE;
}

BOOL CWordBibliographyGenerator::CheckDatabase(CCitation& citation)
{
    return m_movedDatabases.Resolve(citation.m_record.m_databasePath, "", [&] {
        return CPromptFrame(m_bUserFieldCodes, m_pProgress ? m_pProgress->m_hWnd : nullptr);
    });
}
