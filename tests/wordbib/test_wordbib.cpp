// Generate Bibliography run as Word runs it, through its export, over a small draft whose
// citations point into the sample databases; the set-up sheet and the messages are answered as
// a user would answer them.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "bibsetuppages.h"
#include "citemgrdispatch.h"
#include "settings.h"
#include "wordapi.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordfixture.h"

using lq5test::Box;
using lq5test::Dialog;
using lq5test::DialogHandle;

namespace {

const char kSheet[] = "Configure Bibliography";
const char kProgress[] = "Generating Bibliography...";

std::string DataFolder() { return wordtest::DataFolder("wordbib"); }

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The document's RTF without its stored set-up (which OK in the sheet writes anew).
std::string WithoutSetup(std::string rtf)
{
    const size_t at = rtf.find("{\\*\\docvar {LQ4SetupInfo}");
    if (at != std::string::npos)
        rtf.erase(at, rtf.find("}}", at) + 2 - at);
    return rtf;
}

class GenerateBibliography : public wordtest::WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        if (HasFatalFailure())
            return;
        driver.OnDialog(kProgress, [](DialogHandle d) { d.KeepOpen(); });
    }

    // Opens the draft and turns each "<<Database.lqd#n>>" into a citation of that record as the
    // add-in writes one: the temporary text "Database #n", shown in braces until formatted.
    // `folder` replaces the sample database folder (a database that has moved).
    void OpenDraft(const char* name = "draft.rtf", std::string folder = "")
    {
        std::string error;
        ASSERT_TRUE(doc().LoadRtfFile(DataFolder() + name, &error)) << error;
        MakeCitations(folder);
    }
    void MakeCitations(std::string folder = "")
    {
        if (folder.empty())
            folder = m_manager->DatabaseFolder();
        // Citations are written with field codes shown, as the add-in's commands write them.
        doc().fieldCodesShown = true;
        for (int story : {simword::kMain, simword::kFootnotes, simword::kEndnotes}) {
            doc().current = story;
            for (;;) {
                const auto& chars = doc().Cur().chars;
                std::string text;
                for (const simword::Char& c : chars)
                    text += c.ch;
                const size_t open = text.find("<<");
                if (open == std::string::npos)
                    break;
                const size_t close = text.find(">>", open);
                const std::string placeholder = text.substr(open + 2, close - open - 2);
                const size_t hash = placeholder.find('#');
                const std::string database = placeholder.substr(0, hash);
                const long id = atol(placeholder.c_str() + hash + 1);
                const std::string temporary = database.substr(0, database.size() - 4) + " #" + std::to_string(id);
                doc().Select(long(open), long(close + 2));
                WriteCitationFields(CCitation(CStyledText(("{" + temporary + "}").c_str()),
                                              CRecordKey(id, (folder + database).c_str()),
                                              CStyledText(temporary.c_str())));
            }
        }
        doc().fieldCodesShown = false;
        doc().current = simword::kMain;
        doc().Select(0, 0);
    }

    // Stores a set-up in the document, as an earlier run of the command would have.
    void StoreSetup(const char* style, int listOrder = 0)
    {
        CBibliographySetup setup;
        setup.m_outputStylePath = m_manager->Style(style).c_str();
        setup.m_referenceList.m_listOrder = listOrder;
        setup.m_citationFormat.m_inTextOrder = 0;
        WriteBibliographySetup(setup);
        host.log.clear();
    }

    // The sheet, confirmed as it opens (the user looks and presses OK).
    void ExpectSheetOk()
    {
        driver.Expect(Dialog(kSheet).Then([](DialogHandle sheet) { sheet.Ok(); }));
    }

    std::vector<CCitation> Citations(int story = simword::kMain)
    {
        return wordtest::ReadCitations(doc(), story);
    }
    // The text the reference-list bookmark covers.
    std::string ReferenceList()
    {
        simword::Bookmark mark;
        const CString name = doc().variables.count("LQRefListBookmark")
                                 ? CString(doc().variables["LQRefListBookmark"].c_str())
                                 : CString("LQRefList");
        if (!doc().GetBookmark(name.c_str(), mark))
            return "<no bookmark " + std::string(name.c_str()) + ">";
        std::string text = doc().VisibleText(mark.story, mark.start, mark.end);
        for (char& c : text)
            if (c == '\r')
                c = '\n';
        return text;
    }
};

TEST_F(GenerateBibliography, CitationsAreFormattedInPlaceAndTheListGoesToTheEndOfTheMainText)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs", 2);
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());

    const std::string text = Text();
    EXPECT_NE(text.find("Machines may think (Turing 1950); information has a measure (Shannon 1948)."),
              std::string::npos) << text;
    // Two citations with nothing between them: the second joins the first.
    EXPECT_NE(text.find("Structured programs (Dijkstra 1968; Dijkstra 1959) avoid goto."), std::string::npos)
        << text;
    EXPECT_NE(Text(simword::kFootnotes).find("(Watson & Crick 1953)"), std::string::npos)
        << Text(simword::kFootnotes);
    // A field whose citation data cannot be read is passed over in both passes, uncounted.
    EXPECT_NE(text.find("Evolution is old news {Damaged}."), std::string::npos) << text;
    // Record keys and temporary texts stay; the visible text is the manager's.
    const std::vector<CCitation> main = Citations();
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(main[0].m_record.m_recordId, 2);
    EXPECT_EQ(main[0].m_temporaryText.GetText(), "Computing #2");
    EXPECT_EQ(main[0].m_record.m_databasePath, m_manager->Database("Computing.lqd").c_str());

    // The list: after two new paragraph marks at the end of the main text, covered by the
    // bookmark, with the set-up's title, each cited record once, numbered, in author order.
    const std::string list = ReferenceList();
    EXPECT_EQ(list.rfind("Reference List\n1. Darwin, C. 1859. ", 0), 0u) << list;
    size_t at = 0;
    for (const char* entry : {"2. Dijkstra, E. W. 1959.", "3. Dijkstra, E. W. 1968.", "4. Shannon",
                              "5. Turing", "6. Watson, J. D., & Crick"}) {
        const size_t found = list.find(std::string("\n") + entry, at);
        EXPECT_NE(found, std::string::npos) << entry << " in " << list;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_NE(text.find("Evolution is old news {Damaged}.\n\n\n" + list.substr(0, 10)), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - list.size()), list);

    // The manager heard the set-up, every citation in document order, then gave them back.
    const std::string log = m_manager->CallLog();
    const std::regex order(
        "(.*;)?Format\\.Initialize;Format\\.SetBibliographySetup;(Format\\.AddCitation;){6}Format\\.Format;"
        "(Format\\.GetFormattedCitation;){6}Format\\.GetBibliography(;.*)?");
    EXPECT_TRUE(std::regex_match(log, order)) << log;
}

// A set-up that the user cancels changes nothing; one without citations says so; a document
// without any text ends quietly.
TEST_F(GenerateBibliography, CancelEmptyAndCitationlessDocumentsAreLeftAsTheyWere)
{
    struct Case {
        const char* name;
        bool draft;      // the draft, else plain text
        bool cancel;     // Cancel in the sheet
        bool noMessage;  // 22002 is not shown
    } cases[] = {
        {"cancel", true, true, true},
        {"no citations", false, false, false},
        {"no text", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        if (c.draft)
            OpenDraft();
        else if (std::string(c.name) == "no citations")
            doc().SetText(simword::kMain, "Nothing cited here.\n");
        StoreSetup("Numbered.lqs");
        const std::string before = doc().SaveRtf();
        const std::string storedSetup = doc().variables["LQ4SetupInfo"];
        driver.Expect(Dialog(kSheet).Then([&](DialogHandle sheet) { c.cancel ? sheet.Cancel() : sheet.Ok(); }));
        if (!c.noMessage)
            driver.Expect(Box(22002).Press(IDOK));
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(WithoutSetup(doc().SaveRtf()), WithoutSetup(before));
        if (c.cancel)
            EXPECT_EQ(doc().variables["LQ4SetupInfo"], storedSetup);
        const std::string log = m_manager->CallLog();
        EXPECT_EQ(Count(log, "Format.AddCitation"), 0) << log;
        EXPECT_EQ(Count(log, "Format.SetBibliographySetup"), c.cancel ? 0 : 1) << log;
        driver.ClearShown();
        m_manager.reset();
        m_manager = std::make_unique<ManagerSession>(Server::InProcess);
    }
}

TEST_F(GenerateBibliography, ASecondRunReplacesTheListWhereItStands)
{
    OpenDraft();
    StoreSetup("Numbered.lqs");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    const std::string first = Text();
    ASSERT_EQ(Count(first, "Reference List"), 1) << first;
    // The user writes on after the list; the list stays where it was.
    doc().Select(doc().stories[simword::kMain].Length(), doc().stories[simword::kMain].Length());
    doc().InsertText("\rAppendix follows.");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    const std::string second = Text();
    EXPECT_EQ(Count(second, "Reference List"), 1) << second;
    EXPECT_EQ(second, first + "\nAppendix follows.");
    // Numbered: superscript numbers in order of first citation.
    EXPECT_NE(second.find("Machines may think (1); information has a measure (2)."), std::string::npos) << second;
    // The insertion point stands just before the list, collapsed.
    EXPECT_EQ(doc().Cur().SelStart(), doc().Cur().SelEnd());
}

// The list is replaced only while its bookmark holds what the last run wrote there. A bookmark
// moved over the writer's text, or a list the writer edited, is kept as it stands and a new
// list goes to the end of the main text; a list from before lists were recorded is replaced.
TEST_F(GenerateBibliography, OnlyTheListTheLastRunWroteIsReplaced)
{
    struct Case {
        const char* name;
        std::function<void(simword::Document&)> change;
        const char* kept;  // the text that must stay, or nullptr
        int titles;        // how many list titles the main text shows after
        int keptIn = simword::kMain;
    };
    const Case cases[] = {
        {"the list as written", [](simword::Document&) {}, nullptr, 1},
        {"the bookmark moved over the writer's text",
         [](simword::Document& d) {
             std::string raw;
             for (const simword::Char& ch : d.stories[simword::kMain].chars)
                 raw += ch.ch;
             const long at = long(raw.find("avoid goto"));
             d.bookmarks[d.variables.at("LQRefListBookmark")] = {simword::kMain, at, at + 10};
         },
         "avoid goto", 2},
        {"the bookmark moved into a footnote",
         [](simword::Document& d) {
             d.bookmarks[d.variables.at("LQRefListBookmark")] = {simword::kFootnotes, 0, 10};
         },
         "On the double helix", 2, simword::kFootnotes},
        {"a word written into the list",
         [](simword::Document& d) {
             const simword::Bookmark list = d.bookmarks.at(d.variables.at("LQRefListBookmark"));
             d.current = simword::kMain;
             d.Select(list.start + 9, list.start + 9);
             d.InsertText(" (draft)");
         },
         "Reference (draft) List", 1},
        {"the list's record gone", [](simword::Document& d) { d.variables.erase("LQRefListCheck"); }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        OpenDraft();
        StoreSetup("Numbered.lqs");
        ExpectSheetOk();
        Run("LQ5GenerateBibliography");
        ASSERT_EQ(ReferenceList().rfind("Reference List\n", 0), 0u) << ReferenceList();
        c.change(doc());
        ExpectSheetOk();
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_TRUE(driver.MessageBoxes().empty());
        const std::string text = Text();
        EXPECT_EQ(Count(text, "Reference List"), c.titles) << text;
        if (c.kept)
            EXPECT_NE(Text(c.keptIn).find(c.kept), std::string::npos) << Text(c.keptIn);
        // The bookmark holds the new list, at the end of the main text.
        const std::string list = ReferenceList();
        EXPECT_EQ(list.rfind("Reference List\n", 0), 0u) << list;
        EXPECT_EQ(text.substr(text.size() - list.size()), list);
        // Run again with nothing changed: the new list is replaced where it stands.
        ExpectSheetOk();
        Run("LQ5GenerateBibliography");
        EXPECT_EQ(Text(), text);
    }
}

// A run that fails as it records its list leaves no record of the list before it: the next run
// replaces the new list where it stands rather than keeping it as the writer's.
TEST_F(GenerateBibliography, AListWhoseRecordFailedIsReplacedNextTime)
{
    OpenDraft();
    StoreSetup("Numbered.lqs");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    // Another style: the list the next run writes differs from the one recorded.
    StoreSetup("Author-Date.lqs", 2);
    host.onCall = [&](const simword::LoggedCall& call) {
        if (call.id == 0x814C && call.args.size() == 2 && call.args[0].text == "LQRefListCheck" &&
            !call.args[1].text.empty())
            host.Inject(0x814C, 1, simword::errBadArgument);
    };
    ExpectSheetOk();
    driver.Expect(lq5test::AnyBox().Press(IDOK));
    Run("LQ5GenerateBibliography");
    host.onCall = nullptr;
    EXPECT_TRUE(driver.AllSeen());
    ASSERT_EQ(Count(Text(), "Reference List"), 1) << Text();
    const std::string list = ReferenceList();
    driver.ClearShown();
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Count(Text(), "Reference List"), 1) << Text();
    EXPECT_EQ(ReferenceList(), list);
}

// The old list goes only once the new one stands after it: the manager failing to give the
// list, or Word failing to insert it, leaves the old list where it was.
TEST_F(GenerateBibliography, AFailedListReplacementKeepsTheOldList)
{
    for (const bool wordFails : {false, true}) {
        SCOPED_TRACE(wordFails ? "Word" : "manager");
        host.Reset();
        OpenDraft();
        StoreSetup("Numbered.lqs");
        ExpectSheetOk();
        Run("LQ5GenerateBibliography");
        const std::string list = ReferenceList();
        ASSERT_EQ(list.rfind("Reference List\n", 0), 0u) << list;
        if (wordFails)
            host.Inject(0x00A4, 1, simword::errBadArgument);
        else
            m_manager->SetFault("Format.GetBibliography", "dispexc");
        driver.ClearShown();
        ExpectSheetOk();
        driver.Expect(lq5test::AnyBox().Press(IDOK));
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(ReferenceList(), list);
        EXPECT_EQ(Count(Text(), "Reference List"), 1) << Text();
        m_manager->SetFault("Format.GetBibliography", "");
    }
}

// A Word failure while a citation is read ends the command with the error: passed over, it
// would be left out of the list, and in the second pass every later citation would take the
// formatted text of the one before it.
TEST_F(GenerateBibliography, AWordFailureWhileReadingACitationEndsTheCommand)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs");
    int reads = 0;
    host.onCall = [&](const simword::LoggedCall& call) {
        // The second citation read in the second pass (the first pass reads seven fields).
        if (call.id == 0x8015 && ++reads == 9)
            host.Inject(0x8015, 1, simword::errBadArgument);
    };
    ExpectSheetOk();
    driver.Expect(Box(std::string("Word API Error: ID = 1000.")).Press(IDOK));
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(Text().rfind("Machines may think (Turing 1950); information has a measure {Computing #3}.", 0), 0u)
        << Text();
    EXPECT_EQ(ReferenceList(), "<no bookmark LQRefList>");
}

TEST_F(GenerateBibliography, AnEmptyFileNameInsertsNothingButTheBookmarkIsAdded)
{
    OpenDraft();
    StoreSetup("Numbered.lqs");
    m_manager->SetFault("Format.GetBibliography", "nullbstr");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(ReferenceList(), "");
    const std::string text = Text();
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n") << text;
    EXPECT_EQ(Count(text, "Reference List"), 0);
}

// Every citation of a moved database is redirected after one question per database; the new
// paths join the recent databases. Cancel in the question or in the file dialog stops the
// command before anything is written.
TEST_F(GenerateBibliography, MovedDatabasesAreAskedForOncePerCommand)
{
    const std::string gone = "Z:\\moved away\\";
    struct Case {
        const char* name;
        int stopAt;  // 0 browse both; 1 Cancel in the first message; 2 Cancel in the file dialog
    } cases[] = {{"browse", 0}, {"cancel message", 1}, {"cancel file dialog", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        OpenDraft("draft.rtf", gone);
        StoreSetup("Author-Date.lqs");
        const std::string before = doc().SaveRtf();
        ExpectSheetOk();
        const std::string computing = m_manager->Database("Computing.lqd");
        const std::string sciences = m_manager->Database("Sciences.lqd");
        driver.Expect(Box(22019, {gone + "Computing.lqd"}).Buttons(MB_OKCANCEL).Press(c.stopAt == 1 ? IDCANCEL : IDOK));
        if (c.stopAt != 1)
            driver.Expect(lq5test::FileDialog("Open Database").Then([&](DialogHandle d) {
                c.stopAt == 2 ? d.Cancel() : d.ChooseFile(computing);
            }));
        if (c.stopAt == 0) {
            driver.Expect(Box(22019, {gone + "Sciences.lqd"}).Press(IDOK));
            driver.Expect(lq5test::FileDialog("Open Database").Then([&](DialogHandle d) { d.ChooseFile(sciences); }));
        }
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), c.stopAt == 0 ? 2u : 1u);
        driver.ClearShown();
        if (c.stopAt != 0) {
            EXPECT_EQ(WithoutSetup(doc().SaveRtf()), WithoutSetup(before));
            continue;
        }
        for (int story : {simword::kMain, simword::kFootnotes})
            for (const CCitation& citation : Citations(story))
                EXPECT_EQ(citation.m_record.m_databasePath.CompareNoCase(
                              (citation.m_temporaryText.GetText().Left(8) == "Sciences" ? sciences : computing).c_str()),
                          0)
                    << citation.m_record.m_databasePath.c_str();
        EXPECT_NE(Text().find("(Turing 1950)"), std::string::npos) << Text();
        const std::vector<std::string> recent = RecentDatabasesAfterRestart();
        ASSERT_GE(recent.size(), 2u);
        EXPECT_EQ(lstrcmpiA(recent[0].c_str(), sciences.c_str()), 0) << recent[0];
        EXPECT_EQ(lstrcmpiA(recent[1].c_str(), computing.c_str()), 0) << recent[1];
    }
}

// Each call of the first rewrite failing in turn, in pass 2 and in the path fix of pass 1: the
// citation stays as it was, nothing of its new form is left, and the error is shown once.
TEST_F(GenerateBibliography, AFailedRewriteLeavesTheCitationAsItWasAndIsReportedOnce)
{
    const std::string gone = "Z:\\moved away\\";
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "path fix" : "pass 2");
        auto open = [&] {
            host.Reset();
            OpenDraft("draft.rtf", moved ? gone : "");
            StoreSetup("Author-Date.lqs");
        };
        // Up to the first rewrite: the sheet, and for the moved database its question.
        auto dialogs = [&] {
            ExpectSheetOk();
            if (moved) {
                driver.Expect(Box(22019, {gone + "Computing.lqd"}).Press(IDOK));
                driver.Expect(lq5test::FileDialog("Open Database").Then([&](DialogHandle d) {
                    d.ChooseFile(m_manager->Database("Computing.lqd"));
                }));
            }
        };
        open();
        dialogs();
        if (moved) {
            driver.Expect(Box(22019, {gone + "Sciences.lqd"}).Press(IDOK));
            driver.Expect(lq5test::FileDialog("Open Database").Then([&](DialogHandle d) {
                d.ChooseFile(m_manager->Database("Sciences.lqd"));
            }));
        }
        Run("LQ5GenerateBibliography");
        ASSERT_TRUE(driver.AllSeen());
        const std::vector<size_t> calls = wordtest::FirstRewriteCalls(host.log);
        ASSERT_FALSE(calls.empty());
        for (size_t k : calls) {
            open();
            const std::string before = wordtest::SavedContent(doc());
            driver.ClearShown();
            dialogs();
            driver.Expect(Box(std::string("Word API Error: ID = 1000.")).Press(IDOK));
            wordtest::FailCall(host, k, simword::errBadArgument);
            Run("LQ5GenerateBibliography");
            host.onCall = nullptr;
            EXPECT_TRUE(driver.AllSeen()) << k;
            EXPECT_EQ(driver.MessageBoxes().size(), moved ? 2u : 1u) << k;
            EXPECT_EQ(wordtest::SavedContent(doc()), before) << k << ": " << Text();
        }
    }
}

// A list bookmark that holds citations (one that starts at the top, one a damaged variable
// names) is not the reference list: the command says so and changes nothing.
TEST_F(GenerateBibliography, AListBookmarkThatHoldsCitationsLeavesTheDocumentAsItWas)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named by the variable" : "from the top");
        host.Reset();
        OpenDraft();
        StoreSetup("Author-Date.lqs");
        const char* const name = named ? "Chapter" : "LQRefList";
        if (named) {
            const simword::FieldSpan second = doc().Fields(simword::kMain)[2];
            doc().bookmarks[name] = {simword::kMain, second.begin - 1, second.end + 2};
            doc().variables["LQRefListBookmark"] = name;
        } else {
            doc().bookmarks[name] = {simword::kMain, 0, 40};
        }
        const std::string before = wordtest::SavedContent(doc());
        driver.ClearShown();
        ExpectSheetOk();
        driver.Expect(Box(22092, {name}).Press(IDOK));
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(wordtest::SavedContent(doc()), before);
        EXPECT_EQ(Count(m_manager->CallLog(), "Format.AddCitation"), 0);
        EXPECT_EQ(host.screenUpdating, -1);
        EXPECT_FALSE(doc().fieldCodesShown);
    }
}

// A folder of the database's name is no database: it is asked for as a moved one, and Cancel
// stops the command with nothing written.
TEST_F(GenerateBibliography, AFolderIsNoDatabase)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "lq5 folder databases\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"Computing.lqd", "Sciences.lqd"})
        CreateDirectoryA((folder + name).c_str(), nullptr);
    OpenDraft("draft.rtf", folder);
    StoreSetup("Author-Date.lqs");
    const std::string before = doc().SaveRtf();
    ExpectSheetOk();
    driver.Expect(Box(22019, {folder + "Computing.lqd"}).Buttons(MB_OKCANCEL).Press(IDCANCEL));
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(WithoutSetup(doc().SaveRtf()), WithoutSetup(before));
    for (const char* name : {"Computing.lqd", "Sciences.lqd"})
        RemoveDirectoryA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

// Started in a header: the header is left first, then the main text and the notes are walked.
TEST_F(GenerateBibliography, StartedInAHeaderTheMainTextAndNotesAreWalked)
{
    OpenDraft();
    doc().SetText(simword::kHeader, "Draft paper");
    doc().current = simword::kHeader;
    doc().Select(2, 2);
    StoreSetup("Author-Date.lqs");
    doc().current = simword::kHeader;
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_NE(Text().find("(Turing 1950)"), std::string::npos) << Text();
    EXPECT_NE(Text(simword::kFootnotes).find("(Watson & Crick 1953)"), std::string::npos);
    EXPECT_EQ(Text(simword::kHeader), "Draft paper");
    EXPECT_NE(ReferenceList().find("Reference List"), std::string::npos);
    EXPECT_EQ(doc().current, int(simword::kMain));
    EXPECT_EQ(host.CallsOf(0x0280).size(), 1u);
}

// Citations only in footnotes: the main text is walked and nothing found there, then the
// footnotes.
TEST_F(GenerateBibliography, CitationsOnlyInFootnotes)
{
    doc().SetText(simword::kMain, "A text that cites in its notes.\n");
    doc().SetText(simword::kFootnotes, "See <<Computing.lqd#2>> and <<Computing.lqd#3>>.");
    MakeCitations();
    StoreSetup("Author-Date.lqs");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Text(simword::kFootnotes), "See (Turing 1950) and (Shannon 1948).");
    EXPECT_EQ(Text().rfind("A text that cites in its notes.\n\n\nReference List\n", 0), 0u) << Text();
}

// Notes of one kind only are walked as well, and a numbered style numbers the citations in
// story order: the footnotes before the endnotes.
TEST_F(GenerateBibliography, NotesOfEitherKindAreNumberedInStoryOrder)
{
    struct Case {
        const char* footnotes;
        const char* endnotes;
        const char* footnotesAfter;
        const char* endnotesAfter;
    } cases[] = {
        {"See <<Computing.lqd#2>>.", nullptr, "See (1).", nullptr},
        {nullptr, "Also <<Computing.lqd#3>>.", nullptr, "Also (1)."},
        {"See <<Computing.lqd#2>>.", "Also <<Computing.lqd#3>>.", "See (1).", "Also (2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footnotesAfter ? c.footnotesAfter : c.endnotesAfter);
        host.Reset();
        doc().SetText(simword::kMain, "A text that cites in its notes.\n");
        wordtest::SetNotes(doc(), c.footnotes, c.endnotes);
        MakeCitations();
        StoreSetup("Numbered.lqs");
        ExpectSheetOk();
        Run("LQ5GenerateBibliography");
        ASSERT_TRUE(driver.AllSeen());
        EXPECT_TRUE(driver.MessageBoxes().empty());
        if (c.footnotesAfter)
            EXPECT_EQ(Text(simword::kFootnotes), c.footnotesAfter);
        if (c.endnotesAfter)
            EXPECT_EQ(Text(simword::kEndnotes), c.endnotesAfter);
        const std::string list = ReferenceList();
        EXPECT_EQ(list.rfind(c.footnotes ? "Reference List\n1. Turing" : "Reference List\n1. Shannon", 0), 0u) << list;
        driver.ClearShown();
    }
}

// An automation error for one citation ends the command with the error reported once; a
// citation that showed nothing is first shown as its temporary text in braces.
TEST_F(GenerateBibliography, AFailedCitationIsMadeVisibleBeforeTheErrorIsReported)
{
    OpenDraft();
    // The first citation shows nothing (its text was deleted by hand).
    doc().fieldCodesShown = true;
    const simword::FieldSpan first = doc().Fields(simword::kMain)[0];
    doc().Select(first.begin, first.end + 1);
    WriteCitationFields(CCitation(CStyledText(), CRecordKey(2, m_manager->Database("Computing.lqd").c_str()),
                                  CStyledText("Computing #2")));
    doc().fieldCodesShown = false;
    ASSERT_EQ(Text().rfind("Machines may think ;", 0), 0u) << Text();
    StoreSetup("Author-Date.lqs");
    m_manager->SetFault("Format.AddCitation", "dispexc");
    ExpectSheetOk();
    driver.Expect(lq5test::AnyBox().Press(IDOK));
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(Text().rfind("Machines may think {Computing #2}; information has a measure {Computing #3}.", 0), 0u)
        << Text();
    const std::vector<CCitation> citations = Citations();
    ASSERT_FALSE(citations.empty());
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Computing #2");
    EXPECT_EQ(citations[0].m_record.m_recordId, 2);
    EXPECT_EQ(ReferenceList(), "<no bookmark LQRefList>");
}

// Pass 2 must meet the citations of pass 1: one more (pasted in meanwhile) ends the command
// with its message, before the reference list.
TEST_F(GenerateBibliography, MoreCitationsInTheSecondPassEndTheCommand)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs");
    const simword::FieldSpan first = doc().Fields(simword::kMain)[0];
    const std::vector<simword::Char> copy(doc().stories[simword::kMain].chars.begin() + first.begin,
                                          doc().stories[simword::kMain].chars.begin() + first.end + 1);
    bool pasted = false;
    host.onCall = [&](const simword::LoggedCall& call) {
        // The first citation written back in pass 2: a copy of it joins the end of the text.
        if (call.id == 0x00A6 && !pasted) {
            pasted = true;
            const long end = doc().stories[simword::kMain].Length();
            doc().Replace(simword::kMain, end, end, copy);
        }
    };
    ExpectSheetOk();
    driver.Expect(Box(22018).Press(IDOK));
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_TRUE(pasted);
    EXPECT_EQ(ReferenceList(), "<no bookmark LQRefList>");
    EXPECT_EQ(Count(m_manager->CallLog(), "Format.GetBibliography"), 0);
    // The citations met before the stop are rewritten.
    EXPECT_NE(Text().find("(Turing 1950)"), std::string::npos) << Text();
}

// The manager gives each formatted citation back by a 16-bit index: a document of as many
// citations as that index reaches is generated whole, and one more stops the command with its
// message before any citation is rewritten.
TEST_F(GenerateBibliography, CitationsBeyondTheManagersSixteenBitIndexStopTheCommandBeforeItWrites)
{
    StoreSetup("Author-Date.lqs");
    for (const int n : {CFormatDispatch::kMaxCitations, CFormatDispatch::kMaxCitations + 1}) {
        SCOPED_TRACE(n);
        const bool tooMany = n > CFormatDispatch::kMaxCitations;
        doc().SetText(simword::kMain, "<<Computing.lqd#2>>");
        MakeCitations();
        const simword::FieldSpan first = doc().Fields(simword::kMain)[0];
        const auto& chars = doc().stories[simword::kMain].chars;
        // Each copy after a blank, so that none joins the one before it.
        std::vector<simword::Char> copy(chars.begin() + first.begin, chars.begin() + first.end + 1);
        copy.insert(copy.begin(), simword::Char{' '});
        for (int i = 1; i < n; ++i) {
            const long end = doc().stories[simword::kMain].Length();
            doc().Replace(simword::kMain, end, end, copy);
        }
        const std::string before = Text();
        const size_t calls = m_manager->CallLog().size();
        ExpectSheetOk();
        if (tooMany)
            driver.Expect(Box(IDS_TOO_MANY_CITATIONS).Icon(MB_ICONEXCLAMATION).Press(IDOK));
        Run("LQ5GenerateBibliography");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), tooMany ? 1u : 0u);
        const std::string log = m_manager->CallLog().substr(calls);
        EXPECT_EQ(Count(log, "Format.AddCitation"), CFormatDispatch::kMaxCitations);
        if (tooMany) {
            EXPECT_EQ(Count(log, "Format.GetFormattedCitation"), 0);
            EXPECT_TRUE(Text() == before) << "the document changed";
            EXPECT_TRUE(doc().bookmarks.empty());
            continue;
        }
        EXPECT_EQ(Count(log, "Format.GetFormattedCitation"), n);
        const std::string text = Text();
        EXPECT_EQ(Count(text, "(Turing 1950)"), n);
        EXPECT_EQ(text.find("{Computing #2}"), std::string::npos);
        EXPECT_NE(ReferenceList().find("Turing"), std::string::npos);
    }
}

// Stop in the progress dialog during the second pass: the citations rewritten so far stay, the
// others keep their text, and the reference list is not touched.
TEST_F(GenerateBibliography, StopKeepsWhatWasRewrittenAndLeavesTheList)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs");
    bool stopped = false;
    host.onCall = [&](const simword::LoggedCall& call) {
        if (call.id == 0x00A6 && !stopped) {
            HWND progress = FindWindowA(nullptr, kProgress);
            ASSERT_NE(progress, nullptr);
            PostMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         LPARAM(GetDlgItem(progress, IDCANCEL)));
            stopped = true;
        }
    };
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Text().rfind("Machines may think (Turing 1950); information has a measure {Computing #3}.", 0), 0u)
        << Text();
    EXPECT_EQ(ReferenceList(), "<no bookmark LQRefList>");
    EXPECT_EQ(Count(m_manager->CallLog(), "Format.GetFormattedCitation"), 1);
}

// The RTF group that starts at `at` ("{..."), with its nested groups; escaped braces and
// backslashes do not count.
std::string RtfGroup(const std::string& rtf, size_t at)
{
    int depth = 0;
    for (size_t i = at; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}' && --depth == 0) {
            return rtf.substr(at, i - at + 1);
        }
    }
    return "";
}

// Word 7 saving a named document: saved after every hundredth citation of the second pass.
TEST_F(GenerateBibliography, OldWordSavesANamedDocumentEveryHundredCitations)
{
    // One citation written by the add-in, copied two hundred times in the document's RTF.
    doc().SetText(simword::kMain, "See <<Computing.lqd#2>>.\n");
    MakeCitations();
    const std::string one = doc().SaveRtf();
    const size_t field = one.find("{\\field");
    ASSERT_NE(field, std::string::npos);
    const std::string group = RtfGroup(one, field);
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "{See }" + group + "{. }";
    ASSERT_TRUE(doc().LoadRtf("{\\rtf1\\ansi " + body + "\\par}"));
    ASSERT_EQ(Citations().size(), 200u);

    host.versionText = "7.0";
    ASSERT_EQ(addin.Open(), 1);  // as Word 7 starts the add-in
    doc().fileName = "C:\\Papers\\Long draft.doc";
    StoreSetup("Numbered.lqs");
    ExpectSheetOk();
    Run("LQ5GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(host.saves, 2);
    EXPECT_EQ(Count(m_manager->CallLog(), "Format.GetFormattedCitation"), 200);
    EXPECT_EQ(Count(Text(), "See (1)."), 200);
}

}  // namespace
