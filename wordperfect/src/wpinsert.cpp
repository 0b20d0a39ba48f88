// Insert Citation, Recall Last Search and Insert Marked Records, and WordPerfect's
// record-selection step that the Insert Citation dialog hands its results to.
#include "wpinsert.h"

#include "addinapp.h"
#include "citation.h"
#include "identifydlg.h"
#include "matchingrecord.h"
#include "paths.h"
#include "progressdlg.h"
#include "selectrecord.h"
#include "settings.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpsavers.h"
#include "wpsettings.h"

#include <algorithm>

namespace {

// The chosen database becomes the document's default once its citations are written.
void SaveDatabaseIfChanged(CWPDocumentSettings& settings, const CString& database)
{
    // An unchanged path skips the save, so a command that kept the document's database leaves its
    // stored settings alone.
    if (database == settings.m_strDatabasePath)
        return;
    settings.m_strDatabasePath = database;
    settings.Save();
}

}  // namespace

// Shows at most one message, for the first test that fails. A selection of exactly 1024 characters
// passes; 1025 is refused.
BOOL WPCheckInsertionPoint()
{
    if (theWPAPI.GetSelectionLength() > kWPMaxSelectedChars) {
        AfxMessageBox(IDS_WP_SELECT_FEWER_CHARS, MB_OK);
        return FALSE;
    }
    if (theWPDocument.IsInRefList()) {
        AfxMessageBox(IDS_WP_OUTSIDE_REF_LIST, MB_OK);
        return FALSE;
    }
    if (theWPDocument.IsInCitation()) {
        AfxMessageBox(IDS_WP_OUTSIDE_CITATIONS, MB_OK);
        return FALSE;
    }
    return TRUE;
}

// Appends to `keys` and `texts` without clearing them, so a caller can gather the records of
// several terms by calling it once for each. FALSE means that a dialog was cancelled and the
// caller should give up.
BOOL SelectMatchingRecords(CString& database, CString& identifyingText, CMatchingRecordList& records,
                           CRecordKeyArray& keys, CStringArray& texts)
{
    // One record is taken as it is, even with the "more than 500" flag.
    if (records.GetSize() == 1) {
        keys.Add(records[0].m_key);
        texts.Add(identifyingText);
        return TRUE;
    }
    if (records.m_tooManyMatches) {
        AfxMessageBox(IDS_WP_TOO_MANY_MATCHES, MB_OK);
        return RunInsertCitationDialog(database, identifyingText, keys, texts);
    }
    CSelectMatchingRecordDlg dlg(database, identifyingText, records, SelectRecordInsertTemplate(), nullptr);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    keys.Append(dlg.m_chosenKeys);
    texts.Append(dlg.m_chosenTexts);
    return TRUE;
}

void WPInsertCitation(CSearchDispatch& search)
{
    if (!WPCheckInsertionPoint())
        return;
    CWPDocumentSettings settings;
    settings.Load();
    // A working copy: `settings` keeps the path it loaded, so the two can be compared once the
    // citations are written.
    CString database = settings.m_strDatabasePath;
    if (!search.Initialize())
        return;
    CString identifyingText = theWPAPI.GetSelectedText();
    // A paragraph mark at the end is not searched; the selection keeps it.
    if (!identifyingText.IsEmpty() && identifyingText[identifyingText.GetLength() - 1] == '\r')
        identifyingText = identifyingText.Left(identifyingText.GetLength() - 1);
    CRecordKeyArray keys;
    CStringArray texts;

    // A selection holding nothing but a paragraph mark is empty by now, and opens the dialog just
    // as no selection does.
    if (identifyingText.IsEmpty()) {
        if (!RunInsertCitationDialog(database, identifyingText, keys, texts))
            return;
    } else {
        if (!VerifyDatabasePath(database))
            return;
        // Terms in order, untrimmed, empty ones included. Records chosen for earlier terms
        // are dropped when a later one is cancelled.
        int start = 0;
        // For "Smith;Jones" the first pass finds the semicolon at 5 and takes "Smith"; the second
        // starts at 6, finds none and takes the rest up to 11. "Smith;" gives "Smith" and then an
        // empty term.
        for (;;) {
            const int semicolon = identifyingText.Find(';', start);
            const int end = semicolon < 0 ? identifyingText.GetLength() : semicolon;
            CString term = identifyingText.Mid(start, end - start);
            CMatchingRecordList records;
            search.Search(database, term, records);
            // The flag counts even with an empty list, so that the user is told of too many
            // matches and not of none.
            if (records.GetSize() > 0 || records.m_tooManyMatches) {
                if (!SelectMatchingRecords(database, term, records, keys, texts))
                    return;
            } else {
                AfxMessageBox(IDS_WP_NO_MATCHES, MB_OK);
                if (!RunInsertCitationDialog(database, term, keys, texts))
                    return;
            }
            if (semicolon < 0)
                break;
            start = semicolon + 1;
        }
    }
    // Nothing is written until every term has its records, so a cancel in the loop leaves the
    // document unchanged.
    WPInsertCitations(search, keys, texts);
    SaveDatabaseIfChanged(settings, database);
}

void WPRecallLastSearch(CSearchDispatch& search)
{
    CWPDocumentSettings settings;
    settings.Load();
    CString database = settings.m_strDatabasePath;
    if (!VerifyDatabasePath(database))
        return;
    if (!search.Initialize())
        return;
    CLastSearch& last = theLastSearch;
    // The kept results are reused only for the same database and a non-empty search text;
    // otherwise the newest recent search is run again.
    if (database != last.m_database || last.m_text.IsEmpty()) {
        last.m_database = database;
        last.m_text = theRecentSearches[0];
        // `last` outlives the command, so the old matches and their flag are cleared before the
        // new search fills it.
        last.m_results.RemoveAll();
        last.m_results.m_tooManyMatches = FALSE;
        search.Search(last.m_database, last.m_text, last.m_results);
    }
    CSelectMatchingRecordDlg dlg(last.m_database, last.m_text, last.m_results, SelectRecordInsertTemplate(),
                                 nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    // Keeps the search as the dialog left it, which may differ from the one it opened with, so the
    // next recall starts from there.
    theLastSearch.SetLastSearch(dlg.m_strDatabase, dlg.m_strIdentifyingText, dlg.m_records);
    WPInsertCitations(search, dlg.m_chosenKeys, dlg.m_chosenTexts);
    SaveDatabaseIfChanged(settings, database);
}

void WPInsertCitations(CSearchDispatch& search, const CRecordKeyArray& keys, const CStringArray& texts)
{
    // Created after the dialogs have closed, so they run under the user's own settings; its
    // destructor restores those even when a write throws.
    CWPEnvironmentSaver saver;
    // The arrays are parallel; a shorter key array is never read past.
    const int count = std::min(texts.GetSize(), keys.GetSize());
    for (int i = 0; i < count; ++i)
        theWPDocument.WriteCitation(MakeCitation(search, keys[i], texts[i]));
}

// The selection's length is not checked here, because its text is not searched.
void WPInsertMarkedRecords(CSearchDispatch& search)
{
    if (theWPDocument.IsInCitation()) {
        AfxMessageBox(IDS_WP_OUTSIDE_CITATIONS, MB_OK);
        return;
    }
    if (theWPDocument.IsInRefList()) {
        AfxMessageBox(IDS_WP_OUTSIDE_REF_LIST, MB_OK);
        return;
    }
    CRecordKeyArray keys;
    if (!GetMarkedRecordsToInsert(search, keys))
        return;
    const int count = keys.GetSize();

    CWPEnvironmentSaver saver;
    {
        CProgressDlg progress(0, count, IDS_INSERT_MARKED_TITLE, nullptr);
        progress.SetStatusText(LoadResString(IDS_INSERTING_MARKED));
        for (int i = 0; i < count; ++i) {
            // A stop keeps what is already written: stopping at `i` = 2 of 5 leaves two citations
            // in the document.
            if (!progress.SetPos(i))
                break;
            theWPDocument.WriteCitation(MakeCitation(search, keys[i], ""));
        }
    }
}
