// Unformat Citations.
#include "wpunformat.h"

#include "afxapp.h"
#include "citation.h"
#include "paths.h"
#include "scanrevertdlg.h"
#include "settings.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpwindow.h"

#include <cstdlib>

namespace {

// The drive, folder and name of an older document's database, as a database file.
CString OldDatabaseFile(const CString& name)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(name, drive, dir, fname, ext);
    return CString(drive) + dir + fname + ".lqd";
}

}  // namespace

CWPUnformatOperation::CWPUnformatOperation() = default;

CWPUnformatOperation::~CWPUnformatOperation() = default;

BOOL CWPUnformatOperation::Begin()
{
    if (!m_search.Initialize())
        return FALSE;
    if (!RunUnformatDlg())
        return FALSE;
    m_settings.Load();
    m_strStatusText.LoadString(IDS_WP_UNFORMAT_STATUS);
    m_strCountFormat.LoadString(IDS_WP_UNFORMAT_COUNT);
    return TRUE;
}

BOOL CWPUnformatOperation::ProcessCitation(CCitation& citation)
{
    if (!theWPDocument.SelectCitationText(citation.m_formattedText.GetText()))
        return TRUE;  // what is selected is not known to be the citation: it is not replaced
    if (!CheckCitationEdited(citation))
        return FALSE;
    if (!ResolveDatabase(citation))
        return FALSE;
    const CStyledText before = citation.m_formattedText;
    try {
        citation.m_formattedText = m_search.FormatCitation(short(theDefaultCitationFormat.Get()),
                                                           citation.m_record,
                                                           citation.m_temporaryText.GetText());
        theWPDocument.ReplaceSelectionWithCitation(citation);
    } catch (CException*) {
        // A citation that shows nothing would be lost from sight: it shows its temporary text
        // in braces, selected, while the error ends the command.
        if (before.IsEmpty()) {
            try {
                citation.m_formattedText = CStyledText("{") + citation.m_temporaryText + CStyledText("}");
                theWPDocument.ReplaceSelectionWithCitation(citation);
                theWPDocument.SelectCitationText(citation.m_formattedText.GetText());
            } catch (CException* e) {
                e->Delete();
            }
        }
        throw;
    }
    ++m_nCount;
    return TRUE;
}

BOOL CWPUnformatOperation::ResolveDatabase(CCitation& citation)
{
    CString& path = citation.m_record.m_databasePath;
    // A citation of an older document names its database in the document's settings.
    const CString shown = path.IsEmpty() ? OldDatabaseFile(m_settings.m_strOldDatabaseName) : path;
    return m_movedDatabases.Resolve(path, shown, [&] { return CPromptBracket(&m_busy); });
}
