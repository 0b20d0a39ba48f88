// Recover Citations and its dialogs.
#include "wordrecover.h"

#include "afxapp.h"
#include "citation.h"
#include "progressdlg.h"
#include "selectrecord.h"
#include "settings.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordres.h"
#include "wordwalk.h"

#include <cstring>

namespace {
// Rebuilds citations from the text their fields still display. The command makes one
// CRecoverOperation, which connects to the manager and walks the main text, footnotes and endnotes
// in turn. In each story a Find selects a QUOTE field, its displayed text becomes a search text, a
// lookup settles on one record, and a new citation replaces the selected field. The Recover All
// and Ignore All flags belong to the operation, so a choice made in one story still holds in the
// next. A FALSE from a story ends the walk.
constexpr UINT IDD_RECOVER_CITATION = 21008;
constexpr UINT IDD_RECOVER_NO_MATCH = 21009;
constexpr UINT IDD_RECOVER_SELECT_RECORD = 21010;
}  // namespace

void __stdcall LQ5RecoverCitations()
{
    RunWordCommand(FALSE, [] {
        CRecoverOperation recover;
        recover.Run();
    });
}

// ---- the dialogs

BEGIN_MESSAGE_MAP(CRecoverCitationDlg, CInsertCitationDlg)
    ON_BN_CLICKED(IDRECOVER_ALL, OnRecoverAll)
END_MESSAGE_MAP()

CRecoverCitationDlg::CRecoverCitationDlg(const char* database, const char* identifyingText, CWnd* parent)
    : CInsertCitationDlg(database, identifyingText, IDD_RECOVER_CITATION, parent)
{
}

CRecoverCitationDlg::~CRecoverCitationDlg() = default;

void CRecoverCitationDlg::OnRecoverAll()
{
    // The dialog closes only if the search succeeds; otherwise it stays open with the user's text.
    if (DoSearch())
        EndDialog(IDRECOVER_ALL);
}

BEGIN_MESSAGE_MAP(CRecoverNoMatchDlg, CIdentifyingTextDlg)
    ON_BN_CLICKED(IDOK, OnOK)
END_MESSAGE_MAP()

CRecoverNoMatchDlg::CRecoverNoMatchDlg(const char* database, const char* identifyingText, CWnd* parent)
    : CIdentifyingTextDlg(database, identifyingText, IDD_RECOVER_NO_MATCH, parent)
{
}

CRecoverNoMatchDlg::~CRecoverNoMatchDlg() = default;

// Insert Citation's Recover with the database and format the dialog was given.
void CRecoverNoMatchDlg::OnOK()
{
    CIdentifyingTextDlg::OnOK();
    AddRecentDatabase(m_strDatabase);
}

// ---- the identifying text of a displayed citation

CString DisplayedTextToSearchText(const char* displayed)
{
    // Order matters here. With "(Smith-Jones, 1999#12; p. 5)" the brackets go first, then ";"
    // becomes "," and "-" a blank, and the result is "Smith Jones, 1999 #12=, p. 5". The ", p." is
    // found only because the ";" before it was already changed.
    CString text;
    for (const char* p = displayed; *p; ++p)
        if (*p != 0x13 && *p != 0x14 && *p != 0x15)  // field marks
            text += *p;
    // One bracket at most is taken from each end, and the two are not matched: "(Smith" loses its
    // "(" as well.
    if (!text.IsEmpty() && strchr("({[", text[0]))
        text = text.Mid(1);
    if (!text.IsEmpty() && strchr(")}]", text[text.GetLength() - 1]))
        text = text.Left(text.GetLength() - 1);
    text.Replace(';', ',');
    text.Replace('-', ' ');
    const int hash = text.ReverseFind('#');
    // A "#" at the very start gets no blank, since there is nothing to separate it from.
    if (hash > 0)
        text.Insert(hash, ' ');
    const int page = text.Find(", p.");
    if (page > 0)
        text.Insert(page, '=');
    return text;
}

CString QuoteTextToSearchText()
{
    CString displayed;
    {
        // RecoverStory keeps field codes shown for its Finds, so they are hidden just for this
        // read; otherwise the selection would give the field's code instead of what it displays.
        CFieldCodeSwitch hidden(FALSE);
        displayed = theWordAPI.GetSelectedText();
    }
    return DisplayedTextToSearchText(displayed);
}

// ---- the command

CRecoverOperation::CRecoverOperation() = default;

CRecoverOperation::~CRecoverOperation() = default;

void CRecoverOperation::Run()
{
    if (!m_search.Initialize())
        return;
    CString cache;
    m_strDatabase = GetDefaultDatabase(cache);
    CWalkFrame frame(CWalkFrame::recoverCitations);
    RecoverDocument();
}

void CRecoverOperation::RecoverDocument()
{
    // The lengths are measured before the walk because together they are the range of the one
    // progress bar. With main 1000, footnotes 200 and endnotes 50 the range is 1250, and the
    // footnotes start at 1000.
    long main = 0, footnotes = 0, endnotes = 0, annotations = 0;
    theWordAPI.GetStoryLengths(main, footnotes, endnotes, annotations);
    if (main == 0 && footnotes == 0 && endnotes == 0 && annotations == 0)
        return;
    CProgressDlg progress(0, int(main + footnotes + endnotes), IDS_WORD_RECOVERING, GetWordMainWnd());
    // Hidden until Recover All: the user answers the dialogs meanwhile.
    progress.m_bPendingShow = 0;
    // The dialog lives on this stack frame, so the member pointer is cleared on each way out,
    // exceptions included.
    m_pProgress = &progress;
    struct Unlink {
        CProgressDlg*& link;
        ~Unlink() { link = nullptr; }
    } unlink{m_pProgress};

    CNotesPaneState panes;
    theWordAPI.ActivateMainText();
    // An empty story counts as completed. A stopped one keeps the later stories from being
    // entered, and the selection is then left where the walk ended.
    BOOL completed = main == 0 || RecoverStory(main, &progress);
    if (completed && footnotes != 0) {
        CNotesPaneState::EnterFootnotes();
        completed = RecoverStory(footnotes, &progress);
    }
    if (completed && endnotes != 0) {
        CNotesPaneState::EnterEndnotes();
        completed = RecoverStory(endnotes, &progress);
    }
    // Annotations are never walked.
    if (completed) {
        theWordAPI.ActivateMainText();
        theWordAPI.ShowSelection();
    }
}

BOOL CRecoverOperation::RecoverStory(long length, CProgressDlg* progress)
{
    CDialogFieldSwitch dialogField(1);
    // Read before the switch below turns field codes on, since the prompts need the user's own
    // setting and not the one this walk imposes.
    m_bUserFieldCodes = theWordAPI.AreFieldCodesShown();
    CFieldCodeSwitch codes(TRUE);
    // Positions start again at 0 in each story, so they are added to what earlier stories used:
    // after a main text of 1000, a footnote match ending at 40 reports 1040.
    const int base = progress->m_nPosition;
    theWordAPI.SetSelection(0, 0);
    FindNextQuoteField();
    while (theWordAPI.FindFound()) {
        if (!progress->SetPos(base + int(theWordAPI.GetSelEnd())) || !RecoverCitation())
            return FALSE;
        FindNextQuoteField();
    }
    // Moves the bar to the story's full length even if its last citation came earlier, which gives
    // the next story its base.
    return progress->SetPos(base + int(length));
}

// Needs the field still selected, as both the reading of its text and the replacement work on the
// selection. TRUE means go on, also for a field that was passed over.
BOOL CRecoverOperation::RecoverCitation()
{
    CString text = QuoteTextToSearchText();
    CRecordKey key;
    const int result = LookUpCitation(text, key);
    switch (result) {
    case IDOK:
    case IDRECOVER_ALL: {
        // The text, with any correction made in the dialogs, serves both the formatting and the
        // new citation's temporary text.
        const CStyledText visible =
            m_search.FormatCitation(short(theDefaultCitationFormat.Get()), key, text);
        ReplaceSelectedCitation(CCitation(visible, key, CStyledText(text)));
        // The flag is set after the write, so it counts from the next field on. The progress
        // dialog can appear now that the user is no longer asked about each field.
        if (result == IDRECOVER_ALL) {
            m_bRecoverAll = TRUE;
            if (m_pProgress)
                m_pProgress->ShowWindow(SW_SHOW);
        }
        return TRUE;
    }
    case IDIGNORE_ALL:
        // From now on a search that does not give exactly one record passes its field over without
        // the no-match or selection dialog.
        m_bIgnoreAll = TRUE;
        return TRUE;
    case IDIGNORE:
        return TRUE;
    default:
        // Cancel, or any other close of a dialog, stops the command; citations already replaced
        // stay.
        return FALSE;
    }
}

// The text goes in as the search text and comes out as the user last corrected it. The key is set
// only when the answer is IDOK or IDRECOVER_ALL.
int CRecoverOperation::LookUpCitation(CString& text, CRecordKey& key)
{
    HWND progress = m_pProgress ? m_pProgress->m_hWnd : nullptr;
    CMatchingRecordList records;
    if (m_bRecoverAll) {
        CWaitCursor wait;
        m_search.Search(m_strDatabase, text, records);
    } else {
        CPromptFrame prompt(m_bUserFieldCodes, progress);
        CRecoverCitationDlg dlg(m_strDatabase, text);
        const int button = int(dlg.DoModal());
        if (button != IDOK && button != IDRECOVER_ALL)
            return button;
        text = dlg.m_strIdentifyingText;
        if (dlg.m_results.GetSize() == 1) {
            key = dlg.m_results[0].m_key;
            // The button itself is returned, so that RecoverCitation can tell Recover All from
            // Recover.
            return button;
        }
        records = dlg.m_results;
    }
    if (m_bIgnoreAll && records.GetSize() != 1)
        return IDIGNORE;
    // Each new search from the no-match dialog is judged afresh: no records ask again, three go to
    // the selection dialog, one is taken. The test for one record comes first, so it is taken even
    // with the "too many" flag set.
    for (;;) {
        if (records.GetSize() == 1) {
            key = records[0].m_key;
            return IDOK;
        }
        CPromptFrame prompt(m_bUserFieldCodes, progress);
        if (records.GetSize() == 0 || records.m_tooManyMatches) {
            CRecoverNoMatchDlg dlg(m_strDatabase, text);
            const int button = int(dlg.DoModal());
            if (button != IDOK)
                return button;
            text = dlg.m_strIdentifyingText;
            records = dlg.m_results;
            continue;
        }
        CSelectMatchingRecordDlg dlg(m_strDatabase, text, records, IDD_RECOVER_SELECT_RECORD);
        const int button = int(dlg.DoModal());
        if (button != IDOK)
            return button;
        // Recover with nothing chosen passes the field over rather than writing no record.
        if (dlg.m_chosenKeys.GetSize() == 0)
            return IDIGNORE;
        // A field is rebuilt for a single record, so only the first chosen one counts.
        key = dlg.m_chosenKeys[0];
        return IDOK;
    }
}
