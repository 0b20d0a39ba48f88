// The command buffer, every wrapper against the simulated Word's strict check, and the
// error rules of the two dispatchers.
#include "word_fixture.h"

#include "wordapi.h"
#include "wordfreeze.h"

#include <cstdio>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

// Checks the layer that turns add-in calls into Word commands, from the bytes of the operand
// buffer up to its error handling. The catalogue resets the host for each WrapperCase, prepares
// it, marks the log, makes one call and compares the calls logged since with the expected strings.
// Two more tests fill the buffer by hand and dispatch it directly, to show that the host refuses
// calls the add-in would not make. The DispatchErrors tests provoke errors and check which are
// ignored, retried, worked around or thrown. The tests share one operand buffer in theWordAPI and
// the global IsWordAfter7, so each call starts with Init and the catalogue sets the flag before
// each case.
TEST(WordOperand, HasWordsLayout)
{
    static_assert(sizeof(WORDOPERAND) == 16);
    WORDCOMMANDBUFFER buffer{};
    // The operands lie side by side without padding, 16 bytes apart, because Word receives them as
    // a plain array.
    EXPECT_EQ(reinterpret_cast<char*>(&buffer.args[1]) - reinterpret_cast<char*>(&buffer.args[0]), 16);
    // Nothing is dispatched in this test, so the result address is only stored and never written
    // to.
    theWordAPI.Init(wdTypeString, reinterpret_cast<char*>(&buffer), 300);
    theWordAPI.AddShortDlgField(7, 657, wdFieldRead);
    theWordAPI.AddStringDlgField(const_cast<char*>("x"), 404, wdFieldSet, 0);
    const WORDCOMMANDBUFFER& b = theWordAPI.Buffer();
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.result.flags, 4);
    EXPECT_EQ(b.result.bufferSize, 300);
    // The low bits hold the type, 1 for a short and 4 for a string. The high bits say what happens
    // to a dialog field: 0x40 reads it and 0x20 sets it.
    EXPECT_EQ(b.args[0].flags, 1 | 0x40);
    EXPECT_EQ(b.args[0].fieldId, 657);
    EXPECT_EQ(b.args[0].value.s, 7);
    EXPECT_EQ(b.args[1].flags, 4 | 0x20);
    EXPECT_EQ(b.args[1].reserved, 0);
    // Init has to clear what the previous command left. A stale count or flag would otherwise be
    // sent along with the next command.
    theWordAPI.Init(wdTypeNone);
    EXPECT_EQ(theWordAPI.Buffer().count, 0);
    EXPECT_EQ(theWordAPI.Buffer().args[0].flags, 0);
}

// One wrapper call with its surroundings. prepare runs before the log is marked, so calls it makes
// are not part of expected. The name is a plain pointer and has to stay valid as long as the case
// does.
struct WrapperCase {
    const char* name;
    std::function<void(simword::Host&)> prepare;
    std::function<void()> call;
    // Each string reads id/option, result and operands. "->2" asks for a result of type 2; a plain
    // "0" passes no result operand. The types are 0 none, 1 short, 2 long, 3 double and 4 string.
    // For a dialog field, @404="x" sets it and @404?"" reads it, so "8171/0 0(1, 3)" is command
    // 0x8171 with option 0, no result and two numbers.
    Calls expected;
};

// The file that the catalogue test writes as /tmp/lq5-word-insert.txt, under the name Word gets
// for it. The two names must be changed together.
const char kInsertFile[] = "Z:\\tmp\\lq5-word-insert.txt";

// Builds the table by value: first the fixed rows, then a read case and a write case for each
// dialog option listed after them.
std::vector<WrapperCase> WrapperCases()
{
    auto none = [](simword::Host&) {};
    // Selects positions 1 to 3 of "abcdef", which is "bc". Several rows rely on these numbers,
    // such as the final 8171/0 0(1, 3) that puts the selection back after a search for notes.
    auto text = [](simword::Host& h) {
        h.doc.SetText(simword::kMain, "abcdef\n");
        h.doc.Select(1, 3);
    };
    // The text helper is captured by value, because the returned cases are run after the locals of
    // this function are gone.
    auto notes = [text](simword::Host& h) {
        text(h);
        h.doc.SetText(simword::kFootnotes, "A footnote.");
        h.doc.SetText(simword::kEndnotes, "An endnote.");
    };
    std::vector<WrapperCase> cases = {
        {"GetSelStart", none, [] { theWordAPI.GetSelStart(); }, {"816F/0 ->2()"}},
        {"GetSelEnd", none, [] { theWordAPI.GetSelEnd(); }, {"8170/0 ->2()"}},
        {"GetSelection", none, [] { long s, e; theWordAPI.GetSelection(s, e); },
         {"8170/0 ->2()", "816F/0 ->2()"}},
        {"SetSelection", text, [] { theWordAPI.SetSelection(1, 3); }, {"8171/0 0(1, 3)"}},
        {"MoveLeft", text, [] { theWordAPI.MoveLeft(3, 0); }, {"C000/0 0(3, 0)"}},
        {"MoveRight", text, [] { theWordAPI.MoveRight(2, 1); }, {"C001/0 0(2, 1)"}},
        {"EndOfStory", text, [] { theWordAPI.EndOfStory(1); }, {"C011/0 0(1)"}},
        {"WordCommandC010", none, [] { theWordAPI.WordCommandC010(0); }, {"C010/0 0(0)"}},
        {"DeleteSelection", text, [] { theWordAPI.DeleteSelection(); }, {"C012/0 0()"}},
        {"GetSelectedText", text, [] { EXPECT_STREQ(theWordAPI.GetSelectedText(), "bc"); },
         {"8170/0 ->2()", "816F/0 ->2()", "8015/0 ->4()"}},
        {"GetSelectedText empty", none, [] { EXPECT_STREQ(theWordAPI.GetSelectedText(), ""); },
         {"8170/0 ->2()", "816F/0 ->2()"}},
        {"GetSelectionInfo", none, [] { EXPECT_EQ(theWordAPI.GetSelectionInfo(27), 0); },
         {"80B6/0 ->1(27)"}},
        {"ShowSelection", text, [] { theWordAPI.ShowSelection(); },
         {"8170/0 ->2()", "00A8/2 0(@1=\"\\Sel\", @645=1)", "8170/0 ->2()"}},
        {"InsertText", none, [] { theWordAPI.InsertText("x"); }, {"8012/0 0(\"x\")"}},
        {"GetFontName", none, [] { EXPECT_STREQ(theWordAPI.GetFontName(), "Times New Roman"); },
         {"807A/0 ->4()"}},
        {"SetFontName", none, [] { theWordAPI.SetFontName("Arial"); }, {"807C/0 0(\"Arial\")"}},
        {"GetFontSize", none, [] { EXPECT_EQ(theWordAPI.GetFontSize(), 12.0); }, {"807D/0 ->3()"}},
        {"SetFontSize", none, [] { theWordAPI.SetFontSize(10.5); }, {"807D/0 0(10.500000)"}},
        {"GetBold", none, [] { theWordAPI.GetBold(); }, {"8048/0 ->1()"}},
        {"SetBold", none, [] { theWordAPI.SetBold(1); }, {"8048/0 0(1)"}},
        {"GetItalic", none, [] { theWordAPI.GetItalic(); }, {"8049/0 ->1()"}},
        {"SetItalic", none, [] { theWordAPI.SetItalic(0); }, {"8049/0 0(0)"}},
        {"GetUnderline", none, [] { theWordAPI.GetUnderline(); }, {"804E/0 ->1()"}},
        {"SetUnderline", none, [] { theWordAPI.SetUnderline(1); }, {"804E/0 0(1)"}},
        {"GetSuperscript", none, [] { theWordAPI.GetSuperscript(); }, {"8051/0 ->1()"}},
        {"SetSuperscript", none, [] { theWordAPI.SetSuperscript(1); }, {"8051/0 0(1)"}},
        {"GetSubscript", none, [] { theWordAPI.GetSubscript(); }, {"8052/0 ->1()"}},
        {"SetSubscript", none, [] { theWordAPI.SetSubscript(0); }, {"8052/0 0(0)"}},
        {"InsertRun superscript", none,
         [] { theWordAPI.InsertRun("12", "Arial", 9, TRUE, FALSE, TRUE, TRUE, TRUE); },
         {"807C/0 0(\"Arial\")", "807D/0 0(9.000000)", "8048/0 0(1)", "8049/0 0(0)",
          "804E/0 0(1)", "8051/0 0(1)", "8012/0 0(\"12\")"}},
        {"InsertRun subscript", none,
         [] { theWordAPI.InsertRun("x", "Arial", 9, FALSE, TRUE, FALSE, FALSE, TRUE); },
         {"807C/0 0(\"Arial\")", "807D/0 0(9.000000)", "8048/0 0(0)", "8049/0 0(1)",
          "804E/0 0(0)", "8052/0 0(1)", "8012/0 0(\"x\")"}},
        {"WordCommand804D", text, [] { theWordAPI.WordCommand804D(1); }, {"804D/0 0(1)"}},
        {"InsertField", none, [] { theWordAPI.InsertField("QUOTE \"\""); },
         {"00A6/2 0(@148=\"QUOTE \"\"\")"}},
        {"WordCommand0020", none, [] { theWordAPI.WordCommand0020(); }, {"0020/0 0()"}},
        {"GetFieldData", none, [] { theWordAPI.GetFieldData(); }, {"8155/0 ->4()"}},
        {"ShowFieldCodes sends 1 for any nonzero", none, [] { theWordAPI.ShowFieldCodes(5); },
         {"806D/0 0(1)"}},
        {"AreFieldCodesShown", none, [] { EXPECT_FALSE(theWordAPI.AreFieldCodesShown()); },
         {"806D/0 ->1()"}},
        {"InsertFile", none, [] { theWordAPI.InsertFile(kInsertFile); },
         {std::string("00A4/2 0(\"") + kInsertFile + "\", \"\", 0, 0)"}},
        {"Find", none, [] { theWordAPI.Find("x", 1, 0, 0, 1, 0, 0, 2, 0); },
         {"0070/2 ->0(@404=\"x\", @217=1, @206=0, @207=0, @755=1, @753=0, @203=0, @381=2, "
          "@1058=0, @1087=0)"}},
        {"Find on Word 7", [](simword::Host& h) { h.versionText = "7.0"; },
         [] {
             // The wrapper decides by this flag whether to send field 1087, while the host checks
             // the call against its version text. Both have to say Word 7 here, and the loop sets
             // the flag back for the next case.
             IsWordAfter7 = FALSE;
             theWordAPI.Find("x", 0, 0, 0, 0, 0, 0, 0, 0);
         },
         {"0070/2 ->0(@404=\"x\", @217=0, @206=0, @207=0, @755=0, @753=0, @203=0, @381=0, "
          "@1058=0)"}},
        {"FindFound", none, [] { EXPECT_FALSE(theWordAPI.FindFound()); }, {"80D7/0 ->1()"}},
        {"SaveFindSettings", none, [] { WORDFINDSETTINGS s; theWordAPI.SaveFindSettings(s); },
         {"0070/0 0(@404?\"\", @217?0, @206?0, @207?0, @755?0, @753?0, @203?0, @381?0, "
          "@1058?0, @1087?0)"}},
        {"RestoreFindSettings", none,
         [] {
             // Only four members are filled in. The expected call shows 0 for the others, so a
             // fresh WORDFINDSETTINGS must start out zeroed.
             WORDFINDSETTINGS s;
             s.text = "t";
             s.direction = 1;
             s.f203 = 1;
             s.f1087 = 1;
             theWordAPI.RestoreFindSettings(s);
         },
         {"0070/2 0(@404=\"t\", @217=1, @206=0, @207=0, @755=0, @753=0, @203=0, @381=0, "
          "@1058=0, @1087=1)"}},
        {"AddBookmark", text, [] { theWordAPI.AddBookmark("B"); }, {"00A8/2 0(@1=\"B\", @152=1)"}},
        {"GoToBookmark", text, [] { theWordAPI.GoToBookmark("\\Sel"); },
         {"00A8/2 0(@1=\"\\Sel\", @645=1)"}},
        {"BookmarkExists", none, [] { EXPECT_EQ(theWordAPI.BookmarkExists("B"), 0); },
         {"801B/0 ->1(\"B\")"}},
        {"CompareBookmarks", none, [] { theWordAPI.CompareBookmarks("A", "\\Sel"); },
         {"8017/0 ->1(\"A\", \"\\Sel\")"}},
        {"BookmarksOverlap", none, [] { theWordAPI.BookmarksOverlap("A", "\\Sel"); },
         {"8017/0 ->1(\"A\", \"\\Sel\")"}},
        {"GetDocumentVariable", none, [] { theWordAPI.GetDocumentVariable("LQDelimStart"); },
         {"814D/0 ->4(\"LQDelimStart\")"}},
        {"SetDocumentVariable", none, [] { theWordAPI.SetDocumentVariable("LQDelimStart", "{"); },
         {"814C/0 0(\"LQDelimStart\", \"{\")"}},
        {"IsFootnotePaneShown", none, [] { theWordAPI.IsFootnotePaneShown(); }, {"81A1/0 ->1()"}},
        {"ShowFootnotePane", none, [] { theWordAPI.ShowFootnotePane(1); }, {"81A1/0 0(1)"}},
        {"IsEndnotePaneShown", none, [] { theWordAPI.IsEndnotePaneShown(); }, {"8124/0 ->1()"}},
        {"ShowEndnotePane", none, [] { theWordAPI.ShowEndnotePane(0); }, {"8124/0 0(0)"}},
        {"IsAnnotationPaneShown", none, [] { theWordAPI.IsAnnotationPaneShown(); }, {"806C/0 ->1()"}},
        {"ShowAnnotationPane activates the main text first", none,
         [] { theWordAPI.ShowAnnotationPane(0); }, {"8073/0 ->1()", "803C/0 ->1()", "806C/0 0(0)"}},
        {"WordCommand0198", notes, [] { theWordAPI.WordCommand0198(); }, {"0198/0 0()"}},
        {"WordCommand019A", notes, [] { theWordAPI.WordCommand019A(); }, {"019A/0 0()"}},
        {"WordFunction8073", none, [] { theWordAPI.WordFunction8073(); }, {"8073/0 ->1()"}},
        {"WordFunction803C", none, [] { theWordAPI.WordFunction803C(); }, {"803C/0 ->1()"}},
        {"WordCommand0015", none, [] { theWordAPI.WordCommand0015(); }, {"0015/0 0()"}},
        {"HasFootnotes", text, [] { EXPECT_FALSE(theWordAPI.HasFootnotes()); },
         {"8170/0 ->2()", "816F/0 ->2()", "8171/0 0(0, 0)", "0198/0 0() error 1000", "8171/0 0(1, 3)"}},
        {"HasEndnotes", text, [] { EXPECT_FALSE(theWordAPI.HasEndnotes()); },
         {"8170/0 ->2()", "816F/0 ->2()", "8171/0 0(0, 0)", "019A/0 0() error 1000", "8171/0 0(1, 3)"}},
        {"HasFootnotes with notes", notes, [] { EXPECT_TRUE(theWordAPI.HasFootnotes()); },
         {"8170/0 ->2()", "816F/0 ->2()", "8171/0 0(0, 0)", "0198/0 0()", "80B6/0 ->1(32)", "8171/0 0(1, 3)"}},
        {"HasEndnotes with notes", notes, [] { EXPECT_TRUE(theWordAPI.HasEndnotes()); },
         {"8170/0 ->2()", "816F/0 ->2()", "8171/0 0(0, 0)", "019A/0 0()", "80B6/0 ->1(32)", "8171/0 0(1, 3)"}},
        {"ActivateMainText in a header", [](simword::Host& h) { h.doc.current = simword::kHeader; },
         [] { theWordAPI.ActivateMainText(); }, {"8073/0 ->1()", "C010/0 0(0)"}},
        {"ActivateMainText in a notes pane",
         [](simword::Host& h) {
             // With a notes pane current, 0x8073 does not settle the matter, so 0x803C is asked as
             // well and 0x0015 leaves the pane. In the header case above, the first answer is
             // enough and 0xC010 is sent instead.
             h.doc.SetText(simword::kFootnotes, "note");
             h.doc.footnotePane = true;
             h.doc.current = simword::kFootnotes;
         },
         [] { theWordAPI.ActivateMainText(); }, {"8073/0 ->1()", "803C/0 ->1()", "0015/0 0()"}},
        {"EnterNotesPane", [](simword::Host& h) { h.doc.footnotePane = true; },
         [] { theWordAPI.EnterNotesPane(); }, {"803C/0 ->1()", "0015/0 0()"}},
        {"RegisterCommand", none, [] { theWordAPI.RegisterCommand(5, "LQ5Help", "Help"); },
         {"8176/0 0(5, \"LQ5Help\", \"Help\")"}},
        {"RegisterCommand without description", none,
         [] { theWordAPI.RegisterCommand(5, "LQ5Help", nullptr); }, {"8176/0 0(5, \"LQ5Help\")"}},
        {"GetAppInfo", none, [] { EXPECT_STREQ(theWordAPI.GetAppInfo(16), "English (US)"); },
         {"80B5/0 ->4(16)"}},
        {"GetWordVersion", [](simword::Host& h) { h.versionText = " 10.2 (6612)"; },
         [] { EXPECT_EQ(GetWordVersion(), 10); }, {"80B5/0 ->4(2)"}},
        {"IsDocumentWindowActive", none, [] { EXPECT_NE(theWordAPI.IsDocumentWindowActive(), 0); },
         {"803E/0 ->1()"}},
        {"GetDocumentFileName", [](simword::Host& h) { h.doc.fileName = "C:\\a.doc"; },
         [] { EXPECT_STREQ(theWordAPI.GetDocumentFileName(0), "C:\\a.doc"); }, {"8025/0 ->4(0)"}},
        {"SaveDocument", none, [] { theWordAPI.SaveDocument(); },
         {"00D1/0 0(@342?0)", "00D1/2 0(@342=0)", "0053/0 0()", "00D1/2 0(@342=1)"}},
        {"GetMainWindow", none, [] { theWordAPI.GetMainWindow(); }, {"81E1/0 ->2()"}},
        {"SetWaitCursor", none, [] { theWordAPI.SetWaitCursor(1); }, {"80EF/0 0(1)"}},
        {"SetStatusBarText", none, [] { theWordAPI.SetStatusBarText("s"); }, {"81AA/0 0(\"s\")"}},
        {"GetScreenUpdating", none, [] { EXPECT_EQ(theWordAPI.GetScreenUpdating(), -1); },
         {"8111/0 ->1()"}},
        {"SetScreenUpdating", none, [] { theWordAPI.SetScreenUpdating(0); }, {"8111/0 0(0)"}},
        {"WordCommand0280", none, [] { theWordAPI.WordCommand0280(); }, {"0280/0 0()"}},
        {"WordCommand0299", none, [] { theWordAPI.WordCommand0299(); }, {"0299/0 0()"}},
    };
    // Word takes a change of an option after a read of it, to the value the add-in works with.
    const struct { short command, field, value; } options[] = {
        {0x00E0, 657, 0}, {0x00E0, 304, 1}, {0x00C5, 208, 0}, {0x00C5, 673, 0},
        {0x00CB, 54, 0},  {0x00CC, 39, 1},  {0x00D1, 342, 0}};
    // The cases keep only pointers to these names, so the strings are static. Space is reserved
    // first because growing the vector would move the strings and leave the earlier pointers
    // dangling. Seven options with two names each need room for 14.
    static std::vector<std::string> names;
    names.reserve(2 * std::size(options));
    for (auto option : options) {
        char get[64], set[64], getCall[64], setCall[64];
        snprintf(get, sizeof get, "GetDialogField %04X %d", option.command, option.field);
        snprintf(set, sizeof set, "SetDialogField %04X %d", option.command, option.field);
        // Option 0 reads a dialog and option 2 carries it out. For command 0x00E0 and field 657
        // the two strings are "00E0/0 0(@657?0)" and "00E0/2 0(@657=0)". The ids here are below
        // 0x8000; a higher one in a short would be sign-extended and print eight digits.
        snprintf(getCall, sizeof getCall, "%04X/0 0(@%d?0)", option.command, option.field);
        snprintf(setCall, sizeof setCall, "%04X/2 0(@%d=%d)", option.command, option.field, option.value);
        names.push_back(get);
        cases.push_back({names.back().c_str(), none,
                         [option] { theWordAPI.GetDialogField(option.command, option.field); },
                         {getCall}});
        names.push_back(set);
        // The read that must come before a change is done in the prepare step, ahead of the mark,
        // so only the change itself is compared.
        cases.push_back({names.back().c_str(),
                         [option](simword::Host&) { theWordAPI.GetDialogField(option.command, option.field); },
                         [option] { theWordAPI.SetDialogField(option.command, option.field, option.value); },
                         {setCall}});
    }
    return cases;
}

class Catalogue : public WordTest {};

TEST_F(Catalogue, EveryWrapperSendsExactlyItsCall)
{
    // The InsertFile case makes the host open this file, so it has to exist before the loop
    // starts.
    if (FILE* f = fopen("/tmp/lq5-word-insert.txt", "wb")) {
        fputs("inserted", f);
        fclose(f);
    }
    for (const WrapperCase& c : WrapperCases()) {
        SCOPED_TRACE(c.name);
        // The reset comes before prepare and undoes the changes of the previous case, such as a
        // version text of 7.0 or a current header story.
        host.Reset();
        IsWordAfter7 = TRUE;
        c.prepare(host);
        // Only calls logged after this point are compared, which leaves out the ones prepare made.
        Mark();
        try {
            c.call();
        } catch (CException* e) {
            // An exception counts against its own case and the loop goes on. It is thrown by
            // pointer, MFC style, so the handler has to delete it.
            ADD_FAILURE() << "raised " << e->GetErrorText().c_str();
            e->Delete();
        }
        EXPECT_EQ(CallsSinceMark(), c.expected);
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(host.violations.empty()) << host.violations.front();
        host.violations.clear();
    }
    IsWordAfter7 = TRUE;
}

TEST_F(Catalogue, TheHostRefusesCallsOutsideIt)
{
    // 0x8111 itself is a valid call, but the add-in sends it with option 0, and either reads a
    // result or passes a value. Here it has option 2 and both.
    theWordAPI.Init(wdTypeShort);
    theWordAPI.AddShort(1);
    EXPECT_EQ(CallWordCommandDispatch(0x8111, 2, 1, const_cast<WORDOPERAND*>(theWordAPI.Buffer().args),
                                      theWordAPI.Result()),
              simword::errBadCall);
    theWordAPI.Init(wdTypeNone);
    // Field 658 does not occur in the catalogue; the add-in uses 657 and 304 of this dialog.
    theWordAPI.AddShortDlgField(0, 658, wdFieldRead);
    EXPECT_EQ(CallWordCommandDispatch(0x00E0, 0, 1, const_cast<WORDOPERAND*>(theWordAPI.Buffer().args), nullptr),
              simword::errBadCall);
    theWordAPI.Init(wdTypeNone);
    EXPECT_EQ(CallWordCommandDispatch(0x1234, 0, 0, nullptr, nullptr), simword::errBadCall);
    // Each refused call leaves one violation. They are expected here, so the list is emptied again
    // afterwards.
    EXPECT_EQ(host.violations.size(), 3u);
    host.violations.clear();
}

// Near misses of catalogued calls: each differs from what the add-in sends in one detail.
TEST_F(Catalogue, TheHostRefusesNearMissesOfItsCalls)
{
    // The buffer is as large as the biggest size announced for it below, 1024 bytes, so a size
    // given to the host is always backed by real memory.
    char text[1024] = "x";
    // Builds the operands in the order the Find wrapper uses: the find text, eight settings at 0,
    // then field 1087 if wanted. That makes 9 or 10 operands, and the host's version decides which
    // number is right.
    auto find = [&](bool with1087, short value1087) {
        theWordAPI.Init(wdTypeNone);
        theWordAPI.AddStringDlgField(text, 404, wdFieldSet, 0);
        for (short field : {217, 206, 207, 755, 753, 203, 381, 1058})
            theWordAPI.AddShortDlgField(0, field, wdFieldSet);
        if (with1087)
            theWordAPI.AddShortDlgField(value1087, 1087, wdFieldSet);
    };
    // build fills the shared buffer, version is what the host claims to be, and result says
    // whether a result operand is passed. In Find that last point separates an executed search,
    // which has one, from restored settings, which do not.
    struct Case {
        const char* name;
        const char* version;
        std::function<void()> build;
        // Ids from 0x8000 up do not fit a short, and brace initialisation rejects such a
        // narrowing, so the table casts them.
        short id, option;
        bool result;
    } cases[] = {
        {"a command given a result operand", "8.0",
         [] { theWordAPI.Init(wdTypeNone); theWordAPI.AddShort(0); }, short(0x8111), 0, true},
        {"a field read with a value", "8.0",
         [] { theWordAPI.Init(wdTypeNone); theWordAPI.AddShortDlgField(5, 657, wdFieldRead); },
         0x00E0, 0, false},
        {"Find without 1087 on Word 8", "8.0", [&] { find(false, 0); }, 0x0070, 2, true},
        {"Find with 1087 on Word 7", "7.0", [&] { find(true, 0); }, 0x0070, 2, true},
        {"Find setting 1087", "8.0", [&] { find(true, 1); }, 0x0070, 2, true},
        {"restored settings with 1087 on Word 7", "7.0", [&] { find(true, 0); }, 0x0070, 2, false},
        {"a file inserted with a second path", "8.0",
         [] {
             // The add-in's own call passes an empty string as the second operand; everything else
             // here matches it.
             theWordAPI.Init(wdTypeNone);
             theWordAPI.AddString("C:\\a.txt");
             theWordAPI.AddString("b");
             theWordAPI.AddShort(0);
             theWordAPI.AddShort(0);
         },
         0x00A4, 2, false},
        {"bold set to -1", "8.0", [] { theWordAPI.Init(wdTypeNone); theWordAPI.AddShort(-1); },
         short(0x8048), 0, false},
        {"a move extending by 2", "8.0",
         [] { theWordAPI.Init(wdTypeNone); theWordAPI.AddShort(1); theWordAPI.AddShort(2); },
         short(0xC001), 0, false},
        {"0x804D with 0", "8.0", [] { theWordAPI.Init(wdTypeNone); theWordAPI.AddShort(0); },
         short(0x804D), 0, false},
        {"a bookmark added with field 152 = 2", "8.0",
         [&] {
             // The wrapper adds a bookmark with field 152 set to 1. The value 2 is the only
             // difference.
             theWordAPI.Init(wdTypeNone);
             theWordAPI.AddStringDlgField(text, 1, wdFieldSet, 0);
             theWordAPI.AddShortDlgField(2, 152, wdFieldSet);
         },
         0x00A8, 2, false},
        {"application information into 512 bytes", "8.0",
         [&] { theWordAPI.Init(wdTypeString, text, 512); theWordAPI.AddShort(2); }, short(0x80B5), 0,
         true},
        {"a document variable read into 1024 bytes", "8.0",
         [&] { theWordAPI.Init(wdTypeString, text, 1024); theWordAPI.AddString("LQDelimStart"); },
         short(0x814D), 0, true},
        {"the find text read into 512 bytes", "8.0",
         [&] {
             // All ten fields are read in the same order as SaveFindSettings reads them, so only
             // the announced size of the text buffer is out of line.
             theWordAPI.Init(wdTypeNone);
             theWordAPI.AddStringDlgField(text, 404, wdFieldRead, 512);
             for (short field : {217, 206, 207, 755, 753, 203, 381, 1058, 1087})
                 theWordAPI.AddShortDlgField(0, field, wdFieldRead);
         },
         0x0070, 0, false},
        {"a short result with a buffer size", "8.0",
         [] { theWordAPI.Init(wdTypeShort); theWordAPI.Result()->bufferSize = 8; }, short(0x8111), 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        // The reset restores the default version, so the version of the case has to be set after
        // it and before the call.
        host.versionText = c.version;
        c.build();
        EXPECT_EQ(CallWordCommandDispatch(c.id, c.option, theWordAPI.Buffer().count,
                                          const_cast<WORDOPERAND*>(theWordAPI.Buffer().args),
                                          c.result ? theWordAPI.Result() : nullptr),
                  simword::errBadCall);
        // Exactly one violation shows that the host refused the call once and recorded it, rather
        // than just returning the error code.
        EXPECT_EQ(host.violations.size(), 1u);
        host.violations.clear();
    }
}

// ---- the error rules

class DispatchErrors : public WordTest {};

TEST_F(DispatchErrors, Error102IsIgnoredOnlyByDispatch)
{
    host.Inject(0x8012, 1, 102);
    EXPECT_EQ(ErrorOf([] { theWordAPI.InsertText("x"); }), 0);
    host.Inject(0x8170, 1, 102);
    // The odd starting value shows that the wrapper really returned 0 and did not leave the
    // variable unassigned.
    long end = 99;
    EXPECT_EQ(ErrorOf([&] { end = theWordAPI.GetSelEnd(); }), 0);
    EXPECT_EQ(end, 0) << "the result stays 0 from Init";
    // Reading a string goes through the other dispatcher, which raises 102 like any other error.
    // SetSelection below raises it too, although it reads no string.
    host.Inject(0x807A, 1, 102);
    EXPECT_EQ(ErrorOf([] { theWordAPI.GetFontName(); }), 102);
    host.Inject(0x8171, 1, 102);
    EXPECT_EQ(ErrorOf([] { theWordAPI.SetSelection(0, 0); }), 102);
}

TEST_F(DispatchErrors, AFaultAtTheNthCallHitsThatCallWhateverItsId)
{
    theWordAPI.InsertText("a");
    // The count starts at the injection, so the earlier "a" does not matter: "b" is call 1 and
    // GetSelEnd is call 2. The fault is then used up and "c" goes through.
    host.Inject(simword::Host::kAnyCall, 2, simword::errBadArgument);
    EXPECT_EQ(ErrorOf([] { theWordAPI.InsertText("b"); }), 0);
    EXPECT_EQ(ErrorOf([] { theWordAPI.GetSelEnd(); }), simword::errBadArgument);
    EXPECT_EQ(ErrorOf([] { theWordAPI.InsertText("c"); }), 0);
    EXPECT_EQ(doc().Render(simword::kMain), "abc");
    ASSERT_EQ(host.log.size(), 4u);
    // The log holds "a", "b", GetSelEnd and "c" in that order, so index 2 is the call that was
    // hit.
    EXPECT_EQ(host.log[2].error, simword::errBadArgument);
}

TEST_F(DispatchErrors, TheNotesTestTakesOnlyARefusedJumpForNoNotes)
{
    doc().SetText(simword::kMain, "Some text.\n");
    doc().SetText(simword::kFootnotes, "A note.");
    doc().Select(2, 4);
    // The document does have a footnote, but a refused jump is how the wrapper recognises that
    // there is none, so it answers FALSE and raises nothing.
    host.Inject(0x0198, 1, simword::errBadArgument);
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(theWordAPI.HasFootnotes()); }), 0);
    // Any other failure is raised, the selection set back first.
    host.Inject(0x80B6, 1, simword::errBadArgument);
    EXPECT_EQ(ErrorOf([] { theWordAPI.HasFootnotes(); }), simword::errBadArgument);
    EXPECT_EQ(doc().Cur().SelStart(), 2);
    EXPECT_EQ(doc().Cur().SelEnd(), 4);
    // The fault has been used up, so the same document now gives the true answer.
    EXPECT_TRUE(theWordAPI.HasFootnotes());
}

TEST_F(DispatchErrors, TooSmallBufferIsRetriedOnlyByDispatchString)
{
    // 1500 characters do not fit the first buffer. Word answers 5025, and the wrapper asks once
    // more with a larger one.
    const std::string long1500(1500, 'x');
    doc().SetText(simword::kMain, long1500 + "\n");
    doc().Select(0, 1500);
    CString text;
    EXPECT_EQ(ErrorOf([&] { text = theWordAPI.GetSelectedText(); }), 0);
    EXPECT_EQ(text.GetLength(), 1500);
    const auto reads = host.CallsOf(0x8015);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].error, 5025);
    EXPECT_EQ(reads[1].error, 0);

    // The retry holds the whole selection, whatever its length, as far as a buffer can.
    doc().SetText(simword::kMain, std::string(5000, 'y') + "\n");
    doc().Select(0, 5000);
    EXPECT_EQ(ErrorOf([&] { text = theWordAPI.GetSelectedText(); }), 0);
    EXPECT_EQ(text.GetLength(), 5000);
    ASSERT_EQ(host.CallsOf(0x8015).size(), 4u);
    // The retry is sized by the selection: 5000 characters and one for the closing null.
    EXPECT_EQ(host.CallsOf(0x8015)[3].resultBufferSize, 5001);
    doc().SetText(simword::kMain, std::string(70000, 'z') + "\n");
    doc().Select(0, 70000);
    // The log keeps growing through this test: two reads for each selection give 2, 4 and now 6.
    // The second failure is raised instead of leading to a third read.
    EXPECT_EQ(ErrorOf([] { theWordAPI.GetSelectedText(); }), 5025) << "only one retry";
    EXPECT_EQ(host.CallsOf(0x8015).size(), 6u);

    // 300 characters are more than GetAppInfo provides for. It goes through Dispatch, so the same
    // error 5025 is raised after a single call.
    host.versionText = std::string(300, '9');
    EXPECT_EQ(ErrorOf([] { theWordAPI.GetAppInfo(2); }), 5025);
    EXPECT_EQ(host.CallsOf(0x80B5).size(), 1u) << "Dispatch does not retry";
}

TEST_F(DispatchErrors, RefusedEndFallsBackToTheStoryEnd)
{
    doc().SetText(simword::kMain, "abcdef\n");  // 7 characters
    Mark();
    // Position 7 lies behind the final paragraph mark and Word refuses it with 512. The wrapper
    // then sets an empty selection at 2, extends it to the end of the story and reads the end
    // back, which gives the 7 it was asked for.
    EXPECT_EQ(ErrorOf([] { theWordAPI.SetSelection(2, 7); }), 0);
    EXPECT_EQ(doc().Cur().SelStart(), 2);
    EXPECT_EQ(doc().Cur().SelEnd(), 7);
    EXPECT_EQ(CallsSinceMark(), (Calls{"8171/0 0(2, 7) error 512", "8171/0 0(2, 2)", "C011/0 0(1)",
                                       "8170/0 ->2()"}));

    WDWordAPIException* caught = nullptr;
    try {
        // The end of the story is still 7 and not 9, so the fallback cannot satisfy this request
        // and the original error 512 is thrown.
        theWordAPI.SetSelection(2, 9);
    } catch (WDWordAPIException* e) {
        // The exception object lives on the heap until Delete, so its pointer can be kept and
        // checked after the handler.
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->m_nError, 512);
    EXPECT_STREQ(caught->GetErrorText(), "Word API Error: ID = 512.");
    caught->Delete();
}

TEST_F(DispatchErrors, MessagesOfTheErrorTable)
{
    struct Row {
        // hasMessage is the value GetErrorMessage should return. Error 7 has no text, 23 has a
        // text of its own, and the other two rows get the general text with their signed number.
        short error;
        BOOL hasMessage;
        const char* text;
    } rows[] = {
        {7, FALSE, ""},
        {23, TRUE, "There was an error while writing to the disk.Make sure that there is "
                   "sufficient free disk space available and that the disk is not write protected."},
        {4198, TRUE, "Word API Error: ID = 4198."},
        {-3, TRUE, "Word API Error: ID = -3."},
    };
    for (const Row& row : rows) {
        // The object is on the stack and ends with each pass, so no exception is still alive when
        // the next test makes its calls.
        WDWordAPIException e(row.error);
        char buffer[512] = "untouched";
        // 77 is a marker: it must become 0 when there is a message and stay 77 when there is none.
        UINT help = 77;
        EXPECT_EQ(e.GetErrorMessage(buffer, sizeof buffer, &help), row.hasMessage) << row.error;
        if (row.hasMessage) {
            EXPECT_STREQ(buffer, row.text);
            EXPECT_EQ(help, 0u);
        } else {
            EXPECT_EQ(help, 77u) << "error 7 leaves the help context alone";
        }
        // A short buffer gets a cut text that is still terminated: 7 characters and the null fill
        // its 8 bytes.
        char small[8];
        if (row.hasMessage) {
            e.GetErrorMessage(small, sizeof small);
            EXPECT_EQ(strlen(small), 7u);
        }
    }
}

TEST_F(DispatchErrors, TwoFailuresGiveOneException)
{
    // The switch uses 0x806D to read the state, to set it and to restore it, so the third call is
    // the one made by its destructor.
    host.Inject(0x806D, 3, 4000);  // the switch's restore fails as well
    host.Inject(0x8012, 1, 4001);
    // InsertText throws 4001, and the destructor of the switch then runs during unwinding, where
    // its own call fails with 4000. A second throw at that point would end the program, so it is
    // suppressed and 4001 arrives alone.
    short error = ErrorOf([] {
        CFieldCodeSwitch codes(TRUE);
        theWordAPI.InsertText("x");
    });
    EXPECT_EQ(error, 4001);
    EXPECT_FALSE(WDWordAPIException::IsAlive());

    // While one is alive, further failures return as if they had succeeded.
    WDWordAPIException* alive = new WDWordAPIException(1);
    host.Inject(0x8012, 1, 4002);
    EXPECT_EQ(ErrorOf([] { theWordAPI.InsertText("y"); }), 0);
    alive->Delete();
    EXPECT_FALSE(WDWordAPIException::IsAlive());
}

TEST_F(DispatchErrors, LongVariablesAreReadBackWhole)
{
    // 40,000 characters are more than the 32,767 of a signed 16-bit number, so a length kept in
    // one would not bring the value back whole.
    const std::string value(40000, 'v');
    doc().variables["Big"] = value;
    CString read;
    EXPECT_EQ(ErrorOf([&] { read = theWordAPI.GetDocumentVariable("Big"); }), 0);
    EXPECT_EQ(read.str(), value);
    // One too long for any buffer is no value the add-in stored: it reads as absent.
    doc().variables["Huge"] = std::string(70000, 'h');
    // A selection of 70,000 characters raises 5025, but a variable of that length gives an empty
    // string and no error. A caller therefore cannot tell it from the missing variable on the last
    // line.
    EXPECT_EQ(ErrorOf([&] { read = theWordAPI.GetDocumentVariable("Huge"); }), 0);
    EXPECT_STREQ(read, "");
    EXPECT_STREQ(theWordAPI.GetDocumentVariable("Absent"), "");
}

}  // namespace
