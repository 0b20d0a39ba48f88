// Generate Bibliography in WordPerfect: every citation data code sent to the citation manager in
// document order, formatted there all at once, written back in place, and the reference list the
// manager writes pasted into the "[RefList]" style at the reference-list bookmark.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "bibsetup.h"
#include "busydlg.h"
#include "citation.h"
#include "citemgrdispatch.h"
#include "paths.h"
#include "wpsettings.h"

// The "Bibliography Setup" sheet on the document's stored set-up (or the registry's), brought up
// to date with its output style. OK: the set-up is archived into the settings and the registry,
// TRUE; Cancel: nothing is stored, FALSE. The document is written when the settings are saved.
BOOL EditBibliographySetup(CWPDocumentSettings& settings, CBibliographySetup& setup);

// -1, 0 or 1; blanks and control characters after a compared character are skipped on both
// sides, so only leading whitespace counts.
int CompareIgnoringWhitespace(const char* a, const char* b);

class CWPBibliographyGenerator {
public:
    CWPBibliographyGenerator();
    virtual ~CWPBibliographyGenerator();
    CWPBibliographyGenerator(const CWPBibliographyGenerator&) = delete;
    CWPBibliographyGenerator& operator=(const CWPBibliographyGenerator&) = delete;

    void GenerateBibliography();
    // Connects, runs the set-up sheet, saves the settings and sends the set-up.
    BOOL PrepareFormatter();
    // One walk from the document's start through the current pass; FALSE when stopped.
    BOOL ScanCitations();
    BOOL AddCitationPass(CCitation& citation);
    BOOL UpdateCitationPass(CCitation& citation);
    BOOL ConfirmEditedCitation(CCitation& citation);
    BOOL LocateDatabase(CCitation& citation);
    void UpdateRefListName(CString& bookmarkName);
    // The name the reference list's bookmark takes in this document.
    static CString RefListName();
    // The bookmark that holds the list before UpdateRefListName gives it `newName`.
    CString CurrentRefListBookmark(const CString& name, const CString& newName);
    // TRUE when the bookmark exists and holds a data code: replacing it would delete citations.
    BOOL BookmarkHoldsCitations(const CString& name);
    // TRUE when the bookmark covers exactly the contents of a "[RefList]" style, so that the
    // list may replace what it holds.
    BOOL IsOwnListRange(const CString& name);
    // Names the citations of pass 1 that did not read.
    void ShowUnreadable();

    CFormatDispatch m_formatter;
    BOOL (CWPBibliographyGenerator::*m_pfnPassCallback)(CCitation&) = nullptr;
    int m_nFound = 0;
    BOOL m_bTooMany = FALSE;  // pass 1 met more citations than the manager can give back
    int m_nPass2Index = 0;
    int m_nUnreadable = 0;  // citation codes of pass 1 that did not read, left as they are
    // The list's bookmark came from an older document, which laid the list down without the
    // "[RefList]" style: it is replaced as it stands.
    BOOL m_bOlderListBookmark = FALSE;
    CString m_strStatusFormat;
    CBusyDlg m_busy;
    CWPDocumentSettings m_settings;
    CMovedDatabases m_movedDatabases{FALSE};  // the recent databases stay as they are
};
