// The entry points of the WordPerfect commands: each runs its command to the end and reports
// whatever exception ends it, so that nothing reaches WordPerfect.
#pragma once

#include <afx.h>

void CmdPrevUnlinked();
void CmdNextUnlinked();
void CmdHelp();
void CmdScanDocument();
void CmdUnformatCitations();
void CmdRevertToOriginalText();
void CmdInsertCitation();
void CmdRecallLastSearch();
void CmdInsertMarked();
void CmdGenerateBibliography();

// Delimited text searches, as CWPDocument::FindText: TRUE when found and something is selected.
BOOL FindDelimiterBackward(const char* text, BOOL extend);
BOOL FindDelimiterForward(const char* text, BOOL extend);
