// The drivers against the simulated manager, through real COM: in this process, and in the
// manager's own process (its local server, started by COM).
#include "citation.h"
#include "citemgrdispatch.h"
#include "fieldnames.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Records every message box instead of showing it.
class TestApp : public CWinApp {
public:
    // Stands in for the framework's message box, so no test waits for a click. Answering IDOK lets
    // the caller go on as if the user had confirmed, and the text is kept for the test to compare.
    int DoMessageBox(LPCSTR text, UINT, UINT) override
    {
        shown.push_back(text);
        return IDOK;
    }
    // Texts in the order they were shown. The application object outlives each test, so SetUp
    // empties this list, and the failure test empties it again before each case.
    std::vector<std::string> shown;
};
// The framework finds the application through its single CWinApp object, so this global must exist
// before a test makes the framework show a message.
TestApp theApp;

std::string Text(const CStyledText& t) { return t.GetText().str(); }

// The styled text as "text" with [i]..[/i] and [sup]..[/sup] around styled runs.
std::string Marked(const CStyledText& t)
{
    // The runs carry only lengths, so pos adds them up to find where each one starts. "(Lamport et
    // al. 1982)" with runs of 9, 6 and 6 characters is cut at 0, 9 and 15 and gives "(Lamport
    // [i]et al.[/i] 1982)". A run with both styles gets [sup] outside [i].
    std::string out;
    int pos = 0;
    for (int i = 0; i < t.m_runs.GetSize(); ++i) {
        const CStyleRun& r = t.m_runs[i];
        std::string piece = t.m_text.Mid(pos, r.length).str();
        if (r.style & STYLE_ITALIC)
            piece = "[i]" + piece + "[/i]";
        if (r.style & STYLE_SUPERSCRIPT)
            piece = "[sup]" + piece + "[/sup]";
        out += piece;
        pos += r.length;
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they were written, without line-end translation. A file that
    // cannot be opened gives an empty string, which then fails the caller's comparisons.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 600 generated records, opened only when named.
std::string LargeDatabase() { return SamplesFolder() + "databases\\large\\Generated.lqd"; }

// Each TEST_P below runs once per Server value with a session of its own. Tests take their paths
// from that session, because the database and style folders differ between the two forms.
class CiteMgr : public testing::TestWithParam<Server> {
protected:
    // One local server for the whole suite: each test still starts from a reset manager.
    static void SetUpTestSuite()
    {
        // Created before the first session registers anything in this process, so COM starts the
        // local server. The reference held here keeps that server running between sessions,
        // sparing each test a new start.
        keepAlive = new COleDispatchDriver;
        if (!keepAlive->CreateDispatch(CLSID_CiteMgrSearch))
            ADD_FAILURE() << "the local server did not start";
    }
    static void TearDownTestSuite()
    {
        delete keepAlive;
        keepAlive = nullptr;
    }
    static inline COleDispatchDriver* keepAlive = nullptr;

    void SetUp() override
    {
        theApp.shown.clear();
        session = std::make_unique<ManagerSession>(GetParam());
    }
    void TearDown() override
    {
        // The locals of the test body are gone by now, so an object beyond the session's own
        // control object is a leaked reference. Out-of-process, keepAlive holds an object in the
        // same server as well, so a count of one would not fit there.
        if (GetParam() == Server::InProcess) {
            EXPECT_EQ(1, session->LiveObjects()) << "only the control object is left";
        }
        // Comes last, because the count above is asked over this session's connection.
        session.reset();
    }

    // Builds the key from the session's own folder, so that the same record can be named in both
    // forms of the manager.
    CRecordKey Key(long id, const char* database) { return CRecordKey(id, session->Database(database).c_str()); }

    std::unique_ptr<ManagerSession> session;
};

// Follows one citation from the search hit through both citation formats into an archive and back,
// so each step works on what the manager really answered in the step before.
TEST_P(CiteMgr, SearchFormatAndArchiveACitation)
{
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CMatchingRecordList results;
    search.Search("", "turing intelligence", results);
    ASSERT_EQ(1, results.GetSize());
    EXPECT_FALSE(results.m_tooManyMatches);
    // A copy, so the checks and the formatting below do not depend on the list that holds the
    // hits.
    const CMatchingRecord hit = results[0];
    EXPECT_EQ(2, hit.m_key.m_recordId);
    EXPECT_EQ(session->Database("Computing.lqd"), hit.m_key.m_databasePath.str());
    EXPECT_EQ("2", Text(hit.m_columns[MATCH_REFID]));
    EXPECT_EQ("Turing, A. M.", Text(hit.m_columns[MATCH_AUTHOR]));
    EXPECT_EQ("Computing Machinery and Intelligence", Text(hit.m_columns[MATCH_TITLE]));
    EXPECT_EQ("1950", Text(hit.m_columns[MATCH_DATE]));

    CRecordKey key = hit.m_key;
    const CStyledText visible = search.FormatCitation(CITATIONFORMAT_REFID, key, "turing intelligence");
    // The answer has 17 characters, braces included. Mid(1, 15) below cuts it to "Turing, 1950
    // #2", which is the text expected again after loading.
    const CStyledText unformatted = search.FormatCitation(CITATIONFORMAT_AUTHOR_DATE_REFID, key, "");
    EXPECT_EQ("{#2}", Text(visible));
    EXPECT_EQ("{Turing, 1950 #2}", Text(unformatted));
    ASSERT_TRUE(visible.IsValid());

    // The temporary text is the unformatted citation without its enclosing characters.
    CCitation citation(visible, key, unformatted.Mid(1, unformatted.GetLength() - 2));
    CMemFile file;
    {
        // The inner scope matters: the archive buffers its output and writes the rest to the file
        // when it is destroyed. Rewinding and loading before that could find the citation
        // incomplete.
        CArchive ar(&file, CArchive::store);
        citation.Serialize(ar);
    }
    file.SeekToBegin();
    CCitation loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    // IsDifferent compares the loaded citation with the stored one as a whole. The two checks
    // after it pin the actual text and path, so a pair that was equal but wrong would still be
    // noticed.
    EXPECT_FALSE(loaded.IsDifferent(citation));
    EXPECT_EQ("Turing, 1950 #2", Text(loaded.m_temporaryText));
    EXPECT_EQ(session->Database("Computing.lqd"), loaded.m_record.m_databasePath.str());
}

// One search with its expected hits. ids and databases run in parallel, one entry per hit in the
// order the manager answers, so a database is repeated when several of its records match.
struct SearchCase {
    const char* term;
    const char* database;  // file name in the database folder; "" for all open databases
    std::vector<long> ids;
    std::vector<const char*> databases;  // of each hit, by file name
};

TEST_P(CiteMgr, SearchTermsMatchAuthorsYearTitleAndKeywordsIgnoringCase)
{
    // Order counts in the expected lists. With all databases open, "#3" finds record 3 in both,
    // Computing.lqd first. Literals such as "\xfc" "ber" are split because b and e are hex digits,
    // which the escape would otherwise take in.
    const SearchCase cases[] = {
        {"#3", "Computing.lqd", {3}, {"Computing.lqd"}},
        {"#3", "", {3, 3}, {"Computing.lqd", "Sciences.lqd"}},
        {"#999", "", {}, {}},
        // The manager's own temporary text: its record number decides, the author and year
        // beside it only describe the record.
        {"Knuth, 1974 #8", "Computing.lqd", {8}, {"Computing.lqd"}},
        {"Knuth, 1974 #999", "Computing.lqd", {}, {}},
        {"Shannon, 1948 #2", "Computing.lqd", {2}, {"Computing.lqd"}},
        {"#Dijkstra 1968", "Computing.lqd", {5}, {"Computing.lqd"}},
        {"Dijkstra, 1968 #5 /pt \"see also\" /ft 'p. 5' /d /h", "Computing.lqd", {5}, {"Computing.lqd"}},
        // A scan for record IDs appends " /id" to each number, not read as text (19 is in every 19xx).
        {"19 /id", "Computing.lqd", {19}, {"Computing.lqd"}},
        {" 8 /id", "Computing.lqd", {8}, {"Computing.lqd"}},
        {"19 /id", "", {19, 19}, {"Computing.lqd", "Sciences.lqd"}},
        {"Parnas /id", "Computing.lqd", {}, {}},
        // Identifying text's own words: "and" between words and "et al." are not searched for,
        // nor the values of the modifiers.
        {"watson and crick", "", {1}, {"Sciences.lqd"}},
        {"lamport et al. 1982", "Computing.lqd", {13}, {"Computing.lqd"}},
        {"hoare /pt \"see also\" 1962 /h", "Computing.lqd", {26}, {"Computing.lqd"}},
        {"KNUTH 1974", "", {7, 8}, {"Computing.lqd", "Computing.lqd"}},
        {"einstein 1905", "Sciences.lqd", {4, 5, 6, 7}, {"Sciences.lqd", "Sciences.lqd", "Sciences.lqd", "Sciences.lqd"}},
        {"\xfc" "ber", "", {42, 5, 7, 9, 14},
         {"Computing.lqd", "Sciences.lqd", "Sciences.lqd", "Sciences.lqd", "Sciences.lqd"}},
        {"o'neil", "", {40}, {"Computing.lqd"}},
        {"\"world health organization\"", "", {20}, {"Sciences.lqd"}},
        {"\"organization health\"", "", {}, {}},
        {"l\xe9vi-strauss", "Sciences.lqd", {18}, {"Sciences.lqd"}},
        {"cryptography", "Computing.lqd", {14, 15}, {"Computing.lqd", "Computing.lqd"}},
        {"cryptography", "Sciences.lqd", {}, {}},
        {"", "", {}, {}},
    };
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    for (const SearchCase& c : cases) {
        // Adds the term and database to each failure message, since all cases share the same few
        // checks.
        SCOPED_TRACE(std::string(c.term) + " in " + (*c.database ? c.database : "all databases"));
        CMatchingRecordList results;
        // The temporary string from Database lives until the end of this whole statement, so its
        // c_str() stays valid during the call. Taking the pointer into a variable first would
        // leave it dangling.
        search.Search(*c.database ? session->Database(c.database).c_str() : "", c.term, results);
        std::vector<long> ids;
        std::vector<std::string> dbs, expectedDbs;
        for (int i = 0; i < results.GetSize(); ++i) {
            ids.push_back(results[i].m_key.m_recordId);
            dbs.push_back(results[i].m_key.m_databasePath.str());
        }
        // The table holds bare file names; the full paths are known only at run time, because they
        // depend on the session's folder.
        for (const char* name : c.databases)
            expectedDbs.push_back(session->Database(name));
        EXPECT_EQ(c.ids, ids);
        EXPECT_EQ(expectedDbs, dbs);
        EXPECT_FALSE(results.m_tooManyMatches);
    }
}

// Each term differs in case from the record or uses an accented letter or an apostrophe, so a
// wrong conversion on the way to the manager finds nothing, and a wrong one on the way back spoils
// the author or title.
TEST_P(CiteMgr, ApostrophesAndAccentedLettersTravelInTheAnsiCodePage)
{
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    // The escapes are single bytes of the ANSI code page. "G\xd6" "DEL" is written in two pieces
    // because D and E would otherwise be read as part of the hex escape.
    const struct {
        const char* term;
        const char* author;
        const char* title;
    } cases[] = {
        {"o'neil", "O'Neil, C.", "Weapons of Math Destruction: How Big Data Increases Inequality and Threatens Democracy"},
        {"G\xd6" "DEL", "G\xf6" "del, K.", "\xdc" "ber formal unentscheidbare S\xe4tze der Principia Mathematica und verwandter Systeme I"},
        {"d'a. w.", "Thompson, D'A. W.", "On Growth and Form"},
        {"parent\xe9", "L\xe9vi-Strauss, C.", "Les structures \xe9l\xe9mentaires de la parent\xe9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        CMatchingRecordList results;
        search.Search("", c.term, results);
        ASSERT_EQ(1, results.GetSize());
        EXPECT_EQ(c.author, Text(results[0].m_columns[MATCH_AUTHOR]));
        EXPECT_EQ(c.title, Text(results[0].m_columns[MATCH_TITLE]));
    }
}

TEST_P(CiteMgr, MoreThanFiveHundredHitsSetTheFlagWithoutRecords)
{
    // Named by its path in the samples folder for both forms, because it is not among the
    // databases that are open from the start.
    const std::string large = LargeDatabase();
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CMatchingRecordList results;
    search.Search(large.c_str(), "generated", results);
    EXPECT_TRUE(results.m_tooManyMatches);
    EXPECT_EQ(0, results.GetSize());
    // Reuses the list that has just been flagged, so this search must also clear the flag from the
    // one before, besides adding its single hit.
    search.Search(large.c_str(), "#17", results);
    EXPECT_FALSE(results.m_tooManyMatches);
    ASSERT_EQ(1, results.GetSize());
    EXPECT_EQ("Generated record number 17", Text(results[0].m_columns[MATCH_TITLE]));
}

// A database opened by its path is searched with the folder's until the manager is reset: a
// local server outlives the session that opened it.
TEST_P(CiteMgr, AResetClosesTheDatabasesOpenedByPath)
{
    const std::string large = LargeDatabase();
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CMatchingRecordList results;
    search.Search(large.c_str(), "#17", results);
    ASSERT_EQ(1, results.GetSize());
    // Searches all open databases for record 17 and counts the hits that come from the given one.
    // The comparison adds 1 or 0, so a result of 0 means that the database is not open or has no
    // such record.
    const auto hitsIn = [&](const std::string& path) {
        search.Search("", "#17", results);
        int n = 0;
        for (int i = 0; i < results.GetSize(); ++i)
            n += results[i].m_key.m_databasePath.str() == path;
        return n;
    };
    EXPECT_EQ(1, hitsIn(large));
    // The search object stays connected across the reset, so the next counts show a change in the
    // manager's open databases and not the effect of a new connection.
    session->Reset();
    EXPECT_EQ(0, hitsIn(large));
    // The folder's own database still answers, so the 0 above means that one database was closed,
    // not that searching stopped working.
    EXPECT_EQ(1, hitsIn(session->Database("Computing.lqd")));
}

TEST_P(CiteMgr, MarkedRecordsAndRecordPreview)
{
    // Marks are written as file#record and joined by semicolons. The third names a record that
    // does not exist, so only two keys are expected, in the order given here.
    session->SetMarked("Computing.lqd#13;Sciences.lqd#1;Sciences.lqd#999");
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CRecordKeyArray marked;
    search.GetMarkedRecords(marked);
    ASSERT_EQ(2, marked.GetSize());
    EXPECT_EQ(13, marked[0].m_recordId);
    EXPECT_EQ(session->Database("Computing.lqd"), marked[0].m_databasePath.str());
    EXPECT_EQ(1, marked[1].m_recordId);
    EXPECT_EQ(session->Database("Sciences.lqd"), marked[1].m_databasePath.str());

    CMemFile preview;
    CRecordKey key = marked[0];
    ASSERT_TRUE(search.GetRecordPreview(key, preview));
    // After a successful preview the file stands at its start, so a caller can read it at once
    // without seeking.
    EXPECT_EQ(0u, preview.GetPosition());
    // The length is passed explicitly, because the buffer of a memory file need not end with a
    // null character.
    const std::string rtf(reinterpret_cast<const char*>(preview.GetBuffer()), preview.GetLength());
    EXPECT_EQ(0u, rtf.find("{\\rtf1"));
    EXPECT_NE(std::string::npos, rtf.find("The Byzantine Generals Problem"));
    EXPECT_NE(std::string::npos, rtf.find("Lamport, L.; Shostak, R.; Pease, M."));

    // An unknown record answers FALSE and leaves the file as it was.
    CRecordKey missing = Key(999, "Computing.lqd");
    // A position other than 0 is chosen on purpose: a failed call that rewound the file would go
    // unnoticed if it had stood at the start already.
    preview.Seek(5, CFile::begin);
    const DWORD length = preview.GetLength();
    EXPECT_FALSE(search.GetRecordPreview(missing, preview));
    EXPECT_EQ(length, preview.GetLength());
    EXPECT_EQ(5u, preview.GetPosition());
}

// One citation as a document would hold it. adjacent says that it directly follows the citation
// before it, which lets the manager join the two into one group.
struct Cited {
    long id;
    const char* database;
    bool adjacent;
};

// Generate Bibliography's conversation: 1; 3; 2 per citation; 4; 5 per citation; 6.
struct Generated {
    std::vector<std::string> citations;  // marked as by Marked()
    // The contents of the bibliography file, not its path.
    std::string rtf;
};

// Runs the whole conversation for one style and checks the calls on the way. The final comparison
// covers the manager's complete log since the session began, so call this on a fresh session,
// once, before other calls to the manager.
Generated Generate(ManagerSession& session, const char* style, const std::vector<Cited>& cited)
{
    // The set-up takes the style's own settings over a short connection of its own...
    CBibliographySetup setup;
    setup.m_outputStylePath = session.Style(style).c_str();
    {
        // The scope ends the reader's connection before the bibliography's own one is opened,
        // which is why Initialize appears twice in the expected log.
        CFormatDispatch reader;
        EXPECT_TRUE(reader.Initialize());
        // Fills the setup's two settings records in place; SetBibliographySetup below then sends
        // them together with the style path.
        reader.LoadOutputStyle(setup.m_outputStylePath, setup.m_referenceList, setup.m_citationFormat);
    }
    // ...and the bibliography is made on one connection: 1; 3; 2 per citation; 4; 5 each; 6.
    CFormatDispatch format;
    EXPECT_TRUE(format.Initialize());
    format.SetBibliographySetup(setup, 0);
    for (const Cited& c : cited) {
        CRecordKey key(c.id, session.Database(c.database).c_str());
        format.AddCitation(key, "temporary", c.adjacent);
    }
    format.Format();
    Generated result;
    // Results are fetched by position, counted from 0 in the order of the AddCitation calls, and
    // only after Format, which has to see all citations before it can number or letter them.
    for (size_t i = 0; i < cited.size(); ++i)
        result.citations.push_back(Marked(format.GetFormattedCitation(short(i))));
    // The manager answers with the path of a file, so an empty path would mean that there is no
    // bibliography to read.
    const CString path = format.GetBibliography();
    EXPECT_FALSE(path.IsEmpty());
    result.rtf = ReadFile(path.str());

    // Builds the exact log for this number of citations. With one citation, the part after the
    // set-up reads AddCitation, Format, GetFormattedCitation, GetBibliography. Creating an object
    // leaves no entry here, although CallCount does count it.
    std::string order = "Format.Initialize;Format.LoadOutputStyle;Format.Initialize;Format.SetBibliographySetup";
    for (size_t i = 0; i < cited.size(); ++i)
        order += ";Format.AddCitation";
    order += ";Format.Format";
    for (size_t i = 0; i < cited.size(); ++i)
        order += ";Format.GetFormattedCitation";
    order += ";Format.GetBibliography";
    EXPECT_EQ(order, session.CallLog());
    return result;
}

TEST_P(CiteMgr, GenerateBibliographyInAnAuthorDateStyle)
{
    // Both Einstein papers are from 1905, so they get letters by title: "Ist die" sorts before
    // "Zur", which makes record 6 the a and record 4 the b, although 4 is cited first. Record 4
    // comes back at the end and must keep its letter.
    const Generated g = Generate(*session, "Author-Date.lqs",
                                 {{4, "Sciences.lqd", false},    // Einstein 1905, relativity
                                  {6, "Sciences.lqd", false},    // Einstein 1905, mass-energy
                                  {13, "Computing.lqd", false},  // Lamport, Shostak & Pease
                                  {15, "Computing.lqd", false},  // Diffie & Hellman
                                  {2, "Computing.lqd", true},    // Turing, next to the one before
                                  {4, "Sciences.lqd", false}});
    // The adjacent Turing citation shares the parentheses of the one before it: Diffie & Hellman
    // loses its closing parenthesis, and Turing starts with the separator instead of an opening
    // one.
    const std::vector<std::string> expected = {
        "(Einstein 1905b)", "(Einstein 1905a)", "(Lamport [i]et al.[/i] 1982)", "(Diffie & Hellman 1976",
        "; Turing 1950)", "(Einstein 1905b)"};
    EXPECT_EQ(expected, g.citations);

    // Sorted by author, year and title (leading articles and case aside), each record once.
    const char* order[] = {"Diffie, W., & Hellman, M. E. 1976.", "Einstein, A. 1905a. Ist die Tr\\'e4gheit",
                           "Einstein, A. 1905b. Zur Elektrodynamik", "Lamport, L., Shostak, R., & Pease, M. 1982.",
                           "Turing, A. M. 1950."};
    EXPECT_EQ(0u, g.rtf.find("{\\rtf1"));
    // The heading is the first mark. Each entry in the loop must lie after the mark before it, so
    // the loop checks the order as well as the presence of the entries.
    size_t at = g.rtf.find("References\\par");
    ASSERT_NE(std::string::npos, at);
    for (const char* entry : order) {
        // Looks from the start of the text and not from at, so an entry that is present but out of
        // order fails the comparison below instead of simply not being found.
        const size_t next = g.rtf.find(entry);
        EXPECT_NE(std::string::npos, next) << entry;
        EXPECT_GT(next, at) << entry;
        at = next;
    }
    EXPECT_NE(std::string::npos, g.rtf.find("{\\i Mind}"));
    // In RTF, \fi is the first-line indent and \li the left indent, both in twips. The pair -720
    // and 720 makes a hanging indent of half an inch.
    EXPECT_NE(std::string::npos, g.rtf.find("\\fi-720\\li720"));
}

TEST_P(CiteMgr, GenerateBibliographyInANumberedStyle)
{
    // Numbers follow the first appearance: Watson is 1, Franklin 2, the repeated Watson stays 1
    // and Lovelace becomes 3. The repeat must not use up a number of its own.
    const Generated g = Generate(*session, "Numbered.lqs",
                                 {{1, "Sciences.lqd", false},    // Watson & Crick
                                  {2, "Sciences.lqd", true},     // Franklin & Gosling, adjacent
                                  {1, "Sciences.lqd", false},
                                  {41, "Computing.lqd", false}});  // Lovelace
    // An adjacent citation begins with the separator inside its own superscript run, so "1" and
    // ",2" read as "1,2" when they stand side by side.
    const std::vector<std::string> expected = {"[sup]1[/sup]", "[sup],2[/sup]", "[sup]1[/sup]", "[sup]3[/sup]"};
    EXPECT_EQ(expected, g.citations);
    const size_t watson = g.rtf.find("1. Watson, J. D., & Crick, F. H. C. Molecular Structure");
    const size_t franklin = g.rtf.find("2. Franklin, R. E., & Gosling, R. G.");
    const size_t lovelace = g.rtf.find("3. Lovelace, A. A.");
    EXPECT_NE(std::string::npos, watson);
    EXPECT_LT(watson, franklin);
    EXPECT_LT(franklin, lovelace);
    EXPECT_NE(std::string::npos, g.rtf.find("Bibliography\\par"));
}

TEST_P(CiteMgr, LoadOutputStyleAnswersBothRecords)
{
    CFormatDispatch format;
    ASSERT_TRUE(format.Initialize());
    CReferenceListSettings list;
    CCitationFormatSettings citation;
    format.LoadOutputStyle(session->Style("Numbered.lqs").c_str(), list, citation);
    EXPECT_EQ("Bibliography", Text(list.m_title));
    // The order is 0 in this style, whose list follows the citations, and 2 in the author-date
    // style below, whose list is sorted by author.
    EXPECT_EQ(0, list.m_listOrder);
    EXPECT_EQ(1, list.m_numberReferences);
    EXPECT_EQ(". ", Text(list.m_suffix));
    EXPECT_EQ(360, list.m_hangingIndent);
    EXPECT_EQ("", Text(citation.m_prefix));
    EXPECT_EQ(",", Text(citation.m_separator));

    // Loads into the same two records, so each value from the numbered style has to be replaced.
    // The bare file name, without a folder, has to work here as well.
    format.LoadOutputStyle("Author-Date.lqs", list, citation);  // one of the manager's own
    EXPECT_EQ("References", Text(list.m_title));
    EXPECT_EQ(2, list.m_listOrder);
    EXPECT_EQ(0, list.m_numberReferences);
    EXPECT_EQ("(", Text(citation.m_prefix));
    EXPECT_EQ(")", Text(citation.m_suffix));
    EXPECT_EQ(1, citation.m_inTextOrder);
}

TEST_P(CiteMgr, FieldNamesLoad)
{
    CFieldNameTable table;
    ASSERT_TRUE(table.Load());
    // An assertion and not an expectation, because the lines below follow the pointer.
    ASSERT_NE(nullptr, table.m_header);
    EXPECT_STREQ("Author", table.m_header->GetName(1));
    EXPECT_STREQ("Title", table.m_header->GetName(3));
    EXPECT_STREQ("Research Notes", table.m_header->GetName(45));
    // A number past the last name answers an empty string, so callers can ask without knowing how
    // many names there are.
    EXPECT_STREQ("", table.m_header->GetName(46));
    ASSERT_EQ(4, table.m_items.GetSize());
    EXPECT_STREQ("Journal", table.m_items[0]->GetName(5));
    EXPECT_EQ(2, table.m_items[2]->m_id);
    // Load reports its failures in a message box, so an empty list shows that it met none.
    EXPECT_TRUE(theApp.shown.empty());
}

TEST_P(CiteMgr, InitializeGivesTheFrontBackToTheCallersWindow)
{
    // A real, visible window of this process is needed, because only such a window can be brought
    // to the front and then lose it.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    SetForegroundWindow(host);
    // Stops the test if the window could not come to the front, since nothing after this would
    // prove anything then.
    ASSERT_EQ(host, GetForegroundWindow());

    // A manager that comes to the front when it is created takes the front from the host...
    session->SetFault("Search.Create", "activate");
    {
        // The counter-check: a plain driver without Initialize must lose the front to the manager.
        // Without it, the last check could pass merely because the manager never took the front.
        COleDispatchDriver plain;
        ASSERT_TRUE(plain.CreateDispatch(CLSID_CiteMgrSearch));
        EXPECT_NE(host, GetForegroundWindow());
    }
    SetForegroundWindow(host);

    // ...and Initialize gives it back.
    session->SetFault("Search.Create", "activate");
    // Same fault and same starting window as before, so the only difference is that Initialize
    // does the creating.
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    // Checked while search is still connected, so the front came back through Initialize and not
    // through the manager closing.
    EXPECT_EQ(host, GetForegroundWindow());
    DestroyWindow(host);
}

// ------------------------------------------------------------------ failures

enum class Outcome { Refused, DispatchError, OleError, Memory, Archive, Success };

// One fault and the way it must surface. outcome decides which other fields count: hr is compared
// for OleError only, description for DispatchError only and report for Refused only. For the other
// outcomes, no message may have been shown.
struct FailureCase {
    const char* member;
    const char* fault;
    std::function<void(ManagerSession&)> call;
    Outcome outcome;
    HRESULT hr;               // of an OLE error
    const char* description;  // of a dispatch error
    std::string report;       // for Refused: the one message shown, empty for none
};

// Turns a FALSE from Initialize into a thrown Outcome, so that refusals and exceptions reach the
// failure test by the same route. The other helpers below that can be refused do the same.
void DoSearch(ManagerSession&)
{
    CSearchDispatch search;
    if (!search.Initialize())
        throw Outcome::Refused;
    CMatchingRecordList results;
    search.Search("", "shannon", results);
    // Checks the content too, so that the cases expected to succeed, such as "padded", prove that
    // the answer was read correctly. The runtime_error matches none of the failure test's handlers
    // and so fails the test.
    if (results.GetSize() != 1 || results[0].m_key.m_recordId != 3)
        throw std::runtime_error("the search did not answer Shannon's record");
}

// Also compares the text, so an answer that was damaged but still readable does not count as a
// success.
void DoFormatCitation(ManagerSession& s)
{
    CSearchDispatch search;
    if (!search.Initialize())
        throw Outcome::Refused;
    CRecordKey key(2, s.Database("Computing.lqd").c_str());
    if (Text(search.FormatCitation(0, key, "")) != "{Turing, 1950 #2}")
        throw std::runtime_error("wrong citation");
}

// The count of keys does not matter here: the faults on this member must surface as exceptions
// before keys is of any use.
void DoMarked(ManagerSession&)
{
    CSearchDispatch search;
    if (!search.Initialize())
        throw Outcome::Refused;
    CRecordKeyArray keys;
    search.GetMarkedRecords(keys);
}

// Makes a bibliography with a single citation, up to the point the case needs. A fault in an early
// step throws before the later ones run. bibliography may be null when the caller wants only the
// failure and not the path.
void DoFormatRun(ManagerSession& s, bool wantBibliography, std::string* bibliography = nullptr)
{
    CFormatDispatch format;
    if (!format.Initialize())
        throw Outcome::Refused;
    CBibliographySetup setup;
    setup.m_outputStylePath = s.Style("Author-Date.lqs").c_str();
    format.SetBibliographySetup(setup);
    CRecordKey key(2, s.Database("Computing.lqd").c_str());
    format.AddCitation(key, "Turing, 1950 #2", FALSE);
    format.Format();
    // One citation standing alone gets both parentheses and needs no letter after the year.
    if (Text(format.GetFormattedCitation(0)) != "(Turing 1950)")
        throw std::runtime_error("wrong formatted citation");
    if (wantBibliography) {
        const CString path = format.GetBibliography();
        if (bibliography)
            *bibliography = path.str();
    }
}

// Serves the faults of Format.Create and Format.Initialize as well, since loading a style needs
// nothing beyond a connection.
void DoLoadStyle(ManagerSession& s)
{
    CFormatDispatch format;
    if (!format.Initialize())
        throw Outcome::Refused;
    CReferenceListSettings list;
    CCitationFormatSettings citation;
    format.LoadOutputStyle(s.Style("Author-Date.lqs").c_str(), list, citation);
}

// Load catches the failures itself, shows the message and returns FALSE, so a case that uses this
// helper sees Refused plus a report instead of an exception.
void DoFieldNames(ManagerSession&)
{
    CFieldNameTable table;
    if (!table.Load())
        throw Outcome::Refused;
}

// The list object's count, read by a driver of its own.
void DoFieldCount(ManagerSession&)
{
    // Goes around CFieldNameTable, which would turn the error into a message. The same fault on
    // GetCount therefore gives an OLE error here and Refused through DoFieldNames.
    CFieldNameDispatch names;
    if (!names.Create())
        throw Outcome::Refused;
    LPDISPATCH list = nullptr;
    names.InvokeHelper(DISPID_FIELDNAMES_GETSUBOBJECT, DISPATCH_METHOD, VT_DISPATCH, &list,
                       reinterpret_cast<const BYTE*>(VTS_NONE));
    // Takes over the reference that the call returned and releases it on every way out, also when
    // the count below throws.
    COleDispatchDriver listDriver(list);
    // VT_I2 writes two bytes through the pointer, so the variable must be a short.
    short count = 0;
    listDriver.InvokeHelper(DISPID_FIELDLIST_GETCOUNT, DISPATCH_METHOD, VT_I2, &count,
                            reinterpret_cast<const BYTE*>(VTS_NONE));
}

// Calls that break the interface's forms, which the manager refuses.
void DoSearchWithANumber(ManagerSession&)
{
    COleDispatchDriver search;
    // A plain driver is used because CSearchDispatch offers no way to send arguments of the wrong
    // type.
    search.CreateDispatch(CLSID_CiteMgrSearch);
    COleVariant out;
    // The arguments travel through a variable list that is read by the type string, so VTS_I4
    // needs a long, hence 17L. The manager must refuse the number with DISP_E_TYPEMISMATCH.
    search.InvokeHelper(DISPID_SEARCH_SEARCH, DISPATCH_METHOD, VT_EMPTY, nullptr,
                        reinterpret_cast<const BYTE*>(VTS_I4 VTS_BSTR VTS_PVARIANT), 17L, "", &out);
}

void DoSearchAsProperty(ManagerSession&)
{
    COleDispatchDriver search;
    search.CreateDispatch(CLSID_CiteMgrSearch);
    BOOL ready = FALSE;
    // Asks for a property where the member is a method, so the same number that works as a call is
    // answered with DISP_E_MEMBERNOTFOUND.
    search.GetProperty(DISPID_SEARCH_INITIALIZE, VT_BOOL, &ready);
}

// The description the manager sends with its ordinary dispatch exception. The failure test also
// uses it to tell which exceptions must carry a help file and context.
const char* const kRefused = "The citation manager could not complete the request.";

// The message that the framework shows for an exception.
std::string ReportOf(const CException& e)
{
    // An exception without a text of its own falls back on the framework's string for unknown
    // errors, as the message box would.
    std::string text = e.GetErrorText().str();
    if (text.empty()) {
        CString fallback;
        fallback.LoadString(AFX_IDS_UNKNOWN_ERROR);
        text = fallback.str();
    }
    return text;
}

TEST_P(CiteMgr, EachFailureEndsInTheRightException)
{
    // These texts come from the system and the framework and can differ with the language, so they
    // are worked out at run time and not written into the table.
    const std::string notStarted = ReportOf(COleException(CO_E_SERVER_EXEC_FAILURE));
    const std::string shortArchive = ReportOf(CArchiveException(CArchiveException::endOfFile));
    const std::string notANumber = ReportOf(COleException(DISP_E_TYPEMISMATCH));
    // An empty text in report means that no message is expected, so a missing system text would
    // silently turn the not-started cases round.
    ASSERT_FALSE(notStarted.empty());
    // Each row sets one fault and names the call that meets it. An empty member sets no fault,
    // because there the call itself breaks the rules. "padded" and "lbound1" are unusual answers
    // that must still be read.
    const FailureCase cases[] = {
        {"Search.Create", "fail", DoSearch, Outcome::Refused, 0, nullptr, notStarted},
        {"Search.Initialize", "false", DoSearch, Outcome::Refused, 0, nullptr, ""},
        {"Format.Initialize", "false", DoLoadStyle, Outcome::Refused, 0, nullptr, ""},
        {"Format.Create", "fail", DoLoadStyle, Outcome::Refused, 0, nullptr, notStarted},
        {"Search.Search", "dispexc", DoSearch, Outcome::DispatchError, 0, kRefused},
        {"Search.Search", "dispexc-nodesc", DoSearch, Outcome::DispatchError, 0, ""},
        {"Search.Search", "dispexc-deferred", DoSearch, Outcome::DispatchError, 0,
         "The citation manager reports a deferred error."},
        {"Search.Search", "efail", DoSearch, Outcome::OleError, E_FAIL},
        {"Search.Search", "eoom", DoSearch, Outcome::OleError, E_OUTOFMEMORY},
        {"Search.Search", "empty", DoSearch, Outcome::OleError, E_INVALIDARG},
        {"Search.Search", "wrongtype", DoSearch, Outcome::OleError, E_INVALIDARG},
        {"Search.Search", "zero", DoSearch, Outcome::Archive},
        {"Search.Search", "truncated", DoSearch, Outcome::Archive},
        {"Search.Search", "padded", DoSearch, Outcome::Success},
        {"Search.Search", "lbound1", DoSearch, Outcome::Success},
        {"Search.FormatCitation", "truncated", DoFormatCitation, Outcome::Archive},
        {"Search.FormatCitation", "dispexc", DoFormatCitation, Outcome::DispatchError, 0, kRefused},
        {"Search.GetMarkedRecords", "empty", DoMarked, Outcome::OleError, E_INVALIDARG},
        {"Search.GetMarkedRecords", "eoom", DoMarked, Outcome::OleError, E_OUTOFMEMORY},
        {"Format.SetBibliographySetup", "efail", [](ManagerSession& s) { DoFormatRun(s, false); },
         Outcome::OleError, E_FAIL},
        {"Format.GetFormattedCitation", "wrongtype", [](ManagerSession& s) { DoFormatRun(s, false); },
         Outcome::OleError, E_INVALIDARG},
        {"Format.GetBibliography", "dispexc-nodesc", [](ManagerSession& s) { DoFormatRun(s, true); },
         Outcome::DispatchError, 0, ""},
        {"Format.LoadOutputStyle", "truncated", DoLoadStyle, Outcome::Archive},
        {"FieldList.GetCount", "wrongtype", DoFieldCount, Outcome::OleError, DISP_E_TYPEMISMATCH},
        {"FieldList.GetCount", "wrongtype", DoFieldNames, Outcome::Refused, 0, nullptr, notANumber},
        {"", "", DoSearchWithANumber, Outcome::OleError, DISP_E_TYPEMISMATCH},
        {"", "", DoSearchAsProperty, Outcome::OleError, DISP_E_MEMBERNOTFOUND},
        {"FieldNames.Create", "fail", DoFieldNames, Outcome::Refused, 0, nullptr, notStarted},
        {"FieldList.GetHeaderSet", "truncated", DoFieldNames, Outcome::Refused, 0, nullptr, shortArchive},
        {"FieldList.GetHeaderSet", "dispexc-nodesc", DoFieldNames, Outcome::Refused, 0, nullptr, ""},
        {"FieldList.GetSet", "dispexc", DoFieldNames, Outcome::Refused, 0, nullptr, kRefused},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.fault);
        // All cases share one test and one session, so messages from the case before must not be
        // counted for this one.
        theApp.shown.clear();
        if (*c.member)
            session->SetFault(c.member, c.fault);
        // Stands unless a handler below changes it: a call that returns normally is a success.
        Outcome outcome = Outcome::Success;
        HRESULT hr = S_OK;
        std::string description;
        try {
            c.call(*session);
        } catch (Outcome o) {
            // A helper throws this by value when it was refused, so unlike the framework's
            // exceptions it needs no Delete.
            outcome = o;
        } catch (COleDispatchException* e) {
            outcome = Outcome::DispatchError;
            description = e->m_strDescription.str();
            EXPECT_EQ(1001, e->m_wCode);
            EXPECT_EQ("Lorvane", e->m_strSource.str());
            // Only the ordinary error is checked for its help file and context; the variants
            // without a description or with a deferred one are not.
            if (!description.empty() && description == kRefused) {
                EXPECT_EQ("Lorvane5.hlp", e->m_strHelpFile.str());
                EXPECT_EQ(4711u, e->m_dwHelpContext);
            }
            // The framework throws pointers, so each handler frees its exception through Delete
            // once it has read the fields it needs.
            e->Delete();
        } catch (COleException* e) {
            outcome = Outcome::OleError;
            hr = e->m_sc;
            e->Delete();
        } catch (CMemoryException* e) {
            // No row expects this. It is here so that E_OUTOFMEMORY arriving as a memory
            // exception, instead of an OLE error, shows up as a wrong outcome.
            outcome = Outcome::Memory;
            e->Delete();
        } catch (CArchiveException* e) {
            outcome = Outcome::Archive;
            // Data that is cut short must be reported as the end of the file and not as some other
            // archive error.
            EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
            e->Delete();
        }
        // Compared as integers, so that a failure prints plain numbers.
        EXPECT_EQ(int(c.outcome), int(outcome));
        if (c.outcome == Outcome::OleError) {
            EXPECT_EQ(c.hr, hr);
        }
        if (c.outcome == Outcome::DispatchError) {
            EXPECT_EQ(c.description, description);
        }
        if (c.outcome == Outcome::Refused) {
            // An empty report expects an empty list and not a list with one empty text: a refusal
            // through a FALSE answer shows nothing at all.
            const std::vector<std::string> expected =
                c.report.empty() ? std::vector<std::string>() : std::vector<std::string>{c.report};
            EXPECT_EQ(expected, theApp.shown);
        } else {
            // When the exception reaches the caller, the driver must not have shown a message as
            // well, or the user would see the failure twice.
            EXPECT_TRUE(theApp.shown.empty());
        }
    }
}

// A call's failure as the client sees it: the status of a COM error, S_OK without one.
HRESULT StatusOf(const std::function<void()>& call)
{
    // Turns an exception into a value, so that several calls in a row can be compared line by
    // line. Other framework exceptions become E_UNEXPECTED, which matches none of the expected
    // codes.
    try {
        call();
    } catch (COleException* e) {
        // The code is copied out first, because Delete frees the exception that holds it.
        const HRESULT hr = e->m_sc;
        e->Delete();
        return hr;
    } catch (CException* e) {
        e->Delete();
        return E_UNEXPECTED;
    }
    return S_OK;
}

TEST_P(CiteMgr, TheNthCallFailsWhateverItsMemberAndADisconnectedServerStaysGone)
{
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CRecordKey key = Key(2, "Computing.lqd");
    const auto format = [&] { search.FormatCitation(0, key, ""); };
    // Creation and Initialize are counted; control members are not.
    EXPECT_EQ(2, session->CallCount());
    // Counted from now: the first call passes, the second fails and the third passes again, so
    // this kind of fault strikes once and leaves the connection usable.
    session->FailCall(2, "efail");
    EXPECT_EQ(S_OK, StatusOf(format));
    EXPECT_EQ(E_FAIL, StatusOf(format));
    EXPECT_EQ(S_OK, StatusOf(format));
    // Two calls before and three since, so a call that fails is counted like one that succeeds.
    EXPECT_EQ(5, session->CallCount());

    // Unlike the fault above, this one lasts: the second call fails too, although only the first
    // was chosen. The session's control connection still answers and can set further faults.
    session->FailCall(1, "disconnected");
    EXPECT_EQ(RPC_E_DISCONNECTED, StatusOf(format));
    EXPECT_EQ(RPC_E_DISCONNECTED, StatusOf(format));
    // A new connection reaches a new server.
    CSearchDispatch again;
    ASSERT_TRUE(again.Initialize());
    EXPECT_EQ(S_OK, StatusOf([&] { again.FormatCitation(0, key, ""); }));
    search.ReleaseDispatch();

    // A creation counts as a call, so this fault hits the next CreateDispatch. The result is the
    // same code as for a server that does not start.
    session->FailCall(1, "disconnected");
    COleDispatchDriver starting;
    COleException error;
    EXPECT_FALSE(starting.CreateDispatch(CLSID_CiteMgrSearch, &error));
    EXPECT_EQ(CO_E_SERVER_EXEC_FAILURE, error.m_sc);
    // The connection that worked a moment ago is lost with the server, although the fault struck
    // another client's creation.
    EXPECT_EQ(RPC_E_DISCONNECTED, StatusOf([&] { again.FormatCitation(0, key, ""); }));
}

TEST_P(CiteMgr, NullBibliographyPathIsEmptyAndShortHeaderBlockGivesEmptyNames)
{
    session->SetFault("Format.GetBibliography", "nullbstr");
    // Starts with a text that no manager would send, so an empty result proves that the path was
    // really assigned.
    std::string path = "not set";
    DoFormatRun(*session, true, &path);
    EXPECT_EQ("", path);

    session->SetFault("FieldList.GetHeaderSet", "shortblock");
    CFieldNameTable table;
    // A header block that ends early is no failure: Load still succeeds, and the names that are
    // missing stay empty.
    ASSERT_TRUE(table.Load());
    // The last name in the short block. From 11 on the names are empty, including 45, which has a
    // name in the full block.
    EXPECT_STREQ("Number", table.m_header->GetName(10));
    EXPECT_STREQ("", table.m_header->GetName(11));
    EXPECT_STREQ("", table.m_header->GetName(45));
}

INSTANTIATE_TEST_SUITE_P(Server, CiteMgr, testing::Values(Server::InProcess, Server::OutOfProcess),
                         [](const testing::TestParamInfo<Server>& info) {
                             // Becomes the end of each test's name, so it must be unique for each
                             // value and may hold only letters, digits and underscores.
                             return info.param == Server::InProcess ? "InProcess" : "OutOfProcess";
                         });

}  // namespace
