// Revert to Original Text, Scan Document and Unformat Citations run as Word runs them, through
// their exports, over data/walks.rtf: four citations and a damaged one in the main text, one in
// the footnotes, delimited texts in the text and in the reference list. Recover Citations over
// fields that kept only the text they display.
#include "fixture.h"

#include "identifydlg.h"
#include "scanrevertdlg.h"
#include "settings.h"
#include "wordapi.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordrecover.h"
#include "wordwalk.h"

#include <functional>
#include <string>

using lq5test::Box;
using lq5test::Dialog;
using lq5test::DialogHandle;
using namespace walktest;

namespace {

// The ids are written out without a switch on the host because these tests run the commands in
// Word alone.
constexpr UINT kRevertDlg = 21012;
constexpr UINT kConfirmRevertDlg = 21011;
constexpr UINT kScanDlg = 21014;
constexpr UINT kUnformatDlg = 21005;
constexpr UINT kNoMatchDlg = 21013;
// Told apart from the No Matching Records dialog by its caption.
const char* const kSelectRecordDlg = "Scan Document: Select Matching Record";
constexpr UINT IDS_FINISHED_SELECTION = 48;
constexpr UINT IDS_FINISHED_STORY = 50;

// The main text of walks.rtf as Text() returns it. The braces belong to what a citation shows, so
// a test gets its expected text by replacing one such string in this one.
const char* const kMainText =
    "Turing {Turing, 1950 #2} asked whether machines think; Shannon {Shannon, 1948 #3} measured information.\n"
    "Dijkstra {Dijkstra, 1968 #5}{Dijkstra, 1959 #6} wrote on goto; Codd [Codd] and Knuth [Knuth 1968] are still to cite.\n"
    "A damaged one {Lamport, 1978 #12} ends here.\n"
    "References\nTuring [Turing] 1950.\n";

// Replaces the first occurrence only. A string that does not occur leaves the text unchanged
// without complaint, so a misspelt one shows up only when the whole text is compared.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The closing message of a walk that ran to its end; the argument is the word it must contain,
// such as document or footnotes. A walk over a selection ends with another message.
lq5test::Expectation EndMessage(const char* story)
{
    return Box(IDS_FINISHED_STORY, {story}).Icon(MB_ICONQUESTION).Press(IDOK);
}

// The Revert to Original Text dialog set to a format and delimiters, then OK.
lq5test::Expectation RevertSetUp(int format, const char* left, const char* right)
{
    // The handler runs long after this function has returned, so it captures copies. Of left and
    // right it copies just the pointers, and the callers pass literals, which outlive the run.
    return Dialog(kRevertDlg).Then([=](DialogHandle d) {
        d.SelectCombo(IDC_REVERT_FORMAT, format);
        d.SetText(IDC_LEFT_DELIMITER, left);
        d.SetText(IDC_RIGHT_DELIMITER, right);
        d.Ok();
    });
}

lq5test::Expectation Confirm(int button, const std::string& shows)
{
    // Checks that the dialog offers the expected text before it clicks, so a walk that stops at
    // the wrong citation fails here and not just in the final text. The string is captured by
    // value because the caller's temporary is gone by then.
    return Dialog(kConfirmRevertDlg).Then([=](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_REVERT_TEXT), shows);
        d.Click(button);
    });
}

// The Scan Document dialog with the identifying-text scan chosen, then OK.
lq5test::Expectation ScanSetUp()
{
    // No delimiters are set, so the scan takes those the dialog offers. The tests that use this
    // write their texts with [ and ].
    return Dialog(kScanDlg).Then([](DialogHandle d) {
        d.Check(IDC_SCAN_IDENTIFYING_TEXT);
        d.Ok();
    });
}

// Whether an Esc key-down waits in the thread's queue; it is removed.
bool TakeEscape()
{
    // Removes each waiting key-down, not just Esc, so that no key is left over for a later test.
    // The loop goes on after a hit for the same reason.
    MSG msg;
    bool found = false;
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        found = found || msg.wParam == VK_ESCAPE;
    return found;
}

using Walks = WalkTest;

// ---- Revert to Original Text

TEST_F(Walks, RevertAllTurnsEveryReadableCitationOfTheDocumentIntoDelimitedText)
{
    Open("walks.rtf");
    ASSERT_EQ(Text(), kMainText);
    // Format 0 writes the whole temporary text between the delimiters, so the first citation
    // becomes <Turing, 1950 #2>.
    driver.Expect(RevertSetUp(0, "<", ">"));
    // One confirmation is enough for the five citations, because the button pressed reverts this
    // one and all that follow, those in the footnotes included.
    driver.Expect(Confirm(IDREVERT_ALL, "Turing, 1950 #2"));
    driver.Expect(EndMessage("document"));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());

    // Just the four readable citations of the main text are replaced; Lamport's braces and the
    // bracketed texts must come out as they went in.
    std::string expected = kMainText;
    for (const char* c : {"Turing, 1950 #2", "Shannon, 1948 #3", "Dijkstra, 1968 #5", "Dijkstra, 1959 #6"})
        expected = Replaced(expected, std::string("{") + c + "}", std::string("<") + c + ">");
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Text(simword::kFootnotes), "See <Hoare, 1962 #26> on sorting.");
    // The damaged citation is passed over; it stays as it was.
    EXPECT_EQ(Citations().size(), 0u);
    // Five are the four of the main text and the one in the footnotes. The damaged citation is not
    // counted.
    EXPECT_EQ(host.statusBar, "Processing Citations: 5 (Press Esc to Cancel)");
    // The choices are kept for the next time.
    EXPECT_EQ(lq5test::GetReg("Quillset", "Revert Format"), "0");
    // The delimiters are kept in the document itself, as document variables, while the format goes
    // to the registry.
    EXPECT_EQ(doc().variables["LQDelimStart"], "<");
    EXPECT_EQ(doc().variables["LQDelimEnd"], ">");
    // Word's true is -1. The walk turns the screen, the wait cursor and the field codes to its own
    // needs, and after it each must be back as the user had it.
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_FALSE(host.waitCursor);
    EXPECT_FALSE(doc().fieldCodesShown);
    // The walk went through the footnotes last, so the main text being current again shows that it
    // returned to where it began.
    EXPECT_EQ(doc().current, simword::kMain);
}

TEST_F(Walks, RevertSkipLeavesACitationAndStopEndsTheWalkWithoutTheEndMessage)
{
    Open("walks.rtf");
    driver.Expect(RevertSetUp(0, "[", "]"));
    driver.Expect(Confirm(IDSKIP, "Turing, 1950 #2"));
    // OK reverts this one citation and asks again at the next. The text written is the one edited
    // in the dialog, put between the delimiters.
    driver.Expect(Dialog(kConfirmRevertDlg).Then([](DialogHandle d) {
        d.SetText(IDC_REVERT_TEXT, "Shannon's theory");
        d.Ok();
    }));
    // No end message is queued after this one, since Stop ends the walk without it.
    driver.Expect(Confirm(IDCANCEL, "Dijkstra, 1968 #5"));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), Replaced(kMainText, "{Shannon, 1948 #3}", "[Shannon's theory]"));
    // Three citations are left of four: Turing was skipped, and the two by Dijkstra were not
    // reverted, the first because the user stopped there and the second because the walk did not
    // get to it.
    EXPECT_EQ(Citations().size(), 3u);
    // The count stands at 1 after one skip, one reverted citation and one stop.
    EXPECT_EQ(host.statusBar, "Processing Citations: 1 (Press Esc to Cancel)");
    // Stop still keeps the settings.
    EXPECT_EQ(doc().variables["LQDelimStart"], "[");
}

TEST_F(Walks, RevertOfASelectionTakesOnlyTheCitationsInsideIt)
{
    Open("walks.rtf");
    // As Word selects it: up to the end of the second field, its end mark included.
    Select("Shannon {Shannon, 1948 #3} measured information.\nDijkstra {Dijkstra, 1968 #5}");
    // SelEnd is the position after the last selected character, so adding 1 takes in the field's
    // end mark as well. The citation Dijkstra, 1959 #6 starts right behind it and shows text, so
    // it must stay outside the walk.
    doc().Select(doc().Cur().SelStart(), doc().Cur().SelEnd() + 1);
    // Format 1 writes the record part alone, so Shannon, 1948 #3 becomes [#3].
    driver.Expect(RevertSetUp(1, "[", "]"));
    driver.Expect(Confirm(IDREVERT_ALL, "#3"));
    // The message for a selection takes the place of the one for the document, which shows that
    // the walk knew its bounds.
    driver.Expect(Box(IDS_FINISHED_SELECTION).Press(IDOK));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), Replaced(Replaced(kMainText, "{Shannon, 1948 #3}", "[#3]"), "{Dijkstra, 1968 #5}", "[#5]"));
    // The insertion point stands after the second reverted text.
    const auto& story = doc().Cur();
    EXPECT_EQ(story.SelStart(), story.SelEnd());
    // Reads the four characters before the insertion point, as many as "[#5]" has, straight from
    // the story. The insertion point is thus exactly behind the text and not somewhere inside or
    // after it.
    std::string before;
    for (long i = story.SelStart() - 4; i < story.SelStart(); ++i)
        before += story.chars[size_t(i)].ch;
    EXPECT_EQ(before, "[#5]");
}

// A citation that shows nothing, right where the selection ends, belongs to the selection
// (the user cannot see it to select it); one that shows its text does not.
TEST_F(Walks, ASelectionContinuesOverAnInvisibleCitationRightAfterIt)
{
    doc().SetText(simword::kMain, "A @@@ B.\n");
    {
        // The insertion frame is closed with this block, before the command runs, so that the
        // command meets Word in its ordinary state.
        CInsertionFrame frame;
        const char* const visible[] = {"X", "", "Z"};
        const char* const temporary[] = {"Codd #4", "Shannon #3", "Knuth #9"};
        // Goes from the last mark to the first. Each citation written takes one "@" away, so
        // counting down keeps the numbers of the earlier marks right; counting up, mark 1 would be
        // the last one after the first step.
        for (int i = 2; i >= 0; --i) {
            Select("@", i);
            // All three citations get record 4, while their temporary texts name #4, #3 and #9.
            // The results [#4] and [#3] therefore come from the temporary text and not from the
            // record key.
            WriteCitationFields(CCitation(CStyledText(visible[i]), CRecordKey(4, Database("Computing.lqd").c_str()),
                                          CStyledText(temporary[i])));
        }
    }
    const simword::FieldSpan first = doc().Fields(simword::kMain)[0];
    // The selection runs from the first field's begin mark through its end mark. The end given to
    // Select is exclusive, hence the 1.
    doc().Select(first.begin, first.end + 1);
    driver.Expect(RevertSetUp(1, "[", "]"));
    // After the first confirmation the invisible citation is reverted without another dialog. Z,
    // which shows its text and lies behind it, ends the walk.
    driver.Expect(Confirm(IDREVERT_ALL, "#4"));
    driver.Expect(Box(IDS_FINISHED_SELECTION).Press(IDOK));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    // X and the invisible citation have become text side by side, and Z is still a citation, the
    // one that is counted below.
    EXPECT_EQ(Text(), "A [#4][#3]Z B.\n");
    EXPECT_EQ(Citations().size(), 1u);
}

TEST_F(Walks, RevertInTheFootnotePaneWalksOnlyTheFootnotes)
{
    Open("walks.rtf");
    // The current story decides what the command walks, so the footnotes are made current first.
    // The empty selection at 0 makes it the whole story and not a selection.
    doc().current = simword::kFootnotes;
    doc().Select(0, 0);
    driver.Expect(RevertSetUp(1, "[", "]"));
    // OK, not the button for all, would bring up a second confirmation if the walk went on to the
    // main text, whose citations come with other texts.
    driver.Expect(Confirm(IDOK, "#26"));
    driver.Expect(EndMessage("footnotes"));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(simword::kFootnotes), "See [#26] on sorting.");
    EXPECT_EQ(Text(), kMainText);
}

// Started in a notes pane, a walk takes only that story, and its end message names it.
TEST_F(Walks, ScanInANotesPaneWalksOnlyThatStory)
{
    struct Case {
        int story;
        const char* name;
    } cases[] = {{simword::kFootnotes, "footnotes"}, {simword::kEndnotes, "endnotes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has converted its text and changed the current story, so each one begins
        // on a reset host.
        host.Reset();
        doc().SetText(simword::kMain, "M [Codd].\n");
        // The main text and both kinds of notes hold the same [Codd], so a walk that strays into
        // another story gives itself away by converting it there.
        wordtest::SetNotes(doc(), "F [Codd].", "E [Codd].");
        doc().current = c.story;
        doc().Select(0, 0);
        driver.Expect(ScanSetUp());
        driver.Expect(EndMessage(c.name));
        Run("LQ5ScanDocument");
        // Stops the test at the first case whose dialogs did not come as queued, since the texts
        // would then say nothing more.
        ASSERT_TRUE(driver.AllSeen());
        EXPECT_EQ(Text(), "M [Codd].\n");
        EXPECT_EQ(Text(simword::kFootnotes), c.story == simword::kFootnotes ? "F {Codd, 1970 #4}." : "F [Codd].");
        EXPECT_EQ(Text(simword::kEndnotes), c.story == simword::kEndnotes ? "E {Codd, 1970 #4}." : "E [Codd].");
    }
}

// Fields whose shown text is not what their code says (Word recomputes it only when a field
// is updated): Revert takes out exactly the citation it reverts, and only it, and goes on to
// the next one.
TEST_F(Walks, RevertRemovesExactlyItsCitationWhateverTheFieldsAroundItShow)
{
    struct Case {
        const char* name;
        const char* text;  // "@": a citation
        bool copyInside;   // the first citation shows a copy of itself after its own text
    } cases[] = {
        {"a field before that shows more than its code", "A {QUOTE \"x\"|a much longer shown text} B @ is plain text between @ C.\n", false},
        {"a citation that shows a copy of itself", "A B @ is plain text between @ C.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        doc().SetText(simword::kMain, c.text);
        {
            CInsertionFrame frame;
            // The citations stand for records 2 and 3, the numbers in their temporary texts, so
            // the results show which one was reverted.
            const char* const temporary[] = {"Turing, 1950 #2", "Shannon, 1948 #3"};
            for (int i = 1; i >= 0; --i) {
                Select("@", i);
                WriteCitationFields(CCitation(CStyledText(temporary[i]), CRecordKey(2 + i, Database("Computing.lqd").c_str()),
                                              CStyledText(temporary[i])));
            }
        }
        if (c.copyInside) {
            simword::FieldSpan first{};
            // Finds the first field that has a result, told by its separator position; a field
            // without one has a negative value there. The span is copied because the text is
            // changed next.
            for (const simword::FieldSpan& f : doc().Fields(simword::kMain))
                if (f.sep >= 0) {
                    first = f;
                    break;
                }
            auto& chars = doc().stories[simword::kMain].chars;
            // The characters are copied before they are inserted, because the insertion changes
            // the very story they are read from. Both marks are included, so the copy is a
            // complete field of its own.
            const std::vector<simword::Char> copy(chars.begin() + first.begin, chars.begin() + first.end + 1);
            // Inserts the copy just before the end mark, so it lies within the first citation's
            // result, after the text shown there. Taking out the citation must take the copy with
            // it.
            doc().Replace(simword::kMain, first.end, first.end, copy);
        }
        doc().Select(0, 0);
        driver.Expect(RevertSetUp(1, "[", "]"));
        driver.Expect(Confirm(IDREVERT_ALL, "#2"));
        driver.Expect(EndMessage("document"));
        Run("LQ5RevertToOriginalText");
        EXPECT_TRUE(driver.AllSeen());
        // Two citations are counted in both cases; the copy inside the first one is not taken for
        // a third.
        EXPECT_EQ(host.statusBar, "Processing Citations: 2 (Press Esc to Cancel)");
        // The codes, which no result recomputed or kept can change.
        doc().fieldCodesShown = true;
        // With the codes shown, a QUOTE field reads as its code, {QUOTE "x"}, whatever longer text
        // it displays. The plain text between the citations must have survived in full, which a
        // removal measured by the shown text would spoil.
        EXPECT_EQ(Text(), c.copyInside ? "A B [#2] is plain text between [#3] C.\n"
                                       : "A {QUOTE \"x\"} B [#2] is plain text between [#3] C.\n");
        doc().fieldCodesShown = false;
        EXPECT_TRUE(Citations().empty());
    }
}

TEST_F(Walks, RevertCancelledInItsSetUpChangesNothing)
{
    Open("walks.rtf");
    // A copy of the document as it would be saved finds changes that the shown text alone would
    // hide.
    const std::string before = Saved();
    const auto fields = host.dialogFields;
    driver.Expect(Dialog(kRevertDlg).Then([](DialogHandle d) { d.Cancel(); }));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(host.dialogFields, fields);
    // Not even the format is stored, although the dialog had been open; a walk stopped by the user
    // keeps its settings, a cancelled set-up does not.
    EXPECT_EQ(lq5test::GetReg("Quillset", "Revert Format"), "<absent>");
    EXPECT_FALSE(host.waitCursor);
}

TEST_F(Walks, EscDuringAWalkStopsAfterTheCurrentItemAndStaysQueuedForWord)
{
    Open("walks.rtf");
    driver.Expect(RevertSetUp(1, "[", "]"));
    driver.Expect(Confirm(IDREVERT_ALL, "#2"));
    bool posted = false;
    // The hook acts in the middle of the walk, between two Word calls, where a user's key press
    // would arrive. The flag limits it to one Esc, however often this call is made again.
    host.onCall = [&](const simword::LoggedCall& call) {
        if (call.id == 0xC012 && !posted) {  // the first citation is being replaced
            posted = true;
            PostEscape();
        }
    };
    Run("LQ5RevertToOriginalText");
    // The hook refers to a local variable of this test, so it is taken off before that variable
    // goes.
    host.onCall = nullptr;
    EXPECT_TRUE(driver.AllSeen());
    // The walk noticed the key without removing it from the queue, so Word still gets to see it.
    EXPECT_TRUE(TakeEscape());
    // Only the first citation was reverted; no end message; the settings were still kept.
    EXPECT_EQ(Text(), Replaced(kMainText, "{Turing, 1950 #2}", "[#2]"));
    // Stopping by Esc keeps the chosen format just as Stop in the dialog does.
    EXPECT_EQ(lq5test::GetReg("Quillset", "Revert Format"), "1");
    EXPECT_EQ(host.screenUpdating, -1);
}

TEST_F(Walks, AWordErrorInTheMiddleOfAWalkIsReportedAndWordIsRestored)
{
    Open("walks.rtf");
    // The values Word holds before the command are noted here, since the walk uses both while it
    // runs and has to put them back even on the way out of an error.
    const auto fields = host.dialogFields;
    const std::string findText = host.findText;
    driver.Expect(RevertSetUp(1, "[", "]"));
    driver.Expect(Confirm(IDREVERT_ALL, "#2"));
    host.Inject(0x8012, 2, simword::errBadArgument);  // the second reverted text cannot be written
    driver.Expect(Box(std::string("Word API Error: ID = 1000.")).Press(IDOK));
    Run("LQ5RevertToOriginalText");
    EXPECT_TRUE(driver.AllSeen());
    // The first citation stays reverted. The second, Shannon, whose text could not be written, is
    // still the complete citation, so the walk does not take an item out before its replacement
    // stands.
    EXPECT_EQ(Text(), Replaced(kMainText, "{Turing, 1950 #2}", "[#2]"));
    EXPECT_EQ(host.dialogFields, fields);
    EXPECT_EQ(host.findText, findText);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_FALSE(host.waitCursor);
    EXPECT_FALSE(doc().fieldCodesShown);
}

// A setting that Word fails to put back is held and raised at the walk's next Word call: after
// a dialog, the walk stops there with nothing more changed; shown once, and no end message.
TEST_F(Walks, ASettingThatCannotBePutBackStopsTheWalkWithOneMessage)
{
    doc().SetText(simword::kMain, "See [Nobody] and [Codd].\n");
    driver.Expect(ScanSetUp());
    driver.Expect(Dialog(kNoMatchDlg).Then([this](DialogHandle d) {
        // The failure is planted while the dialog is open. The first matching call after that is
        // the one that puts the setting back, not an earlier one made while the walk was starting.
        host.Inject(0x8111, 1, 5004);  // the screen freeze, put back as the dialog goes
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(std::string("Word API Error: ID = 5004.")).Press(IDOK));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // [Codd] has a single match and would have been converted, but the walk stops before it. One
    // box in all means that the held error is not shown a second time at the end.
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(Text(), "See [Nobody] and [Codd].\n");
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_FALSE(host.waitCursor);

    // On the walk's way out, the screen put back last: the failure is the one message, shown
    // in place of the end message.
    auto scan = [&](const std::function<void()>& arrange) {
        host.Reset();
        doc().SetText(simword::kMain, "See [Codd].\n");
        // Forgets the boxes of the run before, so the count below covers the last run alone.
        driver.ClearShown();
        driver.Expect(ScanSetUp());
        arrange();
        Run("LQ5ScanDocument");
        host.onCall = nullptr;
        EXPECT_TRUE(driver.AllSeen());
    };
    // A run without failure comes first, to record which calls the walk makes.
    scan([&] { driver.Expect(EndMessage("document")); });
    // The log's size stands for not found, which the assertion below rejects.
    size_t last = host.log.size();
    // Looks for the last call that sets the screen. Calls of the same number without operands are
    // left out, because they set nothing.
    for (size_t k = 0; k < host.log.size(); ++k)
        if (host.log[k].id == 0x8111 && !host.log[k].args.empty())
            last = k;
    ASSERT_LT(last, host.log.size());
    // The same text and the same answers give the same sequence of calls, so the position found in
    // the first log names the same call in this run.
    scan([&] {
        driver.Expect(Box(std::string("Word API Error: ID = 5004.")).Press(IDOK));
        wordtest::FailCall(host, last, 5004);
    });
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    // The citation had been written before the failure on the way out, so it stays.
    EXPECT_EQ(Text(), "See {Codd, 1970 #4}.\n");
}

TEST_F(Walks, RevertFormatOneKeepsTheRecordPartAndTheModifiers)
{
    struct Case {
        const char* temporary;
        const char* reverted;
    };
    // The record part moves to the front and the modifiers follow. A text of one word loses its
    // quotes, see; one with a space keeps them, "see also"; one that contains double quotes keeps
    // its single ones. A text without # has no record part and stays whole.
    const Case cases[] = {
        {"Smith, 1990 #12", "#12"},
        {"/pt \"see\" Smith, 1990 #12", "#12 /pt see"},
        {"/pt \"see also\" Smith #12", "#12 /pt \"see also\""},
        {"/pt 'the \"best\" of' Smith #12", "#12 /pt 'the \"best\" of'"},
        {"/ft \"p.5\" /d /h Smith #7", "#7 /ft p.5 /d /h"},
        {"Smith 1990", "Smith 1990"},
    };
    for (const Case& c : cases) {
        // The key is record 12 in each case, yet the text with #7 must give #7, so the number is
        // taken from the temporary text.
        const CCitation citation(CStyledText("x"), CRecordKey(12, "a.lqd"), CStyledText(c.temporary));
        EXPECT_STREQ(MakeRevertText(citation, 1).c_str(), c.reverted) << c.temporary;
        EXPECT_STREQ(MakeRevertText(citation, 0).c_str(), c.temporary);
    }
}

TEST_F(Walks, PeriodicSaveOfOldWordAfterEveryHundredthChange)
{
    // Of 201 changes the 100th and the 200th bring a save. The one left over shows that the end of
    // the walk does not add a third.
    std::string text;
    for (int i = 0; i < 201; ++i)
        text += "[Codd] ";
    doc().SetText(simword::kMain, text);
    // The version is set before the add-in is opened again, so that the add-in starts up under the
    // old Word.
    host.versionText = "7.0";
    ASSERT_EQ(addin.Open(), 1);  // as Word 7 starts the add-in
    doc().fileName = "C:\\periodic.doc";
    driver.Expect(ScanSetUp());
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(host.saves, 2);
    EXPECT_EQ(Citations().size(), 201u);
}

// ---- Scan Document

TEST_F(Walks, ScanTurnsDelimitedTextIntoCitationsButNotInTheReferenceList)
{
    Open("walks.rtf");
    driver.Expect(ScanSetUp());
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // The third delimited text, [Turing], stands under the heading References and must be left
    // alone, although Turing would be found.
    EXPECT_EQ(Text(), Replaced(Replaced(kMainText, "[Codd]", "{Codd, 1970 #4}"), "[Knuth 1968]", "{Knuth, 1968 #9}"));
    const std::vector<CCitation> citations = Citations();
    // Six are the four that were there and the two new ones. In document order the new ones follow
    // the second Dijkstra, so they are numbers 4 and 5.
    ASSERT_EQ(citations.size(), 6u);
    EXPECT_EQ(citations[4].m_record.m_recordId, 4);
    EXPECT_STREQ(citations[4].m_temporaryText.GetText().c_str(), "Codd, 1970 #4");
    EXPECT_EQ(citations[5].m_record.m_recordId, 9);
    // 0 is the scan for identifying text, the first of the two types.
    EXPECT_EQ(lq5test::GetReg("Quillset", "Scan Type"), "0");
    EXPECT_FALSE(host.waitCursor);
}

TEST_F(Walks, ScanWritesOneCitationForEachTermAndKeepsQuotedSeparators)
{
    // The first text has two terms split at the semicolon and gives two citations side by side. In
    // the second the semicolon is within quotes and does not split.
    doc().SetText(simword::kMain, "Both [Codd; Shannon] and [\"Turing; 1950\"] here.\n");
    driver.Expect(ScanSetUp());
    // The quoted term is one term, which the manager does not find.
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        // The term is shown with its quotes, as the user typed it.
        EXPECT_EQ(d.GetText(1017), "\"Turing; 1950\"");
        d.Click(IDIGNORE);
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "Both {Codd, 1970 #4}{Shannon, 1948 #3} and [\"Turing; 1950\"] here.\n");
}

TEST_F(Walks, ScanIgnoreStepsOneCharacterAndIgnoreAllPassesOverUnmatchedTerms)
{
    // A delimited text runs from a left delimiter to the next right one, so the first is "Nobody
    // [Codd". Ignore moves on by one character, past the first "[", and the search then meets
    // "[Codd]" within it.
    doc().SetText(simword::kMain, "[Nobody [Codd]] then [Zzz] and [Shannon] and [Dijkstra].\n");
    driver.Expect(ScanSetUp());
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Nobody [Codd");
        d.Click(IDIGNORE);
    }));
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Zzz");
        // This button is Ignore All. No dialog is queued after it, so Dijkstra, who has two
        // records, has to be passed over in silence.
        d.Click(20006);
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // Inside the ignored text, [Codd] is still found; after Ignore All, one match is still
    // converted and several are passed over without a dialog.
    EXPECT_EQ(Text(), "[Nobody {Codd, 1970 #4}] then [Zzz] and {Shannon, 1948 #3} and [Dijkstra].\n");
}

TEST_F(Walks, ScanResolvesTermsInItsDialogsAndStopKeepsWhatWasConverted)
{
    doc().SetText(simword::kMain, "[Codd] [Dijkstra] [Shanon] [Knuth 1968]\n");
    driver.Expect(ScanSetUp());
    // Dijkstra matches two records, 1968 and 1959, so the user has to pick one. OK takes the one
    // the list offers, and the check below leaves open which.
    driver.Expect(Dialog(std::string(kSelectRecordDlg)).Then([](DialogHandle d) { d.Ok(); }));
    // Cancel stops the walk at [Shanon]. [Knuth 1968] has a match and would have been converted,
    // so its brackets show that the walk did not go on.
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) { d.Cancel(); }));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    const std::string text = Text();
    EXPECT_EQ(text.rfind("{Codd, 1970 #4} {Dijkstra, 19", 0), 0u) << text;
    // The two texts after the stop must still stand side by side in their brackets.
    EXPECT_NE(text.find("[Shanon] [Knuth 1968]"), std::string::npos) << text;
    EXPECT_EQ(Citations().size(), 2u);
}

TEST_F(Walks, ScanNoMatchDialogSearchesTheCorrectedText)
{
    doc().SetText(simword::kMain, "See [Shanon].\n");
    driver.Expect(ScanSetUp());
    // These checks are made from within the dialog, while the walk waits for its answer. They
    // cover what the walk has to put right before it asks and not only when it ends.
    driver.Expect(Dialog(kNoMatchDlg).Then([this](DialogHandle d) {
        // The user's own view while the dialog is up: codes hidden, the screen live, the
        // delimited text selected.
        EXPECT_FALSE(doc().fieldCodesShown);
        EXPECT_EQ(host.screenUpdating, -1);
        EXPECT_EQ(doc().VisibleText(simword::kMain, doc().Cur().SelStart(), doc().Cur().SelEnd()), "[Shanon]");
        // OK searches for the corrected text and replaces the whole delimited text; the misspelt
        // term leaves nothing behind.
        d.SetText(1017, "Shannon");
        d.Ok();
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "See {Shannon, 1948 #3}.\n");
}

TEST_F(Walks, ScanPassesOverEmptyMultiLineAndFieldDelimitedText)
{
    // Four texts are passed over: one with nothing in it, one that runs over a paragraph end, one
    // with a tab, and one that lies in a field's result. No dialog is queued for them.
    const char* const text = "[] and [Codd\nShannon] and [Codd\tx] and {QUOTE \"[Codd]\"|[Codd]} stay.\n";
    doc().SetText(simword::kMain, text);
    // Taken from the document and not from the string above, since the field shows its result and
    // not its code.
    const std::string before = Text();
    driver.Expect(ScanSetUp());
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), before);
    // Spells the text out once, so that the comparison with the earlier copy cannot pass on a
    // document that was read wrongly both times.
    EXPECT_EQ(Text(), "[] and [Codd\nShannon] and [Codd\tx] and [Codd] stay.\n");
}

TEST_F(Walks, ScanTermWithMoreThan500MatchesOpensTheNoMatchingRecordsDialog)
{
    // Points the document at the large sample database, where the one term matches more records
    // than a list is offered for.
    doc().variables["LQ4DatabaseDefault"] = SamplesFolder() + "databases\\large\\Generated.lqd";
    doc().SetText(simword::kMain, "Many [generated] records.\n");
    driver.Expect(ScanSetUp());
    // Too many matches are handled like none: the term is shown for correction, and the list to
    // choose from does not come up.
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "generated");
        d.Click(IDIGNORE);
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // The one box allowed is the end message.
    EXPECT_EQ(driver.MessageBoxes().size(), 1u) << "no message before the dialog";
    EXPECT_EQ(Text(), "Many [generated] records.\n");
}

TEST_F(Walks, ScanPassesOverADelimitedTextLongerThan1024Characters)
{
    // With 1030 characters the text is just past the limit of 1024. It is passed over without a
    // dialog, and the [Codd] behind it shows that the scan goes on from there.
    const std::string text = "[" + std::string(1030, 'x') + "] and [Codd].\n";
    doc().SetText(simword::kMain, text);
    driver.Expect(ScanSetUp());
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "[" + std::string(1030, 'x') + "] and {Codd, 1970 #4}.\n");
}

TEST_F(Walks, AStoppedScanGeneratesNoBibliography)
{
    doc().SetText(simword::kMain, "See [Codd] and [Shanon].\n");
    driver.Expect(Dialog(kScanDlg).Then([](DialogHandle d) {
        d.Check(IDC_SCAN_IDENTIFYING_TEXT);
        d.Check(IDC_GENERATE_AFTERWARDS);
        d.Ok();
    }));
    // The first text has been converted by the time the user stops, so there is a citation for a
    // bibliography, and it is the stop alone that prevents one.
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) { d.Cancel(); }));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // Neither the end message nor an error may appear after the stop.
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Text(), "See {Codd, 1970 #4} and [Shanon].\n");
}

// Delimiters of any length up to the dialog's limit, unequal on the two sides, are taken off
// exactly and kept for the document; a delimited text that begins right where a field ends is
// a text of its own.
TEST_F(Walks, ScanTakesDelimitersOfAnyLengthAndKeepsThem)
{
    struct Case {
        const char* left;
        const char* right;
        const char* text;
        const char* expected;
    } cases[] = {
        {"<", ">>", "See <Codd>> and <Knuth 1968>>.\n", "See {Codd, 1970 #4} and {Knuth, 1968 #9}.\n"},
        {"<<", ">", "See <<Codd> and <<Knuth 1968>.\n", "See {Codd, 1970 #4} and {Knuth, 1968 #9}.\n"},
        {"(*?", "?*)", "See (*?Codd?*) here.\n", "See {Codd, 1970 #4} here.\n"},
        {"12345678", "#", "See 12345678Shannon# here.\n", "See {Shannon, 1948 #3} here.\n"},
        {"[", "]", "A {QUOTE \"y\"|y}[Codd] B.\n", "A y{Codd, 1970 #4} B.\n"},
    };
    // The characters *, ? and the parentheses of the third case mean something special in a Word
    // pattern search, yet have to be found as themselves. The left delimiter of the fourth has
    // eight characters, as many as the dialog takes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.Reset();
        doc().SetText(simword::kMain, c.text);
        // The delimiters are typed into the dialog here, since the shared set-up keeps those it
        // finds. The handler runs within Run, while c still exists.
        driver.Expect(Dialog(kScanDlg).Then([&](DialogHandle d) {
            d.SetText(IDC_LEFT_DELIMITER, c.left);
            d.SetText(IDC_RIGHT_DELIMITER, c.right);
            d.Check(IDC_SCAN_IDENTIFYING_TEXT);
            d.Ok();
        }));
        driver.Expect(EndMessage("document"));
        Run("LQ5ScanDocument");
        ASSERT_TRUE(driver.AllSeen());
        EXPECT_EQ(Text(), c.expected);
        // What is kept is the delimiter as typed, without escapes or shortening.
        EXPECT_EQ(doc().variables["LQDelimStart"], c.left);
        EXPECT_EQ(doc().variables["LQDelimEnd"], c.right);
    }
}

// The notes are walked after the main text, footnotes before endnotes, whichever of them the
// document has.
TEST_F(Walks, ScanWalksTheNotesOfEitherKindAfterTheMainText)
{
    // A null pointer stands for a document without notes of that kind. Such a document must not
    // end the walk early or skip the other kind.
    struct Case {
        const char* footnotes;
        const char* endnotes;
        std::vector<std::string> asked;  // the unmatched terms, in the order they are asked for
    } cases[] = {
        {"F [Codd] [Nofoot].", nullptr, {"Nomain", "Nofoot"}},
        {nullptr, "E [Shannon] [Noend].", {"Nomain", "Noend"}},
        {"F [Codd] [Nofoot].", "E [Shannon] [Noend].", {"Nomain", "Nofoot", "Noend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.back());
        host.Reset();
        // The unmatched term in each story works as a marker: its dialog shows when the walk gets
        // there.
        doc().SetText(simword::kMain, "M [Nomain].\n");
        wordtest::SetNotes(doc(), c.footnotes, c.endnotes);
        driver.Expect(ScanSetUp());
        // The term is copied into the handler, because the handler runs only after this loop has
        // ended.
        for (const std::string& term : c.asked)
            driver.Expect(Dialog(kNoMatchDlg).Then([term](DialogHandle d) {
                EXPECT_EQ(d.GetText(1017), term);
                d.Click(IDIGNORE);
            }));
        // One message closes the whole walk, whatever number of stories it took.
        driver.Expect(EndMessage("document"));
        Run("LQ5ScanDocument");
        ASSERT_TRUE(driver.AllSeen());
        // The match in each note is converted and the ignored term keeps its brackets, so the
        // story was walked and not just visited.
        if (c.footnotes)
            EXPECT_EQ(Text(simword::kFootnotes), "F {Codd, 1970 #4} [Nofoot].");
        if (c.endnotes)
            EXPECT_EQ(Text(simword::kEndnotes), "E {Shannon, 1948 #3} [Noend].");
        EXPECT_EQ(doc().current, simword::kMain);
    }
}

// Whether a match lies in a field takes Word's field searches, each running to the next field
// or the end of the story: over a draft without fields ahead they are made once, not per match.
TEST_F(Walks, ScanSearchesForFieldsOncePerFieldPassedNotPerMatch)
{
    // The counters live outside the helper because each scan sets them anew and the checks follow
    // after it.
    int fieldSearches = 0, finds = 0;
    auto scan = [&](const std::string& text) {
        host.Reset();
        doc().SetText(simword::kMain, text);
        driver.Expect(ScanSetUp());
        driver.Expect(EndMessage("document"));
        Run("LQ5ScanDocument");
        EXPECT_TRUE(driver.AllSeen());
        fieldSearches = finds = 0;
        for (const simword::LoggedCall& call : host.CallsOf(0x0070)) {
            // A find is logged also without having passed a result; such entries are no completed
            // search and are not counted.
            if (!call.resultPassed)
                continue;
            ++finds;
            // The text "^d" is Word's search code for a field. It tells the searches for fields
            // from those for delimited text, which go through the same call.
            for (const simword::LoggedOperand& op : call.args)
                fieldSearches += op.field == 404 && op.text == "^d";
        }
    };
    constexpr int kMatches = 40;
    std::string text;
    for (int i = 0; i < kMatches; ++i)
        text += "Text [Codd] ";
    scan(text + "\n");
    EXPECT_EQ(Citations().size(), size_t(kMatches));
    // Two field searches serve all 40 matches. A search for each match would make the number grow
    // with the text, and each would run to the end of the story.
    EXPECT_EQ(fieldSearches, 2);
    // 43 in all: 40 that find a delimited text, one more that finds none and ends the scan, and
    // the two for fields.
    EXPECT_EQ(finds, kMatches + 1 + 2);

    // Two fields passed: searched again at each, with the same answers as ever.
    scan("[Codd] {QUOTE \"[Codd]\"|[Codd]} and [Codd] then {QUOTE \"y\"|y} [Knuth 1968].\n");
    // The [Codd] shown by the first QUOTE field stays, while those before and after it are
    // converted. Remembering the last search must not make the scan mistake one for the other.
    EXPECT_EQ(Text(), "{Codd, 1970 #4} [Codd] and {Codd, 1970 #4} then y {Knuth, 1968 #9}.\n");
    // Six searches against two without fields ahead: the number follows the fields passed and not
    // the matches.
    EXPECT_EQ(fieldSearches, 6);
}

// IDs that no record has find nothing: the lookups show the ids as the user wrote them, split
// at commas (not at semicolons).
TEST_F(Walks, ScanForRecordIdsSplitsAtCommasAndShowsTheIdsWithoutTheModifier)
{
    // The comma gives two terms. The semicolon would split identifying text but belongs to the
    // second term here, which is shown as " 99999;x" with its leading space.
    doc().SetText(simword::kMain, "See [99994, 99999;x].\n");
    driver.Expect(Dialog(kScanDlg).Then([](DialogHandle d) {
        d.Check(IDC_SCAN_RECORD_IDS);
        d.Ok();
    }));
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "99994");
        // The dialog takes identifying text even in a scan for record ids, so the user can answer
        // an unknown number with a name.
        d.SetText(1017, "Codd");
        d.Ok();
    }));
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), " 99999;x");
        d.SetText(1017, "Knuth 1968");
        d.Ok();
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // Both terms came from one delimited text, so their citations stand side by side in its place.
    EXPECT_EQ(Text(), "See {Codd, 1970 #4}{Knuth, 1968 #9}.\n");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Scan Type"), "1");
}

// ---- Unformat Citations

TEST_F(Walks, UnformatRewritesEveryCitationInTheChosenFormat)
{
    Open("walks.rtf");
    const std::vector<CCitation> before = Citations();
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) {
        // The dialog opens on the first format. The one chosen, RefID, is the second, as the 1
        // kept in the registry shows at the end.
        EXPECT_EQ(d.ComboSelection(IDC_CITATION_FORMAT), 0);
        d.SelectComboText(IDC_CITATION_FORMAT, "RefID");
        d.Ok();
    }));
    driver.Expect(EndMessage("document"));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    std::string expected = kMainText;
    for (const char* c : {"Turing, 1950 #2", "Shannon, 1948 #3", "Dijkstra, 1968 #5", "Dijkstra, 1959 #6"}) {
        const std::string from = std::string("{") + c + "}";
        // Cuts the record part out of the braces. In "{Turing, 1950 #2}", 17 characters long, the
        // # is at 14, so 17 - 14 - 1 = 2 characters are taken, "#2", and put back in braces.
        expected = Replaced(expected, from, "{" + from.substr(from.find('#'), from.size() - from.find('#') - 1) + "}");
    }
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Text(simword::kFootnotes), "See {#26} on sorting.");
    const std::vector<CCitation> after = Citations();
    ASSERT_EQ(after.size(), before.size());
    // Unformat changes what a citation shows and not what it stands for: record and temporary text
    // are as before, pair by pair.
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_FALSE(after[i].m_record.IsDifferent(before[i].m_record));
        EXPECT_FALSE(after[i].m_temporaryText.IsDifferent(before[i].m_temporaryText));
    }
    EXPECT_EQ(lq5test::GetReg("Quillset", "Default Citation Format"), "1");
}

TEST_F(Walks, UnformatOfASelectionTakesOnlyTheCitationsInsideIt)
{
    Open("walks.rtf");
    Select("Shannon {Shannon, 1948 #3} measured information.\nDijkstra {Dijkstra, 1968 #5}");
    // As for Revert, the selection takes in the second field's end mark. The other citation by
    // Dijkstra follows directly and keeps its text.
    doc().Select(doc().Cur().SelStart(), doc().Cur().SelEnd() + 1);
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) {
        d.SelectComboText(IDC_CITATION_FORMAT, "RefID");
        d.Ok();
    }));
    driver.Expect(Box(IDS_FINISHED_SELECTION).Press(IDOK));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), Replaced(Replaced(kMainText, "{Shannon, 1948 #3}", "{#3}"), "{Dijkstra, 1968 #5}", "{#5}"));
    // A walk over a selection does not go on to the notes.
    EXPECT_EQ(Text(simword::kFootnotes), "See {Hoare, 1962 #26} on sorting.");
}

// Fields that show a citation but lost its data are passed over; finding that out takes no
// search per field (each would run to the next citation's data, or to the story's end).
TEST_F(Walks, UnformatSearchesPastFieldsWithoutDataOncePerCitation)
{
    // Each text shows something like a citation but is an ordinary QUOTE field. Twenty stand
    // before the real citation and twenty after it, so both sides of the count are tested.
    std::string lost;
    for (int i = 0; i < 20; ++i)
        lost += "A {QUOTE \"(Lost)\"|(Lost)} ";
    doc().SetText(simword::kMain, lost + "B @ " + lost + "\n");
    {
        CInsertionFrame frame;
        Select("@");
        WriteCitationFields(CCitation(CStyledText("old"), CRecordKey(4, Database("Computing.lqd").c_str()),
                                      CStyledText("Codd")));
    }
    // Writing the citation has moved the selection, so an empty one is set at the start; the walk
    // is then one over the whole document.
    doc().Select(0, 0);
    const std::string before = Text();
    // OK without a choice keeps the first format, which shows author, date and record number.
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); }));
    driver.Expect(EndMessage("document"));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    // Of the 41 fields only the real citation changes, from "old" to the text made from record 4.
    EXPECT_EQ(Text(), Replaced(before, "B old ", "B {Codd, 1970 #4} "));
    int addinSearches = 0;
    for (const simword::LoggedCall& call : host.CallsOf(0x0070))
        for (const simword::LoggedOperand& op : call.args)
            addinSearches += call.resultPassed && op.field == 404 && op.text == "^d ADDIN";
    // From the first lost field to the citation's data, the citation's own, then from the next
    // lost field to the end.
    EXPECT_EQ(addinSearches, 3);
}

TEST_F(Walks, UnformatAsksOnceForAMovedDatabaseAndCancelStopsTheWalk)
{
    // Two citations of a database that has gone, a third of one that exists.
    const std::string gone = "C:\\nowhere\\Computing.lqd";
    const std::string there = Database("Computing.lqd");
    doc().SetText(simword::kMain, "A @ B @ C @ D.\n");
    {
        CInsertionFrame frame;
        // Records 5 and 6 are the two by Dijkstra and 3 is Shannon. All three citations get the
        // temporary text "Dijkstra", and still the third comes out as Shannon, 1948 #3: Unformat
        // goes by the record, unlike Revert.
        const long ids[] = {5, 6, 3};
        for (int i = 2; i >= 0; --i) {
            Select("@", i);
            // The third citation's database exists, so it must be formatted without a question.
            const std::string& database = i == 2 ? there : gone;
            WriteCitationFields(CCitation(CStyledText("old"), CRecordKey(ids[i], database.c_str()),
                                          CStyledText("Dijkstra")));
        }
    }
    doc().Select(0, 0);
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); }));
    // One question and one file dialog are queued for two citations of the missing database. The
    // answer to the first therefore has to hold for the second.
    driver.Expect(Box(22019, {gone}).Buttons(MB_OKCANCEL).Press(IDOK));
    driver.Expect(lq5test::FileDialog("Open Database").Then([&](DialogHandle d) { d.ChooseFile(there); }));
    driver.Expect(EndMessage("document"));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Dijkstra, 1968 #5} B {Dijkstra, 1959 #6} C {Shannon, 1948 #3} D.\n");
    // Each citation now names the database chosen, so the answer is written into the document too.
    // Windows paths are compared without regard to case.
    for (const CCitation& c : Citations())
        EXPECT_EQ(lstrcmpiA(c.m_record.m_databasePath, there.c_str()), 0) << c.m_record.m_databasePath.c_str();
    // The chosen database also heads the list of recent ones, even after a restart.
    const std::vector<std::string> recent = RecentDatabasesAfterRestart();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(lstrcmpiA(recent[0].c_str(), there.c_str()), 0) << recent[0];

    // Without the map of that command, the next one asks again; Cancel stops it there.
    doc().SetText(simword::kMain, "E @ F.\n");
    {
        CInsertionFrame frame;
        Select("@");
        WriteCitationFields(CCitation(CStyledText("old"), CRecordKey(5, gone.c_str()), CStyledText("Dijkstra")));
    }
    doc().Select(0, 0);
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); }));
    // The same path is asked for again, because the answer held for one command only. No end
    // message is queued, since Cancel stops the walk.
    driver.Expect(Box(22019, {gone}).Press(IDCANCEL));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "E old F.\n");
}

// A folder is no database: Unformat asks for it as for a moved one, as Generate Bibliography
// does, and Cancel stops the walk with the citation as it was.
TEST_F(Walks, UnformatTakesAFolderForAMovedDatabase)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPath ends its result with a backslash, so the name is added without one.
    const std::string folder = std::string(temp) + "lq5 folder database.lqd";
    // The folder is named like a database, so a test for mere existence would accept it and fail
    // later, on opening it.
    CreateDirectoryA(folder.c_str(), nullptr);
    doc().SetText(simword::kMain, "E @ F.\n");
    {
        CInsertionFrame frame;
        Select("@");
        WriteCitationFields(CCitation(CStyledText("old"), CRecordKey(5, folder.c_str()), CStyledText("Dijkstra")));
    }
    doc().Select(0, 0);
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); }));
    // The same question as for a missing file, with the folder's path in it.
    driver.Expect(Box(22019, {folder}).Buttons(MB_OKCANCEL).Press(IDCANCEL));
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "E old F.\n");
    RemoveDirectoryA(folder.c_str());
}

TEST_F(Walks, UnformatErrorShowsAnInvisibleCitationAsItsTemporaryTextInBraces)
{
    doc().SetText(simword::kMain, "A @ B.\n");
    {
        CInsertionFrame frame;
        Select("@");
        // The citation shows nothing, so a user could not see which one an error concerns.
        WriteCitationFields(CCitation(CStyledText(""), CRecordKey(3, Database("Computing.lqd").c_str()),
                                      CStyledText("Shannon, 1948 #3")));
    }
    doc().Select(0, 0);
    // The fault is set after the citation has been written, so it hits the formatting that the
    // command asks the manager for.
    m_manager->SetFault("Search.FormatCitation", "dispexc");
    driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); }));
    driver.Expect(lq5test::AnyBox().Press(IDOK));  // the error, as the export reports it
    Run("LQ5UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    // The text now shown is the temporary text in braces. The next two checks make sure that it is
    // a citation still and not plain text.
    EXPECT_EQ(Text(), "A {Shannon, 1948 #3} B.\n");
    ASSERT_EQ(Citations().size(), 1u);
    EXPECT_STREQ(Citations()[0].m_formattedText.GetText().c_str(), "{Shannon, 1948 #3}");
    EXPECT_EQ(host.screenUpdating, -1);
}

// ---- a rewrite that fails half-way

// Every call of a command's first rewrite fails in turn: the item it rewrites stays in the
// document as it was, nothing of its replacement is left, and the error is shown once.
TEST_F(Walks, AFailedRewriteLeavesTheItemAsItWasAndIsReportedOnce)
{
    // The single field the recovery case works on; its shown text has one match, so OK in the
    // dialog leads straight to a rewrite.
    const char* const recoverText = "A {QUOTE \"(Codd 1970)\"|(Codd 1970)} B.\n";
    struct Case {
        const char* name;
        // Opening the document and answering the dialogs are kept as functions because each case
        // repeats them for every call that is made to fail.
        std::function<void()> open;
        std::function<void()> dialogs;
        const char* command;
        bool endMessage;  // shown after a whole walk
    } cases[] = {
        {"recover", [&] { doc().SetText(simword::kMain, recoverText); },
         [&] { driver.Expect(Dialog(21008).Then([](DialogHandle d) { d.Ok(); })); }, "LQ5RecoverCitations", false},
        {"scan, two citations for one text", [&] { doc().SetText(simword::kMain, "See [Codd; Shannon] here.\n"); },
         [&] { driver.Expect(ScanSetUp()); }, "LQ5ScanDocument", true},
        {"unformat", [&] { Open("walks.rtf"); },
         [&] { driver.Expect(Dialog(kUnformatDlg).Then([](DialogHandle d) { d.Ok(); })); }, "LQ5UnformatCitations",
         true},
        {"revert", [&] { Open("walks.rtf"); },
         [&] {
             driver.Expect(RevertSetUp(1, "[", "]"));
             driver.Expect(Confirm(IDREVERT_ALL, "#2"));
         },
         "LQ5RevertToOriginalText", true},
    };
    // Stays in force for all cases and runs, and does not have to be met: the progress window may
    // come up or not.
    driver.OnDialog("Recovering Citations...", [](DialogHandle d) { d.KeepOpen(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        c.open();
        c.dialogs();
        if (c.endMessage)
            driver.Expect(EndMessage("document"));
        // The first run of a case goes through without failure and leaves the log from which the
        // calls of its first rewrite are picked.
        Run(c.command);
        ASSERT_TRUE(driver.AllSeen());
        const std::vector<size_t> calls = wordtest::FirstRewriteCalls(host.log);
        // Without this check an empty list would let the case pass with nothing tried.
        ASSERT_FALSE(calls.empty());
        // One full run for each call of the rewrite. Everything before the failing call repeats
        // the first run, so the position in the log still fits.
        for (size_t k : calls) {
            host.Reset();
            c.open();
            // Taken after opening and before the command, and again on each pass, because the
            // document is built anew each time.
            const std::string before = wordtest::SavedContent(doc());
            driver.ClearShown();
            c.dialogs();
            // The error comes in place of the end message, so that one is not queued here even for
            // commands that show it after a whole walk.
            driver.Expect(Box(std::string("Word API Error: ID = 1000.")).Press(IDOK));
            wordtest::FailCall(host, k, simword::errBadArgument);
            Run(c.command);
            // The planted failure is taken off before the checks, which read the document
            // themselves.
            host.onCall = nullptr;
            EXPECT_TRUE(driver.AllSeen()) << k;
            EXPECT_EQ(driver.MessageBoxes().size(), 1u) << k;
            // The saved content is compared, hidden data included, so remains of a half-written
            // replacement are found even when the shown text looks right.
            EXPECT_EQ(wordtest::SavedContent(doc()), before) << k << ": " << Text();
        }
    }
}

// ---- Recover Citations

constexpr UINT kRecoverDlg = 21008;
// Recovery has its own dialogs for no match and for several matches, apart from those of the scan.
constexpr UINT kRecoverNoMatchDlg = 21009;
const char* const kRecoverSelectDlg = "Recover Citation: Select Matching Record";

// Gives each recovery test five damaged fields, A to E, and a record of the progress window. Four
// of them lead to a record, once brackets, semicolon and hyphen are dealt with; (Nobody) has none.
// A test that needs other texts overwrites these.
class Recover : public WalkTest {
protected:
    void SetUp() override
    {
        WalkTest::SetUp();
        // Fields whose hidden data was lost: only the QUOTE field and what it shows.
        doc().SetText(simword::kMain,
                      "A {QUOTE \"(Codd 1970)\"|(Codd 1970)} B {QUOTE \"[Shannon]\"|[Shannon]} "
                      "C {QUOTE \"(Dijkstra-1968)\"|(Dijkstra-1968)} D {QUOTE \"(Knuth; 1968)\"|(Knuth; 1968)} "
                      "E {QUOTE \"(Nobody)\"|(Nobody)}.\n");
        // The progress window comes up by itself and is not one the user answers, so it gets a
        // standing handler that leaves it open instead of a place in the queue.
        driver.OnDialog("Recovering Citations...", [this](DialogHandle d) {
            progress = d.hwnd();
            d.KeepOpen();
        });
    }
    // Stays null as long as the window has not come up; the tests use that to tell the two cases
    // apart.
    HWND progress = nullptr;
};

// Without a text the dialog's own search text is used as it stands; with one, the user's
// correction goes in before the button is pressed.
lq5test::Expectation RecoverDialog(int button, const char* text = nullptr)
{
    return Dialog(kRecoverDlg).Caption("Recover Citation").Then([=](DialogHandle d) {
        if (text)
            d.SetText(1017, text);
        d.Click(button);
    });
}

TEST_F(Recover, RecoverAllWithOneMatchRebuildsEveryFurtherFieldWithoutAsking)
{
    // Pressed at field A, the button also settles B, C and D, for which no dialog is queued.
    driver.Expect(RecoverDialog(IDRECOVER_ALL));
    // Recover All still asks when nothing matches.
    driver.Expect(Dialog(kRecoverNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Nobody");
        d.Click(IDIGNORE);
    }));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Codd, 1970 #4} B {Shannon, 1948 #3} C {Dijkstra, 1968 #5} D {Knuth, 1968 #9} E (Nobody).\n");
    const std::vector<CCitation> citations = Citations();
    ASSERT_EQ(citations.size(), 4u);
    // The search text made from the shown one becomes the citation's temporary text:
    // (Dijkstra-1968) turns into Dijkstra 1968 and (Knuth; 1968) into Knuth, 1968.
    const char* const texts[] = {"Codd 1970", "Shannon", "Dijkstra 1968", "Knuth, 1968"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(citations[i].m_temporaryText.GetText().c_str(), texts[i]);
        // One plain run means that no formatting of the displayed field has got into the temporary
        // text.
        ASSERT_EQ(citations[i].m_temporaryText.GetRuns().GetSize(), 1);
        EXPECT_TRUE(citations[i].m_temporaryText.GetRuns()[0].IsPlain());
    }
    EXPECT_EQ(lstrcmpiA(citations[0].m_record.m_databasePath, Database("Computing.lqd").c_str()), 0);
    // The progress window came up with Recover All.
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_FALSE(host.waitCursor);
}

TEST_F(Recover, IgnoreAllInTheRecordListPassesOverFieldsWithoutOneMatch)
{
    // The dialogs follow the fields: A is rebuilt, B passed over, and C is searched with a
    // shortened text that matches two records.
    driver.Expect(RecoverDialog(IDOK));
    driver.Expect(RecoverDialog(IDIGNORE));
    driver.Expect(RecoverDialog(IDOK, "Dijkstra"));
    driver.Expect(Dialog(std::string(kRecoverSelectDlg)).Then([](DialogHandle d) {
        EXPECT_FALSE(d.Has(1041));  // no preview
        // Pressed in the list, so C itself stays as it is. The dialogs for D and E still come up,
        // since this is not Recover All.
        d.Click(IDIGNORE_ALL);
    }));
    driver.Expect(RecoverDialog(IDOK));
    // A search that finds nothing keeps the dialog open; the user then passes the field over.
    driver.Expect(Dialog(kRecoverDlg).Then([](DialogHandle d) {
        // OK on (Nobody) brings up the message queued below and returns to the open dialog, where
        // the handler goes on to Ignore.
        d.Ok();
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(22001).Press(IDOK));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Codd, 1970 #4} B [Shannon] C (Dijkstra-1968) D {Knuth, 1968 #9} E (Nobody).\n");
    // The progress window never came up.
    EXPECT_EQ(progress, nullptr);
}

TEST_F(Recover, StopKeepsWhatWasRebuiltAndRestoresWord)
{
    const auto fields = host.dialogFields;
    driver.Expect(RecoverDialog(IDOK));
    // The stop comes at field B. C and D could have been rebuilt, so their unchanged text shows
    // that no further field was touched.
    driver.Expect(RecoverDialog(IDCANCEL));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Codd, 1970 #4} B [Shannon] C (Dijkstra-1968) D (Knuth; 1968) E (Nobody).\n");
    EXPECT_EQ(host.dialogFields, fields);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_FALSE(host.waitCursor);
}

TEST_F(Recover, FootnotesAndEndnotesAreRecoveredAfterTheMainText)
{
    doc().SetText(simword::kMain, "A {QUOTE \"(Codd 1970)\"|(Codd 1970)}.\n");
    doc().SetText(simword::kFootnotes, "See {QUOTE \"[Shannon]\"|[Shannon]}.");
    doc().SetText(simword::kEndnotes, "Also {QUOTE \"(Knuth; 1968)\"|(Knuth; 1968)}.");
    // Recover All is pressed once, in the main text, and holds for the footnotes and endnotes as
    // well; a choice forgotten at the end of a story would bring up a second dialog.
    driver.Expect(RecoverDialog(IDRECOVER_ALL));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Codd, 1970 #4}.\n");
    EXPECT_EQ(Text(simword::kFootnotes), "See {Shannon, 1948 #3}.");
    EXPECT_EQ(Text(simword::kEndnotes), "Also {Knuth, 1968 #9}.");
    EXPECT_EQ(Citations(simword::kEndnotes).size(), 1u);
    // The walk ends in the endnotes and has to lead back to the story the user was in.
    EXPECT_EQ(doc().current, simword::kMain);
}

// Notes of one kind only are recovered as well, and each story in its turn: main text,
// footnotes, endnotes.
TEST_F(Recover, NotesOfEitherKindAreRecoveredInStoryOrder)
{
    struct Case {
        const char* footnotes;
        const char* endnotes;
        // The search texts in the order of the dialogs, so both the order of the stories and the
        // clean-up of the shown text are checked.
        std::vector<std::string> asked;
    } cases[] = {
        {"See {QUOTE \"[Shannon]\"|[Shannon]}.", nullptr, {"Codd 1970", "Shannon"}},
        {nullptr, "Also {QUOTE \"(Knuth; 1968)\"|(Knuth; 1968)}.", {"Codd 1970", "Knuth, 1968"}},
        {"See {QUOTE \"[Shannon]\"|[Shannon]}.", "Also {QUOTE \"(Knuth; 1968)\"|(Knuth; 1968)}.",
         {"Codd 1970", "Shannon", "Knuth, 1968"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.back());
        host.Reset();
        doc().SetText(simword::kMain, "A {QUOTE \"(Codd 1970)\"|(Codd 1970)}.\n");
        wordtest::SetNotes(doc(), c.footnotes, c.endnotes);
        for (const std::string& text : c.asked)
            driver.Expect(Dialog(kRecoverDlg).Then([text](DialogHandle d) {
                EXPECT_EQ(d.GetText(1017), text);
                // OK, not Recover All, so that each story has to ask and its turn can be seen.
                d.Ok();
            }));
        Run("LQ5RecoverCitations");
        ASSERT_TRUE(driver.AllSeen());
        EXPECT_EQ(Text(), "A {Codd, 1970 #4}.\n");
        if (c.footnotes)
            EXPECT_EQ(Text(simword::kFootnotes), "See {Shannon, 1948 #3}.");
        if (c.endnotes)
            EXPECT_EQ(Text(simword::kEndnotes), "Also {Knuth, 1968 #9}.");
        EXPECT_EQ(doc().current, simword::kMain);
    }
}

TEST_F(Recover, NoMatchingRecordsSearchesTheEditedTextAgain)
{
    driver.Expect(RecoverDialog(IDRECOVER_ALL));
    driver.Expect(Dialog(kRecoverNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "Nobody");
        // The corrected text has one match, so the field is rebuilt at once without a list.
        d.SetText(1017, "Codd");
        d.Ok();
    }));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Text(), "A {Codd, 1970 #4} B {Shannon, 1948 #3} C {Dijkstra, 1968 #5} D {Knuth, 1968 #9} E {Codd, 1970 #4}.\n");
    // The temporary text is what the user typed, not the Nobody that the field showed.
    EXPECT_STREQ(Citations().back().m_temporaryText.GetText().c_str(), "Codd");
}

// A displayed text longer than the usual buffer is read whole.
TEST_F(Recover, AShownTextOfAnyLengthIsRead)
{
    const std::string shown(3000, 'z');
    doc().SetText(simword::kMain, "A {QUOTE \"(" + shown + ")\"|(" + shown + ")} B.\n");
    const std::string before = Text();
    driver.Expect(Dialog(kRecoverDlg).Then([&](DialogHandle d) {
        // The parentheses are off and all 3000 characters are there; a text cut at a buffer's end
        // would be shorter.
        EXPECT_EQ(d.GetText(1017), shown);
        d.Click(IDIGNORE);
    }));
    Run("LQ5RecoverCitations");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Text(), before);
}

TEST_F(Recover, ADocumentWithoutTextEndsAtOnce)
{
    doc().SetText(simword::kMain, "");
    Run("LQ5RecoverCitations");
    // Nothing at all may come up, not the first dialog and not the progress window either.
    EXPECT_TRUE(driver.Shown().empty());
    EXPECT_EQ(Text(), "");
}

TEST_F(Recover, DisplayedTextBecomesIdentifyingText)
{
    struct Case {
        const char* displayed;
        const char* search;
    };
    // The outer brackets go, a semicolon becomes a comma and a hyphen a space. A # after other
    // text gets one more space before it, while #12 alone stays as it is. In "1990, p. 5" the year
    // is followed by "=", giving "1990=, p. 5".
    const Case cases[] = {
        {"(Smith, 1990 #12)", "Smith, 1990  #12"},
        {"[Smith; Jones-Brown 1990]", "Smith, Jones Brown 1990"},
        {"{Smith, 1990, p. 5}", "Smith, 1990=, p. 5"},
        {"#12", "#12"},
        {"Smith 1990", "Smith 1990"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DisplayedTextToSearchText(c.displayed).c_str(), c.search) << c.displayed;
}

TEST_F(Walks, ScanWithGenerateAfterwardsRunsGenerateBibliographyInsteadOfTheEndMessage)
{
    doc().SetText(simword::kMain, "See [Codd].\n");
    driver.Expect(Dialog(kScanDlg).Then([](DialogHandle d) {
        d.Check(IDC_SCAN_IDENTIFYING_TEXT);
        d.Check(IDC_GENERATE_AFTERWARDS);
        d.Ok();
    }));
    // The bibliography's own set-up dialog shows that the next command has begun. It is cancelled
    // here, as only the passage from one to the other matters.
    driver.Expect(Dialog(std::string("Configure Bibliography")).Then([](DialogHandle d) { d.Cancel(); }));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    // The scan's citation is in place although the bibliography was cancelled, so the two commands
    // do not stand or fall together.
    EXPECT_EQ(Text(), "See {Codd, 1970 #4}.\n");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Generate After Scan"), "1");
}

}  // namespace
