// Unformat Citations: every citation of the scope shown again in an unformatted citation format
// ("Author Date RefID" or "RefID"), formatted anew by the citation manager.
#pragma once

#include "citemgrdispatch.h"
#include "paths.h"
#include "wordwalk.h"

LQ5_WORD_EXPORT void __stdcall LQ5UnformatCitations();

class CWordUnformatOperation : public CWordCitationOperation {
public:
    CWordUnformatOperation();
    ~CWordUnformatOperation() override;

    BOOL Begin() override;
    void FindFirst() override { FindNextQuoteField(); }
    void FindNext() override { FindNextQuoteField(); }
    BOOL ProcessItem(int* changed) override;

    BOOL ConfirmUnformat();
    // Makes sure the citation's database exists, asking for a moved one once per command;
    // FALSE stops the walk.
    BOOL CheckDatabase(CCitation& citation);

    CSearchDispatch m_search;
    CMovedDatabases m_movedDatabases{TRUE};  // the moved ones join the recent databases
};
