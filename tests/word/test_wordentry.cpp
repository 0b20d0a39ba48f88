// The command guard, its preconditions and Find Previous / Next Unlinked Citation.
#include "word_registry_fixture.h"

#include "dialogdriver.h"
#include "regfixture.h"
#include "wordentry.h"
#include "wordfields.h"
#include "wordres.h"
#include "wordfreeze.h"
#include "afxwin.h"

#include <map>
#include <new>
#include <stdexcept>

namespace {

// Runs commands against the simulated Word with the English field words put in place by hand, so
// the searches do not depend on a version and language lookup.
class Entry : public WordRegistryTest {
protected:
    void SetUp() override
    {
        WordRegistryTest::SetUp();
        const FIELDWORDS english = {"", "QUOTE \"\"", "^d QUOTE", "ADDIN LORVANE", "^d ADDIN", "^d"};
        SetFieldWords(&english);
    }
    // Takes the text between the selection ends in the current story, leaving out hidden
    // characters, so a match is compared as the user would see it.
    std::string Selected() const
    {
        const auto& s = host.doc.Cur();
        return host.doc.VisibleText(host.doc.current, s.SelStart(), s.SelEnd());
    }
    lq5test::DialogDriver driver;
};

TEST_F(Entry, PreconditionsRefuseInOrder)
{
    // The early rows break several preconditions at once, so the expected message shows which
    // check comes first. In row one all three fail and the document window wins; in row two the
    // macro window wins over the header. The last two rows must pass: a header is accepted when
    // checkHeader is FALSE.
    struct Row {
        bool window, macro;
        int story;
        BOOL checkHeader;
        UINT message;
    } rows[] = {
        {false, true, simword::kHeader, TRUE, IDS_WORD_NOT_DOCUMENT_WINDOW},
        {true, true, simword::kHeader, TRUE, IDS_WORD_MACRO_WINDOW},
        {true, false, simword::kHeader, TRUE, IDS_WORD_IN_HEADER_FOOTER},
        {true, false, simword::kHeader, FALSE, 0},
        {true, false, simword::kMain, TRUE, 0},
    };
    for (const Row& row : rows) {
        host.documentWindowActive = row.window;
        host.macroWindowActive = row.macro;
        doc().current = row.story;
        if (row.message)
            driver.Expect(lq5test::Box(row.message).Buttons(MB_OK).Owner(host.mainWindow).Press(IDOK));
        EXPECT_EQ(CheckCommandAvailable(row.checkHeader), row.message == 0) << row.message;
        EXPECT_TRUE(driver.AllSeen());
    }
    host.documentWindowActive = true;
    // The window flag is good here, so the refusal can come just from the injected error 3000 on
    // the first call of this command.
    host.Inject(0x80B6, 1, 3000);
    driver.Expect(lq5test::Box(IDS_WORD_NOT_DOCUMENT_WINDOW).Press(IDOK));
    EXPECT_FALSE(CheckCommandAvailable(FALSE)) << "a Word error reads as no document window";
}

TEST_F(Entry, SecondCommandWhileOneRunsOnlyBeeps)
{
    // Static, because the commands are lambdas without captures and could not reach ordinary
    // locals. They are set again below since statics keep their values when the test is repeated
    // in one process.
    static int innerRuns = 0;
    static size_t callsDuringInner = 0;
    innerRuns = 0;
    RunWordCommand(FALSE, [] {
        EXPECT_EQ(GetWordCommandDepth(), 1);
        // Measured inside the outer command, so the calls it makes on starting and finishing are
        // not counted against the inner one.
        const size_t before = simword::Host::Get().log.size();
        RunWordCommand(FALSE, [] { ++innerRuns; });
        callsDuringInner = simword::Host::Get().log.size() - before;
    });
    EXPECT_EQ(innerRuns, 0);
    EXPECT_EQ(callsDuringInner, 0u) << "the second start asks Word nothing";
    EXPECT_EQ(GetWordCommandDepth(), 0);
}

TEST_F(Entry, CommandErrorsAreReportedOnceAndGoNoFurther)
{
    host.Inject(0x8012, 1, 4711);
    // A second error, 4712, is lined up as well. It must not bring up a box of its own: one box is
    // expected, and it names 4711.
    host.Inject(0x806D, 3, 4712);
    driver.Expect(lq5test::Box("Word API Error: ID = 4711.").Press(IDOK));
    RunWordCommand(FALSE, [] {
        CFieldCodeSwitch codes(TRUE);
        theWordAPI.InsertText("x");
    });
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(GetWordCommandDepth(), 0);
    // Error 7 has no text of its own: the platform's fallback is shown, once.
    host.Inject(0x8012, 1, 7);
    driver.Expect(lq5test::Box("No error message is available.").Press(IDOK));
    RunWordCommand(FALSE, [] { theWordAPI.InsertText("x"); });
    EXPECT_TRUE(driver.AllSeen());
    // The driver still holds the box from the first half, so two in total means one new one.
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
}

// Nothing at all reaches Word: an exception that is not the framework's is reported once with
// the framework's fallback text.
TEST_F(Entry, ForeignExceptionsAreReportedOnceAndGoNoFurther)
{
    struct Case {
        void (*command)();
        const char* message;
    };
    // The text "lost" must not reach the user. Running out of memory is the one case here with a
    // message of its own.
    const Case cases[] = {
        {[] { throw std::runtime_error("lost"); }, "No error message is available."},
        {[] { throw 42; }, "No error message is available."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Without this the boxes of earlier cases would add up and the count of one below would
        // fail from the second case on.
        driver.ClearShown();
        driver.Expect(lq5test::Box(c.message).Press(IDOK));
        RunWordCommand(FALSE, c.command);
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(GetWordCommandDepth(), 0);
    }
}

// Three citations here are unlinked. [Jones] belongs to a QUOTE field, in its code and its result,
// and the two [Ref ...] entries lie inside the LQRefList bookmark, so a search must pass over
// them.
const char kDocument[] =
    "Intro [Smith 1990] text {QUOTE \"[Jones]\"|[Jones]} more [Brown 2001] end.\n"
    "[[LQRefList: [Ref one]\n[Ref two]\n]]After [Last].\n";

TEST_F(Entry, FindNextPassesOverFieldsAndTheReferenceList)
{
    doc().SetText(simword::kMain, kDocument);
    const std::string expected[] = {"[Smith 1990]", "[Brown 2001]", "[Last]"};
    // Nothing moves the selection between rounds: a search has to go on from the match the last
    // one left, or it would find [Smith 1990] again.
    for (const std::string& match : expected) {
        FindUnlinkedCitation(FALSE);
        EXPECT_EQ(Selected(), match);
    }
    const long end = doc().Cur().SelEnd();
    FindUnlinkedCitation(FALSE);
    EXPECT_EQ(doc().Cur().SelEnd(), end) << "nothing more: the selection stays";
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_EQ(host.screenUpdating, -1);
}

TEST_F(Entry, FindPreviousSearchesBackwards)
{
    doc().SetText(simword::kMain, kDocument);
    // An empty selection at the very end puts the whole document before the starting point.
    doc().Select(doc().Cur().Length(), doc().Cur().Length());
    const std::string expected[] = {"[Last]", "[Brown 2001]", "[Smith 1990]"};
    for (const std::string& match : expected) {
        FindUnlinkedCitation(TRUE);
        EXPECT_EQ(Selected(), match);
    }
}

TEST_F(Entry, PatternDelimitersAreSearchedLiterally)
{
    doc().InsertText("a [not] {Smith 1990} b\n");  // braces as text, not a field
    doc().Select(0, 0);
    // With braces as the delimiters, [not] stops being a candidate although it comes first. Braces
    // also have a meaning in Word's pattern searches, hence the backslashes expected in the search
    // text below.
    doc().variables["LQDelimStart"] = "{";
    doc().variables["LQDelimEnd"] = "}";
    FindUnlinkedCitation(FALSE);
    EXPECT_EQ(Selected(), "{Smith 1990}");
    const auto finds = host.CallsOf(0x0070);
    ASSERT_FALSE(finds.empty());
    EXPECT_EQ(finds[1].args[0].text, "\\{(*)\\}") << finds[1].Describe();
    // The pattern search asks Word for 381 = 2, as Find Unlinked alone does.
    std::map<int, long> fields;
    // Indexes the operands by field number. An operand that was not sent reads as 0, which fails
    // both checks below.
    for (const simword::LoggedOperand& op : finds[1].args)
        fields[op.field] = op.number;
    EXPECT_EQ(fields[755], 1) << finds[1].Describe();
    EXPECT_EQ(fields[381], 2) << finds[1].Describe();
}

TEST_F(Entry, FindRestoresTheUsersFindSettings)
{
    doc().SetText(simword::kMain, kDocument);
    host.findText = "mine";
    host.findFields[206] = 1;
    host.findFields[217] = 1;
    FindUnlinkedCitation(FALSE);
    EXPECT_EQ(host.findText, "mine");
    EXPECT_EQ(host.findFields[206], 1);
    EXPECT_EQ(host.findFields[217], 1);
    // Shows that the search did run, so the unchanged settings are the result of a restore.
    EXPECT_EQ(Selected(), "[Smith 1990]");
}

TEST_F(Entry, MainWindowIsWordsAndFallsBackWhenWordFails)
{
    CWnd* main = GetWordMainWnd();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_hWnd, host.mainWindow);
    host.Inject(0x81E1, 1, 55);
    SetActiveWindow(host.mainWindow);
    CWnd* fallback = GetWordMainWnd();
    // The fallback has to dispose of the caught Word exception, not just swallow it.
    EXPECT_FALSE(WDWordAPIException::IsAlive());
    EXPECT_TRUE(fallback == nullptr || fallback->m_hWnd == GetActiveWindow());
}

}  // namespace
