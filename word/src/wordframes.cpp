// Command frames and the prompt frame.
#include "wordframes.h"

const CWordOptionsSaver::Option CWordOptionsSaver::kOptions[5] = {
    {0x00E0, 657, 0}, {0x00E0, 304, 1}, {0x00C5, 208, 0}, {0x00C5, 673, 0}, {0x00CB, 54, 0}};

CWordOptionsSaver::CWordOptionsSaver()
{
    int read = 0;  // options whose value was read, and so may have been changed
    try {
        for (const Option& o : kOptions) {
            m_saved[read] = theWordAPI.GetDialogField(o.command, o.field);
            ++read;
            theWordAPI.SetDialogField(o.command, o.field, o.value);
        }
    } catch (...) {
        // The destructor will not run: put back what was already changed. An option whose
        // read failed was never changed and has no saved value to write.
        Restore(read);
        throw;
    }
}

CWordOptionsSaver::~CWordOptionsSaver() { Restore(5); }

void CWordOptionsSaver::Restore(int count) noexcept
{
    for (int i = 0; i < count && i < 5; ++i)
        RunRestore([&] { theWordAPI.SetDialogField(kOptions[i].command, kOptions[i].field, m_saved[i]); });
}

CPromptFrame::CPromptFrame(BOOL userFieldCodes, HWND progress)
    : m_codes(userFieldCodes), m_freeze(1), m_hider(progress)
{
    theWordAPI.ShowSelection();
}

CNotesPaneState::~CNotesPaneState()
{
    RunRestore([&] {
        m_state.Restore();
        theWordAPI.ActivateMainText();
    });
}

void CNotesPaneState::EnterFootnotes()
{
    theWordAPI.ActivateMainText();
    theWordAPI.ShowFootnotePane(1);
    theWordAPI.EnterNotesPane();
}

void CNotesPaneState::EnterEndnotes()
{
    theWordAPI.ActivateMainText();
    theWordAPI.ShowEndnotePane(1);
    theWordAPI.EnterNotesPane();
}

CInsertionFrame::CInsertionFrame() : m_freeze(0), m_options(), m_dialogField(1), m_codes(TRUE) {}

CWalkFrame::CWalkFrame(Kind kind)
{
    if (kind == citationWalk)
        m_waitFirst.emplace(false);
    if (kind != recoverCitations)
        m_option.emplace();
    if (kind != citationWalk)
        m_wait.emplace(true);
    m_freeze.emplace(0);
    m_options.emplace();
    m_find.emplace();
    if (kind != citationWalk && theWordAPI.GetSelectionInfo(28) == -1)
        theWordAPI.WordCommand0280();
    if (kind != recoverCitations)
        m_bPeriodicSave = GetWordVersion() <= 7 && !theWordAPI.GetDocumentFileName(0).IsEmpty();
}
