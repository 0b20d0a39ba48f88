// Kept apart so that only a program that runs Insert Citation needs the host's
// SelectMatchingRecords.
#include "hosttemplate.h"
#include "identifydlg.h"

BOOL RunInsertCitationDialog(CString& database, CString& identifyingText, CRecordKeyArray& keys,
                             CStringArray& texts)
{
    CInsertCitationDlg dlg(database, identifyingText, HostTemplate(21001, 21003));
    if (dlg.DoModal() != IDOK)
        return FALSE;
    database = dlg.m_strDatabase;
    identifyingText = dlg.m_strIdentifyingText;
    return SelectMatchingRecords(database, identifyingText, dlg.m_results, keys, texts);
}
