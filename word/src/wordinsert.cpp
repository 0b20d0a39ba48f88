// Insert Citation, Recall Last Search and Insert Marked References, and the Word add-in's
// record-selection step that the Insert Citation dialog hands its results to.
#include "wordinsert.h"

#include "afxapp.h"
#include "identifydlg.h"
#include "matchingrecord.h"
#include "paths.h"
#include "progressdlg.h"
#include "selectrecord.h"
#include "settings.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordres.h"

#include <algorithm>
#include <vector>

namespace {

// Whether the position lies inside a citation: after the start of a QUOTE field and before its
// end. The selection is left at the found field.
BOOL IsCitationAround(long position)
{
    theWordAPI.SetSelection(position, position);
    theWordAPI.Find(g_strQuoteFindText, 1, 0, 0, 0, 0, 0, 0, 0);
    return theWordAPI.FindFound() && theWordAPI.GetSelStart() < position && theWordAPI.GetSelEnd() > position;
}

// A citation written there would land inside the other one's fields and damage both, so an
// insertion point or a selection end inside a citation is refused. A selection that holds
// whole citations is not inside one.
BOOL RefuseSelectionInCitation()
{
    BOOL inside;
    {
        CScreenFreeze freeze(0);
        CFindSettingsSaver find;
        CSelectionSaver selection;
        CFieldCodeSwitch codes(TRUE);
        inside = IsCitationAround(selection.m_start) ||
                 (selection.m_end != selection.m_start && IsCitationAround(selection.m_end));
    }
    if (inside)
        AfxMessageBox(IDS_WORD_OUTSIDE_CITATIONS);
    return inside;
}

// The Select Matching Record dialog over one search's records. OK: the chosen records are
// appended and the dialog's search (it may have searched again) becomes the last search.
BOOL ChooseFromMatchingRecords(const char* database, const char* identifyingText,
                               const CMatchingRecordList& records, CRecordKeyArray& keys,
                               CStringArray& texts)
{
    CSelectMatchingRecordDlg dlg(database, identifyingText, records, SelectRecordInsertTemplate());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    keys.Append(dlg.m_chosenKeys);
    texts.Append(dlg.m_chosenTexts);
    theLastSearch.SetLastSearch(dlg.m_strDatabase, dlg.m_strIdentifyingText, dlg.m_records);
    return TRUE;
}

}  // namespace

// ---- the exports

void __stdcall LQ5InsertCitation()
{
    RunWordCommand(TRUE, [] {
        CSearchDispatch search;
        WordInsertCitation(search);
    });
}

void __stdcall LQ5RecallLastSearch()
{
    RunWordCommand(FALSE, [] {
        CSearchDispatch search;
        WordRecallLastSearch(search);
    });
}

void __stdcall LQ5InsertMarkedReferences()
{
    RunWordCommand(FALSE, [] {
        CSearchDispatch search;
        WordInsertMarkedRecords(search);
    });
}

// ---- the selection

BOOL WordCheckInsertionPoint(CSearchDispatch& search)
{
    if (theWordAPI.GetSelEnd() - theWordAPI.GetSelStart() > kMaxSelectedChars) {
        AfxMessageBox(IDS_WORD_SELECT_FEWER_CHARS);
        return FALSE;
    }
    if (IsSelectionInRefList()) {
        AfxMessageBox(IDS_WORD_OUTSIDE_REF_LIST);
        return FALSE;
    }
    if (RefuseSelectionInCitation())
        return FALSE;
    return search.Initialize();
}

CString WordGetSelectedText()
{
    CString text = theWordAPI.GetSelectedText();
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '\r') {
        // The paragraph mark leaves the selection too, so that the citation replaces the text
        // and not the end of its paragraph.
        long start, end;
        theWordAPI.GetSelection(start, end);
        theWordAPI.SetSelection(start, end - 1);
        text = theWordAPI.GetSelectedText();
    }
    return text;
}

// ---- Insert Citation

BOOL SelectMatchingRecords(CString& database, CString& identifyingText, CMatchingRecordList& records,
                           CRecordKeyArray& keys, CStringArray& texts)
{
    // One record is taken as it is, even with the "more than 500" flag.
    if (records.GetSize() == 1) {
        keys.Add(records[0].m_key);
        texts.Add(identifyingText);
        theLastSearch.SetLastSearch(database, identifyingText, records);
        return TRUE;
    }
    if (records.m_tooManyMatches) {
        AfxMessageBox(IDS_WORD_TOO_MANY_MATCHES);
        return RunInsertCitationDialog(database, identifyingText, keys, texts);
    }
    return ChooseFromMatchingRecords(database, identifyingText, records, keys, texts);
}

void WordInsertCitation(CSearchDispatch& search)
{
    if (!WordCheckInsertionPoint(search))
        return;
    CString cache;
    CString database = GetDefaultDatabase(cache);
    CString identifyingText = WordGetSelectedText();
    CRecordKeyArray keys;
    CStringArray texts;

    if (identifyingText.IsEmpty()) {
        if (!RunInsertCitationDialog(database, identifyingText, keys, texts))
            return;
    } else {
        if (!VerifyDatabasePath(database))
            return;
        SetDefaultDatabase(cache, database);
        // Terms in order, untrimmed; a ";" inside quotes does not split. Records chosen for
        // earlier terms are dropped when a later one is cancelled.
        CString term;
        for (int n = 0; ExtractQuotedField(term, identifyingText, n, ';'); ++n) {
            CMatchingRecordList records;
            {
                CWaitCursor wait;
                search.Search(database, term, records);
            }
            if (records.GetSize() > 0 || records.m_tooManyMatches) {
                if (!SelectMatchingRecords(database, term, records, keys, texts))
                    return;
            } else {
                AfxMessageBox(IDS_WORD_NO_MATCHES);
                if (!RunInsertCitationDialog(database, term, keys, texts))
                    return;
            }
        }
    }
    WordInsertCitations(search, keys, texts);
    // A database chosen in a dialog becomes the document's default.
    SetDefaultDatabase(cache, database);
}

// ---- Recall Last Search

void WordRecallLastSearch(CSearchDispatch& search)
{
    if (!WordCheckInsertionPoint(search))
        return;
    CString cache;
    CString database = GetDefaultDatabase(cache);
    CLastSearch& last = theLastSearch;
    if (database != last.m_database || last.m_text.IsEmpty()) {
        if (!VerifyDatabasePath(database))
            return;
        SetDefaultDatabase(cache, database);
        last.m_database = database;
        last.m_text = theRecentSearches[0];
        search.Search(last.m_database, last.m_text, last.m_results);
    }
    CRecordKeyArray keys;
    CStringArray texts;
    if (!ChooseFromMatchingRecords(last.m_database, last.m_text, last.m_results, keys, texts))
        return;
    WordInsertCitations(search, keys, texts);
}

// ---- writing

void WordInsertCitations(CSearchDispatch& search, const CRecordKeyArray& keys, const CStringArray& texts)
{
    CWaitCursor wait;
    CInsertionFrame frame;
    // The selected identifying text gives way to the citations only once they are all written:
    // a failure half-way leaves the writer's text as it was.
    if (theWordAPI.GetSelStart() != theWordAPI.GetSelEnd()) {
        // Undoing a half-written citation searches for it: the user's Find settings come back.
        CFindSettingsSaver find;
        std::vector<CCitation> citations;
        for (int i = 0; i < keys.GetSize(); ++i)
            citations.push_back(MakeCitation(search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
        ReplaceSelectedText(citations.data(), int(citations.size()));
        return;
    }
    for (int i = 0; i < keys.GetSize(); ++i)
        WriteCitationFields(MakeCitation(search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
}

// ---- Insert Marked References

void WordInsertMarkedRecords(CSearchDispatch& search)
{
    if (IsSelectionInRefList()) {
        AfxMessageBox(IDS_WORD_OUTSIDE_REF_LIST);
        return;
    }
    if (RefuseSelectionInCitation())
        return;
    CRecordKeyArray keys;
    if (!GetMarkedRecordsToInsert(search, keys))
        return;
    const int count = keys.GetSize();

    CInsertionFrame frame;
    CProgressDlg progress(0, count, IDS_INSERT_MARKED_TITLE, nullptr);
    CString status;
    status.LoadString(IDS_INSERTING_MARKED);
    progress.SetStatusText(status);
    for (int i = 0; i < count; ++i) {
        if (!progress.SetPos(i))
            break;
        WriteCitationFields(MakeCitation(search, keys[i], ""));
    }
}
