// Behaviours of the insert commands and of Generate Bibliography seen from outside: the citation
// format the writer chose, a default database that has moved, the product commands that shape a
// new reference list, a document that changed between the two walks, and Stop while marked
// records go in.
#include "wp_commands_fixture.h"

#include "citemgr.h"
#include "storedsetup.h"
#include "wpres.h"

#include <algorithm>
#include <functional>
#include <regex>

using namespace lq5test;

namespace {

const char kSelectMatchingRecord[] = "Insert Citation: Select Matching Record";

// Stop in the progress dialog of this thread, as a click on it would.
BOOL CALLBACK PressStop(HWND hwnd, LPARAM)
{
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    if (strcmp(name, "#32770") == 0)
        PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

class Behaviours : public WPCommandTest {
protected:
    void Select(size_t from, size_t to)
    {
        doc().anchor = long(from);
        doc().pos = to;
    }
    std::string Shown() const { return std::regex_replace(host.doc.Render(), std::regex("\\{EAF6:\\d+\\}"), "{C}"); }
    std::vector<std::string> Log() const
    {
        std::vector<std::string> out;
        for (const simwp::LoggedCall& call : host.log)
            out.push_back(call.Describe());
        return out;
    }
    // Three citations as Insert Citation writes them, and the author-date set-up stored.
    void OpenDraft()
    {
        doc().Load("");
        const std::pair<long, const char*> cited[] = {{2, "Turing, 1950 #2"}, {3, "Shannon, 1948 #3"},
                                                      {12, "Lamport, 1978 #12"}};
        for (const auto& [id, temporary] : cited) {
            Type("Text ");
            Cite(CCitation(CStyledText(("{" + std::string(temporary) + "}").c_str()),
                           CRecordKey(id, Database("Computing.lqd").c_str()), CStyledText(temporary)));
        }
        StoreBibliographySetup(manager->Style("Author-Date.lqs"));
        host.log.clear();
    }
};

TEST_F(Behaviours, InsertCitationShowsTheDefaultFormatAndKeepsTheUnformattedTextAsTemporary)
{
    DialogDriver driver;
    UseDefaultCitationFormat(driver, 1);
    doc().Load("see Turing 1950 here");
    Select(4, 15);
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Shown(), "see [[Citation]>{#2}<]{C}| here");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 1u);
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "{#2}");
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    UseDefaultCitationFormat(driver, 0);  // the library keeps it for the tests that follow
}

TEST_F(Behaviours, AnExceptionInsideWordPerfectOrTheManagerReachesInsertCitationAsOneErrorMessage)
{
    struct Case {
        const char* where;
        std::function<void()> inject;
        const char* message;
        const char* recorded;  // the beginning of the one violation
    };
    const Case cases[] = {
        {"a product command", [this] { host.InjectException(2, 1); }, "Invalid parameter.",
         "an exception inside WordPerfect"},
        {"a manager member", [this] { manager->SetFault("Search.FormatCitation", "throw"); },
         "The citation manager met an internal error.", "Search member 3"},
        {"the manager's class object", [this] { manager->SetFault("Search.Create", "throw"); }, "",
         "Search.Create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        host.Reset();
        doc().settings = m_userSettings;
        doc().Load("see Turing 1950 here");
        Select(4, 15);
        c.inject();
        DialogDriver driver;
        driver.OnBox(AnyBox().Press(IDOK));
        Run("Lorvane5.InsertCitation");
        const std::vector<BoxRecord> boxes = driver.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        EXPECT_EQ(std::regex_replace(doc().Render(), std::regex("[|^]"), ""), "see Turing 1950 here")
            << "nothing lost";
        std::vector<std::string> recorded = host.violations;
        host.violations.clear();
        for (const std::string& v : citemgr::TakeViolations())
            recorded.push_back(v);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].rfind(c.recorded, 0), 0u) << recorded[0];
    }
}

TEST_F(Behaviours, AMovedDefaultDatabaseIsBrowsedForBeforeSearching)
{
    const std::string gone = "Z:\\nowhere\\Moved.lqd";
    const std::string computing = Database("Computing.lqd");
    {
        // The newest recent search, for Recall Last Search: a term given in the Insert Citation
        // dialog, whose one match goes in at once.
        DialogDriver driver;
        driver.Expect(Dialog(21001u).Then([](DialogHandle d) {
            d.SetText(1017, "Turing 1950");
            d.Ok();
        }));
        Run("Lorvane5.InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
    }
    struct Case {
        const char* command;
        bool browse;
    };
    const Case cases[] = {{"Insert Citation", true}, {"Insert Citation", false},
                          {"Recall Last Search", true}, {"Recall Last Search", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.browse ? ", browsed" : ", cancelled"));
        const bool insert = std::string(c.command) == "Insert Citation";
        SetRegString("Quillset", "Default Database", gone.c_str());
        const std::map<int, long> settings = doc().settings;
        host.doc = simwp::Document();  // no database stored in the document
        doc().settings = settings;
        doc().Load("Turing 1950");
        if (insert)
            Select(0, 11);
        manager->CallLog();
        DialogDriver driver;
        driver.Expect(Box(IDS_WP_DATABASE_MOVED, {gone}).Buttons(MB_OKCANCEL).Press(c.browse ? IDOK : IDCANCEL));
        if (c.browse) {
            driver.Expect(AnyBox().Then([&](DialogHandle d) { d.ChooseFile(computing); }));
            if (!insert)
                driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Then([](DialogHandle d) { d.Ok(); }));
        }
        const std::string before = manager->CallLog();
        Run(insert ? "Lorvane5.InsertCitation" : "Lorvane5.RecallLastSearch");
        EXPECT_TRUE(driver.AllSeen());
        const std::string calls = manager->CallLog().substr(before.size());
        if (c.browse) {
            // The search ran in the database chosen, which became the document's default.
            const std::vector<CCitation> citations = Citations();
            ASSERT_EQ(citations.size(), 1u);
            EXPECT_EQ(citations[0].m_record.m_databasePath, computing.c_str());
            EXPECT_EQ(GetReg("Quillset", "Default Database"), computing);
        } else {
            EXPECT_TRUE(Citations().empty());
            EXPECT_EQ(calls.find("Search.Search"), std::string::npos) << calls;
            EXPECT_EQ(GetReg("Quillset", "Default Database"), gone);
        }
    }
}

TEST_F(Behaviours, ANewReferenceListIsShapedAfterItsPasteAndTheEndIsShownAtItsBookmark)
{
    OpenDraft();
    DialogDriver driver;
    driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
    driver.Expect(Dialog(std::string("Bibliography Setup")).Then([](DialogHandle d) { d.Ok(); }));
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    const std::vector<std::string> log = Log();
    // The paste of the list (19), then the list's format, each once.
    const auto paste = std::find(log.begin(), log.end(), "19");
    ASSERT_NE(paste, log.end());
    ASSERT_GE(log.end() - paste, 5);
    EXPECT_EQ(std::vector<std::string>(paste + 1, paste + 5),
              (std::vector<std::string>{"168 W0", "167 J3FF0000000000000", "169 W0", "169 W0"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "168 W0"), 1);
    // The command ends by going to the list's bookmark and showing it.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "33324");
    EXPECT_EQ(log[log.size() - 2], "370 Q\"[RefList - Document1]\"");
}

TEST_F(Behaviours, ACitationAddedBetweenTheWalksEndsGenerateBibliographyWithItsMessage)
{
    OpenDraft();
    // Another citation appears at the end once the manager has formatted the first walk's.
    const auto off = std::find_if(doc().items.begin() + 5, doc().items.end(),
                                  [](const simwp::Element& e) { return e.kind == simwp::Element::DataCode; });
    ASSERT_NE(off, doc().items.end());
    const std::vector<simwp::Element> extra(doc().items.begin() + 5, off + 1);
    bool added = false;
    host.afterCall = [&](const simwp::LoggedCall&) {
        if (!added && manager->CallLog().find("Format.Format") != std::string::npos) {
            added = true;
            doc().items.Insert(doc().items.size(), extra.data(), extra.size());
        }
    };
    DialogDriver driver;
    driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
    driver.Expect(Dialog(std::string("Bibliography Setup")).Then([](DialogHandle d) { d.Ok(); }));
    driver.Expect(Box(22018).Buttons(MB_OK).Press(IDOK));
    Run("Lorvane5.GenerateBibliography");
    host.afterCall = nullptr;
    EXPECT_TRUE(added);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    // The citations of the first walk were updated; the list was not touched.
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 4u);
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "(Turing 1950)");
    EXPECT_EQ(citations[3].m_formattedText.GetText(), "{Turing, 1950 #2}");
    EXPECT_TRUE(doc().bookmarks.empty());
    EXPECT_EQ(manager->CallLog().find("GetBibliography"), std::string::npos);
    EXPECT_TRUE(IsWindowEnabled(host.window));
}

TEST_F(Behaviours, StopInInsertMarkedRecordsKeepsWhatWasWrittenAndSkipsTheRest)
{
    doc().Load("");
    manager->SetMarked("Computing.lqd#1;Computing.lqd#2;Computing.lqd#3;Computing.lqd#4");
    DialogDriver driver;
    driver.OnDialog(kProgressDialog, [](DialogHandle d) { d.KeepOpen(); });
    // Stop is pressed while the second record is written.
    int written = 0;
    host.afterCall = [&](const simwp::LoggedCall& call) {
        if (call.token != 1062 || ++written != 2)  // a data code written
            return;
        EnumThreadWindows(GetCurrentThreadId(), &PressStop, 0);
    };
    Run("Lorvane5.InsertMarked");
    host.afterCall = nullptr;
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(written, 2);
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 2u);
    EXPECT_EQ(citations[0].m_record.m_recordId, 1);
    EXPECT_EQ(citations[1].m_record.m_recordId, 2);
    EXPECT_TRUE(IsWindowEnabled(host.window));
}

// How far the finds of a command look, in characters and codes, as WordPerfect searches: from
// the selection's end forward or its start backward, to the match or to the end.
class FindDistance {
public:
    explicit FindDistance(simwp::Host& host) : m_host(host)
    {
        host.onCall = [this](const simwp::LoggedCall&) {
            m_start = m_host.doc.SelStart();
            m_end = m_host.doc.SelEnd();
        };
        host.afterCall = [this](const simwp::LoggedCall& call) {
            const simwp::Document& d = m_host.doc;
            if (call.token == kFindNext)
                total += (call.result == 0 ? d.SelEnd() : d.items.size()) - m_end;
            else if (call.token == kFindPrevious)
                total += m_start - (call.result == 0 ? d.SelStart() : 0);
        };
    }
    ~FindDistance()
    {
        m_host.onCall = nullptr;
        m_host.afterCall = nullptr;
    }
    size_t total = 0;

private:
    static constexpr uint16_t kFindNext = 33185, kFindPrevious = 33186;
    simwp::Host& m_host;
    size_t m_start = 0, m_end = 0;
};

TEST_F(Behaviours, ScanLooksNoFurtherPerLeftDelimiterThanTheLongestTextItCouldConvert)
{
    // Left delimiters that no right one follows for a long way, then a text to convert: each
    // of them ends at the same right delimiter, far away.
    SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
    for (const size_t gap : {1500u, 6000u}) {
        SCOPED_TRACE(gap);
        std::string text = "Text ";
        for (int i = 0; i < 30; ++i)
            text += "{" + std::string(30, 'x');
        text += std::string(gap, 'y') + " {Shannon} end";
        doc().Load("");
        Type(text);
        DialogDriver driver;
        driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
        driver.Expect(Dialog(21003u).Press(IDOK));
        driver.Expect(Box(61).Press(IDOK));
        size_t looked = 0;
        {
            FindDistance distance(host);
            Run("Lorvane5.ScanDocument");
            looked = distance.total;
        }
        EXPECT_TRUE(driver.AllSeen());
        // The same result as a search from each of them: only the last text converted.
        const std::string converted = doc().Text(0, doc().items.size());
        EXPECT_TRUE(converted == text.substr(0, text.size() - 14) + " {Shannon, 1948 #3} end")
            << converted.substr(converted.size() - 40);
        // The walk passes the document a few times, not once per left delimiter.
        EXPECT_LT(looked, 4 * text.size()) << looked;
    }
}

}  // namespace
