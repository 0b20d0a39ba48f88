// Generate Bibliography: the set-up sheet, two walks over the citation data codes, and the
// reference list pasted at its bookmark in the "[RefList]" style.
#include "wpbib.h"

#include "addinapp.h"
#include "bibsetuppages.h"
#include "helpers.h"
#include "paigeedit.h"
#include "paths.h"
#include "settings.h"
#include "wpdatacode.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpsavers.h"
#include "wpwindow.h"

#include <afxarch.h>
#include <afxprop.h>

namespace {

// The drive, folder and name of `path` with the database extension.
CString WithDatabaseExtension(const CString& path)
{
    const int slash = path.ReverseFind('\\');
    const int dot = path.ReverseFind('.');
    // A dot counts as the start of an extension only behind the last backslash. In
    // "C:\my.refs\thesis" the dot is at 5 and the backslash at 10, so the whole path is kept and
    // becomes "C:\my.refs\thesis.lqd"; "refs.dat" becomes "refs.lqd".
    return (dot > slash ? path.Left(dot) : path) + ".lqd";
}

}  // namespace

BOOL EditBibliographySetup(CWPDocumentSettings& settings, CBibliographySetup& setup)
{
    if (settings.m_setup.GetLength() != 0) {
        // A set-up that cannot be read is left as far as it was read.
        try {
            settings.m_setup.SeekToBegin();
            CArchive ar(&settings.m_setup, CArchive::load);
            setup.Serialize(ar);
        } catch (CException* e) {
            e->Delete();
        }
    }
    LoadOutputStyleSettings(setup);

    if (!RunBibliographySetupSheet(IDS_WP_BIBLIOGRAPHY_SETUP, setup))
        return FALSE;

    // Emptied first, or a shorter set-up would leave the tail of the old one behind it.
    settings.m_setup.SetLength(0);
    settings.m_setup.SeekToBegin();
    {
        CArchive ar(&settings.m_setup, CArchive::store);
        setup.Serialize(ar);
        // Closing flushes the archive's buffer into the file, which is read again just below for
        // the profile.
        ar.Close();
    }
    settings.m_setup.SeekToBegin();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(LQ5_SECTION_QUILLSET, "Bibliography Setup", EncodeHex(settings.m_setup));
    return TRUE;
}

int CompareIgnoringWhitespace(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    int d;
    for (;;) {
        // Equal characters with *y at 0 mean that both strings have ended. The first characters
        // are compared as they are; whitespace is skipped only behind a matched pair. So "a b"
        // equals "ab", while " ab" against "ab" gives -1.
        d = int(*x) - int(*y);
        if (d != 0 || *y == 0)
            break;
        ++x;
        ++y;
        // The lower bound of 1 keeps the terminator from being skipped as whitespace.
        while (*x >= 1 && *x <= 32)
            ++x;
        while (*y >= 1 && *y <= 32)
            ++y;
    }
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

CWPBibliographyGenerator::CWPBibliographyGenerator() = default;

CWPBibliographyGenerator::~CWPBibliographyGenerator()
{
    // The early returns of GenerateBibliography leave the dialog open, and it is closed here. No
    // exception may leave a destructor, least of all while another one is under way.
    try {
        if (m_busy.m_hWnd)
            m_busy.DestroyWindow();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

void CWPBibliographyGenerator::GenerateBibliography()
{
    if (!PrepareFormatter())
        return;
    // Taken after PrepareFormatter, which may have changed the bookmark's name.
    const CString name = m_settings.m_strRefListBookmark;
    {
        CWPOperationEnvironmentSaver saver;
        m_busy.Create();
        m_busy.SetStatus(LoadResString(IDS_WP_SEARCHING_FOR_CITATIONS));

        m_strStatusFormat = LoadResString(IDS_WP_SEARCHING_FOR_CITATIONS_N);
        // The callback makes ScanCitations the first or the second pass. The first hands the
        // citations to the formatter, the second writes the formatted ones back.
        m_pfnPassCallback = &CWPBibliographyGenerator::AddCitationPass;
        // FALSE also means that the user stopped or declined a prompt; too many citations is the
        // one case that needs a message here.
        if (!ScanCitations()) {
            if (m_bTooMany)
                AfxMessageBox(IDS_TOO_MANY_CITATIONS, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (m_nFound == 0) {
            // Citations that did not read are still citations of the document.
            if (m_nUnreadable > 0)
                ShowUnreadable();
            else
                AfxMessageBox(IDS_WP_NO_CITATIONS, MB_OK);
            return;
        }

        m_busy.SetStatus(LoadResString(IDS_WP_GENERATING_CITATIONS));
        // Formatting has to wait for the whole first pass, and the second pass then fetches the
        // results by index.
        m_formatter.Format();

        m_strStatusFormat = LoadResString(IDS_WP_UPDATING_CITATIONS_N_OF);
        m_pfnPassCallback = &CWPBibliographyGenerator::UpdateCitationPass;
        // A stop here leaves the citations updated so far as they are, and the reference list
        // untouched.
        if (!ScanCitations())
            return;

        m_busy.SetStatus(LoadResString(IDS_WP_UPDATING_REFERENCE_LIST));
        const CString file = m_formatter.GetBibliography();
        BOOL existed = theWPDocument.BookmarkExists(name);
        // A list taken over from the bookmark "RefList" is accepted without the range test.
        if (existed && !m_bOlderListBookmark && !IsOwnListRange(name)) {
            // A bookmark moved off the list marks the writer's text: that stays, and the list
            // is made anew.
            theWPAPI.DeleteBookmark(name);
            existed = FALSE;
        }
        if (!file.IsEmpty()) {
            if (!existed) {
                theWPDocument.MoveToDocumentEnd();
                // The cursor steps back over the typed space, so the new bookmark is made in front
                // of it and the space stays behind the list.
                theWPAPI.TypeText("\n\n ");
                theWPAPI.StepLeft();
                theWPAPI.CreateBookmark(name);
            }
            // With an existing list this selects the old text, so that the paste takes its place.
            theWPAPI.SelectBookmark(name);
            theWPDocument.PasteRtfFile(file);
            if (!existed) {
                const double one = 1.0;
                theWPAPI.Token168(0);
                theWPAPI.Token167(&one);
                theWPAPI.Token169(0);
                theWPAPI.Token169(0);
            }
            if (!theWPDocument.StyleExists(WP_STYLE_REFLIST))
                theWPDocument.CreateRefListStyle();
            // Selected again after the paste so that the style covers the new list. IsOwnListRange
            // looks for the codes of this style at both ends on the next run.
            theWPAPI.SelectBookmark(name);
            theWPAPI.ApplyStyle(WP_STYLE_REFLIST);
            theWPAPI.CollapseSelection();
        } else if (existed) {
            // The formatter gave no list, so the old one is removed together with its bookmark.
            theWPAPI.SelectBookmark(name);
            theWPAPI.DeleteSelection();
            theWPAPI.DeleteBookmark(name);
        }
        m_busy.DestroyWindow();
    }
    // Done after the environment saver's block has ended. When the list was removed the bookmark
    // is gone and this is skipped.
    if (theWPDocument.BookmarkExists(name)) {
        theWPAPI.GoToBookmark(name);
        theWPAPI.Token33324();
    }
    if (m_nUnreadable > 0)
        ShowUnreadable();
}

void CWPBibliographyGenerator::ShowUnreadable()
{
    AfxMessageBox(UnreadableCitationsText(m_nUnreadable), MB_OK | MB_ICONEXCLAMATION, IDS_WP_UNREADABLE_CITATIONS);
}

BOOL CWPBibliographyGenerator::PrepareFormatter()
{
    if (!m_formatter.Initialize())
        return FALSE;
    // Loaded before the set-up sheet, which starts from the set-up stored in these settings.
    m_settings.Load();
    CBibliographySetup setup;
    if (!EditBibliographySetup(m_settings, setup))
        return FALSE;
    // Replacing a list whose bookmark holds citations would delete them: nothing is changed.
    const CString current = CurrentRefListBookmark(m_settings.m_strRefListBookmark, RefListName());
    if (BookmarkHoldsCitations(current)) {
        CString text;
        text.Format(LoadResString(IDS_WP_LIST_BOOKMARK_HOLDS_CITATIONS), static_cast<const char*>(current));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, IDS_WP_LIST_BOOKMARK_HOLDS_CITATIONS);
        return FALSE;
    }
    // The rename comes after both refusals, the cancelled sheet and the bookmark that holds
    // citations, and before Save, so that the stored name matches the bookmark.
    UpdateRefListName(m_settings.m_strRefListBookmark);
    m_settings.Save();
    m_formatter.SetBibliographySetup(setup, 0);
    return TRUE;
}

BOOL CWPBibliographyGenerator::ScanCitations()
{
    // Both passes start at the top of the document, so they meet the citations in the same order
    // and the indexes of the second fit the first.
    theWPDocument.MoveToDocumentStart();
    theWPAPI.SetFindInSelection(FALSE);
    // A damaged citation stays as it is in both passes; pass 1 counts it.
    int unreadable = 0;
    // The second pass counts into a local that is thrown away; otherwise a damaged citation would
    // be reported twice.
    int& counted = m_pfnPassCallback == &CWPBibliographyGenerator::AddCitationPass ? m_nUnreadable : unreadable;
    for (;;) {
        CCitation citation;
        if (!theWPDocument.ReadNextCitation(citation, counted))
            break;
        if (!CallPassCallback(this, citation))
            return FALSE;
        CString status;
        if (m_nPass2Index > 0)
            status.Format(m_strStatusFormat, m_nPass2Index, m_nFound);
        else if (m_nFound != 0)
            status.Format(m_strStatusFormat, m_nFound);
        // An empty status, as when no citation has been counted yet, keeps the text already shown.
        if (!m_busy.SetStatus(status))
            return FALSE;
    }
    return TRUE;
}

BOOL CWPBibliographyGenerator::AddCitationPass(CCitation& citation)
{
    // One more could not be fetched by its index in pass 2: nothing is updated.
    if (m_nFound == CFormatDispatch::kMaxCitations) {
        m_bTooMany = TRUE;
        return FALSE;
    }
    // What is selected when this fails is not known to be the citation: it is passed over in
    // both passes alike.
    if (!theWPDocument.SelectCitationText(citation.m_formattedText.GetText()))
        return TRUE;
    // Asked while the citation's text is still selected, because the steps below may replace it. A
    // data code directly on the left tells the formatter that this citation adjoins what precedes
    // it.
    const BOOL adjacent = theWPAPI.GetCodeLeft() == WP_CODE_DATA;
    // Must come before LocateDatabase, which may replace the selected text and so overwrite the
    // user's edit without asking.
    if (!ConfirmEditedCitation(citation))
        return FALSE;
    if (!LocateDatabase(citation))
        return FALSE;
    try {
        m_formatter.AddCitation(citation.m_record, citation.m_temporaryText.GetText(), adjacent);
    } catch (CException*) {
        // The user must be able to see which citation failed, also one that shows nothing.
        if (citation.m_formattedText.IsEmpty()) {
            // A failure here must not hide the manager's error, which is the one reported.
            try {
                // The temporary text in braces stands in for the empty citation: "Smith, 1999"
                // would be shown as "{Smith, 1999}" and left selected.
                citation.m_formattedText = CStyledText("{") + citation.m_temporaryText + CStyledText("}");
                theWPDocument.ReplaceSelectionWithCitation(citation);
                theWPDocument.SelectCitationText(citation.m_formattedText.GetText());
            } catch (CException* e) {
                e->Delete();
            }
        }
        throw;
    }
    // Counted only once the formatter has accepted the citation, so that m_nFound citations have
    // the indexes 0 to m_nFound - 1.
    ++m_nFound;
    return TRUE;
}

BOOL CWPBibliographyGenerator::UpdateCitationPass(CCitation& citation)
{
    // The document now yields more citations than were formatted. With 3 found, the indexes 0 to 2
    // are valid and a fourth citation has no result to fetch.
    if (m_nPass2Index >= m_nFound)
        MessageBoxAndAbort(IDS_WP_CITATION_COUNT_CHANGED, "", "");
    if (!theWPDocument.CheckTempSpace())
        return FALSE;
    // Passed over without using up an index, just as the first pass did not count it.
    if (!theWPDocument.SelectCitationText(citation.m_formattedText.GetText()))
        return TRUE;
    citation.m_formattedText = m_formatter.GetFormattedCitation(short(m_nPass2Index));
    theWPDocument.ReplaceSelectionWithCitation(citation);
    ++m_nPass2Index;
    return TRUE;
}

BOOL CWPBibliographyGenerator::ConfirmEditedCitation(CCitation& citation)
{
    const CString shown = theWPAPI.GetSelectedText();
    // The text stored with the citation is compared with what the document shows. A difference
    // means the text was edited, and since the second pass will overwrite it, the user is asked;
    // Cancel ends the command.
    if (CompareIgnoringWhitespace(citation.m_formattedText.GetText(), shown) == 0)
        return TRUE;
    CPromptBracket prompt(&m_busy);
    return AfxMessageBox(IDS_WP_CITATION_EDITED, MB_OKCANCEL) == IDOK;
}

BOOL CWPBibliographyGenerator::LocateDatabase(CCitation& citation)
{
    // A reference, so a path found by Resolve goes straight into the citation that is written back
    // below.
    CString& path = citation.m_record.m_databasePath;
    if (CMovedDatabases::Exists(path))
        return TRUE;
    // A citation of an older document names its database in the document's settings.
    const CString shown = path.IsEmpty() ? WithDatabaseExtension(m_settings.m_strOldDatabaseName) : path;
    if (!m_movedDatabases.Resolve(path, shown, [&] { return CPromptBracket(&m_busy); }))
        return FALSE;
    // The new path is stored in the citation's data code.
    theWPDocument.ReplaceSelectionWithCitation(citation);
    // The replacement may leave something else selected; callers expect the citation's text to be
    // selected as before.
    theWPDocument.SelectCitationText(citation.m_formattedText.GetText());
    return TRUE;
}

CString CWPBibliographyGenerator::RefListName()
{
    CString document = theWPAPI.GetDocumentName();
    if (document.IsEmpty())
        document.Format("Document%d", int(theWPAPI.GetDocumentNumber()));
    CString newName;
    // At most 16 characters of the document name are used: "dissertation-chapter2.wpd" gives
    // "[RefList - dissertation-cha]".
    newName.Format("[RefList - %s]", static_cast<const char*>(document.Left(16)));
    return newName;
}

CString CWPBibliographyGenerator::CurrentRefListBookmark(const CString& name, const CString& newName)
{
    if (name == newName && theWPDocument.BookmarkExists(newName))
        return newName;
    if (theWPDocument.BookmarkExists(name))
        return name;
    if (theWPDocument.BookmarkExists("RefList"))
        return "RefList";  // the name older documents used
    // No list bookmark exists yet. Returning the new name tells UpdateRefListName that there is
    // nothing to rename.
    return newName;
}

void CWPBibliographyGenerator::UpdateRefListName(CString& name)
{
    const CString newName = RefListName();
    const CString current = CurrentRefListBookmark(name, newName);
    // They differ when the document's name has changed since the last run, for example from
    // "[RefList - Document1]" to "[RefList - thesis.wpd]", or when the list still has the older
    // name.
    if (current != newName) {
        theWPAPI.RenameBookmark(current, newName);
        m_bOlderListBookmark = current == "RefList";
    }
    name = newName;
}

BOOL CWPBibliographyGenerator::BookmarkHoldsCitations(const CString& name)
{
    if (!theWPDocument.BookmarkExists(name))
        return FALSE;
    theWPAPI.SelectBookmark(name);
    if (theWPAPI.GetSelectionLength() == 0)
        return FALSE;
    // Limits the search to the bookmark's text. It is switched off again right after, or later
    // searches would stay limited as well.
    theWPAPI.SetFindInSelection(TRUE);
    const BOOL holds = theWPDocument.SelectDataCode();
    theWPAPI.SetFindInSelection(FALSE);
    if (holds)
        theWPAPI.SelectBookmark(name);  // shown to the writer
    else
        theWPAPI.CollapseSelection();
    return holds;
}

BOOL CWPBibliographyGenerator::IsOwnListRange(const CString& name)
{
    theWPAPI.SelectBookmark(name);
    // The bookmark must end directly before the style's end code and start directly behind its
    // start code, with both places inside the list style. A bookmark that covers part of the list,
    // or reaches beyond it, fails at one end at least.
    const BOOL ownEnd = theWPAPI.GetCodeRight() == WP_CODE_STYLE_END && theWPDocument.IsInRefList();
    theWPAPI.GoToSelectionStart();
    const BOOL own = ownEnd && theWPAPI.GetCodeLeft() == WP_CODE_STYLE_START_BEHIND && theWPDocument.IsInRefList();
    theWPAPI.CollapseSelection();
    return own;
}
