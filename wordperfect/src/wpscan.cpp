// Scan Document.
#include "wpscan.h"

#include "afxapp.h"
#include "citation.h"
#include "delimited_text.h"
#include "identifydlg.h"
#include "matchingrecord.h"
#include "scanchoice.h"
#include "scanrevertdlg.h"
#include "selectrecord.h"
#include "settings.h"
#include "wpapi.h"
#include "wpbib.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpsettings.h"
#include "wpwindow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kMaxDelimitedText = 1024;

// One step past the start of the selected text, so that a delimited text inside it can still
// be found by the next search.
void StepPastSelectionStart()
{
    theWPAPI.GoToSelectionStart();
    theWPAPI.CollapseSelection();
    theWPAPI.StepRight();
}

}  // namespace

CWPScanOperation::CWPScanOperation() = default;

CWPScanOperation::~CWPScanOperation() = default;

BOOL CWPScanOperation::Run()
{
    if (!CWPCitationOperation::Run())
        return FALSE;
    // The bibliography follows whenever the scan was begun, also after a stop.
    if (m_bGenerateAfterScan) {
        CWPBibliographyGenerator generator;
        generator.GenerateBibliography();
    }
    return TRUE;
}

BOOL CWPScanOperation::Begin()
{
    if (!m_search.Initialize())
        return FALSE;
    CWPDocumentSettings settings;
    settings.Load();
    CScanDlg dlg;
    dlg.m_strDatabase = settings.m_strDatabasePath;
    dlg.m_strLeftDelimiter = settings.m_strLeftDelimiter;
    dlg.m_strRightDelimiter = settings.m_strRightDelimiter;
    dlg.m_bGenerateAfterwards = settings.m_bGenerateAfterScan;
    dlg.m_nScanType = settings.m_nScanType;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    m_strDatabase = settings.m_strDatabasePath = dlg.m_strDatabase;
    m_strLeftDelimiter = settings.m_strLeftDelimiter = dlg.m_strLeftDelimiter;
    m_strRightDelimiter = settings.m_strRightDelimiter = dlg.m_strRightDelimiter;
    m_nScanType = settings.m_nScanType = dlg.m_nScanType;
    m_bGenerateAfterScan = settings.m_bGenerateAfterScan = dlg.m_bGenerateAfterwards != 0;
    settings.Save();
    settings.SaveScanSettings();
    m_strStatusText.LoadString(IDS_WP_SCAN_STATUS);
    m_strCountFormat.LoadString(IDS_WP_SCAN_COUNT);
    // The bibliography that follows is the end of the command.
    m_bEndMessage = !m_bGenerateAfterScan;
    return TRUE;
}

BOOL CWPScanOperation::ProcessDocument() { return WalkDelimitedTexts(TRUE); }

BOOL CWPScanOperation::ProcessSelection() { return WalkDelimitedTexts(FALSE); }

BOOL CWPScanOperation::WalkDelimitedTexts(BOOL wholeDocument)
{
    if (!StartWalk(wholeDocument))
        return FALSE;
    while (theWPDocument.FindText(m_strLeftDelimiter, FALSE) &&
           theWPDocument.FindText(m_strRightDelimiter, TRUE)) {
        CString text;
        if (GetDelimitedText(text) && !ProcessDelimitedText(text))
            return FALSE;
        if (!ShowProgress())
            return FALSE;
    }
    m_busy.DestroyWindow();
    return TRUE;
}

BOOL CWPScanOperation::GetDelimitedText(CString& text)
{
    if (theWPDocument.IsInCitation() || theWPDocument.IsInRefList())
        return FALSE;
    if (theWPAPI.GetSelectionLength() > kMaxDelimitedText) {
        PassOverLongTexts();
        return FALSE;
    }
    switch (TakeDelimitedText(theWPAPI.GetSelectedText(), m_strLeftDelimiter.GetLength(),
                              m_strRightDelimiter.GetLength(), text)) {
    case delimitedEmpty:
        return FALSE;
    case delimitedBroken:
        StepPastSelectionStart();
        return FALSE;
    case delimitedFound:
        break;
    }
    return TRUE;
}

// Every left delimiter inside the selected text ends at the same right delimiter, and the
// later it begins the shorter its text. Searching from that right delimiter backward, the
// nearest one whose text is too long as well is the last to pass over; the walk goes on one
// step after it, where a search to the right delimiter from each of them would have brought
// it, without a search as far as the right delimiter from every one.
void CWPScanOperation::PassOverLongTexts()
{
    theWPAPI.GoToSelectionEnd();
    theWPAPI.CollapseSelection();
    const CString wp = AnsiToWPString(m_strLeftDelimiter);
    theWPAPI.SetFindText(WPChars(wp));
    theWPAPI.SetFindExtend();
    theWPAPI.SetFindOption(FALSE);
    while (theWPAPI.FindPrevious() && theWPAPI.GetSelectionLength() <= kMaxDelimitedText) {
    }
    StepPastSelectionStart();
}

BOOL CWPScanOperation::ProcessDelimitedText(CString& text)
{
    CRecordKeyArray keys;
    CStringArray texts;
    const char separator = m_nScanType != 0 ? ',' : ';';
    CString term;
    for (int n = 0; ExtractQuotedField(term, text, n, separator); ++n) {
        switch (SearchAndSelect(term, keys, texts)) {
        case IDOK:
            continue;
        case IDIGNORE_ALL:
            m_bIgnoreAll = TRUE;
            [[fallthrough]];
        case IDIGNORE:
            StepPastSelectionStart();
            return TRUE;
        default:
            return FALSE;
        }
    }
    for (int i = 0; i < keys.GetSize(); ++i) {
        if (!theWPDocument.CheckTempSpace())
            return FALSE;
        // The first citation takes the place of the delimited text, the others follow it.
        theWPDocument.WriteCitation(MakeCitation(m_search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
        ++m_nCount;
    }
    return TRUE;
}

int CWPScanOperation::SearchAndSelect(CString& term, CRecordKeyArray& keys, CStringArray& texts)
{
    return ChooseScanRecords(m_search, m_strDatabase, m_nScanType != 0, m_bIgnoreAll, term, keys, texts,
                             [&] { return CPromptBracket(&m_busy); });
}
