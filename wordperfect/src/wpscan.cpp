// Scan Document.
#include "wpscan.h"

#include "afxapp.h"
#include "citation.h"
#include "identifydlg.h"
#include "matchingrecord.h"
#include "scanrevertdlg.h"
#include "selectrecord.h"
#include "settings.h"
#include "wpapi.h"
#include "wpbib.h"
#include "wpdocument.h"
#include "wpsettings.h"
#include "wpwindow.h"

#include <algorithm>
#include <cstring>

namespace {

enum : UINT {
    IDS_SCAN_STATUS = 69,
    IDS_SCAN_COUNT = 70,
};

constexpr long kMaxDelimitedText = 1024;
constexpr int kMaxTemporaryText = 512;

// One step past the start of the selected text, so that a delimited text inside it can still
// be found by the next search.
void StepPastSelectionStart()
{
    theWPAPI.GoToSelectionStart();
    theWPAPI.CollapseSelection();
    theWPAPI.StepRight();
}

// A record's citation as Insert Citation builds it: the visible text in the default citation
// format, and the unformatted form without its enclosing braces as the temporary text.
CCitation MakeScanCitation(CSearchDispatch& search, const CRecordKey& key, const char* text)
{
    CRecordKey record = key;
    const CStyledText visible = search.FormatCitation(short(theDefaultCitationFormat.Get()), record, text);
    const CStyledText unformatted = search.FormatCitation(0, record, text);
    const int inner = std::min(unformatted.GetLength() - 2, kMaxTemporaryText);
    return CCitation(visible, key, inner > 0 ? unformatted.Mid(1, inner) : CStyledText());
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
    m_strStatusText.LoadString(IDS_SCAN_STATUS);
    m_strCountFormat.LoadString(IDS_SCAN_COUNT);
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
    text = theWPAPI.GetSelectedText();
    const int inner = text.GetLength() - m_strLeftDelimiter.GetLength() - m_strRightDelimiter.GetLength();
    if (inner <= 0)
        return FALSE;
    text = text.Mid(m_strLeftDelimiter.GetLength(), inner);
    if (strpbrk(text, "\n\r\t")) {
        StepPastSelectionStart();
        return FALSE;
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
        theWPDocument.WriteCitation(MakeScanCitation(m_search, keys[i], i < texts.GetSize() ? texts[i].c_str() : ""));
        ++m_nCount;
    }
    return TRUE;
}

int CWPScanOperation::SearchAndSelect(CString& term, CRecordKeyArray& keys, CStringArray& texts)
{
    CMatchingRecordList records;
    m_search.Search(m_strDatabase, m_nScanType != 0 ? term + " /id" : term, records);
    if (m_bIgnoreAll && records.GetSize() != 1)
        return IDIGNORE;
    for (;;) {
        if (records.GetSize() == 1) {
            keys.Add(records[0].m_key);
            texts.Add(term);
            return IDOK;
        }
        if (records.GetSize() == 0 || records.m_tooManyMatches) {
            CPromptBracket prompt(&m_busy);
            CNoMatchDlg dlg(m_strDatabase, term);
            const int button = int(dlg.DoModal());
            if (button != IDOK)
                return button;
            term = dlg.m_strIdentifyingText;
            records = dlg.m_results;
            continue;
        }
        CPromptBracket prompt(&m_busy);
        CSelectMatchingRecordDlg dlg(m_strDatabase, term, records, SelectRecordScanTemplate());
        const int button = int(dlg.DoModal());
        if (button == IDOK) {
            keys.Append(dlg.m_chosenKeys);
            texts.Append(dlg.m_chosenTexts);
        }
        return button;
    }
}
