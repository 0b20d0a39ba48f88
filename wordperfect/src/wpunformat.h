// Unformat Citations: every citation shows the citation manager's unformatted form and stays a
// citation with its record key and temporary text.
#pragma once

#include <afxcoll.h>

#include "citemgrdispatch.h"
#include "paths.h"
#include "wpcitationop.h"
#include "wpsettings.h"

class CWPUnformatOperation : public CWPCitationOperation {
public:
    CWPUnformatOperation();
    ~CWPUnformatOperation() override;

    BOOL Begin() override;
    BOOL ProcessCitation(CCitation& citation) override;
    // Makes sure the citation's database exists, asking for a moved one; FALSE stops the walk.
    BOOL ResolveDatabase(CCitation& citation);

protected:
    CWPDocumentSettings m_settings;  // only the database name of older documents is used
    CSearchDispatch m_search;
    CMovedDatabases m_movedDatabases{FALSE};  // the recent databases stay as they are
};
