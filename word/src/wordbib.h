// Generate Bibliography in Word: every citation of the document sent to the citation manager in
// document order, formatted there all at once, written back in place, and the reference list
// the manager writes inserted at the reference-list bookmark.
#pragma once

#include "wordentry.h"

#include "bibsetup.h"
#include "citation.h"
#include "citemgrdispatch.h"
#include "paths.h"
#include "wordfields.h"

class CProgressDlg;

LQ5_WORD_EXPORT void __stdcall LQ5GenerateBibliography();

// The set-up sheet of this command: the document's (or the registry's) set-up, repaired when
// its output style has gone, edited in the "Configure Bibliography" sheet. TRUE after OK, with
// the set-up stored; FALSE after Cancel.
BOOL RunBibliographySetup(CBibliographySetup& setup);

class CWordBibliographyGenerator {
public:
    CWordBibliographyGenerator();
    virtual ~CWordBibliographyGenerator();
    CWordBibliographyGenerator(const CWordBibliographyGenerator&) = delete;
    CWordBibliographyGenerator& operator=(const CWordBibliographyGenerator&) = delete;

    // The whole command.
    virtual void GenerateBibliography();
    // Walks the stories whose length is not 0 (annotations never hold citations here).
    virtual BOOL ScanStories(long main, long footnotes, long endnotes, long annotations);
    // One story from its start: every citation field, in order, through the current pass.
    virtual BOOL ScanStoryCitations(long length);

    // Connects, runs the set-up sheet and sends the set-up. FALSE: nothing was changed.
    BOOL PrepareFormatter();
    // The two passes and the reference list.
    void UpdateReferenceList();
    // Whether the reference-list bookmark holds a citation, which no list of this command
    // does; its text is left selected.
    BOOL RefListHoldsCitation();
    // Makes sure the citation's database exists, asking once per moved path. FALSE stops.
    BOOL CheckDatabase(CCitation& citation);
    BOOL AddCitationPass(CCitation& citation);
    BOOL UpdateCitationPass(CCitation& citation);

    CFormatDispatch m_formatter;
    BOOL (CWordBibliographyGenerator::*m_pfnPassCallback)(CCitation&) = nullptr;
    int m_nFound = 0;
    BOOL m_bTooMany = FALSE;  // pass 1 met more citations than the manager can give back
    int m_nPass2Index = 0;
    long m_nEndOfPrevious = 0;
    CMovedDatabases m_movedDatabases{TRUE};  // the moved ones join the recent databases
    BOOL m_bUserFieldCodes = FALSE;
    BOOL m_bPeriodicSave = FALSE;
    CProgressDlg* m_pProgress = nullptr;
    CAddinFieldsAhead m_addinsAhead;  // for the citations read in the current story

    // Pass 2 saves the document after every this many citations when saving periodically.
    static constexpr int kSaveEvery = 100;
};
