// What the Word end-to-end tests share: the simulated Word as this process, the simulated
// citation manager registered in it over the sample databases, the add-in's registry section
// emptied, the built add-in library loaded and started for each test (a Word session), and the
// citations a command left read back from the document's ADDIN fields.
#pragma once

#include <gtest/gtest.h>

#include "addinsession.h"
#include "citation.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "simword.h"
#include "support.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wordtest {

class WordTest : public lq5test::RegistryTest {
protected:
    explicit WordTest(Server server = Server::InProcess) : m_server(server) {}
    void SetUp() override
    {
        StartHost();
        StartManager();
        StartAddin();
    }
    void TearDown() override;

    // The emptied registry section and a freshly reset host, as a Word after 7.
    void StartHost();
    // The manager session on m_server; a manager that cannot be started fails the test.
    void StartManager();
    // Loads the add-in library and runs wdAutoOpen, after what the registry must hold at load.
    void StartAddin() { addin.Start(); }
    // A new Word session: the library unloaded and loaded again (what it keeps is read anew).
    void RestartAddin()
    {
        addin.Stop();
        addin.Start();
    }
    // The recent databases as the library writes them at unload: the session is ended, the list
    // read from the registry (newest first) and a new session started.
    std::vector<std::string> RecentDatabasesAfterRestart();
    // Runs a command as Word does, by its export name. Its Finds must ask for 381 = 2 in Find
    // Unlinked's pattern search alone.
    void Run(const char* command);

    simword::Host& host = simword::Host::Get();
    simword::Document& doc() { return host.doc; }
    // A story as plain text; Word's paragraph marks as "\n".
    std::string Text(int story = simword::kMain) const { return host.doc.Render(story); }
    // The document as it would be saved, for "unchanged" checks.
    std::string Saved() const { return host.doc.SaveRtf(); }
    std::string Database(const char* name) const { return m_manager->Database(name); }

    Server m_server;
    std::unique_ptr<ManagerSession> m_manager;
    lq5test::DialogDriver driver;
    AddinSession addin;
};

// The folder tests/<area>/data/ as a Windows path.
std::string DataFolder(const char* area);
// The citation data of each ADDIN field of a story, in document order.
std::vector<std::string> CitationFieldData(const simword::Document& doc, int story);
// Every readable citation of a story in document order (a damaged field is no citation).
std::vector<CCitation> ReadCitations(const simword::Document& doc, int story);
// Selects the n-th (from 0) occurrence of the visible text in a story.
void SelectShown(simword::Document& doc, int story, const std::string& text, int n = 0);
// Gives the document the notes that are named (null: none of that kind).
inline void SetNotes(simword::Document& doc, const char* footnotes, const char* endnotes)
{
    if (footnotes)
        doc.SetText(simword::kFootnotes, footnotes);
    if (endnotes)
        doc.SetText(simword::kEndnotes, endnotes);
}

// The positions in a command's call log of its first rewrite of an item: from the collapse
// before the first field or text it writes to the first deletion after that write, less
// the character-format reads and sets of each styled run (one path, the same for every run).
std::vector<size_t> FirstRewriteCalls(const std::vector<simword::LoggedCall>& log);
// The k-th Word call from now (0-based) fails with `error`, without running.
void FailCall(simword::Host& host, size_t k, short error);
// What a document holds, as saved, without its variables (commands keep their settings there).
std::string SavedContent(const simword::Document& doc);
// Presses a key in a window with Shift held or not, as the keyboard would.
void PressKey(HWND window, UINT vk, bool shift = false);
// Word's settings that a command gives back as it found them.
struct WordSettings {
    short screenUpdating;
    bool fieldCodes;
    std::map<std::pair<int, int>, short> dialogFields;
    std::string findText;
    std::map<int, short> findFields;
    bool option25;
    int story;
    bool footnotePane, endnotePane, annotationPane;
    bool waitCursor;
};
WordSettings SettingsOf(const simword::Host& host);
// The settings that differ, named; with `failed`, leaving out the one that the failed call
// itself would have put back.
std::string Differences(const WordSettings& a, const WordSettings& b, const simword::LoggedCall* failed = nullptr);
// What a command may not leave behind: a dialog open, Word's window disabled, a call outside
// Word's catalogue (whose record is then cleared).
std::vector<std::string> LeftBehind(simword::Host& host);
// The record grid of a Select Matching Record dialog.
HWND FindGrid(HWND dialog);
void Pump();

}  // namespace wordtest
