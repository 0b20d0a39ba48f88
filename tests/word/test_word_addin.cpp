// The real add-in library, loaded by the simulated Word with LoadLibrary: wdAutoOpen, the
// exports, the guard and Find Next / Previous Unlinked Citation end to end.
#include "word_fixture.h"

#include "addinsession.h"
#include "dialogdriver.h"
#include "helpengine.h"
#include "regfixture.h"

#include <memory>

#include <string>

namespace {

class Addin : public WordTest {
protected:
    static void SetUpTestSuite()
    {
        // The library reads and writes the profile at load and unload: leave it as found.
        s_registry = new lq5test::RegistrySnapshot(lq5test::kProfileKey);
        // This comes after the snapshot, so the removed section is put back at the end, and before
        // the load, so the library starts without stored settings.
        lq5test::DeleteRegSection("Quillset");
        // AddinWords inherits these suite functions, so GoogleTest runs them once more for that
        // suite and makes a new session and snapshot.
        s_session = new wordtest::AddinSession;
        s_loaded = s_session->Load();
    }
    static void TearDownTestSuite()
    {
        // The session goes first: unloading the library writes to the profile, and the snapshot
        // must be given back after that or those writes would stay.
        delete s_session;
        delete s_registry;
    }
    void SetUp() override
    {
        WordTest::SetUp();
        // The load result is only recorded for the suite and is asserted here, because a fatal
        // failure in SetUp keeps the test body from running without a library.
        ASSERT_TRUE(s_loaded) << "LoadLibrary failed";
    }
    short Open() { return s_session->Open(3); }
    void Run(const char* command) { s_session->Run(command); }
    std::string Selected() const
    {
        const auto& s = host.doc.Cur();
        return host.doc.VisibleText(host.doc.current, s.SelStart(), s.SelEnd());
    }
    static HMODULE Module() { return s_session->Module(); }
    static wordtest::AddinSession* s_session;
    static bool s_loaded;
    static lq5test::RegistrySnapshot* s_registry;
    // Expectations left unanswered are reported when the driver is destroyed, thus in the test
    // that set them.
    lq5test::DialogDriver driver;
};
wordtest::AddinSession* Addin::s_session = nullptr;
bool Addin::s_loaded = false;
lq5test::RegistrySnapshot* Addin::s_registry = nullptr;

// The commands Word learns, in the order of registration, with their ordinals and descriptions.
struct CommandRow {
    const char* name;
    int ordinal;
    const char* description;
};
// The rows follow registration, not ordinals: LQ5RecoverCitations, 14, stands before LQ5Help, 13.
// One test compares this order index by index; the export test uses only names and ordinals.
const CommandRow kCommands[] = {
    {"LQ5InsertCitation", 4, "Inserts an in-text citation at the current cursor position"},
    {"LQ5RecallLastSearch", 5, "Display the last search results"},
    {"LQ5InsertMarkedReferences", 6, "Inserts an in-text citation for each marked record"},
    {"LQ5ScanDocument", 7, "Scan the active document, converting delimited text to in-text citations"},
    {"LQ5GenerateBibliography", 8,
     "Adds a bibliography to the end of the document and updates each in-text citation accordingly"},
    {"LQ5FindPreviousUnlinkedCitation", 9, "Find the previous unlinked citation"},
    {"LQ5FindNextUnlinkedCitation", 10, "Find the next unlinked citation"},
    {"LQ5UnformatCitations", 11, "Displays all in-text citations as unformatted text"},
    {"LQ5RevertToOriginalText", 12, "Converts in-text citations to plain text"},
    {"LQ5RecoverCitations", 14, "Recovers damaged in-text citations"},
    {"LQ5Help", 13, "Displays the online documentation."},
};

TEST_F(Addin, ExportsByNameAndOrdinal)
{
    const HMODULE module = Module();
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(2)), GetProcAddress(module, "wdAutoOpen"));
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(3)), GetProcAddress(module, "wdAutoRemove"));
    // Two failed lookups would compare equal above, so the names are also checked against null.
    EXPECT_NE(GetProcAddress(module, "wdAutoOpen"), nullptr);
    EXPECT_NE(GetProcAddress(module, "wdAutoRemove"), nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr) << "there is no ordinal 1";
    for (const CommandRow& row : kCommands) {
        const FARPROC byName = GetProcAddress(module, row.name);
        EXPECT_NE(byName, nullptr) << row.name;
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(row.ordinal)), byName) << row.name;
    }
    // Only the plain names: Word looks for nothing else.
    EXPECT_EQ(GetProcAddress(module, "wdAutoOpen@4"), nullptr);
    // A decorated __stdcall name ends in the number of argument bytes: 4 for the one short of
    // wdAutoOpen, 0 for a command without arguments.
    EXPECT_EQ(GetProcAddress(module, "LQ5Help@0"), nullptr);
}

TEST_F(Addin, AutoOpenRegistersEveryCommandInOrder)
{
    EXPECT_EQ(Open(), 1);
    ASSERT_EQ(host.registrations.size(), std::size(kCommands));
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        EXPECT_EQ(host.registrations[i].name, kCommands[i].name);
        EXPECT_EQ(host.registrations[i].description, kCommands[i].description);
        EXPECT_EQ(host.registrations[i].documentId, 3);
    }
}

// Help has no guard: it runs without a document window and inside another command.
TEST_F(Addin, HelpOpensTheContentsOfTheHelpFileWithoutTheGuard)
{
    ASSERT_EQ(Open(), 1);
    lq5test::HelpEngine engine;
    host.documentWindowActive = false;
    Run("LQ5Help");
    EXPECT_EQ(lq5test::HelpEngine::command, UINT(HELP_FINDER));
    const std::string file = lq5test::HelpEngine::file;
    // "Lorvane5.hlp" has 12 characters. The length check keeps size() - 12 from wrapping round on
    // a shorter path, which is then compared whole.
    EXPECT_EQ(file.size() >= 12 ? file.substr(file.size() - 12) : file, "Lorvane5.hlp") << file;
    EXPECT_TRUE(driver.Shown().empty());

    host.documentWindowActive = true;
    doc().SetText(simword::kMain, "x [a] y\n");
    // The callback captures nothing, so what it shares with the test is static and is set again
    // before use.
    static wordtest::AddinSession* s_word;
    static UINT s_command;
    s_word = s_session;
    s_command = 0;
    host.onCall = [](const simword::LoggedCall& call) {
        // 0x8111 is the screen-updating call that the find command makes while it runs, so Help
        // starts in the middle of it. A nonzero s_command stops further starts, and UINT(-1) does
        // so even if Help sent nothing.
        if (call.id == 0x8111 && s_command == 0) {
            lq5test::HelpEngine::command = 0;
            s_word->Run("LQ5Help");
            s_command = lq5test::HelpEngine::command ? lq5test::HelpEngine::command : UINT(-1);
        }
    };
    Run("LQ5FindNextUnlinkedCitation");
    host.onCall = nullptr;
    EXPECT_EQ(s_command, UINT(HELP_FINDER));
    EXPECT_EQ(Selected(), "[a]");
}

TEST_F(Addin, AutoOpenFailureIsReportedAndAnswersZero)
{
    // The second registration fails with error 4000, so exactly one command has been registered
    // when wdAutoOpen gives up.
    host.Inject(0x8176, 2, 4000);
    driver.Expect(lq5test::Box("Word API Error: ID = 4000.").Press(IDOK));
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(host.registrations.size(), 1u) << "what was registered stays";
}

// A Word version and interface language, the find text the add-in should use for a field, and
// whether its Find carries the tenth field, 1087.
struct WordsCase {
    const char* version;
    const char* language;
    const char* fieldFind;
    bool with1087;
};

class AddinWords : public Addin, public testing::WithParamInterface<WordsCase> {};

TEST_P(AddinWords, FieldWordsFollowVersionAndLanguage)
{
    host.versionText = GetParam().version;
    host.languageName = GetParam().language;
    ASSERT_EQ(Open(), 1);
    doc().SetText(simword::kMain, "x [a] y\n");
    Run("LQ5FindNextUnlinkedCitation");
    EXPECT_EQ(Selected(), "[a]");
    // The inside-field test searches for any field with the field find text.
    bool seen = false;
    // 0x0070 with option 2 is an executed Find. Its operands are the find text and eight settings,
    // nine in all, and field 1087 makes ten.
    for (const simword::LoggedCall& call : host.CallsOf(0x0070))
        if (call.option == 2 && call.args[0].text == GetParam().fieldFind) {
            seen = true;
            EXPECT_EQ(call.args.size(), GetParam().with1087 ? 10u : 9u);
        }
    EXPECT_TRUE(seen);
}

// The find text depends on both values: "Portugu\xEAs" gives "^c" on 7.0 but "^d" on 9.0. Field
// 1087 follows the version alone. The \xEA escape ends before the s, which is not a hex digit.
INSTANTIATE_TEST_SUITE_P(Words, AddinWords,
                         testing::Values(WordsCase{"8.0", "Portuguese (Brazilian)", "^c", true},
                                         WordsCase{"7.0", "Portugu\xEAs", "^c", false},
                                         WordsCase{"7.0", "Deutsch", "^d", false},
                                         WordsCase{"9.0", "Portugu\xEAs", "^d", true}));

TEST_F(Addin, GuardRefusesWithoutADocumentWindow)
{
    ASSERT_EQ(Open(), 1);
    host.documentWindowActive = false;
    driver.Expect(lq5test::Box(22007).Owner(host.mainWindow).Press(IDOK));
    Mark();
    Run("LQ5FindNextUnlinkedCitation");
    const auto calls = CallsSinceMark();
    ASSERT_FALSE(calls.empty());
    // 0x803E asks whether a document window is active, and its answer ends the command: apart from
    // requests for the main window, Word is asked for nothing more.
    EXPECT_EQ(calls[0], "803E/0 ->1()");
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], "81E1/0 ->2()") << "only the owner of the message is asked for";
    host.documentWindowActive = true;
    // Now a document window counts as active but so does a macro window, which the guard refuses
    // with a different message.
    host.macroWindowActive = true;
    driver.Expect(lq5test::Box(22006).Press(IDOK));
    Run("LQ5FindPreviousUnlinkedCitation");
    EXPECT_TRUE(driver.AllSeen());
}

TEST_F(Addin, SecondStartDuringACommandOnlyBeeps)
{
    ASSERT_EQ(Open(), 1);
    doc().SetText(simword::kMain, "x [a] y [b]\n");
    static wordtest::AddinSession* s_word;
    static int s_nested;
    static size_t s_callsInside;
    s_word = s_session;
    s_nested = 0;
    host.onCall = [](const simword::LoggedCall& call) {
        // The count lets only the first 0x8111 call start the second command, so the callback
        // cannot start commands without end.
        if (call.id == 0x8111 && s_nested++ == 0) {
            const size_t before = simword::Host::Get().log.size();
            s_word->Run("LQ5FindNextUnlinkedCitation");  // Word runs a second command meanwhile
            // The log grows with each call to Word, so a difference of 0 shows that the second
            // command was refused before it asked Word for anything.
            s_callsInside = simword::Host::Get().log.size() - before;
        }
    };
    Run("LQ5FindNextUnlinkedCitation");
    host.onCall = nullptr;
    EXPECT_EQ(s_callsInside, 0u);
    EXPECT_EQ(Selected(), "[a]") << "the running command was not disturbed";
    Run("LQ5FindNextUnlinkedCitation");
    EXPECT_EQ(Selected(), "[b]") << "the counter is back to 0";
}

TEST_F(Addin, FindUnlinkedEndToEndOverASavedDocument)
{
    ASSERT_EQ(Open(), 1);
    // In this notation {code|result} is a field and [[name: ...]] a bookmark. [Jones] is already a
    // field result and [Ref one] lies in the reference list, so neither may be found.
    doc().SetText(simword::kMain,
                  "Intro [Smith 1990] {QUOTE \"[Jones]\"|[Jones]} and [Brown 2001].\n"
                  "[[LQRefList_Paper: [Ref one]\n]]After [Last].\n");
    doc().variables["LQRefListBookmark"] = "LQRefList_Paper";
    std::string error;
    // The search runs on the document after a save and a reload, so fields, bookmark and variable
    // must survive both.
    ASSERT_TRUE(doc().LoadRtf(doc().SaveRtf(), &error)) << error;
    for (const char* match : {"[Smith 1990]", "[Brown 2001]", "[Last]"}) {
        Run("LQ5FindNextUnlinkedCitation");
        EXPECT_EQ(Selected(), match);
    }
    // The search starts from the current selection, [Last], so going back gives the remaining two
    // in reverse order.
    for (const char* match : {"[Brown 2001]", "[Smith 1990]"}) {
        Run("LQ5FindPreviousUnlinkedCitation");
        EXPECT_EQ(Selected(), match);
    }
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_EQ(host.screenUpdating, -1);
}

TEST_F(Addin, InjectedErrorIsReportedOnceAndSettingsComeBack)
{
    ASSERT_EQ(Open(), 1);
    doc().SetText(simword::kMain, "x [a] y\n");
    host.findText = "mine";
    // 0x80D7 asks whether the search found anything. Its error 1313 is the one reported; 1314,
    // raised later by the clean-up, gets no box of its own.
    host.Inject(0x80D7, 1, 1313);
    host.Inject(0x806D, 3, 1314);  // the field-code restore fails too
    driver.Expect(lq5test::Box("Word API Error: ID = 1313.").Press(IDOK));
    Run("LQ5FindNextUnlinkedCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.screenUpdating, -1);
    // The user's own find text comes back even though the command was broken off.
    EXPECT_EQ(host.findText, "mine");
}

}  // namespace
