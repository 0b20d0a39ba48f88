// Unformat Citations.
#include "wordunformat.h"

#include "afxapp.h"
#include "citation.h"
#include "paths.h"
#include "scanrevertdlg.h"
#include "settings.h"
#include "wordfields.h"
#include "wordframes.h"

// Formats citations again with the default citation format after the user confirms. For each
// citation in the walk, ProcessItem reads its data, settles where its database is, has the manager
// format the record and replaces the field, keeping the record and temporary text.
void __stdcall LQ5UnformatCitations()
{
    RunWordCommand(TRUE, [] {
        CWordUnformatOperation unformat;
        unformat.Run();
    });
}

CWordUnformatOperation::CWordUnformatOperation() = default;

CWordUnformatOperation::~CWordUnformatOperation() = default;

// The manager comes first: if it is not ready, the user is not asked to confirm.
BOOL CWordUnformatOperation::Begin() { return m_search.Initialize() && ConfirmUnformat(); }

BOOL CWordUnformatOperation::ConfirmUnformat()
{
    CWordWaitCursorPause pause;
    CUnformatDlg dlg;
    return dlg.DoModal() == IDOK;
}

BOOL CWordUnformatOperation::CheckDatabase(CCitation& citation)
{
    return m_movedDatabases.Resolve(citation.m_record.m_databasePath, "",
                                    [&] { return CPromptFrame(m_bUserFieldCodes); });
}

BOOL CWordUnformatOperation::ProcessItem(int* changed)
{
    CCitation citation;
    if (!ReadCitationOrSkip(citation, &m_addinsAhead))
        return TRUE;
    // An unresolved database stops the whole walk, while an unreadable citation above is merely
    // passed over.
    if (!CheckDatabase(citation))
        return FALSE;
    BOOL replaced;
    try {
        const CStyledText visible = m_search.FormatCitation(short(theDefaultCitationFormat.Get()),
                                                            citation.m_record,
                                                            citation.m_temporaryText.GetText());
        replaced = ReplaceSelectedCitation(CCitation(visible, citation.m_record, citation.m_temporaryText));
    } catch (CException*) {
        // A citation that shows nothing would be lost from sight: it shows its temporary text
        // in braces, selected, while the error ends the command.
        if (citation.m_formattedText.IsEmpty())
            RestoreDropping([&] {
                // With the temporary text "Smith 1999" the field shows "{Smith 1999}". The record
                // and the temporary text are written back unchanged, so the citation keeps its
                // data.
                ReplaceSelectedCitation(CCitation(CStyledText("{") + citation.m_temporaryText + CStyledText("}"),
                                                  citation.m_record, citation.m_temporaryText));
                theWordAPI.Find(g_strQuoteFindText, 1, 0, 0, 0, 0, 0, 0, 0);
            });
        throw;
    }
    // A citation that was not replaced is not counted, and the walk goes on.
    if (replaced) {
        *changed = 1;
        ++m_nCount;
    }
    return TRUE;
}
