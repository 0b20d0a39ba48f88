// Revert to Original Text, Scan Document and Unformat Citations run by their command ids through
// the library against the simulated WordPerfect and the simulated citation manager, every dialog driven as
// a user would.
#include "wp_library.h"

#include "citation.h"
#include "citemgr.h"
#include "dialogdriver.h"
#include "identifydlg.h"
#include "regfixture.h"
#include "scanrevertdlg.h"
#include "wpres.h"

#include <functional>
#include <string>
#include <vector>

using namespace lq5test;

namespace {

// Dialog ids handed to Dialog() to say which dialog has to open next. They are plain numbers here,
// while the controls inside the dialogs go by their IDC_ names from the included headers.
constexpr UINT kScanDlg = 21003, kNoMatchDlg = 21004, kConfirmRevertDlg = 21011, kUnformatDlg = 21016,
               kRevertDlg = 21017;
// Message ids handed to Box(). Which end message is expected tells the scope of the walk:
// kFinishedSelection when the command started with a selection, kFinishedDocument when there was
// none. kCitationEdited is the question asked when a citation's visible text was typed over.
constexpr UINT kFinishedSelection = 60, kFinishedDocument = 61, kCitationEdited = 22015;

// Gives the Windows form of a sample path, with the source tree reached through drive Z:. With
// LQ5_SOURCE_DIR as /src, "databases/Computing.lqd" becomes
// Z:\src\samples\databases\Computing.lqd. The slashes have to be turned because these paths are
// later compared as text with those kept in citations.
std::string Samples(const char* relative)
{
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/samples/" + relative;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The tests rely on four of its records: 1 is Turing 1936, 2 is Turing 1950, 3 is Shannon 1948 and
// 4 is Codd 1970. Changing their ids or order breaks the expected texts below.
const std::string kComputing = Samples("databases/Computing.lqd");

// Fixture for the three commands. A test fills the simulated document, queues the dialogs it
// expects in driver, calls Run with the command id and then checks the document text, the
// remaining citations and the stored settings. Expectations have to be queued before Run, since
// the dialogs are answered while it is running.
class Walks : public LibraryWPTest {
protected:
    static void SetUpTestSuite()
    {
        // The simulated citation manager is set up once for the whole suite. Registering with
        // CLSCTX_INPROC_SERVER makes its class objects available within this process alone, so the
        // tests need no installed server.
        citemgr::Configure(Samples("databases/").c_str(), Samples("styles/").c_str());
        ASSERT_HRESULT_SUCCEEDED(citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER));
    }
    static void TearDownTestSuite()
    {
        citemgr::RevokeClassObjects();
    }

    void SetUp() override
    {
        // Starts each test without settings from an earlier one, which the checks for "<absent>"
        // and for default delimiters depend on. m_saved is built with the fixture object, before
        // SetUp runs, so its snapshot is taken while the section is still there.
        DeleteRegSection("Quillset");
        LibraryWPTest::SetUp();
        citemgr::ResetState();
        // Format 0 shows a citation as {Turing, 1950 #2} and format 1 as {#2}. Tests that expect
        // the short form call this again with 1, or choose it in the dialog.
        UseDefaultCitationFormat(driver, 0);
        SetRegString("Quillset", "Default Database", kComputing.c_str());
        // Standing answer for the busy dialog, which has to stay up while the walk goes on. A test
        // that needs to read or press something in it queues its own expectation and must then
        // call KeepOpen itself.
        driver.OnDialog(IDD_WP_BUSY, [](DialogHandle d) { d.KeepOpen(); });
    }

    // Plain characters at the end of the document, optionally inside the reference list.
    void Append(const std::string& text, bool inRefList = false)
    {
        // Adds to the element list directly and leaves pos and anchor as they are. Tests that
        // empty the document and fill it again therefore set pos back to 0 themselves.
        auto& items = doc().items;
        if (inRefList) {
            simwp::Element on;
            on.kind = simwp::Element::StyleOn;
            on.SetStyle("[RefList]");
            // The document is told of the style before an element using it goes in. The matching
            // StyleOff below closes the range, so later text falls outside the reference list.
            doc().AddStylesOf({on});
            items.push_back(on);
        }
        for (char ch : text) {
            // Sets nothing but ch, counting on a new element being a plain character.
            simwp::Element e;
            e.ch = ch;
            items.push_back(e);
        }
        if (inRefList) {
            simwp::Element off;
            off.kind = simwp::Element::StyleOff;
            items.push_back(off);
        }
    }

    // visible is what the document shows and temporary is the text that Revert and Unformat go
    // back to in format 0. The record key joins the id with the database path, so passing another
    // path makes a citation whose database has moved.
    static CCitation Citation(long id, const char* visible, const char* temporary, const std::string& path = kComputing)
    {
        return CCitation(CStyledText(visible), CRecordKey(id, path.c_str()), CStyledText(temporary));
    }
    // Writes the pieces in order: text, or a citation; the insertion point ends at the start.
    void Build(const std::vector<std::pair<const char*, const CCitation*>>& pieces)
    {
        // A piece with a citation ignores its text, which is why those pairs carry an empty
        // string. Text pieces carry nullptr.
        for (const auto& piece : pieces) {
            if (piece.second)
                Cite(*piece.second);
            else
                Type(piece.first);
        }
        doc().pos = 0;
        // An anchor of -1 means no selection, so the command covers the whole document.
        doc().anchor = -1;
    }
    static Script RevertDialog(const char* left, const char* right, int format)
    {
        // Captures by value because the script runs later, inside Run. For left and right that
        // copies just the pointers, so pass string literals or other text that outlives the
        // command.
        return [=](DialogHandle d) {
            d.SelectCombo(IDC_REVERT_FORMAT, format);
            d.SetText(IDC_LEFT_DELIMITER, left);
            d.SetText(IDC_RIGHT_DELIMITER, right);
            d.Ok();
        };
    }
    static Expectation Confirm(const std::string& shown, int button, const char* edited = nullptr)
    {
        // Checks the offered text before changing it. With edited left null the text goes back as
        // offered. shown is copied into the script, but edited is kept as a pointer and must stay
        // valid until Run has returned.
        return Dialog(kConfirmRevertDlg).Then([=](DialogHandle d) {
            EXPECT_EQ(d.GetText(IDC_REVERT_TEXT), shown);
            if (edited)
                d.SetText(IDC_REVERT_TEXT, edited);
            d.Click(button);
        });
    }
    static Script ScanDialog(int scanType)
    {
        return [=](DialogHandle d) {
            // 0 and 1 are also the values the command stores under "Scan Type". The delimiters are
            // not touched, so the scan uses whatever the dialog was opened with.
            d.Check(scanType == 0 ? IDC_SCAN_IDENTIFYING_TEXT : IDC_SCAN_RECORD_IDS);
            d.Ok();
        };
    }

    // Declared before driver, so it is destroyed after it.
    RegistrySnapshot m_saved{std::string(kProfileKey) + "\\Quillset"};
    DialogDriver driver;
};

// ---- Revert to Original Text

TEST_F(Walks, RevertAsksForEachCitationUntilRevertAllAndStoresItsDelimiters)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3"),
                    c3 = Citation(1, "(Turing 1936)", "Turing, 1936 #1"), c4 = Citation(4, "(Codd 1970)", "Codd, 1970 #4");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}, {" C ", nullptr}, {"", &c3}, {" D ", nullptr}, {"", &c4}});
    driver.Expect(Dialog(kRevertDlg).Then(RevertDialog("[", "]", 0)));
    // The user's edit replaces the temporary text, and the delimiters chosen in the first dialog
    // are put around the result: [Turing 1950 /pt 5].
    driver.Expect(Confirm("Turing, 1950 #2", IDOK, "Turing 1950 /pt 5"));
    driver.Expect(Confirm("Shannon, 1948 #3", IDSKIP));
    // Revert All takes the citation being asked about and the ones after it, so the fourth becomes
    // [Codd, 1970 #4] with no dialog of its own. The skipped second one is not visited again.
    driver.Expect(Confirm("Turing, 1936 #1", IDREVERT_ALL));
    driver.Expect(Box(kFinishedDocument).Icon(MB_ICONQUESTION).Press(IDOK));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A [Turing 1950 /pt 5] B (Shannon 1948) C [Turing, 1936 #1] D [Codd, 1970 #4]");
    // Reverted citations are plain text and no longer citations. The one left is the skipped
    // Shannon record.
    ASSERT_EQ(Citations().size(), 1u);
    EXPECT_EQ(Citations()[0].m_record.m_recordId, 3);

    // The delimiters are kept with the document, while the chosen format goes to the registry.
    StoredWPSettings stored;
    ASSERT_TRUE(ReadStoredSettings(stored));
    EXPECT_EQ(stored.left, "[");
    EXPECT_EQ(stored.right, "]");
    EXPECT_EQ(GetReg("Quillset", "Revert Format"), "0");
}

TEST_F(Walks, RevertCancelledChangesAndStoresNothing)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2");
    Build({{"A ", nullptr}, {"", &c1}});
    const std::string before = doc().Render();
    driver.Expect(Dialog(kRevertDlg).Press(IDCANCEL));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(doc().Render(), before);
    // SetUp deleted the section, so "<absent>" shows that the cancelled command wrote no format.
    EXPECT_EQ(GetReg("Quillset", "Revert Format"), "<absent>");
}

TEST_F(Walks, RevertAllStopsAtAnEditedCitationAndKeepsWhatWasDone)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3"),
                    c3 = Citation(4, "(Codd 1970)", "Codd, 1970 #4");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}, {" C ", nullptr}, {"", &c3}});
    // Shannon has the one capital S in this document, so exactly one character changes and the
    // other citations still match their stored text.
    for (auto& e : doc().items)  // the user typed over the second citation's text
        if (e.kind == simwp::Element::Char && e.ch == 'S')
            e.ch = 'Z';
    driver.Expect(Dialog(kRevertDlg).Then(RevertDialog("{", "}", 1)));
    // In format 1 the confirmation offers the bare "#2". The delimiters appear when the text is
    // written, as {#2}.
    driver.Expect(Confirm("#2", IDREVERT_ALL));
    // Revert All does not silence this question. Cancel ends the walk here: the first citation
    // stays reverted, the second keeps the typed Z and the third is not reached.
    driver.Expect(Box(kCitationEdited).Buttons(MB_OKCANCEL).Press(IDCANCEL));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {#2} B (Zhannon 1948) C (Codd 1970)");
    EXPECT_EQ(Citations().size(), 2u);
    EXPECT_EQ(GetReg("Quillset", "Revert Format"), "1") << "stored after a stop as well";
}

TEST_F(Walks, RevertStopInTheConfirmationEndsTheWalkWithoutEndMessage)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kRevertDlg).Then(RevertDialog("{", "}", 0)));
    driver.Expect(Confirm("Turing, 1950 #2", IDOK));
    // Cancel in the confirmation stops the walk, unlike Skip, which goes on to the next citation.
    // The first citation stays reverted.
    driver.Expect(Confirm("Shannon, 1948 #3", IDCANCEL));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {Turing, 1950 #2} B (Shannon 1948)");
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(host.window)) << "the busy dialog is gone with the command";
}

TEST_F(Walks, ADamagedDataCodeIsPassedOverAndTheOthersAreReverted)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" X ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    // The middle citation's data code loses its tail.
    int seen = 0;
    // The count goes up for data codes alone, because the kind is tested first. The second one
    // belongs to the second Turing citation, and halving its payload makes it unreadable while its
    // visible text stays.
    for (auto& e : doc().items)
        if (e.kind == simwp::Element::DataCode && ++seen == 2)
            e.Payload().resize(e.Payload().size() / 2);
    driver.Expect(Dialog(kRevertDlg).Then(RevertDialog("{", "}", 1)));
    driver.Expect(Confirm("#2", IDREVERT_ALL));
    // The end message says that one was left.
    driver.Expect(Box("Lorvane has finished searching the document.\n\nLorvane could not read 1 of this document's "
                      "in-text citations; they were left as they are.")
                      .Press(IDOK));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    // The damaged citation keeps its visible text and the walk goes on past it to the Shannon
    // citation.
    EXPECT_EQ(Plain(), "A {#2} X (Turing 1950) B {#3}");
}

TEST_F(Walks, StopInTheBusyDialogEndsTheWalkAfterTheCurrentCitation)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kRevertDlg).Then(RevertDialog("{", "}", 1)));
    // Stop is pressed before the first confirmation appears. That citation is still finished, and
    // Revert All would have gone on to the second without asking, so the second staying formatted
    // shows that Stop was obeyed.
    driver.Expect(Dialog(IDD_WP_BUSY).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_WP_BUSY_STATUS), "Reverting Citations...");
        d.KeepOpen();
        d.Click(IDCANCEL);  // Stop, seen after the citation being worked on
    }));
    driver.Expect(Confirm("#2", IDREVERT_ALL));
    Run("Lorvane5.ReverttoOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {#2} B (Shannon 1948)");
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(host.window));
}

TEST_F(Walks, TheBusyDialogCountsWhatTheWalkHasDone)
{
    UseDefaultCitationFormat(driver, 1);
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3"),
                    c3 = Citation(4, "(Codd 1970)", "Codd, 1970 #4");
    // One command to run, with the way to fill its document, the dialog that starts it, the dialog
    // in which the count is read and the counts expected there.
    struct Case {
        const char* command;
        std::function<void()> open;
        Expectation setup;
        UINT itemDialog;  // asked for each item, where the status is read
        int button;
        std::vector<std::string> statuses;
    };
    // The count is of finished citations, so Revert's first question still shows none and the
    // third shows 2. In the scan {Turing 1950} is converted silently, giving 1 at {Nobody}. That
    // text is ignored and adds nothing, so after {Shannon} the count at {Nobody else} is 2.
    const Case cases[] = {
        {"Lorvane5.ReverttoOriginalText",
         [&] { Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}, {" C ", nullptr}, {"", &c3}}); },
         Dialog(kRevertDlg).Then(RevertDialog("{", "}", 1)), kConfirmRevertDlg, IDOK,
         {"Reverting Citations...", "Reverting Citations: 1", "Reverting Citations: 2"}},
        {"Lorvane5.ScanDocument", [&] { Append("{Turing 1950} {Nobody} {Shannon} {Nobody else}"); },
         Dialog(kScanDlg).Then(ScanDialog(0)), kNoMatchDlg, IDIGNORE,
         {"Scanning Citations: 1", "Scanning Citations: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        doc().Load("");
        c.open();
        doc().pos = 0;
        // Filled when the busy dialog opens and read from the item dialogs. The scripts hold it by
        // reference, which works because Run returns before this round's variables go away.
        DialogHandle busy;
        std::vector<std::string> statuses;
        driver.Expect(Expectation(c.setup));
        driver.Expect(Dialog(IDD_WP_BUSY).Then([&](DialogHandle d) {
            d.KeepOpen();
            busy = d;
        }));
        for (size_t i = 0; i < c.statuses.size(); ++i)
            driver.Expect(Dialog(c.itemDialog).Then([&](DialogHandle d) {
                statuses.push_back(busy.GetText(IDC_WP_BUSY_STATUS));
                d.Click(c.button);
            }));
        driver.Expect(Box(kFinishedDocument).Press(IDOK));
        Run(c.command);
        EXPECT_TRUE(driver.AllSeen());
        driver.ClearShown();
        EXPECT_EQ(statuses, c.statuses);
    }
}

// ---- Scan Document

TEST_F(Walks, ScanTurnsDelimitedTextIntoCitationsAndLeavesTheReferenceListAlone)
{
    UseDefaultCitationFormat(driver, 1);
    // Covers a single match, two terms split at the semicolon, empty delimiters and a term without
    // a match. {Shannon;Codd} becomes two adjoining citations, {} is left without a question, and
    // the same Turing text inside the reference list stays text.
    Append("See {Turing 1950}, {Shannon;Codd}, {} and {Nobody}.");
    Append("{Turing 1950}", true);
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "Nobody");
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "See {#2}, {#3}{#4}, {} and {Nobody}.{Turing 1950}");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 3u);
    EXPECT_EQ(citations[0].m_record.m_recordId, 2);
    // The temporary text is the long form even though the document shows {#2}, so a later change
    // of format or a revert can still use it.
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    EXPECT_EQ(citations[1].m_record.m_recordId, 3);
    EXPECT_EQ(citations[2].m_record.m_recordId, 4);
    EXPECT_EQ(GetReg("Quillset", "Left Delimiter"), "{");
    EXPECT_EQ(GetReg("Quillset", "Scan Type"), "0");
}

TEST_F(Walks, ScanAfterIgnoreAllConvertsOnlySingleMatchesWithoutAsking)
{
    UseDefaultCitationFormat(driver, 1);
    Append("{Nobody} {Turing 1950} {Nobody else} {Shannon}");
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    // Ignore All answers for the rest of the scan: {Nobody else} is left without a second dialog,
    // while {Shannon}, with its single match, is still converted.
    driver.Expect(Dialog(kNoMatchDlg).Press(IDIGNORE_ALL));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "{Nobody} {#2} {Nobody else} {#3}");
}

TEST_F(Walks, ScanStopKeepsTheConvertedTextsAndShowsNoEndMessage)
{
    UseDefaultCitationFormat(driver, 1);
    Append("{Turing 1950} {Nobody} {Shannon}");
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    driver.Expect(Dialog(kNoMatchDlg).Press(IDCANCEL));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // {Shannon} would have matched, but it lies after the text where the scan was stopped.
    EXPECT_EQ(Plain(), "{#2} {Nobody} {Shannon}");
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(Walks, ScanForRecordIdsSplitsAtCommasAndTakesTheTermsCorrectedInTheDialog)
{
    // IDs that no record has find nothing: each is offered for correction.
    Append("Ids <99992,99993> here.");
    driver.Expect(Dialog(kScanDlg).Then([](DialogHandle d) {
        d.SetText(IDC_LEFT_DELIMITER, "<");
        d.SetText(IDC_RIGHT_DELIMITER, ">");
        ScanDialog(1)(d);
    }));
    // The comma splits the text into 99992 and 99993, and each gets its own dialog. id is captured
    // by value because the scripts run after this loop has ended.
    for (const char* id : {"2", "3"})
        driver.Expect(Dialog(kNoMatchDlg).Then([id](DialogHandle d) {
            EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), std::string("9999") + id);
            d.SetText(IDC_IDENTIFYING_TEXT, std::string("#") + id);
            d.Ok();
        }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // The scan accepts "#2" as a correction even though it is looking for record ids. The braces
    // come from the citation format, not from the < and > that marked the scanned text, which are
    // gone.
    EXPECT_EQ(Plain(), "Ids {Turing, 1950 #2}{Shannon, 1948 #3} here.");
    EXPECT_EQ(GetReg("Quillset", "Scan Type"), "1");
    EXPECT_EQ(GetReg("Quillset", "Right Delimiter"), ">");
}

TEST_F(Walks, ScanTakesTheTextBetweenDelimitersOfUnequalLengths)
{
    UseDefaultCitationFormat(driver, 1);
    struct Case {
        const char* left;
        const char* right;
    };
    // The second text begins right where the first one's citation ends.
    const Case cases[] = {{"<", ">>"}, {"<<", ">"}, {"[[[", "]]"}};
    // The registry's choices until the document keeps its own delimiters (not its scan type).
    SetRegDword("Quillset", "Scan Type", 1);
    // What the dialog should open with. The first round has no stored delimiters and gets the
    // braces, and later rounds get what the round before typed. Record ids are checked in the
    // first round alone, because each round then chooses type 0.
    std::string left = "{", right = "}";
    bool stored = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right);
        doc().Load("");
        // The first case gives "See <#2>><#3>>." with no gap between the two texts. If the lengths
        // of the delimiters were mixed up, a delimiter character would stay behind or part of the
        // neighbour would be lost, and the result would not be "See {#2}{#3}."
        Append(std::string("See ") + c.left + "#2" + c.right + c.left + "#3" + c.right + ".");
        doc().pos = 0;
        driver.Expect(Dialog(kScanDlg).Then([&](DialogHandle d) {
            EXPECT_EQ(d.GetText(IDC_LEFT_DELIMITER), left);
            EXPECT_EQ(d.GetText(IDC_RIGHT_DELIMITER), right);
            EXPECT_EQ(d.IsChecked(IDC_SCAN_RECORD_IDS), !stored);
            d.SetText(IDC_LEFT_DELIMITER, c.left);
            d.SetText(IDC_RIGHT_DELIMITER, c.right);
            ScanDialog(0)(d);
        }));
        driver.Expect(Box(kFinishedDocument).Press(IDOK));
        Run("Lorvane5.ScanDocument");
        EXPECT_TRUE(driver.AllSeen());
        driver.ClearShown();
        EXPECT_EQ(Plain(), "See {#2}{#3}.");
        ASSERT_EQ(Citations().size(), 2u);
        EXPECT_EQ(Citations()[1].m_record.m_recordId, 3);
        StoredWPSettings kept;
        ASSERT_TRUE(ReadStoredSettings(kept));
        EXPECT_EQ(kept.left, c.left);
        EXPECT_EQ(kept.right, c.right);
        left = c.left;
        right = c.right;
        stored = true;
    }
}

TEST_F(Walks, ScanSearchesADelimitedTextOfExactlyTheLongestLength)
{
    struct Case {
        size_t length;  // with its delimiters
        bool searched;
    };
    // The limit counts the delimiters: 1022 characters between two braces make 1024 and are looked
    // up, while one more makes 1025 and the text is passed over without a dialog.
    const Case cases[] = {{1024, true}, {1025, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        doc().Load("");
        Append("{" + std::string(c.length - 2, 'x') + "}");
        doc().pos = 0;
        driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
        if (c.searched)
            driver.Expect(Dialog(kNoMatchDlg).Press(IDIGNORE));
        driver.Expect(Box(kFinishedDocument).Press(IDOK));
        Run("Lorvane5.ScanDocument");
        EXPECT_TRUE(driver.AllSeen());
        driver.ClearShown();
    }
}

TEST_F(Walks, ScanPassesOverOddDelimitedTextsAndIgnoreStepsIntoANestedOne)
{
    UseDefaultCitationFormat(driver, 1);
    // The first text is too long and the second holds a tab, so neither is asked about. The third
    // runs from its opening brace to the first closing one, giving "Nobody {Shannon". After Ignore
    // the scan goes on inside it, finds {Shannon} and converts that, leaving {Nobody {#3}}.
    Append("{" + std::string(1100, 'x') + "} {a\tb} {Nobody {Shannon}}");
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "Nobody {Shannon");
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "{" + std::string(1100, 'x') + "} {a\tb} {Nobody {#3}}");
}

TEST_F(Walks, ScanWithGenerateAfterScanStartsTheBibliographyInsteadOfTheEndMessage)
{
    UseDefaultCitationFormat(driver, 1);
    Append("{Turing 1950} {Nobody}");
    driver.Expect(Dialog(kScanDlg).Then([](DialogHandle d) {
        d.Check(IDC_GENERATE_AFTERWARDS);
        ScanDialog(0)(d);
    }));
    driver.Expect(Dialog(kNoMatchDlg).Press(IDCANCEL));  // a stopped scan still generates
    // This dialog is named by its caption instead of an id. Cancelling it ends the command, again
    // without an end message.
    driver.Expect(Dialog(std::string("Bibliography Setup")).Then([](DialogHandle d) { d.Cancel(); }));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "{#2} {Nobody}");
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(GetReg("Quillset", "Generate After Scan"), "1");
}

TEST_F(Walks, ATermFindingMoreThanFiveHundredRecordsOpensTheNoMatchDialog)
{
    UseDefaultCitationFormat(driver, 1);
    // Replaces the database chosen in SetUp and has to be set before Run.
    SetRegString("Quillset", "Default Database", Samples("databases/large/Generated.lqd").c_str());
    Append("{generated}");
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    // Too many matches are handled like none: the dialog offers the term for correction, and "#7"
    // then narrows it to one record.
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "generated");
        d.SetText(IDC_IDENTIFYING_TEXT, "#7");
        d.Ok();
    }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "{#7}");
    ASSERT_EQ(Citations().size(), 1u);
    EXPECT_EQ(Citations()[0].m_record.m_recordId, 7);
}

TEST_F(Walks, ScanOfASelectionConvertsOnlyWhatLiesInside)
{
    UseDefaultCitationFormat(driver, 1);
    Append("{Turing 1950} and {Shannon} and {Codd}");
    // Counting the first brace as 0, {Turing 1950} takes up 0 to 12, {Shannon} 18 to 26 and {Codd}
    // starts at 32. A selection from 14 to 30 thus holds the middle text whole and touches neither
    // of the others.
    doc().anchor = 14;
    doc().pos = 30;
    driver.Expect(Dialog(kScanDlg).Then(ScanDialog(0)));
    driver.Expect(Box(kFinishedSelection).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "{Turing 1950} and {#3} and {Codd}");
}

// ---- Unformat Citations

TEST_F(Walks, UnformatOfASelectionVisitsTheCitationsInsideItWidenedToWholeCitations)
{
    UseDefaultCitationFormat(driver, 1);
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3"),
                    c3 = Citation(4, "(Codd 1970)", "Codd, 1970 #4");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}, {" C ", nullptr}, {"", &c3}});
    // From inside the first citation's text to the middle of the second's.
    size_t start = 0, end = 0;
    // start is the place after the first T, where 0 stands for not found yet. end is the last h,
    // the one in Shannon. Both ends of the selection cut through a citation's text, and the
    // command is expected to take in both citations whole and leave Codd alone.
    for (size_t i = 0; i < doc().items.size(); ++i) {
        if (doc().items[i].ch == 'T' && !start)
            start = i + 1;
        if (doc().items[i].ch == 'h')
            end = i;
    }
    doc().anchor = long(start);
    doc().pos = end;
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    driver.Expect(Box(kFinishedSelection).Press(IDOK));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {#2} B {#3} C (Codd 1970)");
}

TEST_F(Walks, UnformatShowsTheChosenFormatAndKeepsTheRecords)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) {
        // The default set in SetUp is 0, so the short form in the result can come from this choice
        // alone. The last check shows that the choice becomes the new default.
        d.SelectCombo(IDC_CITATION_FORMAT, 1);
        d.Ok();
    }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {#2} B {#3}");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 2u);
    // Unformat changes the shown text and keeps the citation, its record and its temporary text,
    // whereas Revert leaves plain text behind.
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "{#2}");
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    EXPECT_EQ(citations[1].m_record.m_recordId, 3);
    EXPECT_EQ(citations[1].m_record.m_databasePath, kComputing.c_str());
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "1");
}

TEST_F(Walks, UnformatAsksOnceForAMovedDatabase)
{
    const std::string gone = "Z:\\nowhere\\Old.lqd";
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2", gone), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3", gone);
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    // Both citations name the same missing file, but the question is queued once. The path chosen
    // in the file dialog that follows is used for the second citation too.
    driver.Expect(Box(IDS_WP_DATABASE_MOVED, {gone}).Buttons(MB_OKCANCEL).Press(IDOK));
    driver.Expect(AnyBox().Then([](DialogHandle d) { d.ChooseFile(kComputing); }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {Turing, 1950 #2} B {Shannon, 1948 #3}");
    for (const CCitation& c : Citations())
        EXPECT_EQ(std::string(c.m_record.m_databasePath.c_str()), kComputing);
}

TEST_F(Walks, UnformatStopsAtAnEditedCitationOnCancel)
{
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    for (auto& e : doc().items)
        if (e.kind == simwp::Element::Char && e.ch == 'S')
            e.ch = 'Z';
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    // Cancel stops at the edited citation and keeps the typed text. The first one has already been
    // unformatted and stays so.
    driver.Expect(Box(kCitationEdited).Press(IDCANCEL));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A {Turing, 1950 #2} B (Zhannon 1948)");
}

TEST_F(Walks, UnformatNamesTheOlderDocumentsDatabaseForACitationWithoutPath)
{
    // The citation has no path of its own, so the database is taken from the document's stored
    // settings. The question names it with its extension changed, Thesis.dat becoming Thesis.lqd.
    StoreSettings({"C:\\old refs\\Thesis.dat", "{", "}", "", kComputing});
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2", "");
    Type("A ");
    Cite(c1);
    doc().pos = 0;
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    driver.Expect(Box(IDS_WP_DATABASE_MOVED, {"C:\\old refs\\Thesis.lqd"}).Press(IDCANCEL));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Plain(), "A (Turing 1950)");
}

TEST_F(Walks, UnformatGivesACitationWithoutTextItsTextWhereItStands)
{
    // The citation without text follows a visible one: nothing of that one is taken with it.
    const CCitation c1 = Citation(2, "(Turing 1950)", "Turing, 1950 #2"), c2 = Citation(3, "", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    // The second text stands after " B ", at its own citation, and the first citation's text is
    // replaced once.
    EXPECT_EQ(Plain(), "A {Turing, 1950 #2} B {Shannon, 1948 #3}");
    EXPECT_EQ(Citations().size(), 2u);
}

TEST_F(Walks, AFailedFormatLeavesAnInvisibleCitationShowingItsTemporaryTextAndEndsTheCommand)
{
    const CCitation c1 = Citation(2, "", "Turing, 1950 #2"), c2 = Citation(3, "(Shannon 1948)", "Shannon, 1948 #3");
    Build({{"A ", nullptr}, {"", &c1}, {" B ", nullptr}, {"", &c2}});
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) {
        // Set from within the dialog, so the fault is in place for the formatting that follows OK
        // but not for the work that led up to the dialog.
        citemgr::SetFault("Search.FormatCitation", "dispexc");
        d.Ok();
    }));
    driver.Expect(Dialog(IDD_WP_BUSY).Then([](DialogHandle d) { d.KeepOpen(); }));
    driver.Expect(AnyBox().Press(IDOK));  // the entry point reports the error
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    // The first citation showed nothing, so it is left with its temporary text in braces instead
    // of staying invisible. The error ends the walk before the second citation, which keeps its
    // formatted text.
    EXPECT_EQ(Plain(), "A {Turing, 1950 #2} B (Shannon 1948)");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 2u);
    EXPECT_EQ(citations[0].m_formattedText.GetText(), "{Turing, 1950 #2}");
    EXPECT_EQ(citations[0].m_temporaryText.GetText(), "Turing, 1950 #2");
    EXPECT_TRUE(IsWindowEnabled(host.window));
}

}  // namespace

namespace {

// Not run by the suite: the time of one whole-document walk over a thousand citations.
TEST_F(Walks, DISABLED_UnformatOfAThousandCitations)
{
    // The DISABLED_ prefix makes GoogleTest skip this test unless it is run with
    // --gtest_also_run_disabled_tests.
    const CCitation c = Citation(2, "(Turing 1950)", "Turing, 1950 #2");
    for (int i = 0; i < 1000; ++i) {
        Type("Some ordinary words of a paragraph before the citation ");
        Cite(c);
    }
    doc().pos = 0;
    driver.Expect(Dialog(kUnformatDlg).Press(IDOK));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    const DWORD start = GetTickCount();
    Run("Lorvane5.UnformatCitations");
    // Unsigned subtraction gives the right time even if the tick counter wraps during the run.
    const DWORD ms = GetTickCount() - start;
    EXPECT_TRUE(driver.AllSeen());
    printf("Unformat of 1000 citations: %lu ms, %zu product commands, %zu elements passed\n", ms, host.log.size(), doc().work);
}

}  // namespace
