// The brackets around a Word command that writes to the document, and around a prompt shown in
// the middle of one: small savers on the command's stack, each restoring in its destructor.
#pragma once

#include "wordfreeze.h"
#include "wordstory.h"

#include <optional>

// The five Word options a command sets for its duration.
class CWordOptionsSaver {
public:
    CWordOptionsSaver();
    ~CWordOptionsSaver();
    CWordOptionsSaver(const CWordOptionsSaver&) = delete;
    CWordOptionsSaver& operator=(const CWordOptionsSaver&) = delete;

    struct Option {
        short command, field, value;
    };
    static const Option kOptions[5];

private:
    void Restore(int count) noexcept;
    short m_saved[5] = {};
};

class CFindSettingsSaver {
public:
    CFindSettingsSaver() { theWordAPI.SaveFindSettings(m_saved); }
    ~CFindSettingsSaver() { RunRestore([&] { theWordAPI.RestoreFindSettings(m_saved); }); }
    CFindSettingsSaver(const CFindSettingsSaver&) = delete;
    CFindSettingsSaver& operator=(const CFindSettingsSaver&) = delete;

private:
    WORDFINDSETTINGS m_saved;
};

class CSelectionSaver {
public:
    CSelectionSaver() { theWordAPI.GetSelection(m_start, m_end); }
    ~CSelectionSaver() { RunRestore([&] { theWordAPI.SetSelection(m_start, m_end); }); }
    CSelectionSaver(const CSelectionSaver&) = delete;
    CSelectionSaver& operator=(const CSelectionSaver&) = delete;

    long m_start = 0, m_end = 0;
};

// Word's wait cursor: on (or left as it is) for the object's life, off at its end.
class CWordWaitCursor {
public:
    explicit CWordWaitCursor(bool turnOn) { if (turnOn) theWordAPI.SetWaitCursor(1); }
    ~CWordWaitCursor() { RunRestore([] { theWordAPI.SetWaitCursor(0); }); }
    CWordWaitCursor(const CWordWaitCursor&) = delete;
    CWordWaitCursor& operator=(const CWordWaitCursor&) = delete;
};

// Off for a prompt, on again after it.
class CWordWaitCursorPause {
public:
    CWordWaitCursorPause() { theWordAPI.SetWaitCursor(0); }
    ~CWordWaitCursorPause() { RunRestore([] { theWordAPI.SetWaitCursor(1); }); }
    CWordWaitCursorPause(const CWordWaitCursorPause&) = delete;
    CWordWaitCursorPause& operator=(const CWordWaitCursorPause&) = delete;
};

// Hands the screen back to the user around a prompt in the middle of a walk: the user's own
// field-code display, screen updating on, wait cursor off, the progress window hidden, the
// current selection shown.
class CPromptFrame {
public:
    CPromptFrame(BOOL userFieldCodes, HWND progress = nullptr);
    CPromptFrame(const CPromptFrame&) = delete;
    CPromptFrame& operator=(const CPromptFrame&) = delete;

private:
    CSelectionSaver m_selection;
    CFieldCodeSwitch m_codes;
    CScreenFreeze m_freeze;
    CWordWaitCursorPause m_wait;
    CWindowHider m_hider;
};

// The note panes as they were before a walk visited the notes; restored at its end.
class CNotesPaneState {
public:
    CNotesPaneState() { m_state.Read(); }
    ~CNotesPaneState();
    CNotesPaneState(const CNotesPaneState&) = delete;
    CNotesPaneState& operator=(const CNotesPaneState&) = delete;

    const WORDPANESTATE& State() const { return m_state; }
    // Makes the main text current, shows the pane of that kind of notes and enters it.
    static void EnterFootnotes();
    static void EnterEndnotes();

private:
    WORDPANESTATE m_state;
};

// Insert Citation and Insert Marked References.
class CInsertionFrame {
public:
    CInsertionFrame();
    CInsertionFrame(const CInsertionFrame&) = delete;
    CInsertionFrame& operator=(const CInsertionFrame&) = delete;

private:
    CScreenFreeze m_freeze;
    CWordOptionsSaver m_options;
    CDialogFieldSwitch m_dialogField;
    CFieldCodeSwitch m_codes;
};

// Generate Bibliography, the citation walks and Recover Citations.
class CWalkFrame {
public:
    enum Kind { generateBibliography, citationWalk, recoverCitations };
    explicit CWalkFrame(Kind kind);
    CWalkFrame(const CWalkFrame&) = delete;
    CWalkFrame& operator=(const CWalkFrame&) = delete;

    // Word 7 or older saving a document that has a file name: the walk saves as it goes.
    BOOL m_bPeriodicSave = FALSE;

private:
    // Declared in the order of construction; destroyed in reverse.
    std::optional<CWordWaitCursor> m_waitFirst;   // the citation walk: on before, off last
    std::optional<SuspendWordOption> m_option;
    std::optional<CWordWaitCursor> m_wait;        // the other walks
    std::optional<CScreenFreeze> m_freeze;
    std::optional<CWordOptionsSaver> m_options;
    std::optional<CFindSettingsSaver> m_find;
};
