// Scan Document's choice of records for one term of a delimited text, the same in both
// add-ins; each host brackets the dialogs in its own prompt scope.
#pragma once

#include "identifydlg.h"
#include "selectrecord.h"

// Searches the term (as a record id when recordIds) in the database. One record is taken at
// once; none or too many open the No Matching Records dialog, where the user may search again;
// several open Select Matching Record. With ignoreAll set, anything but one record is ignored
// without a question. Answers IDOK with the chosen keys and their texts appended, or the
// button that ended the choice (Ignore, Ignore All, Stop). Each dialog runs inside the scope
// that openPrompt() returns.
template <class OpenPrompt>
int ChooseScanRecords(CSearchDispatch& search, const CString& database, BOOL recordIds, BOOL ignoreAll,
                      CString& term, CRecordKeyArray& keys, CStringArray& texts, OpenPrompt openPrompt)
{
    CMatchingRecordList records;
    {
        CWaitCursor wait;
        search.Search(database, recordIds ? term + " /id" : term, records);
    }
    if (ignoreAll && records.GetSize() != 1)
        return IDIGNORE;
    for (;;) {
        if (records.GetSize() == 1) {
            keys.Add(records[0].m_key);
            texts.Add(term);
            return IDOK;
        }
        [[maybe_unused]] auto prompt = openPrompt();
        if (records.GetSize() == 0 || records.m_tooManyMatches) {
            CNoMatchDlg dlg(database, term);
            const int button = int(dlg.DoModal());
            if (button != IDOK)
                return button;
            term = dlg.m_strIdentifyingText;
            records = dlg.m_results;
            continue;
        }
        CSelectMatchingRecordDlg dlg(database, term, records, SelectRecordScanTemplate());
        const int button = int(dlg.DoModal());
        if (button == IDOK) {
            keys.Append(dlg.m_chosenKeys);
            texts.Append(dlg.m_chosenTexts);
        }
        return button;
    }
}
