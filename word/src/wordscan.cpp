// Scan Document.
#include "wordscan.h"

#include "afxapp.h"
#include "identifydlg.h"
#include "scanrevertdlg.h"
#include "wordbib.h"
#include "selectrecord.h"
#include "settings.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordinsert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void CollapseAt(long at) { theWordAPI.SetSelection(at, at); }

void CollapseAtEnd() { CollapseAt(theWordAPI.GetSelEnd()); }

// A record's citation as Insert Citation writes it: the visible text in the default citation
// format, and the unformatted form without its enclosing characters as the temporary text.
CCitation MakeScanCitation(CSearchDispatch& search, const CRecordKey& key, const char* text)
{
    CRecordKey record = key;
    const CStyledText visible = search.FormatCitation(short(theDefaultCitationFormat.Get()), record, text);
    const CStyledText unformatted = search.FormatCitation(0, record, text);
    const int inner = std::min(unformatted.GetLength() - 2, kMaxTemporaryText);
    return CCitation(visible, key, inner > 0 ? unformatted.Mid(1, inner) : CStyledText());
}

}  // namespace

void __stdcall LQ5ScanDocument()
{
    RunWordCommand(TRUE, [] {
        CWordScanOperation scan;
        scan.Run();
    });
}

CWordScanOperation::CWordScanOperation() = default;

CWordScanOperation::~CWordScanOperation() = default;

BOOL CWordScanOperation::Run()
{
    const BOOL completed = CWordCitationOperation::Run();
    // A stopped scan generates nothing.
    if (completed && m_bGenerateAfterScan) {
        CWordBibliographyGenerator generator;
        generator.GenerateBibliography();
    }
    return completed;
}

BOOL CWordScanOperation::Begin()
{
    if (!m_search.Initialize())
        return FALSE;
    CScanDlg dlg;
    ReadScanSettings(dlg.m_strLeftDelimiter, dlg.m_strRightDelimiter, dlg.m_nScanType,
                     dlg.m_bGenerateAfterwards);
    CString cache;
    dlg.m_strDatabase = GetDefaultDatabase(cache);
    INT_PTR result;
    {
        CWordWaitCursorPause pause;
        result = dlg.DoModal();
    }
    if (result != IDOK)
        return FALSE;
    SetDefaultDatabase(cache, dlg.m_strDatabase);
    WriteScanSettings(dlg.m_strLeftDelimiter, dlg.m_strRightDelimiter, dlg.m_nScanType,
                      dlg.m_bGenerateAfterwards);
    m_strDatabase = dlg.m_strDatabase;
    m_nLeftLength = dlg.m_strLeftDelimiter.GetLength();
    m_nRightLength = dlg.m_strRightDelimiter.GetLength();
    m_bRecordIds = dlg.m_nScanType == 1;
    m_bGenerateAfterScan = dlg.m_bGenerateAfterwards != 0;
    m_strFindText = EscapeFindText(dlg.m_strLeftDelimiter) + "(*)" + EscapeFindText(dlg.m_strRightDelimiter);
    // The bibliography that follows is the end of the command.
    m_bEndMessage = !m_bGenerateAfterScan;
    return TRUE;
}

void CWordScanOperation::FindDelimitedText() { theWordAPI.Find(m_strFindText, 0, 0, 0, 1, 0, 0, 0, 0); }

BOOL CWordScanOperation::IsInRefList() { return IsSelectionInRefList(); }

BOOL CWordScanOperation::IsInField() { return m_fields.IsMatchInside(); }

BOOL CWordScanOperation::ProcessItem(int* changed)
{
    long start, end;
    theWordAPI.GetSelection(start, end);
    if (end - start > kMaxSelectedChars)
        return TRUE;
    if (IsInRefList()) {
        // The next Find goes on after the list.
        theWordAPI.GoToBookmark(GetRefListBookmarkName());
        CollapseAtEnd();
        return TRUE;
    }
    if (IsInField()) {
        CollapseAtEnd();
        return TRUE;
    }
    const CString selected = theWordAPI.GetSelectedText();
    const int innerLength = selected.GetLength() - m_nLeftLength - m_nRightLength;
    if (innerLength <= 0)
        return TRUE;
    const CString inner = selected.Mid(m_nLeftLength, innerLength);
    if (strpbrk(inner, "\n\r\t")) {
        CollapseAtEnd();
        return TRUE;
    }

    CRecordKeyArray keys;
    CStringArray texts;
    CString term;
    const char separator = m_bRecordIds ? ',' : ';';
    for (int n = 0; ExtractQuotedField(term, inner, n, separator); ++n) {
        switch (LookUpItem(term, keys, texts)) {
        case IDOK:
            continue;
        case IDIGNORE_ALL:
            m_bIgnoreAll = TRUE;
            [[fallthrough]];
        case IDIGNORE:
            // One character on, so that a delimited text inside this one is still found.
            CollapseAt(start + 1);
            return TRUE;
        default:
            return FALSE;
        }
    }

    // Every citation is made before any is written: a failing manager leaves the text as it is.
    std::vector<CCitation> citations;
    for (int i = 0; i < keys.GetSize(); ++i)
        citations.push_back(MakeScanCitation(m_search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
    if (citations.empty() || !ReplaceSelectedText(citations.data(), int(citations.size())))
        return TRUE;
    m_fields.Replaced(end, theWordAPI.GetSelEnd());
    m_nCount += int(citations.size());
    *changed = 1;
    return TRUE;
}

int CWordScanOperation::LookUpItem(CString& term, CRecordKeyArray& keys, CStringArray& texts)
{
    CMatchingRecordList records;
    {
        CWaitCursor wait;
        m_search.Search(m_strDatabase, m_bRecordIds ? term + " /id" : term, records);
    }
    if (m_bIgnoreAll && records.GetSize() != 1)
        return IDIGNORE;
    for (;;) {
        if (records.GetSize() == 1) {
            keys.Add(records[0].m_key);
            texts.Add(term);
            return IDOK;
        }
        if (records.GetSize() == 0 || records.m_tooManyMatches) {
            CPromptFrame prompt(m_bUserFieldCodes);
            CNoMatchDlg dlg(m_strDatabase, term);
            const int button = int(dlg.DoModal());
            if (button != IDOK)
                return button;
            term = dlg.m_strIdentifyingText;
            records = dlg.m_results;
            continue;
        }
        CPromptFrame prompt(m_bUserFieldCodes);
        CSelectMatchingRecordDlg dlg(m_strDatabase, term, records, SelectRecordScanTemplate());
        const int button = int(dlg.DoModal());
        if (button == IDOK) {
            keys.Append(dlg.m_chosenKeys);
            texts.Append(dlg.m_chosenTexts);
        }
        return button;
    }
}
