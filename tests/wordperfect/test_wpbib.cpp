// Generate Bibliography run by its command id through the library: the set-up sheet, both walks over the citation
// data codes, the manager's calls in order, and the reference list at its bookmark.
#include "wp_commands_fixture.h"

#include "bibsetup.h"
#include "citemgrdispatch.h"
#include "helpers.h"

#include <afxarch.h>

#include <regex>

using namespace lq5test;

namespace {

const char kSheet[] = "Bibliography Setup";

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". The call names and citation texts counted below cannot overlap themselves.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A test here builds a document, stores a set-up in the registry, queues the answers to the
// dialogs and then calls Run. The answers have to be queued first, because the dialogs come up
// while Run is working. The manager's call log and the document are examined after Run returns.
class GenerateBibliography : public WPCommandTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the driver exists only while the base's
        // fixture does. The busy dialog is answered by a standing handler, whereas the sheet and
        // the message boxes are expected run by run.
        WPCommandTest::SetUp();
        driver = std::make_unique<DialogDriver>();
        driver->OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
    }
    void TearDown() override
    {
        // Resetting is also right when a test has already dropped the driver, as the Stop test
        // does: reset on an empty pointer does nothing.
        driver.reset();
        WPCommandTest::TearDown();
    }
    // The set-up's archive, with the list in the order of first citation.
    std::vector<uint8_t> SetupBytes(const char* style)
    {
        CBibliographySetup setup;
        setup.m_outputStylePath = manager->Style(style).c_str();
        setup.m_referenceList.m_listOrder = 0;
        CMemFile file;
        {
            // CArchive collects its output in a buffer of its own, and Close writes the rest to
            // the file. The length and bytes are therefore read only after this block; before it
            // the end of the set-up could be absent.
            CArchive ar(&file, CArchive::store);
            setup.Serialize(ar);
            ar.Close();
        }
        const BYTE* bytes = file.GetBuffer();
        // The bytes are copied because the memory belongs to the CMemFile, which goes away when
        // this method returns.
        return std::vector<uint8_t>(bytes, bytes + file.GetLength());
    }
    // The registry's set-up, as an earlier run would have left it.
    void StoreSetup(const char* style)
    {
        std::vector<uint8_t> bytes = SetupBytes(style);
        // A CMemFile made over an existing buffer uses that buffer in place and starts reading at
        // its beginning. The vector therefore has to be a named local that lives until EncodeHex
        // is done.
        CMemFile file(bytes.data(), UINT(bytes.size()));
        SetRegString("Quillset", "Bibliography Setup", EncodeHex(file).c_str());
    }
    // A citation as Insert Citation writes it, visible text "{temporary}".
    void Cite(long id, const char* temporary)
    {
        // This overload hides the one of the base class, so the base has to be named. Cite(2,
        // "Turing, 1950 #2") gives the visible text "{Turing, 1950 #2}" and the same text without
        // braces as the temporary one.
        LibraryWPTest::Cite(CCitation(CStyledText(("{" + std::string(temporary) + "}").c_str()),
                                      CRecordKey(id, Database("Computing.lqd").c_str()), CStyledText(temporary)));
    }
    // The draft: a citation after text, then two with nothing between them.
    void OpenDraft()
    {
        doc().Load("");
        // Longer than the list's bookmark name takes: the tests expect the first 16 characters of
        // it, "C:\Papers\A rath", after "RefList - ". A change to this name changes the bookmark
        // expected in several tests.
        doc().name = "C:\\Papers\\A rather long document name.wpd";
        Type("Machines think ");
        Cite(2, "Turing, 1950 #2");
        Type(" and measure ");
        Cite(3, "Shannon, 1948 #3");
        Cite(12, "Lamport, 1978 #12");
        Type(".");
        // The calls that built the draft are dropped and the mark is set after them, so a later
        // look at the log begins with the command itself.
        host.log.clear();
        Mark();
    }
    // Each call covers one showing of the sheet, so a test that runs the command twice calls this
    // before each run.
    void ExpectSheetOk() { driver->Expect(Dialog(std::string(kSheet)).Then([](DialogHandle d) { d.Ok(); })); }
    // The number in a data code's rendering is replaced, so that expected texts can be written
    // without it. The marks for the insertion point and the selection stay in the string, and
    // comparing two results compares those positions as well.
    std::string Shown() const { return std::regex_replace(host.doc.Render(), std::regex("\\{EAF6:\\d+\\}"), "{C}"); }

    std::unique_ptr<DialogDriver> driver;
};

TEST_F(GenerateBibliography, ANumberedStylesCitationsAreSuperscriptInTheDocument)
{
    OpenDraft();
    StoreSetup("Numbered.lqs");
    ExpectSheetOk();
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver->AllSeen());
    // Each citation's text as the document holds it, read between its style's codes.
    std::vector<std::string> typed;
    const auto& items = doc().items;
    for (size_t i = 0; i < items.size(); ++i) {
        // Only the code that opens the citation style starts a reading; body text, data codes and
        // the reference list are passed over.
        if (items[i].kind != simwp::Element::StyleOn || items[i].Style() != "[Citation]")
            continue;
        // The characters of the citation run from i + 1 up to, not including, the first item that
        // is no character. Setting i to that item afterwards lets the loop's own increment step
        // past it.
        size_t end = i + 1;
        while (end < items.size() && items[end].kind == simwp::Element::Char)
            ++end;
        for (const simwp::TypedRun& r : simwp::TypedRuns(doc(), i + 1, end))
            typed.push_back(r.Describe());
        i = end;
    }
    // The second and third citations stand side by side and share one pair of parentheses: "(2"
    // has no closing one, and the separator belongs to the text of the third, ";3)".
    EXPECT_EQ(typed, (std::vector<std::string>{"(1) Times New Roman 200 256", "(2 Times New Roman 200 256",
                                               ";3) Times New Roman 200 256"}));
    EXPECT_FALSE(doc().superscript) << "the insertion point's format is put back";
}

TEST_F(GenerateBibliography, CitationsAreRewrittenAndTheListGoesToItsBookmarkInTheRefListStyle)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs");
    ExpectSheetOk();
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver->AllSeen());
    EXPECT_TRUE(driver->MessageBoxes().empty());
    // The insertion point ends at the list's bookmark.
    const size_t endPos = doc().pos;
    const std::string shown = Shown();

    const std::string log = manager->CallLog();
    // regex_match has to cover the whole log. Other calls are allowed before Initialize and after
    // GetBibliography, but none in between: all three citations are added before the one Format
    // call, and all three are fetched before the list is.
    const std::regex order(
        "(.*;)?Format\\.Initialize;Format\\.SetBibliographySetup;(Format\\.AddCitation;){3}Format\\.Format;"
        "(Format\\.GetFormattedCitation;){3}Format\\.GetBibliography(;.*)?");
    EXPECT_TRUE(std::regex_match(log, order)) << log;

    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 3u);
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "(Turing 1950)");
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    EXPECT_EQ(citations[0].m_record.m_recordId, 2);
    // The third citation followed the second with nothing between: it joins it.
    EXPECT_EQ(citations[1].m_formattedText.GetText(), "(Shannon 1948");
    EXPECT_EQ(citations[2].m_formattedText.GetText(), "; Lamport 1978)");

    const std::string name = "[RefList - C:\\Papers\\A rath]";
    ASSERT_EQ(doc().bookmarks.count(name), 1u);
    // The count is asserted first because operator[] would create an empty entry for a name that
    // is not there, and the test would then read an empty range.
    const auto [from, to] = doc().bookmarks[name];
    const std::string list = doc().Text(from, to);
    EXPECT_NE(list.find("Lamport"), std::string::npos) << list;
    // List order 0: the order of first citation.
    EXPECT_EQ(list.rfind("Reference List\n1. Turing", 0), 0u) << list;
    // In alphabetical order Lamport would come before Shannon, so this tells the order of first
    // citation from a sorted list.
    EXPECT_LT(list.find("Shannon"), list.find("Lamport")) << list;
    EXPECT_NE(shown.find("(Turing 1950)<]{C} and measure [[Citation]>(Shannon 1948<]{C}[[Citation]>; Lamport 1978)<]{C}.\n\n[[RefList]>|Reference List"),
              std::string::npos) << shown;
    EXPECT_NE(std::find(doc().styles.begin(), doc().styles.end(), "[RefList]"), doc().styles.end());
    EXPECT_EQ(endPos, from);

}

// The manager gives each formatted citation back by a 16-bit index: a document of as many
// citations as that index reaches is generated whole, and one more stops the command with its
// message before any citation is rewritten.
TEST_F(GenerateBibliography, CitationsBeyondTheManagersSixteenBitIndexStopTheCommandBeforeItWrites)
{
    StoreSetup("Author-Date.lqs");
    // Both sides of the limit are run: the largest count that has to succeed, and one more, which
    // has to be refused.
    for (const int n : {CFormatDispatch::kMaxCitations, CFormatDispatch::kMaxCitations + 1}) {
        SCOPED_TRACE(n);
        const bool tooMany = n > CFormatDispatch::kMaxCitations;
        doc().Load("");
        for (int i = 0; i < n; ++i) {
            Type(" ");
            Cite(2, "Turing, 1950 #2");
        }
        host.log.clear();
        Mark();
        const std::string before = Plain();
        // The manager's log keeps growing from one round to the next. Its length is noted here so
        // that the counts below take in this round's calls alone.
        const size_t calls = manager->CallLog().size();
        ExpectSheetOk();
        if (tooMany)
            driver->Expect(Box(IDS_TOO_MANY_CITATIONS).Icon(MB_ICONEXCLAMATION).Press(IDOK));
        Run("Lorvane5.GenerateBibliography");
        EXPECT_TRUE(driver->AllSeen());
        EXPECT_EQ(driver->MessageBoxes().size(), tooMany ? 1u : 0u);
        const std::string log = manager->CallLog().substr(calls);
        // The same number holds in both rounds: with one citation too many, the manager gets as
        // many as the limit allows and the next one is never handed over.
        EXPECT_EQ(Count(log, "Format.AddCitation"), CFormatDispatch::kMaxCitations);
        if (tooMany) {
            EXPECT_EQ(Count(log, "Format.GetFormattedCitation"), 0);
            // Compared inside EXPECT_TRUE, so that a failure prints the short message and not two
            // copies of a very large document.
            EXPECT_TRUE(Plain() == before) << "the document changed";
            EXPECT_TRUE(doc().bookmarks.empty());
            continue;
        }
        EXPECT_EQ(Count(log, "Format.GetFormattedCitation"), n);
        EXPECT_EQ(Count(Plain(), "(Turing 1950)"), n);
        EXPECT_FALSE(doc().bookmarks.empty());
    }
}

TEST_F(GenerateBibliography, CancelInTheSheetAndADocumentWithoutCitationsChangeNothing)
{
    struct Case {
        bool draft;
        bool cancel;
    };
    // Two of the four combinations are run: a draft whose sheet is cancelled, and a document
    // without citations whose sheet is accepted. Only the second reaches the message box, so only
    // there is it expected.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.cancel);
        if (c.draft) {
            OpenDraft();
        } else {
            doc().Load("no citations here");
            Mark();
        }
        StoreSetup("Numbered.lqs");
        const std::string storedSetup = GetReg("Quillset", "Bibliography Setup");
        const std::string before = Shown();
        driver->Expect(Dialog(std::string(kSheet)).Then([&](DialogHandle d) { c.cancel ? d.Cancel() : d.Ok(); }));
        if (!c.draft)
            driver->Expect(Box(22006).Buttons(MB_OK).Press(IDOK));
        Run("Lorvane5.GenerateBibliography");
        EXPECT_TRUE(driver->AllSeen());
        if (c.cancel) {
            EXPECT_EQ(Shown(), before);
            EXPECT_EQ(GetReg("Quillset", "Bibliography Setup"), storedSetup);
            // The whole log is searched, not one round's part. The cancelled case therefore stands
            // first in the list, before a round that accepts the sheet.
            EXPECT_EQ(manager->CallLog().find("Format.SetBibliographySetup"), std::string::npos);
        }
        EXPECT_EQ(manager->CallLog().find("Format.AddCitation"), std::string::npos);
    }
}

TEST_F(GenerateBibliography, ASecondRunReplacesTheListAndAnEmptyListRemovesItWithItsBookmark)
{
    OpenDraft();
    StoreSetup("Author-Date.lqs");
    ExpectSheetOk();
    Run("Lorvane5.GenerateBibliography");
    const std::string first = Shown();
    const std::string name = "[RefList - C:\\Papers\\A rath]";
    ASSERT_EQ(doc().bookmarks.count(name), 1u);

    ExpectSheetOk();
    // Set after the first run, so that the loop below sees the calls of the second run only.
    // There, rfind with position 0 asks whether a call begins with "168 ".
    Mark();
    Run("Lorvane5.GenerateBibliography");
    EXPECT_EQ(Shown(), first) << "the same list in the same place";
    for (const std::string& call : CallsSinceMark())
        EXPECT_NE(call.rfind("168 ", 0), 0u) << "the list's format is set only when it is new";

    // The manager now returns a null string for the list, which stands for an empty one. The list
    // of the earlier runs and its bookmark both have to go.
    manager->SetFault("Format.GetBibliography", "nullbstr");
    ExpectSheetOk();
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver->AllSeen());
    EXPECT_EQ(doc().bookmarks.count(name), 0u);
    const std::string shown = Shown();
    EXPECT_EQ(shown.find("Reference List"), std::string::npos) << shown;
}

TEST_F(GenerateBibliography, AMovedDatabaseIsAskedForOnceAndEveryCitationTakesTheNewPath)
{
    struct Case {
        const char* path;     // the citations'
        const char* oldName;  // an older document's database, in its settings; null: none stored
        const char* shown;    // in the question
    };
    // In the first case the citations carry the path themselves. In the second their path is empty
    // and the name comes from the document's settings, where the question shows "Computing.dat"
    // with the extension "lqd".
    const Case cases[] = {
        {"C:\\gone\\Computing.lqd", nullptr, "C:\\gone\\Computing.lqd"},
        {"", "C:\\old refs\\Computing.dat", "C:\\old refs\\Computing.lqd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        doc().Load("");
        if (c.oldName)
            StoreSettings({c.oldName, "{", "}", "", "", SetupBytes("Author-Date.lqs")});
        // Three citations share the lost path, yet one question and one file dialog are queued
        // below: the answer to the first has to serve the others.
        for (long id : {2, 3, 12}) {
            LibraryWPTest::Cite(CCitation(CStyledText("{x}"), CRecordKey(id, c.path), CStyledText("x")));
            Type(" ");
        }
        StoreSetup("Author-Date.lqs");
        ExpectSheetOk();
        driver->Expect(Box(22024, {c.shown}).Buttons(MB_OKCANCEL).Press(IDOK));
        const std::string computing = Database("Computing.lqd");
        driver->Expect(FileDialog("Open Database").Then([&](DialogHandle d) { d.ChooseFile(computing); }));
        Run("Lorvane5.GenerateBibliography");
        EXPECT_TRUE(driver->AllSeen());
        driver->ClearShown();
        const std::vector<CCitation> citations = Citations();
        ASSERT_EQ(citations.size(), 3u);
        for (const CCitation& citation : citations)
            EXPECT_EQ(citation.m_record.m_databasePath, computing.c_str());
        // Neither "{x}" nor "x" names a work, so this text can only come from record 2 of the
        // database chosen in the file dialog.
        EXPECT_EQ(citations[0].m_formattedText.GetText(), "(Turing 1950)");
    }
}

TEST_F(GenerateBibliography, AnEditedCitationIsReportedAndCancelStopsWithItSelected)
{
    doc().Load("");
    Type("see ");
    Cite(2, "Turing, 1950 #2");
    // The visible text edited by hand: one more character inside the style.
    ASSERT_EQ(doc().items[5].ch, '{');
    // "see " fills items 0 to 3, the style's opening code is item 4 and the brace item 5, so the
    // new character lands just behind the brace. The document then shows "{XTuring, 1950 #2}"
    // while the data code still records "{Turing, 1950 #2}", and that difference is what gets
    // reported.
    doc().items.insert(doc().items.begin() + 6, simwp::Element{});
    doc().items[6].ch = 'X';
    StoreSetup("Author-Date.lqs");
    ExpectSheetOk();
    driver->Expect(Box(22015).Buttons(MB_OKCANCEL).Press(IDCANCEL));
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver->AllSeen());
    EXPECT_EQ(manager->CallLog().find("Format.Format"), std::string::npos);
    EXPECT_EQ(Citations().at(0).m_formattedText.GetText(), "{Turing, 1950 #2}");
}

TEST_F(GenerateBibliography, AnInvisibleCitationTheManagerRefusesIsShownAsItsTemporaryText)
{
    doc().Load("");
    Type("see ");
    // The first text is empty, so the citation has a data code but nothing to read. The braces
    // expected at the end are put round the temporary text by the command; they are not stored in
    // the citation.
    LibraryWPTest::Cite(
        CCitation(CStyledText(), CRecordKey(2, Database("Computing.lqd").c_str()), CStyledText("Turing, 1950 #2")));
    StoreSetup("Author-Date.lqs");
    manager->SetFault("Format.AddCitation", "dispexc");
    ExpectSheetOk();
    // The entry point reports the manager's error with its description.
    driver->Expect(Box("The citation manager could not complete the request.").Press(IDOK));
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(driver->AllSeen());
    // Made visible in braces, and selected so that the user sees which citation it was.
    EXPECT_EQ(Shown(), "see |[[Citation]>{Turing, 1950 #2}<]{C}^");
    EXPECT_EQ(manager->CallLog().find("Format.Format"), std::string::npos);
}

TEST_F(GenerateBibliography, TheListsBookmarkIsNamedAfterTheDocumentAndAnOlderOneIsRenamed)
{
    struct Case {
        const char* documentName;
        bool olderBookmark;  // the document holds the bookmark "RefList" of older versions
        const char* expected;
    };
    const Case cases[] = {
        {"", false, "[RefList - Document1]"},
        {"Short.wpd", true, "[RefList - Short.wpd]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        OpenDraft();
        // Set after OpenDraft, which gives the document its own long name.
        doc().name = c.documentName;
        if (c.olderBookmark) {
            Type("\n\nold list");
            // "old list" is 8 characters long, so the bookmark covers those words and leaves out
            // the two line ends before them.
            doc().bookmarks["RefList"] = {doc().items.size() - 8, doc().items.size()};
        }
        StoreSetup("Author-Date.lqs");
        ExpectSheetOk();
        Run("Lorvane5.GenerateBibliography");
        EXPECT_TRUE(driver->AllSeen());
        EXPECT_EQ(doc().bookmarks.count("RefList"), 0u);
        ASSERT_EQ(doc().bookmarks.count(c.expected), 1u);
        const auto [from, to] = doc().bookmarks[c.expected];
        EXPECT_EQ(doc().Text(from, to).rfind("Reference List\n1. Turing", 0), 0u);
        EXPECT_EQ(Shown().find("old list"), std::string::npos) << "the older list is replaced";
    }
}

TEST_F(GenerateBibliography, StopInTheBusyDialogEndsTheWalkWithNothingFormatted)
{
    OpenDraft();
    const std::string before = Shown();
    StoreSetup("Author-Date.lqs");
    // The fixture's driver would keep the busy dialog open. It is dropped before the next one is
    // made, so that only the new driver answers, and that one cancels the busy dialog.
    driver.reset();
    DialogDriver stopper;
    stopper.Expect(Dialog(std::string(kSheet)).Then([](DialogHandle d) { d.Ok(); }));
    stopper.Expect(Dialog(kBusyDialog).Then([](DialogHandle d) { d.Cancel(); }));
    Run("Lorvane5.GenerateBibliography");
    EXPECT_TRUE(stopper.AllSeen());
    // The manager's Format call follows the first walk, so its absence shows that the command
    // ended before anything could be formatted or written back.
    EXPECT_EQ(manager->CallLog().find("Format.Format"), std::string::npos);
    EXPECT_EQ(doc().bookmarks.count("[RefList - C:\\Papers\\A rath]"), 0u);
}

}  // namespace
