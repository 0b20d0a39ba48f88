// Insert Citation, Recall Last Search and Insert Marked Records in WordPerfect: new citations
// at the insertion point, each a "[Citation]" style around its visible text and a data code.
#pragma once

#include <afx.h>

#include "citemgrdispatch.h"
#include "recordkey.h"

// Limits of these commands.
inline constexpr long kWPMaxSelectedChars = 1024;

// FALSE after a message when the selection is too long or lies in the reference list or in a
// citation. Does not connect the driver.
BOOL WPCheckInsertionPoint();

// The commands; each connects `search` itself and ends silently or after its own message.
void WPInsertCitation(CSearchDispatch& search);
void WPRecallLastSearch(CSearchDispatch& search);
void WPInsertMarkedRecords(CSearchDispatch& search);

// One citation per element of `texts`, formatted by the manager and written at the selection,
// in order.
void WPInsertCitations(CSearchDispatch& search, const CRecordKeyArray& keys, const CStringArray& texts);
