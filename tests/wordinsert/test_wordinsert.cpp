// Insert Citation, Recall Last Search and Insert Marked References run as Word runs them, through
// their exports, over the sample databases; dialogs and message boxes are answered as a user
// would answer them.
#include "fixture.h"

#include "regfixture.h"

#include <functional>
#include <map>
#include <string>

using inserttest::FindGrid;
using inserttest::PressKey;
using lq5test::Box;
using lq5test::Dialog;
using lq5test::DialogHandle;

namespace {

// The Select Matching Record dialog of Insert Citation (the Scan Document one has Ignore).
lq5test::Expectation SelectRecordDialog()
{
    return Dialog(std::string("Insert Citation: Select Matching Record"));
}

constexpr UINT kInsertCitationDlg = 21003;
constexpr int kIdentifyingText = 1017;
constexpr int kItemCount = 1020;

// Tests that run against the manager in both its forms.
class BothServers : public inserttest::InsertTest, public testing::WithParamInterface<Server> {
protected:
    BothServers() : InsertTest(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Manager, BothServers, testing::Values(Server::InProcess, Server::OutOfProcess),
                         [](const testing::TestParamInfo<Server>& info) {
                             return info.param == Server::InProcess ? "InProcess" : "OutOfProcess";
                         });

using Insert = inserttest::InsertTest;

TEST_P(BothServers, OneMatchIsInsertedAtOnceInPlaceOfTheSelectionAndBecomesTheLastSearch)
{
    SetText("As shown by Shannon, information has a measure.\n");
    Select("Shannon");
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Text(), "As shown by {Shannon, 1948 #3}, information has a measure.\n");
    ExpectCitations({{Key("Computing.lqd", 3), "Shannon"}});
    ExpectLastSearch("Shannon", 1);
    // The insertion point stands after the citation, in the text.
    EXPECT_EQ(doc().Cur().SelStart(), doc().Cur().SelEnd());
    EXPECT_EQ(doc().Cur().chars[size_t(doc().Cur().SelStart())].ch, ',');
}

TEST_P(BothServers, SeveralMatchesAreOfferedAndTheChosenOnesInsertedInDisplayOrder)
{
    SetText("Dijkstra wrote on goto and on graphs.\n");
    Select("Dijkstra");
    driver.Expect(SelectRecordDialog().Then([](DialogHandle d) {
        EXPECT_FALSE(d.Has(IDIGNORE));
        EXPECT_EQ(d.GetText(kItemCount), "2 items in list");
        EXPECT_EQ(d.GetText(kIdentifyingText), "Dijkstra");
        PressKey(FindGrid(d.hwnd()), VK_DOWN, true);  // both rows
        d.Ok();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "{Dijkstra, 1968 #5}{Dijkstra, 1959 #6} wrote on goto and on graphs.\n");
    ExpectCitations({{Key("Computing.lqd", 5), "Dijkstra"}, {Key("Computing.lqd", 6), "Dijkstra"}});
    ExpectLastSearch("Dijkstra", 2);
}

TEST_P(BothServers, MarkedRecordsAreInsertedTenWithoutAQuestion)
{
    SetText("Marked: .\n");
    SelectRange(8, 8);
    std::string marked;
    std::vector<std::pair<CRecordKey, std::string>> expected;
    for (int id = 1; id <= 10; ++id) {
        marked += (id > 1 ? ";" : "") + std::string("Computing.lqd#") + std::to_string(id);
        expected.push_back({Key("Computing.lqd", id), ""});
    }
    m_manager->SetMarked(marked.c_str());
    // Should the progress window show (a slow run), it is left to itself.
    driver.OnDialog("Insert Marked Records", [](DialogHandle d) { d.KeepOpen(); });
    Run("LQ5InsertMarkedReferences");
    for (const lq5test::BoxRecord& box : driver.MessageBoxes())
        ADD_FAILURE() << "message: " << box.text;
    ExpectCitations(expected);
    EXPECT_EQ(Text().rfind("Marked: {Turing, 1936 #1}{Turing, 1950 #2}", 0), 0u) << Text();
}

// An exception inside the manager's own code never reaches Word: a member answers the
// automation error of a failed member, the class object a failed creation, and an object's last
// Release answers as it would have. Insert Citation shows that error once or, for Release,
// nothing and writes its citation; the manager records the exception, leaks nothing and goes on
// serving.
TEST_P(BothServers, AnExceptionInsideTheManagerIsAnErrorAnswerAndTheManagerServesOn)
{
    struct Case {
        const char* member;
        const char* message;   // null: none
        bool written;          // the citation
        const char* recorded;  // the beginning of what the manager records
        const char* failing = nullptr;  // a member failing first, with a deferred error
    };
    const Case cases[] = {
        {"Search.Search", "The citation manager met an internal error.", false, "Search member 2"},
        {"Search.Create", "", false, "Search.Create"},  // the framework's text of E_UNEXPECTED
        {"Search.Release", nullptr, true, "Search.Release"},
        // The fill-in of a deferred error, called by the client in-process: an error without a
        // text, which the add-in leaves to the manager to have shown.
        {"Error.FillDeferred", nullptr, false, "Error.FillDeferred", "Search.Search"},
    };
    const std::string text = "As shown by Shannon, information has a measure.\n";
    m_manager->TakeViolations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        SetText(text);
        Select("Shannon");
        if (c.failing)
            m_manager->SetFault(c.failing, "dispexc-deferred");
        m_manager->SetFault(c.member, "throw");
        driver.ClearShown();
        if (c.message)
            driver.Expect(lq5test::AnyBox().Press(IDOK));
        Run("LQ5InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
        const std::vector<lq5test::BoxRecord> boxes = driver.MessageBoxes();
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        }
        EXPECT_EQ(Text(), c.written ? "As shown by {Shannon, 1948 #3}, information has a measure.\n" : text);
        std::vector<std::string> recorded;
        ASSERT_NO_THROW(recorded = m_manager->TakeViolations()) << "the manager's process has ended";
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].rfind(c.recorded, 0), 0u) << recorded[0];
        EXPECT_EQ(m_manager->LiveObjects(), 1) << "only the control object is left";
        ResetManager();
    }
}

// Each command writes its citations under its own settings (the screen frozen, field codes
// shown, Word's options set), whatever the user's are, and gives the user's back afterwards.
TEST_F(Insert, CitationsAreWrittenUnderTheInsertionSettingsAndTheUsersComeBack)
{
    const std::map<std::pair<int, int>, short> mine = {
        {{0x00E0, 657}, 1}, {{0x00E0, 304}, 0}, {{0x00C5, 208}, 1},
        {{0x00C5, 673}, 1}, {{0x00CB, 54}, 1}, {{0x00CC, 39}, 0}};
    const std::map<std::pair<int, int>, short> writing = {
        {{0x00E0, 657}, 0}, {{0x00E0, 304}, 1}, {{0x00C5, 208}, 0},
        {{0x00C5, 673}, 0}, {{0x00CB, 54}, 0}, {{0x00CC, 39}, 1}};
    struct Case {
        const char* command;
        std::function<void()> arrange;
    } cases[] = {
        {"LQ5InsertCitation", [&] { Select("Shannon"); }},
        {"LQ5RecallLastSearch",
         [&] { driver.Expect(SelectRecordDialog().Then([](DialogHandle d) { d.Ok(); })); }},
        {"LQ5InsertMarkedReferences", [&] { m_manager->SetMarked("Computing.lqd#3"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetText("As shown by Shannon, information has a measure.\n");
        SelectRange(12, 12);
        host.dialogFields = mine;
        doc().fieldCodesShown = false;
        c.arrange();
        int fieldsWritten = 0;
        host.onCall = [&](const simword::LoggedCall& call) {
            if (call.id != 0x00A6)
                return;
            ++fieldsWritten;
            EXPECT_EQ(host.screenUpdating, 0);
            EXPECT_TRUE(doc().fieldCodesShown);
            for (const auto& [field, value] : writing)
                EXPECT_EQ(host.dialogFields[field], value) << field.first << "/" << field.second;
        };
        Run(c.command);
        host.onCall = nullptr;
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(fieldsWritten, 2);
        EXPECT_EQ(Written().size(), 1u);
        EXPECT_EQ(host.dialogFields, mine);
        EXPECT_FALSE(doc().fieldCodesShown);
        EXPECT_EQ(host.screenUpdating, -1);
    }
}

TEST_F(Insert, ElevenMarkedRecordsAskFirst)
{
    SetText("Marked: .\n");
    SelectRange(8, 8);
    std::string marked;
    std::vector<std::pair<CRecordKey, std::string>> expected;
    for (int id = 20; id <= 30; ++id) {
        marked += (id > 20 ? ";" : "") + std::string("Computing.lqd#") + std::to_string(id);
        expected.push_back({Key("Computing.lqd", id), ""});
    }
    const std::string question = "Are you sure you want to insert 11 marked records as in-text citations?";
    driver.OnDialog("Insert Marked Records", [](DialogHandle d) { d.KeepOpen(); });

    m_manager->SetMarked(marked.c_str());
    const std::string before = Saved();
    driver.Expect(Box(question).Icon(MB_ICONQUESTION).Buttons(MB_YESNO).Press(IDNO));
    Run("LQ5InsertMarkedReferences");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);

    driver.Expect(Box(question).Press(IDYES));
    Run("LQ5InsertMarkedReferences");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations(expected);
}

// A Word error in the middle: the citations before it stay, Word's settings are restored and
// the error is reported once.
TEST_F(Insert, AWordErrorWhileWritingKeepsTheCitationsBeforeIt)
{
    SetText("Marked: .\n");
    SelectRange(8, 8);
    m_manager->SetMarked("Computing.lqd#1;Computing.lqd#2;Computing.lqd#3");
    driver.OnDialog("Insert Marked Records", [](DialogHandle d) { d.KeepOpen(); });
    host.Inject(0x00A6, 3, 1000);  // the second citation's QUOTE field
    driver.Expect(Box("Word API Error: ID = 1000.").Press(IDOK));
    Run("LQ5InsertMarkedReferences");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations({{Key("Computing.lqd", 1), ""}});
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_EQ(FindWindowA(nullptr, "Insert Marked Records"), nullptr);
    EXPECT_NE(IsWindowEnabled(host.mainWindow), FALSE);
}

TEST_F(Insert, StopInTheProgressWindowSkipsTheRemainingMarkedRecords)
{
    SetText("Marked: .\n");
    SelectRange(8, 8);
    m_manager->SetMarked("Computing.lqd#1;Computing.lqd#2;Computing.lqd#3;Computing.lqd#4");
    // The user presses Stop while the first citation is written.
    bool stopped = false;
    host.onCall = [&](const simword::LoggedCall& call) {
        if (call.id != 0x00A6 || stopped)
            return;
        HWND progress = FindWindowA("#32770", "Insert Marked Records");
        ASSERT_NE(progress, nullptr);
        SendMessageA(progress, WM_COMMAND, IDCANCEL, 0);
        stopped = true;
    };
    Run("LQ5InsertMarkedReferences");
    host.onCall = nullptr;
    ASSERT_TRUE(stopped);
    ExpectCitations({{Key("Computing.lqd", 1), ""}});
    EXPECT_EQ(FindWindowA("#32770", "Insert Marked Records"), nullptr);
}

TEST_F(Insert, NoMarkedRecordsSaySo)
{
    SetText("Marked: .\n");
    const std::string before = Saved();
    driver.Expect(Box(76).Press(IDOK));
    Run("LQ5InsertMarkedReferences");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
}

TEST_F(Insert, NoMatchShowsTheMessageAndThenTheInsertCitationDialog)
{
    SetText("See Zzyzx here.\n");
    Select("Zzyzx");
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "Zzyzx");
        d.SetText(kIdentifyingText, "Codd");
        d.Ok();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "See {Codd, 1970 #4} here.\n");
    ExpectCitations({{Key("Computing.lqd", 4), "Codd"}});
}

TEST_F(Insert, MoreThan500MatchesAreRefusedAndTheInsertCitationDialogAsksAgain)
{
    const std::string large = LargeDatabase();
    doc().variables["LQ4DatabaseDefault"] = large;
    SetText("Many generated records.\n");
    Select("generated");
    driver.Expect(Box(22000).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "generated");
        d.SetText(kIdentifyingText, "#42");
        d.Ok();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    ASSERT_EQ(Written().size(), 1u) << Text();
    ExpectCitations({{CRecordKey(42, large.c_str()), "#42"}});
    EXPECT_EQ(doc().variables["LQ4DatabaseDefault"], large);
}

TEST_F(Insert, TermsAreSplitAtSemicolonsAndAnEmptyTermIsSearchedLikeAnyOther)
{
    SetText("Shannon;;Codd\n");
    Select("Shannon;;Codd");
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "");
        d.SetText(kIdentifyingText, "Wirth");
        d.Ok();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations({{Key("Computing.lqd", 3), "Shannon"},
                     {Key("Computing.lqd", 37), "Wirth"},
                     {Key("Computing.lqd", 4), "Codd"}});
    EXPECT_EQ(Text(), "{Shannon, 1948 #3}{Wirth, 1971 #37}{Codd, 1970 #4}\n");
}

// Cancel in the dialog of a later term drops the records chosen for the earlier ones.
TEST_F(Insert, CancelPartWayWritesNothing)
{
    struct Case {
        const char* text;
        bool insertDialog;     // the dialog that is cancelled: Insert Citation, else Select
        const char* shownText; // the term it was opened for
    };
    const Case cases[] = {
        // A ";" inside quotes does not split; the term keeps its quotes.
        {"Shannon;\"Zz;yy\";Codd", true, "\"Zz;yy\""},
        {"Shannon;Dijkstra;Codd", false, "Dijkstra"},
        {"Codd; Zzyzx", true, " Zzyzx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(std::string("Before ") + c.text + " after.\n");
        Select(c.text);
        const std::string before = Saved();
        if (c.insertDialog)
            driver.Expect(Box(22001).Press(IDOK));
        driver.Expect((c.insertDialog ? Dialog(kInsertCitationDlg) : SelectRecordDialog()).Then([&](DialogHandle d) {
            EXPECT_EQ(d.GetText(kIdentifyingText), c.shownText);
            d.Cancel();
        }));
        Run("LQ5InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(Insert, AParagraphMarkAtTheEndOfTheSelectionStaysOutOfIt)
{
    SetText("Codd\nNext paragraph.\n");
    SelectRange(0, 5);
    Run("LQ5InsertCitation");
    EXPECT_EQ(Text(), "{Codd, 1970 #4}\nNext paragraph.\n");

    // A paragraph mark alone is no identifying text: the dialog asks for one.
    SetText("Alone\n\nText.\n");
    SelectRange(6, 7);
    const std::string before = Saved();
    driver.Expect(Dialog(kInsertCitationDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "");
        d.Cancel();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
}

// A user who has used the Sciences database before.
class InsertWithRecentDatabase : public inserttest::InsertTest {
protected:
    void Arrange() override
    {
        lq5test::SetRegString("Application Settings\\Recent Databases", "file1", Database("Sciences.lqd").c_str());
    }
    // The manager's folders are known before the session starts.
    std::string Database(const char* name) const
    {
        return m_server == Server::InProcess ? SamplesFolder() + "databases\\" + name
                                             : std::string("C:\\Program Files\\Lorvane 5\\Database\\") + name;
    }
};

TEST_F(InsertWithRecentDatabase, NothingSelectedOpensTheDialogAndItsDatabaseBecomesTheDocumentsDefault)
{
    SetText("Evolution .\n");
    SelectRange(10, 10);
    const std::string sciences = Database("Sciences.lqd");
    driver.Expect(Dialog(kInsertCitationDlg).Then([&](DialogHandle d) {
        for (int i = 0; i < d.ComboCount(1032); ++i)
            if (d.ComboItem(1032, i).find("Sciences") != std::string::npos)
                d.SelectCombo(1032, i);
        EXPECT_NE(d.GetText(1032).find("Sciences"), std::string::npos) << d.GetText(1032);
        d.SetText(kIdentifyingText, "Darwin");
        d.Ok();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations({{Key("Sciences.lqd", 3), "Darwin"}});
    EXPECT_EQ(doc().variables["LQ4DatabaseDefault"], sciences);
    EXPECT_EQ(lq5test::GetReg("Quillset", "Default Database"), sciences);
}

TEST_F(Insert, TheDefaultCitationFormatGivesTheVisibleText)
{
    lq5test::SetRegDword("Quillset", "Default Citation Format", 1);
    RestartAddin();
    SetText("Codd\n");
    Select("Codd");
    Run("LQ5InsertCitation");
    EXPECT_EQ(Text(), "{#4}\n");
    m_citationFormat = 1;
    ExpectCitations({{Key("Computing.lqd", 4), "Codd"}});
}

// ---- Recall Last Search

class Recall : public inserttest::InsertTest {
protected:
    void Arrange() override { lq5test::SetRegString("Quillset\\Recent Searches", "01", "Thompson"); }
};

TEST_F(Recall, BeforeAnySearchTheNewestRecentSearchIsSearchedInTheDefaultDatabase)
{
    SetText("Text .\n");
    SelectRange(5, 5);
    driver.Expect(SelectRecordDialog().Then([](DialogHandle d) {
        EXPECT_FALSE(d.Has(IDIGNORE));
        EXPECT_EQ(d.GetText(kIdentifyingText), "Thompson");
        EXPECT_EQ(d.GetText(kItemCount), "3 items in list");
        PressKey(FindGrid(d.hwnd()), VK_DOWN);  // the second row, sorted by Ref ID: 17, 22, 45
        d.Ok();
    }));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations({{Key("Computing.lqd", 22), "Thompson"}});
    ExpectLastSearch("Thompson", 3);
}

TEST_F(Recall, AfterASearchTheStoredRecordsComeBackUnlessTheDefaultDatabaseChanged)
{
    SetText("Hoare 1969 and .\n");
    Select("Hoare 1969");
    Run("LQ5InsertCitation");
    ASSERT_EQ(Written().size(), 1u);
    const CRecordKey hoare = Key("Computing.lqd", 10);

    // Another default database: the newest recent search ("Thompson", as the user left it) is
    // searched there.
    const std::string sciences = Database("Sciences.lqd");
    doc().variables["LQ4DatabaseDefault"] = sciences;
    driver.Expect(SelectRecordDialog().Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "Thompson");
        EXPECT_EQ(d.GetText(kItemCount), "1 items in list");
        d.Ok();
    }));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    const CRecordKey thompson = Key("Sciences.lqd", 17);
    ExpectCitations({{hoare, "Hoare 1969"}, {thompson, "Thompson"}});

    // The stored search is shown again without searching: a search would fail here.
    m_manager->SetFault("Search.Search", "efail");
    driver.Expect(SelectRecordDialog().Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), "Thompson");
        EXPECT_EQ(d.GetText(kItemCount), "1 items in list");
        d.Ok();
    }));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    ExpectCitations({{hoare, "Hoare 1969"}, {thompson, "Thompson"}, {thompson, "Thompson"}});
    ResetManager();

    // Cancel writes nothing.
    const std::string before = Saved();
    driver.Expect(SelectRecordDialog().Press(IDCANCEL));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
}

TEST_F(Insert, RecallWithNothingToRecallShowsAnEmptyList)
{
    SetText("Text .\n");
    SelectRange(5, 5);
    const std::string before = Saved();
    driver.Expect(SelectRecordDialog().Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kItemCount), "0 items in list");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        d.Cancel();
    }));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
}

// ---- refusals: each shows its message or stays silent, and the document is unchanged

TEST_F(Insert, ASelectionOfMoreThan1024CharactersIsRefused)
{
    SetText(std::string(1100, 'x') + "\n");
    for (const char* command : {"LQ5InsertCitation", "LQ5RecallLastSearch"}) {
        SelectRange(0, 1025);
        const std::string before = Saved();
        driver.Expect(Box(22009).Press(IDOK));
        Run(command);
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(Saved(), before);
    }
    // Exactly 1024 characters are searched.
    SelectRange(0, 1024);
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(kIdentifyingText), std::string(1024, 'x'));
        d.Cancel();
    }));
    Run("LQ5InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
}

TEST_F(Insert, ASelectionInTheReferenceListIsRefusedByEachCommand)
{
    SetText("Body Codd.\n[[LQRefList: References\nCodd, E. F. (1970)\n]]");
    m_manager->SetMarked("Computing.lqd#4");
    for (const char* command : {"LQ5InsertCitation", "LQ5RecallLastSearch", "LQ5InsertMarkedReferences"}) {
        Select("Codd", 1);
        const std::string before = Saved();
        driver.Expect(Box(22011).Press(IDOK));
        Run(command);
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(Insert, ASelectionInsideACitationIsRefusedByEachCommand)
{
    SetText("See Codd and Shannon here.\n");
    Select("Codd");
    Run("LQ5InsertCitation");
    Select("Shannon");
    Run("LQ5InsertCitation");
    ASSERT_EQ(Written().size(), 2u);
    // Positions in the main text: the first citation's QUOTE field and what follows it.
    const simword::FieldSpan quote = doc().Fields(simword::kMain)[0];
    const long after = quote.end + 1;
    m_manager->SetMarked("Computing.lqd#4");
    struct Case {
        const char* what;
        long start, end;
        bool refused;
    };
    const Case cases[] = {
        {"insertion point in the visible text", quote.sep + 3, quote.sep + 3, true},
        {"selection inside the visible text", quote.sep + 2, quote.sep + 6, true},
        {"selection from the text into the citation", after - 3, after + 2, true},
        {"selection from before the citation into it", quote.begin - 2, quote.sep + 2, true},
    };
    for (const Case& c : cases) {
        for (const char* command : {"LQ5InsertCitation", "LQ5RecallLastSearch", "LQ5InsertMarkedReferences"}) {
            SCOPED_TRACE(c.what);
            SelectRange(c.start, c.end);
            const std::string before = Saved();
            driver.Expect(Box(22016).Press(IDOK));
            Run(command);
            EXPECT_TRUE(driver.AllSeen());
            EXPECT_EQ(Saved(), before);
            // The user's selection is as it was.
            EXPECT_EQ(doc().Cur().SelStart(), c.start);
            EXPECT_EQ(doc().Cur().SelEnd(), c.end);
        }
    }
    // Right after a citation, or around a whole one, is outside: a citation goes in there.
    SelectRange(after, after);
    Run("LQ5InsertMarkedReferences");
    ASSERT_EQ(Written().size(), 3u);
    EXPECT_EQ(Text(), "See {Codd, 1970 #4}{Codd, 1970 #4} and {Shannon, 1948 #3} here.\n");
    // "See " and the whole first citation, replaced by the marked record.
    SelectRange(0, doc().Fields(simword::kMain)[0].end + 1);
    driver.ClearShown();
    Run("LQ5InsertMarkedReferences");
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Text(), "{Codd, 1970 #4}{Codd, 1970 #4} and {Shannon, 1948 #3} here.\n");
    EXPECT_EQ(Written().size(), 3u);
}

TEST_F(Insert, AManagerThatCannotStartOrRefusesEndsTheCommand)
{
    struct Case {
        const char* member;
        const char* kind;
        bool message;  // creation failures are reported; a refusal is the manager's own business
    };
    const Case cases[] = {
        {"Search.Create", "fail", true},
        {"Search.Initialize", "false", false},
    };
    SetText("Codd\n");
    for (const Case& c : cases) {
        for (const char* command : {"LQ5InsertCitation", "LQ5RecallLastSearch", "LQ5InsertMarkedReferences"}) {
            SCOPED_TRACE(std::string(c.member) + " " + c.kind);
            m_manager->SetMarked("Computing.lqd#4");
            Select("Codd");
            const std::string before = Saved();
            m_manager->SetFault(c.member, c.kind);
            driver.ClearShown();
            if (c.message)
                driver.Expect(lq5test::AnyBox().Press(IDOK));
            Run(command);
            EXPECT_TRUE(driver.AllSeen());
            EXPECT_EQ(driver.Shown().size(), c.message ? 1u : 0u);
            EXPECT_EQ(Saved(), before);
            ResetManager();
        }
    }
}

}  // namespace
