// The walker behind the Word commands that visit items one by one and may change each (Revert
// to Original Text, Scan Document, Unformat Citations): the scope (the selection, the notes
// pane the user is in, or the whole document), Esc between items, the status bar, the periodic
// save of old Words and the end message. And Revert to Original Text itself.
#pragma once

#include "identifying_text.h"
#include "wordentry.h"
#include "wordfields.h"

class CCitation;

LQ5_WORD_EXPORT void __stdcall LQ5RevertToOriginalText();

class CWordCitationOperation {
public:
    CWordCitationOperation();
    virtual ~CWordCitationOperation();
    CWordCitationOperation(const CWordCitationOperation&) = delete;
    CWordCitationOperation& operator=(const CWordCitationOperation&) = delete;

    // The command: TRUE when the walk reached its end.
    virtual BOOL Run();
    // Before the walk frame; FALSE ends the command with nothing changed.
    virtual BOOL Begin() { return TRUE; }
    // After the walk (also a stopped one), before the frame is left.
    virtual void End() {}
    // Select the first (next) item after the selection; Word's FindFound tells whether there was one.
    virtual void FindFirst() = 0;
    virtual void FindNext() = 0;
    virtual void EndRange() {}
    // Called with the found item selected; *changed = 1 when the document changed. FALSE stops.
    virtual BOOL ProcessItem(int* changed);

    // The three scopes; FALSE when stopped.
    BOOL WalkSelection();
    BOOL WalkStory();
    BOOL WalkDocument();
    // Whether an item found past the selection's end still belongs to it: an invisible
    // citation right where the previous item ended, with field codes hidden.
    BOOL ContinuesSelection(long previousEnd);
    // Between items: waiting messages run, Esc stops; the periodic save; the status bar.
    BOOL AfterItem(BOOL changed);
    void ShowEndMessage(UINT messageId, UINT insertId);

    BOOL m_bUserFieldCodes = FALSE;  // the user's field-code display, read per story walk
    int m_nCount = 0;                // changes so far
    BOOL m_bPeriodicSave = FALSE;
    CString m_strStatusFormat;
    BOOL m_bEndMessage = TRUE;
    CAddinFieldsAhead m_addinsAhead;  // for the citations read in the current story
};

// The next QUOTE field forwards, all other Find options off.
void FindNextQuoteField();

// The selected citation; FALSE when its fields are missing or damaged (a damaged archive is
// not an error of the walk: the citation is passed over).
BOOL ReadCitationOrSkip(CCitation& citation, CAddinFieldsAhead* ahead = nullptr);

class CWordRevertOperation : public CWordCitationOperation {
public:
    CWordRevertOperation();
    ~CWordRevertOperation() override;

    BOOL Begin() override;
    void End() override;
    void FindFirst() override { FindNextQuoteField(); }
    void FindNext() override { FindNextQuoteField(); }
    BOOL ProcessItem(int* changed) override;

    // The Confirm Revert dialog's button; the text as edited after Revert and Revert All.
    int ConfirmRevert(CString& text);
    // The selected citation becomes left delimiter + text + right delimiter; FALSE when it
    // was not found again after the text (nothing changed).
    BOOL ReplaceCitation(const CString& text);

    int m_nRevertFormat = 0;  // 0 "Author Date RefID", 1 "RefID"
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;
    BOOL m_bRevertAll = FALSE;
};

