// The add-in library as WordPerfect has it: loaded with LoadLibrary once per program, handed
// WordPerfect's hand-shake before each test and TPHExit after it, each command started by the
// id it registered, its dialogs and messages from its own resources. The user's saved
// WordPerfect settings are set before each test and must be as the user had them after it.
#pragma once

#include "wp_fixture.h"

#include "citation.h"
#include "dialogdriver.h"

#include <map>
#include <string>
#include <vector>

// What a document's stored settings hold, read from the host's side.
struct StoredWPSettings {
    std::string oldDatabaseName, left, right, bookmark, databasePath;
    std::vector<uint8_t> setup;  // the bibliography set-up's archive
};

class LibraryWPTest : public WPTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The library, loaded at the first use in the program.
    static HMODULE Library();
    // The library reads the default citation format once and keeps it: the user chooses it
    // in Unformat Citations' dialog, over an empty document (the document is kept).
    void UseDefaultCitationFormat(lq5test::DialogDriver& driver, int format);

    // WordPerfect `version` instead, with the same document: TPHExit, and the hand-shake again.
    void BecomeVersion(int version);
    // WordPerfect started again: TPHExit, the library unloaded and loaded anew (so that it reads
    // its settings from the registry again), and the hand-shake.
    void RestartLibrary();

    // Sends the registered id of the command as WordPerfect does when the user picks it, and
    // answers TPHHandleTokenValReturn's result.
    DWORD Run(const char* commandName);
    uint16_t Id(const char* commandName) const { return host.CommandId(commandName); }

    // Host-side editing at the insertion point: characters, and a citation laid down as the
    // add-in writes one (the "[Citation]" codes around its visible text, then its data code).
    void Type(const std::string& text);
    void Cite(const CCitation& citation);
    // The settings data code as the add-in stores it, in the contents of "[RefList]".
    void StoreSettings(const StoredWPSettings& settings);

    // The citations of the body in document order, decoded from their data codes.
    std::vector<CCitation> Citations() const;
    bool ReadStoredSettings(StoredWPSettings& out) const;
    // The body without the characters of the codes: its plain text.
    std::string Plain() const { return host.doc.Text(0, host.doc.items.size()); }

    // The user's settings for the savers, by setter token (as the host stores them).
    std::map<int, long> m_userSettings;
    simwp::Handler m_handler;
};

// A citation's data-code payload: its kind, then the citation's archive.
std::vector<uint8_t> CitationPayload(const CCitation& citation);
