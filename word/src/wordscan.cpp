// Scan Document.
#include "wordscan.h"

#include "afxapp.h"
#include "delimited_text.h"
#include "identifydlg.h"
#include "scanchoice.h"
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

// Turns delimited text in the document into citations. Begin connects to the manager and takes the
// delimiters, scan type and database from the dialog; the Find pattern built there then selects
// one delimited text after another for ProcessItem. That looks up the terms, gathers their records
// and replaces the selection with the citations. Where it leaves the selection decides where the
// next Find goes on. A bibliography follows if the user asked for one and the scan was completed.
void CollapseAtEnd() { theWordAPI.CollapseTo(theWordAPI.GetSelEnd()); }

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
    // Cancel leaves the stored settings and the default database as they were.
    if (result != IDOK)
        return FALSE;
    SetDefaultDatabase(cache, dlg.m_strDatabase);
    WriteScanSettings(dlg.m_strLeftDelimiter, dlg.m_strRightDelimiter, dlg.m_nScanType,
                      dlg.m_bGenerateAfterwards);
    m_strDatabase = dlg.m_strDatabase;
    // The lengths are those of the delimiters as typed, not as escaped for the Find, because
    // ProcessItem cuts them off the text found in the document.
    m_nLeftLength = dlg.m_strLeftDelimiter.GetLength();
    m_nRightLength = dlg.m_strRightDelimiter.GetLength();
    m_bRecordIds = dlg.m_nScanType == 1;
    m_bGenerateAfterScan = dlg.m_bGenerateAfterwards != 0;
    // The delimiters are escaped since the Find uses wildcards, where characters such as "[" or
    // "{" would act as operators; only the "(*)" between them is meant as a pattern.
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
    // The limit includes the delimiters: a match of 1024 characters is still looked up, one of
    // 1025 is passed over.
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
    CString inner;
    switch (TakeDelimitedText(theWordAPI.GetSelectedText(), m_nLeftLength, m_nRightLength, inner)) {
    case delimitedEmpty:
        return TRUE;
    case delimitedBroken:
        CollapseAtEnd();
        return TRUE;
    case delimitedFound:
        break;
    }

    CRecordKeyArray keys;
    CStringArray texts;
    CString term;
    // Record ids are split at commas, so "12,15" gives two terms. Identifying text may hold commas
    // itself, so "Smith, 1999;Doe, 2001" is split at the semicolon.
    const char separator = m_bRecordIds ? ',' : ';';
    // Records of all terms gather in the same arrays before anything is written. Ignoring or
    // stopping at a later term therefore drops those found for earlier ones, and the delimited
    // text stays whole.
    for (int n = 0; ExtractQuotedField(term, inner, n, separator); ++n) {
        switch (LookUpItem(term, keys, texts)) {
        case IDOK:
            continue;
        case IDIGNORE_ALL:
            m_bIgnoreAll = TRUE;
            [[fallthrough]];
        case IDIGNORE:
            // One character on, so that a delimited text inside this one is still found.
            theWordAPI.CollapseTo(start + 1);
            return TRUE;
        default:
            return FALSE;
        }
    }

    // Every citation is made before any is written: a failing manager leaves the text as it is.
    std::vector<CCitation> citations;
    for (int i = 0; i < keys.GetSize(); ++i)
        citations.push_back(MakeCitation(m_search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
    if (citations.empty() || !ReplaceSelectedText(citations.data(), int(citations.size())))
        return TRUE;
    // Both ends are passed on, the old one from before the replacement, because the citations
    // seldom have the length of the text they replace.
    m_fields.Replaced(end, theWordAPI.GetSelEnd());
    // Counts citations and not delimited texts: one text with two records adds 2.
    m_nCount += int(citations.size());
    *changed = 1;
    return TRUE;
}

int CWordScanOperation::LookUpItem(CString& term, CRecordKeyArray& keys, CStringArray& texts)
{
    // The prompt frame is passed as a function that makes it, so a lookup that needs no question
    // need not set one up.
    return ChooseScanRecords(m_search, m_strDatabase, m_bRecordIds, m_bIgnoreAll, term, keys, texts,
                             [&] { return CPromptFrame(m_bUserFieldCodes); });
}
