// The real add-in library, loaded by the simulated Word with LoadLibrary: wdAutoOpen, the
// exports, the guard and Find Next / Previous Unlinked Citation end to end.
#include "word_fixture.h"

#include "dialogdriver.h"
#include "regfixture.h"
#include "winepath.h"

#include <memory>

#include <string>

namespace {
using lq5test::WinePath;

using AutoOpen = short(__cdecl*)(short);
using Command = void(__cdecl*)();

class Addin : public WordTest {
protected:
    static void SetUpTestSuite()
    {
        // The library reads and writes the profile at load and unload: leave it as found.
        s_registry = new lq5test::RegistrySnapshot(lq5test::kProfileKey);
        lq5test::DeleteRegSection("Quillset");
        s_module = LoadLibraryA(WinePath(LQ5WD32_PATH).c_str());
    }
    static void TearDownTestSuite()
    {
        if (s_module)
            FreeLibrary(s_module);
        delete s_registry;
    }
    void SetUp() override
    {
        WordTest::SetUp();
        ASSERT_NE(s_module, nullptr) << "LoadLibrary failed";
    }
    template <class F>
    F Export(const char* name) const
    {
        return reinterpret_cast<F>(GetProcAddress(s_module, name));
    }
    short Open() { return Export<AutoOpen>("wdAutoOpen")(3); }
    std::string Selected() const
    {
        const auto& s = host.doc.Cur();
        return host.doc.VisibleText(host.doc.current, s.SelStart(), s.SelEnd());
    }
    static HMODULE s_module;
    static lq5test::RegistrySnapshot* s_registry;
    lq5test::DialogDriver driver;
};
HMODULE Addin::s_module = nullptr;
lq5test::RegistrySnapshot* Addin::s_registry = nullptr;

// Every command Word may learn, in the order of registration, with its ordinal and description.
struct CommandRow {
    const char* name;
    int ordinal;
    const char* description;
};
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
    // The entry points and the commands built so far; the others join as their bodies land.
    for (const char* name : {"wdAutoOpen", "wdAutoRemove", "LQ5FindPreviousUnlinkedCitation",
                             "LQ5FindNextUnlinkedCitation", "LQ5Help"})
        EXPECT_NE(GetProcAddress(s_module, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(s_module, MAKEINTRESOURCEA(2)), GetProcAddress(s_module, "wdAutoOpen"));
    EXPECT_EQ(GetProcAddress(s_module, MAKEINTRESOURCEA(3)), GetProcAddress(s_module, "wdAutoRemove"));
    EXPECT_EQ(GetProcAddress(s_module, MAKEINTRESOURCEA(1)), nullptr) << "there is no ordinal 1";
    for (const CommandRow& row : kCommands)
        if (FARPROC byName = GetProcAddress(s_module, row.name))
            EXPECT_EQ(GetProcAddress(s_module, MAKEINTRESOURCEA(row.ordinal)), byName) << row.name;
}

TEST_F(Addin, AutoOpenRegistersItsCommandsInOrder)
{
    EXPECT_EQ(Open(), 1);
    std::vector<const CommandRow*> exported;
    for (const CommandRow& row : kCommands)
        if (GetProcAddress(s_module, row.name))
            exported.push_back(&row);
    ASSERT_EQ(host.registrations.size(), exported.size());
    for (size_t i = 0; i < exported.size(); ++i) {
        EXPECT_EQ(host.registrations[i].name, exported[i]->name);
        EXPECT_EQ(host.registrations[i].description, exported[i]->description);
        EXPECT_EQ(host.registrations[i].documentId, 3);
    }
}

TEST_F(Addin, AutoOpenFailureIsReportedAndAnswersZero)
{
    host.Inject(0x8176, 2, 4000);
    driver.Expect(lq5test::Box("Word API Error: ID = 4000.").Press(IDOK));
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(host.registrations.size(), 1u) << "what was registered stays";
}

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
    Export<Command>("LQ5FindNextUnlinkedCitation")();
    EXPECT_EQ(Selected(), "[a]");
    // The inside-field test searches for any field with the field find text.
    bool seen = false;
    for (const simword::LoggedCall& call : host.CallsOf(0x0070))
        if (call.option == 2 && call.args[0].text == GetParam().fieldFind) {
            seen = true;
            EXPECT_EQ(call.args.size(), GetParam().with1087 ? 10u : 9u);
        }
    EXPECT_TRUE(seen);
}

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
    Export<Command>("LQ5FindNextUnlinkedCitation")();
    const auto calls = CallsSinceMark();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "803E/0 ->1()");
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], "81E1/0 ->2()") << "only the owner of the message is asked for";
    host.documentWindowActive = true;
    host.macroWindowActive = true;
    driver.Expect(lq5test::Box(22006).Press(IDOK));
    Export<Command>("LQ5FindPreviousUnlinkedCitation")();
    EXPECT_TRUE(driver.AllSeen());
}

TEST_F(Addin, SecondStartDuringACommandOnlyBeeps)
{
    ASSERT_EQ(Open(), 1);
    doc().SetText(simword::kMain, "x [a] y [b]\n");
    auto next = Export<Command>("LQ5FindNextUnlinkedCitation");
    static Command s_next;
    static int s_nested;
    static size_t s_callsInside;
    s_next = next;
    s_nested = 0;
    host.onCall = [](const simword::LoggedCall& call) {
        if (call.id == 0x8111 && s_nested++ == 0) {
            const size_t before = simword::Host::Get().log.size();
            s_next();  // Word runs a second command while the first pumps messages
            s_callsInside = simword::Host::Get().log.size() - before;
        }
    };
    next();
    host.onCall = nullptr;
    EXPECT_EQ(s_callsInside, 0u);
    EXPECT_EQ(Selected(), "[a]") << "the running command was not disturbed";
    next();
    EXPECT_EQ(Selected(), "[b]") << "the counter is back to 0";
}

TEST_F(Addin, FindUnlinkedEndToEndOverASavedDocument)
{
    ASSERT_EQ(Open(), 1);
    doc().SetText(simword::kMain,
                  "Intro [Smith 1990] {QUOTE \"[Jones]\"|[Jones]} and [Brown 2001].\n"
                  "[[LQRefList_Paper: [Ref one]\n]]After [Last].\n");
    doc().variables["LQRefListBookmark"] = "LQRefList_Paper";
    std::string error;
    ASSERT_TRUE(doc().LoadRtf(doc().SaveRtf(), &error)) << error;
    auto next = Export<Command>("LQ5FindNextUnlinkedCitation");
    auto previous = Export<Command>("LQ5FindPreviousUnlinkedCitation");
    for (const char* match : {"[Smith 1990]", "[Brown 2001]", "[Last]"}) {
        next();
        EXPECT_EQ(Selected(), match);
    }
    for (const char* match : {"[Brown 2001]", "[Smith 1990]"}) {
        previous();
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
    host.Inject(0x80D7, 1, 1313);
    host.Inject(0x806D, 3, 1314);  // the field-code restore fails too
    driver.Expect(lq5test::Box("Word API Error: ID = 1313.").Press(IDOK));
    Export<Command>("LQ5FindNextUnlinkedCitation")();
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_EQ(host.findText, "mine");
}

}  // namespace
