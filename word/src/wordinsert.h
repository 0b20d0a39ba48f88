// Insert Citation, Recall Last Search and Insert Marked References: new citations at the
// insertion point of a Word document. Each command runs on one search connection that its export
// makes on the stack; the functions here let every exception go to the export.
#pragma once

#include "wordentry.h"

#include "citation.h"
#include "citemgrdispatch.h"

LQ5_WORD_EXPORT void __stdcall LQ5InsertCitation();
LQ5_WORD_EXPORT void __stdcall LQ5RecallLastSearch();
LQ5_WORD_EXPORT void __stdcall LQ5InsertMarkedReferences();

// The most characters a selection may hold to be searched.
inline constexpr long kMaxSelectedChars = 1024;

// Refuses a selection that is too long or in the reference list (with its message); otherwise
// connects `search` and answers whether the manager is ready.
BOOL WordCheckInsertionPoint(CSearchDispatch& search);
// The selected text; a trailing paragraph mark is taken out of the selection first.
CString WordGetSelectedText();

void WordInsertCitation(CSearchDispatch& search);
void WordRecallLastSearch(CSearchDispatch& search);
void WordInsertMarkedRecords(CSearchDispatch& search);

// Formats and writes one citation for each key at the insertion point, in key order; texts[i]
// is the identifying text that found keys[i].
void WordInsertCitations(CSearchDispatch& search, const CRecordKeyArray& keys, const CStringArray& texts);
