// Insert Citation, Recall Last Search and Insert Marked Records run by their command ids through
// the library, in the simulated WordPerfect with the simulated citation manager, dialogs driven
// as a user would.
#include "wp_commands_fixture.h"

#include <algorithm>
#include <regex>

using namespace lq5test;

namespace {

// The Select Matching Record dialog is known by its caption (its template lives in the grid pane).
const char kSelectMatchingRecord[] = "Insert Citation: Select Matching Record";
// This dialog is recognised by its resource id, unlike the one above.
constexpr UINT kInsertCitationDialog = 21001;

class InsertCitation : public WPCommandTest {
protected:
    // Positions count document elements, and a style's opening code is one element. The caret ends
    // at `to`; equal values give a plain insertion point. In rendered text the caret shows as |
    // and the start of a selection as ^.
    void Select(size_t from, size_t to)
    {
        doc().anchor = long(from);
        doc().pos = to;
    }
    // The body with each data code's payload length left out.
    std::string Shown() const { return std::regex_replace(host.doc.Render(), std::regex("\\{EAF6:\\d+\\}"), "{C}"); }
};

TEST_F(InsertCitation, OneMatchIsWrittenAtOnceAsAStyleAndAVersion1DataCode)
{
    doc().Load("see Turing 1950 here");
    // "see " takes positions 0 to 3 and the term has 11 characters, so 4 to 15 selects exactly
    // "Turing 1950".
    Select(4, 15);
    DialogDriver driver;
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Shown(), "see [[Citation]>{Turing, 1950 #2}<]{C}| here");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 1u);
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "{Turing, 1950 #2}");
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    EXPECT_EQ(citations[0].m_record.m_recordId, 2);
    EXPECT_EQ(citations[0].m_record.m_databasePath, Database("Computing.lqd").c_str());
    // Kind 0x8000, then the citation archive's magic and version 1.
    const auto code = std::find_if(doc().items.begin(), doc().items.end(),
                                   [](const simwp::Element& e) { return !e.Payload().empty(); });
    // Stops the test before the end iterator is dereferenced when no data code was written.
    ASSERT_NE(code, doc().items.end());
    // The bytes are little-endian: 00 80 reads as 0x8000, four bytes of magic follow, and 01 00 is
    // version 1. The version therefore begins at offset 6.
    EXPECT_EQ(std::vector<uint8_t>(code->Payload().begin(), code->Payload().begin() + 8),
              (std::vector<uint8_t>{0x00, 0x80, 0x11, 0x05, 0x91, 0x19, 0x01, 0x00}));
    // An unchanged database is not saved.
    EXPECT_EQ(GetReg("Quillset", "Default Database"), "<absent>");
    // The exact log is compared, so a second search or a further formatting call for a single
    // match would fail.
    EXPECT_EQ(manager->CallLog(), "Search.Initialize;Search.Search;Search.FormatCitation;Search.FormatCitation");
}

TEST_F(InsertCitation, UnderWordPerfect7TheCitationIsPastedAsAVersion1DataCode)
{
    BecomeVersion(7);
    doc().Load("see Turing 1950 here");
    Select(4, 15);
    DialogDriver driver;
    EXPECT_EQ(Run("Lorvane5.InsertCitation"), 1u);
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Shown(), "see [[Citation]>{Turing, 1950 #2}<]{C}| here");
    const std::vector<std::string> calls = CallsSinceMark();
    // Logged calls may carry parameters after the token, so 1062 is looked for as a prefix and
    // must not occur with any of them. The paste is matched as the bare "19".
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("1062", 0) == 0; }), 0)
        << "WordPerfect 7 has no data-code command";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "19"), calls.end()) << "the code is pasted";
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 1u);
    EXPECT_EQ(citations[0].m_record.m_recordId, 2);
    const auto code = std::find_if(doc().items.begin(), doc().items.end(),
                                   [](const simwp::Element& e) { return !e.Payload().empty(); });
    ASSERT_NE(code, doc().items.end());
    EXPECT_EQ(code->Payload()[6], 0x01) << "a version 1 citation";
}

TEST_F(InsertCitation, TheUsersEditingCommandsAreAdjustedAndTheAddinsOwnAreNot)
{
    // A selection from a citation's opening code into its text.
    doc().Load("ab [[Citation]>xy<]{EAF6:2} c");
    // Element 3 is the opening code and element 4 is the x, so the selection covers the code but
    // not the whole citation.
    Select(3, 5);
    // The third argument names the sender. With the library's own atom the copy counts as the
    // add-in's, so no call follows and the selection stays as it is.
    EXPECT_EQ(host.Notify(12, {}, host.senderAtom), 0u);
    EXPECT_TRUE(CallsSinceMark().empty()) << "the add-in's own copy is passed on untouched";
    EXPECT_EQ(doc().SelStart(), 3u);
    EXPECT_EQ(host.Notify(12), 0u);
    EXPECT_FALSE(CallsSinceMark().empty());
    // The start moves from 3 to 4, past the opening code, so that only the text after it is
    // copied.
    EXPECT_EQ(doc().SelStart(), 4u) << "the user's copy leaves the opening code out";
}

TEST_F(InsertCitation, WordPerfectsOwnSettingsAreOffWhileACitationIsWritten)
{
    struct Case {
        const char* command;
        int version;
        uint16_t write;  // the product command that writes the citation's data code
        long setting655;  // as the command keeps it
    };
    const Case cases[] = {
        {"Lorvane5.InsertCitation", 10, 1062, 0},
        {"Lorvane5.InsertMarked", 10, 1062, 0},
        {"Lorvane5.ScanDocument", 10, 1062, 1},
        {"Lorvane5.InsertCitation", 7, 19, 0},  // the code is pasted
    };
    // These settings serve all four cases: the database for every search, the delimiters for the
    // scan, and the marked record for Insert Marked Records.
    SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
    SetRegString("Quillset", "Left Delimiter", "<");
    SetRegString("Quillset", "Right Delimiter", ">");
    manager->SetMarked("Computing.lqd#2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " in version " + std::to_string(c.version));
        BecomeVersion(c.version);
        doc().Load("see <Turing 1950> here");
        // Selects the eleven characters between the delimiters. The scan works on the document
        // rather than a selection, so its case drops this again below.
        Select(5, 16);
        DialogDriver driver;
        driver.OnDialog(kProgressDialog, [](DialogHandle d) { d.KeepOpen(); });
        driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
        if (c.command == std::string("Lorvane5.ScanDocument")) {
            doc().anchor = -1;
            driver.Expect(Dialog(21003u).Press(IDOK));
            driver.Expect(Box(61).Press(IDOK));
        }
        // The settings are copied at the moment of writing, because looking at the document after
        // the command would not show what was in force while it ran.
        std::map<int, long> atWrite;
        bool screenUpdate = true;
        // Only the first matching write is kept; later ones find atWrite filled. screenUpdate
        // starts as true, so the check further down passes only if this callback saw it switched
        // off.
        host.onCall = [&](const simwp::LoggedCall& call) {
            // The settings' own data code goes into a style's contents; the citation's into the body.
            if (call.token == c.write && doc().editingStyle.empty() && atWrite.empty()) {
                atWrite = doc().settings;
                screenUpdate = doc().screenUpdate;
            }
        };
        Run(c.command);
        // The callback refers to locals of this round, so it has to be removed before they go out
        // of scope and the next case makes calls of its own.
        host.onCall = nullptr;
        EXPECT_TRUE(driver.AllSeen());
        ASSERT_FALSE(atWrite.empty()) << "no citation written";
        // Every setting the user had must read 0 at the write, except 655, which Scan Document
        // keeps at 1.
        for (const auto& [setter, value] : m_userSettings)
            EXPECT_EQ(atWrite[setter], setter == 655 ? c.setting655 : 0) << "setting " << setter;
        EXPECT_FALSE(screenUpdate);
        EXPECT_EQ(Citations().size(), 1u);
    }
}

TEST_F(InsertCitation, SeveralMatchesAreOfferedInTheSelectMatchingRecordDialog)
{
    struct Case {
        int button;
        const char* shown;
    };
    // OK takes the match the dialog has selected at the start, record 7, and replaces only the
    // second "Knuth 1974". Cancel leaves the text and the selection as they were.
    const Case cases[] = {
        {IDOK, "Knuth 1974 [[Citation]>{Knuth, 1974 #7}<]{C}|"},
        {IDCANCEL, "Knuth 1974 ^Knuth 1974|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        doc().Load("Knuth 1974 Knuth 1974");
        Select(11, 21);
        DialogDriver driver;
        driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Then([&](DialogHandle d) {
            EXPECT_EQ(d.GetText(1017), "Knuth 1974");
            d.Click(c.button);
        }));
        Run("Lorvane5.InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(InsertCitation, ATermWithoutMatchesOpensTheInsertCitationDialog)
{
    doc().Load("Nobody 2099");
    Select(0, 11);
    DialogDriver driver;
    // The message about the missing match comes first, and the dialog then opens with the failed
    // term filled in. What the user types instead is searched: "Shannon" has one match and is
    // written without another dialog.
    driver.Expect(Box(22001).Buttons(MB_OK).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDialog).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Nobody 2099");
        d.SetText(1017, "Shannon");
        d.Ok();
    }));
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Shown(), "[[Citation]>{Shannon, 1948 #3}<]{C}|");
}

TEST_F(InsertCitation, AParagraphMarkEndingTheSelectionIsNotSearchedButIsReplaced)
{
    doc().Load("Turing 1950\rnext");
    // The term has 11 characters and the paragraph mark is the twelfth element. It is dropped from
    // the search text, yet it is gone from the result, where "next" follows the citation directly.
    Select(0, 12);
    DialogDriver driver;
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Shown(), "[[Citation]>{Turing, 1950 #2}<]{C}|next");
}

TEST_F(InsertCitation, ADatabaseChosenInTheDialogBecomesTheDocumentsDefault)
{
    const std::string computing = Database("Computing.lqd");
    SetRegString("Application Settings\\Recent Databases", "file1", computing.c_str());
    RestartLibrary();  // the recent databases are read when the library loads
    doc().Load("ab");
    // A bare insertion point gives no term to search, so the dialog opens at once without the
    // message about missing matches.
    Select(1, 1);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitationDialog).Then([](DialogHandle d) {
        d.SetText(1017, "Turing 1950");
        d.SelectComboText(1032, "Computing");
        d.Ok();
    }));
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Shown(), "a[[Citation]>{Turing, 1950 #2}<]{C}|b");
    // The choice is kept in two places: the registry and, as checked next, the settings stored in
    // the document.
    EXPECT_EQ(GetReg("Quillset", "Default Database"), computing);
    StoredWPSettings stored;
    ASSERT_TRUE(ReadStoredSettings(stored));
    EXPECT_EQ(stored.databasePath, computing);
}

TEST_F(InsertCitation, ADatabaseChosenForOneTermIsSearchedForTheTermsAfterIt)
{
    const std::string computing = Database("Computing.lqd"), sciences = Database("Sciences.lqd");
    SetRegString("Application Settings\\Recent Databases", "file1", computing.c_str());
    SetRegString("Application Settings\\Recent Databases", "file2", sciences.c_str());
    SetRegString("Quillset", "Default Database", computing.c_str());
    RestartLibrary();
    doc().Load("Nobody 2099;Darwin");
    // "Nobody 2099" is 11 characters, the semicolon one and "Darwin" six, which makes 18. Only the
    // first term needs the dialog.
    Select(0, 18);
    DialogDriver driver;
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDialog).Then([](DialogHandle d) {
        d.SetText(1017, "Watson");
        d.SelectComboText(1032, "Sciences");
        d.Ok();
    }));
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 2u);
    // "Darwin" was never shown to the user. Record 3 of Sciences proves that its search used the
    // database chosen for the term before it, not the default, Computing.
    EXPECT_EQ(citations[1].m_record.m_recordId, 3);
    EXPECT_EQ(citations[1].m_record.m_databasePath, sciences.c_str());
    EXPECT_EQ(GetReg("Quillset", "Default Database"), sciences);
}

TEST_F(InsertCitation, TermsSeparatedBySemicolonsAreSearchedInOrder)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Turing 1950;Shannon", "[[Citation]>{Turing, 1950 #2}<]{C}[[Citation]>{Shannon, 1948 #3}<]{C}|"},
        // Each term begins right after its semicolon.
        {"#3;#2", "[[Citation]>{Shannon, 1948 #3}<]{C}[[Citation]>{Turing, 1950 #2}<]{C}|"},
    };
    SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        doc().Load(c.text);
        Select(0, strlen(c.text));
        DialogDriver driver;
        Run("Lorvane5.InsertCitation");
        EXPECT_TRUE(driver.Shown().empty());
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(InsertCitation, CancelForALaterTermWritesNothingAndSavesNoDatabase)
{
    doc().Load("Turing 1950;Nobody 2099");
    Select(0, 23);
    DialogDriver driver;
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDialog).Press(IDCANCEL));
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
    // The first term had found its record by then, but nothing is written until every term is
    // settled. A cancel therefore leaves the whole text, still selected.
    EXPECT_EQ(Shown(), "^Turing 1950;Nobody 2099|");
    EXPECT_EQ(GetReg("Quillset", "Default Database"), "<absent>");
}

TEST_F(InsertCitation, AnUnsuitableInsertionPointIsRefused)
{
    struct Case {
        const char* document;
        size_t from, to;
        UINT insertCitation, insertMarked;  // 0: not tried
    };
    // Must outlive the table, which keeps only a pointer to its characters. At 1025 it is one
    // character over the longest selection allowed.
    const std::string longText(1025, 'x');
    // In the third document the elements are the list's opening code, a, the citation's opening
    // code, x and y, so position 4 lies between x and y. That is inside the citation and the
    // reference list at once, and the citation's message 22016 wins.
    const Case cases[] = {
        {"a[[Citation]>xy<]b", 3, 3, 22016, 22016},
        {"a[[RefList]>xy<]b", 3, 3, 22011, 22011},
        // Insert Marked Records asks about the citation first.
        {"[[RefList]>a[[Citation]>xy<]b<]", 4, 4, 0, 22016},
        {longText.c_str(), 0, 1025, 22009, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        doc().Load(c.document);
        Select(c.from, c.to);
        // Taken after the selection is made, so the comparison at the end covers the text, the
        // caret and the selection.
        const std::string before = Shown();
        if (c.insertCitation) {
            DialogDriver driver;
            driver.Expect(Box(c.insertCitation).Buttons(MB_OK).Press(IDOK));
            Run("Lorvane5.InsertCitation");
            EXPECT_TRUE(driver.AllSeen());
        }
        if (c.insertMarked) {
            DialogDriver driver;
            driver.Expect(Box(c.insertMarked).Buttons(MB_OK).Press(IDOK));
            Run("Lorvane5.InsertMarked");
            EXPECT_TRUE(driver.AllSeen());
        }
        EXPECT_EQ(Shown(), before);
    }
}

TEST_F(InsertCitation, ExactlyTheLongestSelectionIsSearched)
{
    doc().Load(std::string(1024, 'x'));
    // The 1024 characters are searched and find nothing, which brings message 22001. One more
    // would bring 22009 instead, without any search.
    Select(0, 1024);
    DialogDriver driver;
    driver.Expect(Box(22001).Press(IDOK));
    driver.Expect(Dialog(kInsertCitationDialog).Press(IDCANCEL));
    Run("Lorvane5.InsertCitation");
    EXPECT_TRUE(driver.AllSeen());
}

TEST_F(InsertCitation, MarkedRecordsAreInsertedAndMoreThanTenAskFirst)
{
    struct Case {
        int count;
        int answer;  // 0: no question
        int written;
    };
    // Ten is the largest number inserted without a question. Eleven asks, and No writes none of
    // them rather than the first ten.
    const Case cases[] = {{10, 0, 10}, {11, IDYES, 11}, {11, IDNO, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        doc().Load("");
        std::string marked;
        for (int i = 1; i <= c.count; ++i)
            marked += (i > 1 ? ";" : "") + std::string("Computing.lqd#") + std::to_string(i);
        manager->SetMarked(marked.c_str());
        DialogDriver driver;
        driver.OnDialog(kProgressDialog, [](DialogHandle d) { d.KeepOpen(); });
        if (c.answer)
            driver.Expect(Box(LoadText(77).replace(LoadText(77).find("%ld"), 3, std::to_string(c.count)))
                              .Buttons(MB_YESNO)
                              .Icon(MB_ICONQUESTION)
                              .Press(c.answer));
        Run("Lorvane5.InsertMarked");
        EXPECT_TRUE(driver.AllSeen());
        const std::vector<CCitation> citations = Citations();
        ASSERT_EQ(int(citations.size()), c.written);
        // The citations must follow the order of the marks: the first holds record 1 and the last
        // record c.count.
        for (int i = 0; i < c.written; ++i)
            EXPECT_EQ(citations[size_t(i)].m_record.m_recordId, i + 1);
    }
}

TEST_F(InsertCitation, NoMarkedRecordsIsSaid)
{
    doc().Load("");
    DialogDriver driver;
    driver.Expect(Box(76).Buttons(MB_OK).Press(IDOK));
    Run("Lorvane5.InsertMarked");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Shown(), "|");
}

TEST_F(InsertCitation, RecallLastSearchSearchesTheNewestRecentSearchThenKeepsItsMatches)
{
    {
        // The newest recent search: a term given in the Insert Citation dialog.
        doc().Load("");
        DialogDriver driver;
        driver.Expect(Dialog(kInsertCitationDialog).Then([](DialogHandle d) {
            d.SetText(1017, "Knuth 1974");
            d.Ok();
        }));
        // Cancelling the list writes nothing, yet the term still counts as the newest recent
        // search.
        driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Press(IDCANCEL));
        Run("Lorvane5.InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
    }
    // Remembers where the log stands, so the search just made is not counted for the recall.
    const size_t searchedBefore = manager->CallLog().size();
    doc().Load("[[RefList]>ab<]");
    Select(12, 12);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DialogDriver driver;
        driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Then([](DialogHandle d) {
            EXPECT_EQ(d.GetText(1017), "Knuth 1974");
            d.Ok();
        }));
        Run("Lorvane5.RecallLastSearch");
        EXPECT_TRUE(driver.AllSeen());
        // The second round shows the stored matches without searching again.
        const std::string log = manager->CallLog().substr(searchedBefore);
        EXPECT_NE(log.find("Search.Search"), std::string::npos);
        // The text examined runs from before the first round, so it covers both. First and last
        // occurrence being the same means one search in total: the first round made it and the
        // second added none.
        EXPECT_EQ(log.find("Search.Search"), log.rfind("Search.Search")) << log;
    }
    EXPECT_EQ(Citations().size(), 2u);

    // The document's database is another one now: the text is searched again, there.
    SetRegString("Quillset", "Default Database", Database("Sciences.lqd").c_str());
    // Taken anew so that the search of the first round above cannot satisfy the check that
    // follows.
    const size_t searchedInComputing = manager->CallLog().size();
    DialogDriver driver;
    driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Knuth 1974");
        d.Cancel();
    }));
    Run("Lorvane5.RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_NE(manager->CallLog().substr(searchedInComputing).find("Search.Search"), std::string::npos);
    // The two citations come from the two rounds that ended with OK; the cancelled recall adds
    // none.
    EXPECT_EQ(Citations().size(), 2u);
}

}  // namespace
