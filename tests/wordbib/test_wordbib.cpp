// Generate Bibliography run as Word runs it, through its export, over a small draft whose
// citations point into the sample databases; the set-up sheet and the messages are answered as
// a user would answer them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bibsetuppages.h"
#include "citation.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "settings.h"
#include "simword.h"
#include "support.h"
#include "wordapi.h"
#include "worddocvars.h"
#include "wordbib.h"
#include "wordfields.h"

using lq5test::Box;
using lq5test::Dialog;
using lq5test::DialogHandle;

namespace {

const char kSheet[] = "Configure Bibliography";
const char kProgress[] = "Generating Bibliography...";

std::string DataFolder()
{
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/tests/wordbib/data/";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class GenerateBibliography : public lq5test::RegistryTest {
protected:
    void SetUp() override
    {
        lq5test::RegistryTest::SetUp();
        host.Start();
        host.Reset();
        IsWordAfter7 = TRUE;
        try {
            m_manager = std::make_unique<ManagerSession>(Server::InProcess);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        for (int i = 0; i < theRecentDatabases.GetSize(); ++i)
            theRecentDatabases[i].Empty();
        driver.OnDialog(kProgress, [](DialogHandle d) { d.KeepOpen(); });
    }
    void TearDown() override
    {
        host.onCall = nullptr;
        for (const std::string& v : host.violations)
            ADD_FAILURE() << "host: " << v;
        EXPECT_FALSE(WDWordAPIException::IsAlive());
        m_manager.reset();
        lq5test::RegistryTest::TearDown();
    }

    simword::Host& host = simword::Host::Get();
    simword::Document& doc() { return host.doc; }

    // Opens the draft and turns each "<<Database.lqd#n>>" into a citation of that record as the
    // add-in writes one: the temporary text "Database #n", shown in braces until formatted.
    // `folder` replaces the sample database folder (a database that has moved).
    void OpenDraft(const char* name = "draft.rtf", std::string folder = "")
    {
        std::string error;
        ASSERT_TRUE(doc().LoadRtfFile(DataFolder() + name, &error)) << error;
        if (folder.empty())
            folder = m_manager->DatabaseFolder();
        // Citations are written with field codes shown, as the add-in's commands write them.
        doc().fieldCodesShown = true;
        for (int story : {simword::kMain, simword::kFootnotes}) {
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

    std::string Text(int story = simword::kMain) const { return host.doc.Render(story); }
    std::vector<CCitation> Citations(int story = simword::kMain)
    {
        std::vector<CCitation> out;
        const auto& chars = doc().stories[story].chars;
        const std::string prefix = std::string(" ") + g_strAddinFieldText.c_str() + " ";
        for (const simword::FieldSpan& f : doc().Fields(story)) {
            std::string code;
            for (long i = f.begin + 1; i < (f.sep >= 0 ? f.sep : f.end); ++i)
                code += chars[size_t(i)].ch;
            if (code.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string data = code.substr(prefix.size());
            if (!data.empty() && data.back() == ' ')
                data.pop_back();
            CCitation citation;
            FieldTextToObject(data.c_str(), citation);
            out.push_back(citation);
        }
        return out;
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

    std::unique_ptr<ManagerSession> m_manager;
    lq5test::DialogDriver driver;
};

TEST_F(GenerateBibliography, CitationsAreFormattedInPlaceAndTheListGoesToTheEndOfTheMainText)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs", 2);
    ExpectSheetOk();
    LQ5GenerateBibliography();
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
    // Record keys and temporary texts stay; the visible text is the manager's.
    const std::vector<CCitation> main = Citations();
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(main[0].m_record.m_recordId, 2);
    EXPECT_EQ(main[0].m_temporaryText.GetText(), "Computing #2");
    EXPECT_EQ(main[0].m_record.m_databasePath, m_manager->Database("Computing.lqd").c_str());

    // The list: after two new paragraph marks at the end of the main text, covered by the
    // bookmark, each cited record once in author order. (The simulated Word inserts a file's
    // bytes as they are, so the list shows as its rich text.)
    const std::string list = ReferenceList();
    EXPECT_NE(list.find("Reference List"), std::string::npos) << list;
    for (const char* author : {"Darwin", "Dijkstra", "Shannon", "Turing", "Watson"})
        EXPECT_NE(list.find(author), std::string::npos) << author << " in " << list;
    EXPECT_LT(list.find("Darwin"), list.find("Turing"));
    EXPECT_NE(text.find("Evolution is old news.\n\n\n" + list.substr(0, 10)), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - list.size()), list);

    // The manager heard the set-up, every citation in document order, then gave them back.
    const std::string log = m_manager->CallLog();
    const std::regex order(
        "(.*;)?Format\\.Initialize;Format\\.SetBibliographySetup;(Format\\.AddCitation;){6}Format\\.Format;"
        "(Format\\.GetFormattedCitation;){6}Format\\.GetBibliography(;.*)?");
    EXPECT_TRUE(std::regex_match(log, order)) << log;
}

}  // namespace
