// Command frames and the prompt frame restore every setting, also after an injected error.
#include "word_fixture.h"

#include "wordframes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Everything a frame may touch, as Word holds it.
struct Settings {
    short screen;
    bool codes, wait, option;
    std::map<std::pair<int, int>, short> dialog;
    std::string findText;
    std::map<int, short> find;
    // Compares all members, so a setting added here is checked as soon as Now() fills it in.
    bool operator==(const Settings&) const = default;
};

// Starts from settings that differ from their defaults, so a frame that resets a value instead of
// restoring it is caught.
class Frames : public WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        doc().SetText(simword::kMain, "Some text of the document.\n");
        doc().Select(5, 9);
        host.findText = "user's search";
        // None at its default, 203 included (which a restore clears).
        for (int field : {217, 206, 207, 755, 753, 203, 381, 1058, 1087})
            host.findFields[field] = 1;
        doc().fieldCodesShown = false;
    }
    Settings Now() const
    {
        // Filled by position: the order has to match the members of Settings.
        return {host.screenUpdating, host.doc.fieldCodesShown, host.waitCursor, host.option25,
                host.dialogFields, host.findText, host.findFields};
    }
};

TEST_F(Frames, InsertionFrameSetsTheOptionsAndRestoresThem)
{
    const Settings before = Now();
    {
        CInsertionFrame frame;
        EXPECT_EQ(host.screenUpdating, 0);
        EXPECT_TRUE(doc().fieldCodesShown);
        // The map is keyed by dialog command and field. The extra parentheses keep the comma in
        // the key from splitting the macro's arguments.
        EXPECT_EQ((host.dialogFields[{0x00E0, 657}]), 0);
        EXPECT_EQ((host.dialogFields[{0x00E0, 304}]), 1);
        EXPECT_EQ((host.dialogFields[{0x00C5, 208}]), 0);
        EXPECT_EQ((host.dialogFields[{0x00C5, 673}]), 0);
        EXPECT_EQ((host.dialogFields[{0x00CB, 54}]), 0);
        EXPECT_EQ((host.dialogFields[{0x00CC, 39}]), 1);
    }
    // Compared after the inner block, when the frame's destructor has run.
    EXPECT_TRUE(Now() == before);
}

struct WalkCase {
    CWalkFrame::Kind kind;
    const char* name;
    bool suspendsOption;
};

class WalkFrames : public Frames, public testing::WithParamInterface<WalkCase> {};

TEST_P(WalkFrames, RestoreEverySettingAfterAnInjectedError)
{
    const WalkCase& c = GetParam();
    // This kind takes over a wait cursor that is already on and switches it off at its end, so the
    // state before and after differ on purpose.
    if (c.kind == CWalkFrame::citationWalk)
        host.waitCursor = true;  // the walk turned it on before its frame
    // Not const, as two expected differences are worked into it below.
    Settings before = Now();
    host.Inject(0xC012, 1, 1234);
    const short error = ErrorOf([&] {
        CWalkFrame frame(c.kind);
        EXPECT_EQ(host.screenUpdating, 0);
        EXPECT_TRUE(host.waitCursor);
        EXPECT_EQ(host.option25, !c.suspendsOption);
        EXPECT_EQ((host.dialogFields[{0x00CB, 54}]), 0);
        // Alters the search settings while the frame is alive, so there is something to restore
        // when the exception unwinds it.
        theWordAPI.Find("x", 0, 0, 0, 0, 0, 0, 0, 0);
        theWordAPI.DeleteSelection();
    });
    EXPECT_EQ(error, 1234);
    if (c.kind == CWalkFrame::citationWalk)
        before.wait = false;  // and the frame turns it off at the end
    before.find[203] = 0;     // the restore always clears 203
    EXPECT_TRUE(Now() == before);
    // Objects obtained from Word must be released on the error path too.
    EXPECT_EQ(host.liveAutomationObjects, 0);
}

TEST_P(WalkFrames, LeaveAHeaderOnlyWhereTheyShould)
{
    doc().current = simword::kHeader;
    {
        CWalkFrame frame(GetParam().kind);
    }
    // A call of this command in the log is taken as the sign that the header was left.
    const bool left = !host.CallsOf(0x0280).empty();
    EXPECT_EQ(left, GetParam().kind != CWalkFrame::citationWalk);
}

// The third value says whether the frame turns option 25 off while it lives; recovering citations
// leaves it on. The names become test suffixes, such as "walk".
INSTANTIATE_TEST_SUITE_P(Kinds, WalkFrames,
                         testing::Values(WalkCase{CWalkFrame::generateBibliography, "generate", true},
                                         WalkCase{CWalkFrame::citationWalk, "walk", true},
                                         WalkCase{CWalkFrame::recoverCitations, "recover", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frames, PeriodicSaveOnlyOnOldWordWithAFileName)
{
    // Both conditions are needed. Version 7 without a file name has nothing to save to, and
    // version 8 gets no periodic save even with one.
    struct Row {
        const char* version;
        const char* file;
        BOOL save;
    } rows[] = {{"7.0", "C:\\a.doc", TRUE}, {"7.0", "", FALSE}, {"8.0", "C:\\a.doc", FALSE}};
    for (const Row& row : rows) {
        host.versionText = row.version;
        IsWordAfter7 = atoi(row.version) >= 8;  // as InitFieldWords leaves it
        doc().fileName = row.file;
        CWalkFrame frame(CWalkFrame::generateBibliography);
        EXPECT_EQ(frame.m_bPeriodicSave, row.save) << row.version << " " << row.file;
    }
}

TEST_F(Frames, PromptShowsTheUsersDisplayAndThenFreezesAgain)
{
    SetFocus(host.documentWindow);
    CInsertionFrame frame;  // codes shown, screen off
    host.waitCursor = true;
    HWND progress = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                                    host.mainWindow, nullptr, nullptr, nullptr);
    doc().Select(5, 9);
    {
        // Undoes the outer frame's settings for the length of the prompt. It has to remember the
        // frozen state, the selection and the size of the progress window, as the checks after the
        // block ask for them all back.
        CPromptFrame prompt(FALSE, progress);
        EXPECT_FALSE(doc().fieldCodesShown) << "the user's own display";
        EXPECT_EQ(host.screenUpdating, -1);
        EXPECT_FALSE(host.waitCursor);
        RECT r;
        GetWindowRect(progress, &r);
        // The progress window is shrunk to no width so that it does not cover the prompt.
        EXPECT_EQ(r.right - r.left, 0);
        doc().Select(0, 0);  // the prompt moved the selection
    }
    EXPECT_TRUE(doc().fieldCodesShown);
    EXPECT_EQ(host.screenUpdating, 0);
    EXPECT_TRUE(host.waitCursor);
    EXPECT_EQ(doc().Cur().SelStart(), 5);
    EXPECT_EQ(doc().Cur().SelEnd(), 9);
    RECT r;
    GetWindowRect(progress, &r);
    EXPECT_EQ(r.right - r.left, 200);
    DestroyWindow(progress);
}

TEST_F(Frames, NotesPaneStateFollowsTheRule)
{
    // In these rows a pane ends up as it began, even where notes of its kind were visited. The
    // second row closes footnotes again and reopens endnotes; the last one visits footnotes and
    // must not leave their pane open.
    struct Row {
        bool footnotes, footPane, endnotes, endPane;
        bool footAfter, endAfter;
    } rows[] = {
        {true, true, true, false, true, false},
        {true, false, true, true, false, true},
        {false, false, false, false, false, false},
        {true, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        // Rows share one host, so panes and notes of the row before have to go.
        host.Reset();
        doc().SetText(simword::kMain, "Main.\n");
        doc().SetText(simword::kFootnotes, row.footnotes ? "f\n" : "");
        doc().SetText(simword::kEndnotes, row.endnotes ? "e\n" : "");
        doc().footnotePane = row.footPane;
        doc().endnotePane = row.endPane;
        {
            CNotesPaneState state;
            // Entered just where the story has notes, so a row without them tests the state object
            // alone.
            if (row.footnotes)
                CNotesPaneState::EnterFootnotes();
            if (row.endnotes)
                CNotesPaneState::EnterEndnotes();
        }
        EXPECT_EQ(doc().footnotePane, row.footAfter);
        EXPECT_EQ(doc().endnotePane, row.endAfter);
        EXPECT_EQ(doc().current, simword::kMain);
    }
}

TEST_F(Frames, OptionsSaverPutsBackWhatItChangedWhenItFailsHalfWay)
{
    const Settings before = Now();
    host.Inject(0x00C5, 2, 777);  // setting 208
    // The constructor throws, and C++ runs no destructor for an object that was not fully built.
    // The constructor itself therefore has to put back the options it had already changed.
    EXPECT_EQ(ErrorOf([] { CWordOptionsSaver saver; }), 777);
    EXPECT_TRUE(Now() == before);
}

TEST_F(Frames, OptionsSaverWritesNothingForAnOptionItCouldNotRead)
{
    // (dialog command, its nth call): the reads and sets of the five options in turn.
    const std::pair<int, int> failures[] = {{0x00E0, 1}, {0x00E0, 3}, {0x00C5, 1}, {0x00C5, 3},
                                            {0x00CB, 1}, {0x00E0, 4}, {0x00CB, 2}};
    for (const auto& [command, nth] : failures) {
        SCOPED_TRACE(testing::Message() << std::hex << command << " call " << nth);
        host.Reset();
        // Neither 0 nor 1, so writing back a mere default or a flag instead of the value read
        // would show.
        host.dialogFields[{0x00C5, 673}] = 5;
        const Settings before = Now();
        host.Inject(command, nth, 778);
        EXPECT_EQ(ErrorOf([] { CWordOptionsSaver saver; }), 778);
        EXPECT_TRUE(Now() == before);
        const auto& log = host.log;
        // Finds the failed call by its error number, which no other call in this round is given.
        const auto failed = std::find_if(log.begin(), log.end(),
                                         [](const simword::LoggedCall& c) { return c.error == 778; });
        ASSERT_NE(failed, log.end());
        // Applies to failed reads, which log option 0. The old value is then unknown, so no later
        // call may name the same field: a restore would write a value that was never read.
        if (failed->option == 0)
            for (auto call = failed + 1; call != log.end(); ++call)
                EXPECT_NE(call->args[0].field, failed->args[0].field)
                    << "the unread option is written: " << call->Describe();
    }
}

}  // namespace
