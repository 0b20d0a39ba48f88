// The product commands through the simulated WordPerfect: every catalogue method against the
// host's strict check, the status rules, WPAPIException and the string conversions.
#include "wp_linked.h"

#include "addinapp.h"
#include "afxwin.h"
#include "wpapi.h"
#include "wphandler.h"

#include <cstring>
#include <functional>

namespace {

// Shared fixture for the tests below. It connects the linked handler to the simulated host, so a
// call on theWPAPI arrives there as a logged token, and doc() lets a test set up or read the
// document without sending anything. A test usually works in the order Fresh, Mark, call, then
// CallsSinceMark.
class Api : public WPTest {
protected:
    void SetUp() override
    {
        WPTest::SetUp();
        // An ASSERT in SetUp makes Google Test skip the test body, so no command is sent through a
        // handler that did not connect. TearDown still runs.
        ASSERT_EQ(host.Connect(LinkedHandler()), 1u);
        // The add-in's own notifications set the window that product commands go to.
        host.Notify(226);
        // Marking last keeps whatever connecting and the notification sent out of CallsSinceMark,
        // so a test that never marks again, such as the one for setting 655, compares only its own
        // calls.
        Mark();
    }
    void TearDown() override
    {
        // The handler is disconnected before the check on exceptions, so one left alive during
        // disconnecting is noticed too. The check is an EXPECT, which lets the base class clean up
        // even when it fails.
        host.Disconnect();
        EXPECT_FALSE(WPAPIException::IsAlive()) << "an exception object was not deleted";
        WPTest::TearDown();
    }

    // x y [Citation> S m i t h <] {EAF6:2} z, with "Smith" selected from its start.
    void Fresh()
    {
        // The whole document is replaced, so a row that deleted, renamed or opened something
        // leaves nothing behind for the next one.
        doc() = simwp::Document();
        doc().Load("xy[[Citation]>Smith<]{EAF6:2}z");
        // Positions count elements, and a code is one element whatever its length in the notation:
        // x 0, y 1, the opening code 2, S to h 3 to 7, the closing code 8, the data code 9, z 10.
        // Anchor 3 and position 8 therefore select the five letters that GetSelectionLength
        // answers.
        doc().anchor = 3;
        doc().pos = 8;
        // List items are numbered from 1, so with these two styles GetListItem(8, 2) answers
        // [RefList] and GetListCount(8) answers 2.
        doc().styles = {"[Citation]", "[RefList]"};
        // The only z lies after the insertion point, which is why the catalogue expects FindNext
        // to answer 1 and FindPrevious 0.
        doc().findText = simwp::ToWP("z");
        doc().face = "Arial";
        doc().size = 240;
        // Italic and subscript start on, the other attributes off, so the rows cover both
        // outcomes. A setter first queries the state and sends its command only if that differs:
        // SetItalic(0) sends 16401 and then 33314, while SetItalic(2) takes 2 as on, finds italic
        // on already and sends just 16401.
        doc().italic = true;
        doc().subscript = true;
        doc().name = "Paper.wpd";
        doc().number = 3;
        // Three different numbers, so that a query reading another token's value would show in its
        // answer.
        doc().token49193 = 5;
        doc().token49194 = 6;
        doc().token49203 = 7;
        // The bookmark runs from position 0 to 2 and so covers x and y, away from the selected
        // "Smith".
        doc().bookmarks["LQ"] = {0, 2};
    }
};

// Turns numeric results into text, so that methods of different return types fit the one answer
// column of the catalogue.
std::string Num(long n) { return std::to_string(n); }
// The answer recorded for a method that returns nothing.
std::string None() { return "-"; }
// The host's violations, joined, and forgotten.
std::string TakeViolations()
{
    std::string out;
    for (const std::string& v : simwp::Host::Get().violations)
        out += (out.empty() ? "" : "; ") + v;
    // Emptying the list means the next call of this function reports only what was added since.
    simwp::Host::Get().violations.clear();
    return out;
}

const WPCHAR kZ[] = {'z', 0};
// One 16-bit unit and its terminator. As find text it makes FindNext stop at a data code in the
// cost test.
const WPCHAR kDataCodeFind[] = {0xFC65, 0};

// One method call with the exact log it must produce. Each entry of sent is the token followed by
// its parameters, written as a type letter and a value; a method that queries before it acts has
// two entries.
struct CatalogueRow {
    const char* name;
    std::function<std::string()> call;
    std::vector<std::string> sent;
    std::string answer;
};

// Table test: the order and number of calls matter as much as their parameters, because the whole
// log of a row is compared. A new catalogue method needs a row here with its token, its parameters
// and an answer that the document from Fresh can give.
TEST_F(Api, EveryCatalogueMethodSendsItsTokenAndParametersAndReadsItsAnswer)
{
    // Token167 takes a pointer to a double. The log shows the bits of the number, and 1.0 in IEEE
    // 754 is 3FF0000000000000, as its row expects.
    static const double kOne = 1.0;
    CWPAPI& wp = theWPAPI;
    const CatalogueRow rows[] = {
        // editing and selection
        {"TypeText", [&] { wp.TypeText("ab"); return None(); }, {"2 Q\"ab\""}, "-"},
        {"CollapseSelection", [&] { wp.CollapseSelection(); return None(); }, {"5"}, "-"},
        {"CopySelection", [&] { wp.CopySelection(); return None(); }, {"12"}, "-"},
        {"Paste", [&] { wp.Paste(); return None(); }, {"19"}, "-"},
        {"DeleteSelection", [&] { wp.DeleteSelection(); return None(); }, {"23"}, "-"},
        {"GoToSelectionStart", [&] { wp.GoToSelectionStart(); return None(); }, {"46"}, "-"},
        {"GoToSelectionEnd", [&] { wp.GoToSelectionEnd(); return None(); }, {"47"}, "-"},
        {"StepLeft", [&] { wp.StepLeft(); return None(); }, {"33190"}, "-"},
        {"StepRight", [&] { wp.StepRight(); return None(); }, {"33196"}, "-"},
        {"StepRightOverCode", [&] { wp.StepRightOverCode(); return None(); }, {"33197"}, "-"},
        {"SetCodeWalk", [&] { wp.SetCodeWalk(1); return None(); }, {"823 I1"}, "-"},
        {"GoToDocumentEnd", [&] { wp.GoToDocumentEnd(); return None(); }, {"33236"}, "-"},
        {"GoToDocumentStart", [&] { wp.GoToDocumentStart(); return None(); }, {"33262"}, "-"},
        {"GetCodeLeft", [&] { return Num(wp.GetCodeLeft()); }, {"16386"}, "1"},
        {"GetCodeRight", [&] { return Num(wp.GetCodeRight()); }, {"16387"}, "989"},
        {"GetSelectedText", [&] { return std::string(wp.GetSelectedText()); }, {"16665"}, "Smith"},
        {"GetSelectionLength", [&] { return Num(wp.GetSelectionLength()); }, {"49206"}, "5"},
        // find
        {"SetFindText", [&] { wp.SetFindText(kZ); return None(); }, {"549 Q\"z\""}, "-"},
        {"BeginFindCodes", [&] { wp.BeginFindCodes(); return None(); }, {"551"}, "-"},
        {"EndFindCodes", [&] { wp.EndFindCodes(); return None(); }, {"554"}, "-"},
        // The flag goes as 1, which WordPerfect's find option does not take from the add-in.
        {"SetFindOption", [&] {
             // The host refuses this call, so the exception is caught and deleted here; left
             // alive, it would fail the check in TearDown. The row's answer is the text of the
             // violation, and taking it also empties the host's list.
             try {
                 wp.SetFindOption(5);
             } catch (WPAPIException* e) {
                 e->Delete();
             }
             return TakeViolations();
         }, {"561 I1"}, "token 561: parameter 0: value 1, expected 0"},
        {"SetFindInSelection", [&] { wp.SetFindInSelection(FALSE); return None(); }, {"566 I0"}, "-"},
        {"SetFindExtend", [&] { wp.SetFindExtend(); return None(); }, {"570"}, "-"},
        {"SetFindPast", [&] { wp.SetFindPast(); return None(); }, {"572"}, "-"},
        {"SetFindSelect", [&] { wp.SetFindSelect(); return None(); }, {"573"}, "-"},
        {"FindNext", [&] { return Num(wp.FindNext()); }, {"33185 I1"}, "1"},
        {"FindPrevious", [&] { return Num(wp.FindPrevious()); }, {"33186 I1"}, "0"},
        // styles and lists
        {"ApplyStyle", [&] { wp.ApplyStyle("[Citation]"); return None(); }, {"215 Q\"[Citation]\""}, "-"},
        {"CreateStyle", [&] { return Num(wp.CreateStyle("[New]", 2)); }, {"217 Q\"[New]\" I2 I* I*"}, "1"},
        {"CreateStyle existing", [&] { return Num(wp.CreateStyle("[RefList]", 2)); },
         {"217 Q\"[RefList]\" I2 I* I*"}, "0"},
        {"SetStyleDescription", [&] {
             // The description is accepted only while a style is being edited. Setting the field
             // directly provides that state without adding a call to the log; without it the host
             // refuses with -95, as the refusal table below shows.
             doc().editingStyle = "[RefList]";
             wp.SetStyleDescription("d");
             return doc().styleDescription;
         }, {"221 Q\"d\""}, "d"},
        {"SetStyleOption", [&] { doc().editingStyle = "[RefList]"; wp.SetStyleOption(4); return None(); },
         {"223 I4"}, "-"},
        {"OpenStyleContents", [&] {
             doc().editingStyle = "[RefList]";
             wp.OpenStyleContents(0);
             // Read before the editor window is destroyed, so that the answer tells the state
             // while the contents are open.
             const long open = doc().inStyleContents;
             DestroyWindow(doc().styleEditor);
             return Num(open);
         }, {"225 E0 E0"}, "1"},
        {"EditStyle", [&] { return Num(wp.EditStyle("[Citation]", 0)); }, {"226 Q\"[Citation]\" E0"}, "1"},
        {"EndStyleEdit", [&] { doc().editingStyle = "[RefList]"; wp.EndStyleEdit(7); return None(); },
         {"227 E1"}, "-"},
        {"CloseStyleContents", [&] {
             // Both the style edit and its open contents are set up in the document itself,
             // leaving 259 as the only call logged. With no contents open the host refuses it.
             doc().editingStyle = "[RefList]";
             doc().OpenContents();
             wp.CloseStyleContents();
             return None();
         }, {"259"}, "-"},
        {"IsInStyleContents", [&] { return Num(wp.IsInStyleContents()); }, {"49195"}, "0"},
        {"GetStyleName", [&] { return std::string(wp.GetStyleName()); }, {"49241"}, "[Citation]"},
        {"GetListCount", [&] { return Num(wp.GetListCount(8)); }, {"33416 R0 I8 I0 I0 @*"}, "2"},
        {"GetListItem", [&] { return std::string(wp.GetListItem(8, 2)); }, {"33416 R0 I8 I1 I0 I2"}, "[RefList]"},
        {"GetListItem bookmarks", [&] { return std::string(wp.GetListItem(4, 1)); },
         {"33416 R0 I4 I1 I0 I1"}, "LQ"},
        // bookmarks
        {"CreateBookmark", [&] { wp.CreateBookmark("[Lorvane Temp]"); return None(); },
         {"202 Q\"[Lorvane Temp]\""}, "-"},
        {"GoToBookmark", [&] { wp.GoToBookmark("LQ"); return None(); }, {"370 Q\"LQ\""}, "-"},
        {"SelectBookmark", [&] { wp.SelectBookmark("LQ"); return None(); }, {"371 Q\"LQ\""}, "-"},
        {"RenameBookmark", [&] { wp.RenameBookmark("LQ", "LQ2"); return None(); },
         {"372 Q\"LQ\" Q\"LQ2\""}, "-"},
        {"DeleteBookmark", [&] { wp.DeleteBookmark("LQ"); return None(); }, {"373 Q\"LQ\""}, "-"},
        // fonts and attributes
        {"GetFontFace", [&] { return std::string(wp.GetFontFace()); }, {"16474"}, "Arial"},
        {"GetFontSize", [&] { return Num(wp.GetFontSize()); }, {"16475"}, "240"},
        {"SetFontFace", [&] { wp.SetFontFace("Courier"); return None(); },
         {"191 Q\"Courier\" I* I* I* I* I* I* I*"}, "-"},
        {"SetFontSize", [&] { wp.SetFontSize(480); return None(); }, {"192 X480"}, "-"},
        {"IsBold", [&] { return Num(wp.IsBold()); }, {"16405"}, "0"},
        {"IsItalic", [&] { return Num(wp.IsItalic()); }, {"16401"}, "1"},
        {"IsUnderline", [&] { return Num(wp.IsUnderline()); }, {"16407"}, "0"},
        {"IsSuperscript", [&] { return Num(wp.IsSuperscript()); }, {"16398"}, "0"},
        {"IsSubscript", [&] { return Num(wp.IsSubscript()); }, {"16399"}, "1"},
        {"SetBold on", [&] { wp.SetBold(1); return Num(doc().bold); }, {"16405", "33311"}, "1"},
        {"SetItalic 2 while on", [&] { wp.SetItalic(2); return Num(doc().italic); }, {"16401"}, "1"},
        {"SetItalic off", [&] { wp.SetItalic(0); return Num(doc().italic); }, {"16401", "33314"}, "0"},
        {"SetUnderline off while off", [&] { wp.SetUnderline(0); return None(); }, {"16407"}, "-"},
        {"SetUnderline on", [&] { wp.SetUnderline(1); return None(); }, {"16407", "33312"}, "-"},
        {"SetSuperscript on", [&] { wp.SetSuperscript(1); return None(); }, {"16398", "33320"}, "-"},
        {"SetSubscript off", [&] { wp.SetSubscript(0); return None(); }, {"16399", "33321"}, "-"},
        // document, reference list and display
        {"GetDocumentName", [&] { return std::string(wp.GetDocumentName()); }, {"49189"}, "Paper.wpd"},
        {"GetDocumentNumber", [&] { return Num(wp.GetDocumentNumber()); }, {"49220"}, "3"},
        {"SetScreenUpdate", [&] { wp.SetScreenUpdate(3); return None(); }, {"33150 I1"}, "-"},
        {"Token167", [&] { wp.Token167(&kOne); return None(); }, {"167 J3FF0000000000000"}, "-"},
        {"Token168", [&] { wp.Token168(5); return None(); }, {"168 W0"}, "-"},
        {"Token169", [&] { wp.Token169(0); return None(); }, {"169 W0"}, "-"},
        {"Token33324", [&] { wp.Token33324(); return None(); }, {"33324"}, "-"},
        {"Token49193", [&] { return Num(wp.Token49193()); }, {"49193"}, "5"},
        {"Token49194", [&] { return Num(wp.Token49194()); }, {"49194"}, "6"},
        {"Token49203", [&] { return Num(wp.Token49203()); }, {"49203"}, "7"},
        // toolbars
        {"ImportToolbar", [&] { wp.ImportToolbar("C:\\Lq\\lq5wp10.wpt", 1, "Lorvane 5"); return None(); },
         {"33396 N\"C:\\Lq\\lq5wp10.wpt\" E1 Q\"Lorvane 5\""}, "-"},
        {"ShowToolbar", [&] { wp.ShowToolbar(2, "Lorvane 5"); return None(); },
         {"33512 I1 Q\"Lorvane 5\" I1"}, "-"},
        {"SelectToolbar", [&] { return Num(wp.SelectToolbar("WordPerfect 10")); }, {"33539 Q\"WordPerfect 10\""}, "1"},
        {"SelectToolbar missing", [&] { return Num(wp.SelectToolbar("Lorvane 5")); }, {"33539 Q\"Lorvane 5\""}, "0"},
        {"IsToolbarShown", [&] { return Num(wp.IsToolbarShown()); }, {"49199"}, "1"},
        {"GetToolbarName", [&] { return std::string(wp.GetToolbarName()); }, {"49244"}, "WordPerfect 10"},
    };
    for (const CatalogueRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Many rows change the document, for example DeleteSelection and SetBold, so each starts
        // from the same state and the rows do not depend on their order.
        Fresh();
        Mark();
        // The call has to run before the log is read. Both checks are EXPECTs, so one wrong row
        // does not hide the others, and the trace above names the row that failed.
        EXPECT_EQ(row.call(), row.answer);
        EXPECT_EQ(CallsSinceMark(), row.sent);
    }
}

// Exactly one of setFlag and setValue is set in a row and the other is null; the loop picks the
// setter by testing setFlag.
struct SettingRow {
    long (CWPAPI::*query)();
    const char* queryToken;
    void (CWPAPI::*setFlag)(BOOL);
    void (CWPAPI::*setValue)(long);
    int setter;
};

// Each setting is written and then read back, which ties a setter to its query. Setting 655 has
// its own test, since its query does not give back the number that was sent.
TEST_F(Api, SettingsAreQueriedAndSetByTheirOwnTokens)
{
    const SettingRow rows[] = {
        {&CWPAPI::QuerySetting889, "16843", &CWPAPI::SetSetting889, nullptr, 889},
        {&CWPAPI::QuerySetting623, "16704", &CWPAPI::SetSetting623, nullptr, 623},
        {&CWPAPI::QuerySetting891, "16846", &CWPAPI::SetSetting891, nullptr, 891},
        {&CWPAPI::QuerySetting892, "16847", &CWPAPI::SetSetting892, nullptr, 892},
        {&CWPAPI::QuerySetting893, "16848", &CWPAPI::SetSetting893, nullptr, 893},
        {&CWPAPI::QuerySetting896, "16851", &CWPAPI::SetSetting896, nullptr, 896},
        {&CWPAPI::QuerySetting897, "16852", nullptr, &CWPAPI::SetSetting897, 897},
        {&CWPAPI::QuerySetting999, "16927", &CWPAPI::SetSetting999, nullptr, 999},
        {&CWPAPI::QuerySetting996, "16924", &CWPAPI::SetSetting996, nullptr, 996},
        {&CWPAPI::QuerySetting982, "16904", &CWPAPI::SetSetting982, nullptr, 982},
        {&CWPAPI::QuerySetting997, "16925", &CWPAPI::SetSetting997, nullptr, 997},
        {&CWPAPI::QuerySetting998, "16926", &CWPAPI::SetSetting998, nullptr, 998},
        {&CWPAPI::QuerySetting895, "16850", &CWPAPI::SetSetting895, nullptr, 895},
        {&CWPAPI::QuerySetting894, "16849", &CWPAPI::SetSetting894, nullptr, 894},
    };
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.setter);
        Mark();
        // A flag goes as 0 or 1; the two value settings go unchanged.
        if (row.setFlag)
            (theWPAPI.*row.setFlag)(7);
        else
            (theWPAPI.*row.setValue)(7);
        // 7 tells the two kinds apart: SetSetting889(7) must be logged as "889 I1" and read back
        // as 1, while SetSetting897(7) is logged as "897 I7" and read back as 7.
        const long expected = row.setFlag ? 1 : 7;
        EXPECT_EQ((theWPAPI.*row.query)(), expected);
        // The setter's entry must come first, so this list also depends on the query above being
        // made after the setter and exactly once.
        EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{
                                        std::to_string(row.setter) + " I" + std::to_string(expected),
                                        row.queryToken}));
    }
}

TEST_F(Api, Setting655IsAnsweredAsTheNegationOfWordPerfectsNumber)
{
    // WordPerfect's query answers 1 while the setting is 0 and 0 while it is on: negated, it
    // gives back what was set.
    theWPAPI.SetSetting655(0);
    EXPECT_EQ(theWPAPI.QuerySetting655(), 0);
    // A value other than 0 and 1 shows that the setter passes the number on unchanged, as "655
    // I5", while the query can only tell on from off: the host answers 0 and the method turns it
    // into 1.
    theWPAPI.SetSetting655(5);
    EXPECT_EQ(theWPAPI.QuerySetting655(), 1);
    EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"655 I0", "49229", "655 I5", "49229"}));
}

TEST_F(Api, FindTextReachesWordPerfectAsGiven)
{
    std::vector<WPCHAR> seen;
    // The units are copied while the call is in progress, through the address in its first
    // parameter, so the test does not rely on the string outliving the call.
    host.onCall = [&](const simwp::LoggedCall& call) {
        const auto* text = reinterpret_cast<const WPCHAR*>(uintptr_t(call.params[0].value));
        for (; *text; ++text)
            seen.push_back(*text);
    };
    theWPAPI.SetFindText(kDataCodeFind);
    EXPECT_EQ(seen, std::vector<WPCHAR>{0xFC65});
}

TEST_F(Api, QueriesWithoutAReplyAnswerZeroOrNothing)
{
    // The document holds a size of 240, a face, styles and a name, so a zero or an empty string
    // below can only come from the missing reply.
    Fresh();
    host.giveReplies = false;
    EXPECT_EQ(theWPAPI.GetFontSize(), 0);
    EXPECT_EQ(theWPAPI.GetFontFace(), "");
    EXPECT_EQ(theWPAPI.GetListItem(8, 1), "");
    EXPECT_EQ(theWPAPI.GetDocumentName(), "");
}

TEST_F(Api, ListItemsInAnsiAreTakenAsTheyAre)
{
    Fresh();
    // The last letter is a single byte above 127, where ANSI and WordPerfect text differ. The same
    // CString must come back whether the host hands the item over as ANSI or in its own
    // characters.
    doc().styles = {"[Caf\xE9]"};
    host.listItemsAnsi = true;
    EXPECT_EQ(theWPAPI.GetListItem(8, 1), "[Caf\xE9]");
    host.listItemsAnsi = false;
    EXPECT_EQ(theWPAPI.GetListItem(8, 1), "[Caf\xE9]");
}

// ---- What WordPerfect refuses

struct RefusalRow {
    const char* name;
    std::function<void()> call;
    // The loop appends " -> -95" to this text and compares it with the host's list of refusals.
    const char* refused;  // the call as the host describes it
};

// Each row sends a well-formed command that the document's state does not allow. The refusal must
// reach the caller as a WPAPIException with status -95 and leave both the document and the
// bookmark LQ as they were.
TEST_F(Api, WordPerfectRefusesWhatItCannotDoAndChangesNothing)
{
    CWPAPI& wp = theWPAPI;
    const RefusalRow rows[] = {
        {"a style never created", [&] { wp.ApplyStyle("[Nowhere]"); }, "215 Q\"[Nowhere]\""},
        {"ending a style edit with none open", [&] { wp.EndStyleEdit(TRUE); }, "227 E1"},
        {"closing style contents with none open", [&] { wp.CloseStyleContents(); }, "259"},
        {"deleting a bookmark that is not there", [&] { wp.DeleteBookmark("LQ2"); }, "373 Q\"LQ2\""},
        {"a bookmark name that is taken", [&] { wp.CreateBookmark("LQ"); }, "202 Q\"LQ\""},
        {"selecting a bookmark that is not there", [&] { wp.SelectBookmark("LQ2"); }, "371 Q\"LQ2\""},
        {"a bookmark name taken in other letters", [&] { wp.CreateBookmark("lq"); }, "202 Q\"lq\""},
        {"renaming onto a name that is taken", [&] {
             // Added directly, so that the rename is the only command sent and its source exists.
             // What is refused is then the new name, taken by LQ in other letters.
             doc().bookmarks["Other"] = {1, 1};
             wp.RenameBookmark("Other", "lq");
         }, "372 Q\"Other\" Q\"lq\""},
        {"a style's description with no style edit", [&] { wp.SetStyleDescription("d"); }, "221 Q\"d\""},
        {"a style's option with no style edit", [&] { wp.SetStyleOption(4); }, "223 I4"},
        {"style contents with no style edit", [&] { wp.OpenStyleContents(0); }, "225 E0 E0"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        const std::string before = doc().Render();
        // 0 stands for "nothing was thrown", so a command that is wrongly accepted fails the
        // comparison with -95.
        int status = 0;
        try {
            row.call();
        } catch (WPAPIException* e) {
            status = e->m_status;
            e->Delete();
        }
        EXPECT_EQ(status, -95);
        EXPECT_EQ(host.refusals, std::vector<std::string>{row.refused + std::string(" -> -95")});
        // The list is compared as a whole, so entries left from this row would make the next one
        // fail.
        host.refusals.clear();
        EXPECT_EQ(doc().Render(), before);
        EXPECT_EQ(doc().bookmarks["LQ"], (std::pair<size_t, size_t>{0, 2})) << "not moved";
    }
}

// A product command sent as the add-in sends one, with the values given.
struct RawParam {
    char type;
    // 0x8000 is given with the last two parameters of token 217, the same two that the catalogue's
    // CreateStyle rows write as I*.
    uint16_t flags;
    DWORD value;
};

// Answers its status, also when the add-in's call class throws it.
long SendRaw(uint16_t token, const std::vector<RawParam>& params)
{
    try {
        // The number of parameters is fixed when the call is built; each is then set by its index
        // before Send.
        CWPTokenCall call(int(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            call.SetParam(int(i), params[i].type, params[i].flags, params[i].value);
        // Only the low word holds the status, and it has to be read as signed: 0xFF9D becomes -99,
        // and a result of 0x00010000 becomes 0.
        return long(int16_t(LOWORD(call.Send(token))));
    } catch (WPAPIException* e) {
        // The status is copied first, because the exception must not be touched after Delete.
        const long status = e->m_status;
        e->Delete();
        return status;
    }
}

// These calls go through SendRaw so that a parameter can carry a value of the test's choosing.
// Unlike the refusals above, which depend on the document's state, a wrong fixed value is recorded
// as a violation and answered with -99.
TEST_F(Api, WordPerfectTakesOnlyTheValuesTheAddinsCallsFix)
{
    // The parameters carry only the address of this string's characters, so it has to stay alive
    // and unchanged until the loop is done.
    const CString name = AnsiToWPString("[Citation]");
    const DWORD text = DWORD(uintptr_t(WPChars(name)));
    struct Row {
        const char* name;
        uint16_t token;
        std::vector<RawParam> params;
        const char* violation;
    };
    const Row rows[] = {
        {"the find option on", 561, {{'I', 0, 1}}, "token 561: parameter 0: value 1, expected 0"},
        {"a style of another kind", 217, {{'Q', 0, text}, {'I', 0, 1}, {'I', 0x8000, 0}, {'I', 0x8000, 0}},
         "token 217: parameter 1: value 1, expected 2"},
        {"another style option", 223, {{'I', 0, 5}}, "token 223: parameter 0: value 5, expected 4"},
        {"style contents opened with another value", 225, {{'E', 0, 1}, {'E', 0, 0}},
         "token 225: parameter 0: value 1, expected 0"},
        {"a style edit begun with another value", 226, {{'Q', 0, text}, {'E', 0, 1}},
         "token 226: parameter 1: value 1, expected 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        const std::string before = doc().Render();
        EXPECT_EQ(SendRaw(row.token, row.params), -99) << "answered as an unknown command";
        EXPECT_EQ(TakeViolations(), row.violation);
        EXPECT_EQ(doc().Render(), before);
        // Checked apart from the rendered text for the row with token 226, where a call that was
        // accepted would have begun a style edit.
        EXPECT_TRUE(doc().editingStyle.empty());
    }
}

TEST_F(Api, BookmarksAreFoundByNameWithoutRegardToCase)
{
    Fresh();
    theWPAPI.SelectBookmark("lq");
    // In the rendered text ^ marks the anchor and | the insertion point, so this selection runs
    // from 0 to 2, the bookmark's range.
    EXPECT_EQ(doc().Render(), "^xy|[[Citation]>Smith<]{EAF6:2}z");
    theWPAPI.GoToBookmark("Lq");
    EXPECT_EQ(doc().pos, 0u);
    theWPAPI.RenameBookmark("lQ", "Mine");
    EXPECT_EQ(doc().bookmarks.count("Mine"), 1u);
    theWPAPI.DeleteBookmark("MINE");
    // LQ was the only bookmark, so an empty list shows that the rename left no entry under the old
    // name and that the delete found "Mine".
    EXPECT_TRUE(doc().bookmarks.empty());
}

TEST_F(Api, ADataCodeIsWrittenAtTheInsertionPointAndLeavesTheSelection)
{
    Fresh();
    const uint8_t block[] = {2, 0, 0, 0, 0x01, 0x80};
    EXPECT_EQ(SendRaw(1062, {{'U', 0, 0xEAF6}, {'^', 0, DWORD(uintptr_t(block))}}), 0);
    // The insertion point was at 8, between the h and the closing code. The new code goes in
    // there, the insertion point moves behind it, and no anchor is left.
    EXPECT_EQ(doc().Render(), "xy[[Citation]>Smith{EAF6:2}|<]{EAF6:2}z") << "\"Smith\" is not replaced";
}

// from and to are element positions in the text of Fresh, where a code counts as one.
struct StepRow {
    long walk;
    size_t from;
    bool right;
    size_t to;
};

// With the walk on, a step passes one element, code or character. With it off, a step also passes
// the codes in its way and ends beyond the next character: from 8 to the right it passes the
// closing code at 8, the data code at 9 and z at 10, and stops at 11. From 3 to the left it passes
// the opening code at 2 and y at 1, and stops at 1.
TEST_F(Api, SingleStepsStopAtCodesOnlyWhileTheCodeWalkIsOn)
{
    // x y [Citation> S m i t h <] {EAF6:2} z
    const StepRow rows[] = {
        {1, 2, true, 3}, {0, 2, true, 4},     // over the opening code, and 'S' with it
        {1, 9, true, 10}, {0, 9, true, 11},   // over the data code, and 'z' with it
        {0, 8, true, 11},                     // closing code, data code, then 'z'
        {1, 10, false, 9}, {0, 10, false, 7}, // back over the data code, the closing code, 'h'
        {0, 3, false, 1},
    };
    for (const StepRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.walk << " " << row.from << (row.right ? " right" : " left"));
        Fresh();
        // Fresh leaves "Smith" selected; the selection is dropped so that the step starts from the
        // row's position alone.
        doc().anchor = -1;
        doc().pos = row.from;
        theWPAPI.SetCodeWalk(row.walk);
        if (row.right)
            theWPAPI.StepRight();
        else
            theWPAPI.StepLeft();
        EXPECT_EQ(doc().pos, row.to);
    }
}

// ---- What WordPerfect's calls cost

TEST_F(Api, EditsFindsAndStyleQueriesCostWhatTheyPassNotTheDocument)
{
    // Ten thousand characters, a citation, ten thousand more; the insertion point near it.
    const std::string plain(10000, 'x');
    // The opening code is at 10000, the letters at 10001 and 10002, the closing code at 10003 and
    // the data code at 10004. From 9990, an edit and a find therefore have only some fifteen
    // elements between them.
    doc().Load(plain + "[[Citation]>ab<]{EAF6:2}" + plain);
    doc().pos = 9990;
    for (int round = 0; round < 21; ++round) {
        // The first of the 21 rounds is left out of the count, which leaves the 20 rounds that the
        // limit below is worked out for.
        if (round == 1)
            doc().work = 0;  // the first question and edit may come from the start
        theWPAPI.TypeText("y");
        EXPECT_EQ(theWPAPI.GetStyleName(), "");
        theWPAPI.SetFindText(kDataCodeFind);
        theWPAPI.SetFindSelect();
        EXPECT_TRUE(theWPAPI.FindNext());
        const BYTE block[] = {2, 0, 0, 0, 1, 2};
        theWPAPI.WriteDataCode(0xEAF6, block);  // over the selected code
        EXPECT_EQ(theWPAPI.GetStyleName(), "");
        // Three elements back from the end of the data code lies within the citation, so the query
        // has to notice that the style changed although only the position moved.
        doc().pos -= 3;
        EXPECT_EQ(theWPAPI.GetStyleName(), "[Citation]");
        // Going back to the same place keeps the distance to the citation the same in each round.
        doc().pos = 9990;
    }
    // The limit is 6000 in all. A single walk from the start of the document to the citation
    // passes ten thousand elements and would break it.
    EXPECT_LT(doc().work, 20u * 300) << "each round passes what lies between the edit and the code, of twenty thousand";
    // Guards the check above, which would also pass if the work were not counted at all.
    EXPECT_GT(doc().work, 0u);
}

// A long document with typed text holds a few bytes an element: no element keeps its own copy
// of a format or a style's name, and a gap left by what was deleted is given back.
TEST_F(Api, ADocumentHoldsAFewBytesAnElementAndGivesBackWhatWasDeleted)
{
    std::string draft;
    // Each repetition makes 11 elements: five for "Text ", the opening code, two letters, the
    // closing code, the data code and a space. The draft is thus 22000 elements long.
    for (int i = 0; i < 2000; ++i)
        draft += "Text [[Citation]>ab<]{EAF6:2} ";
    doc().Load(draft);
    doc().pos = doc().items.size() / 2;
    theWPAPI.SetFontFace("Book Antiqua Condensed");
    theWPAPI.SetBold(TRUE);
    for (int i = 0; i < 200; ++i)
        theWPAPI.TypeText("typed in bold ");
    // Looks at the last two characters typed. If they did not carry the new face, the limits below
    // would prove nothing about formatted text, hence an ASSERT.
    ASSERT_EQ(simwp::TypedRuns(doc(), doc().pos - 2, doc().pos)[0].Describe(), "d  Book Antiqua Condensed 200 1");
    EXPECT_LE(doc().BytesHeld(), 16 * doc().items.size());
    doc().Erase(1000, doc().items.size());
    // A thousand elements remain, so the limit drops to 16000 bytes. Storage that kept its room
    // for the more than 24000 elements held before would exceed it even at one byte each.
    EXPECT_LE(doc().BytesHeld(), 16 * 1000u);
}

// ---- Status and WPAPIException

struct StatusRow {
    long result;
    bool throws;
    const char* message;
};

// Statuses -92, -94, -96, -97 and -98 are accepted silently. Other negative ones throw, with a
// message of their own for -93, -95 and -99 and a general one for the rest, such as -1 and -100.
// The row 0x00010000 shows that a zero low word is no failure, whatever the high word holds.
TEST_F(Api, NegativeStatusesThrowUnlessAccepted)
{
    const StatusRow rows[] = {
        {0x00010000, false, ""}, {1, false, ""}, {-92, false, ""}, {-94, false, ""},
        {-96, false, ""}, {-97, false, ""}, {-98, false, ""},
        {-93, true, "Function not handled."}, {-95, true, "Invalid parameter."},
        {-99, true, "Unknown command."}, {-100, true, "An unknown error occurred."},
        {-1, true, "An unknown error occurred."},
    };
    for (const StatusRow& row : rows) {
        SCOPED_TRACE(row.result);
        // Token 0 matches whichever command comes next, and 1 means the first such call, so the
        // result lands on CollapseSelection although that sends token 5.
        host.Inject(0, 1, row.result);
        std::string message;
        int status = 0;
        try {
            theWPAPI.CollapseSelection();
        } catch (WPAPIException* e) {
            status = e->m_status;
            char text[128];
            // Starts at a number other than 0, so the check shows that GetErrorMessage really
            // wrote the help context.
            UINT help = 99;
            EXPECT_TRUE(e->GetErrorMessage(text, sizeof text, &help));
            EXPECT_EQ(help, 0u);
            message = text;
            e->Delete();
        }
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(status, row.throws ? int(row.result) : 0);
    }
}

TEST_F(Api, StatusAnswersAreTrueOnlyForAWholeResultOfZero)
{
    Fresh();
    // The low word is 0, so nothing is thrown, but the result as a whole is not 0 and counts as
    // not found.
    host.Inject(33185, 1, 0x00010000);
    EXPECT_FALSE(theWPAPI.FindNext());
    // -94 is accepted and does not throw, yet it must not be taken for a successful find.
    host.Inject(33185, 1, -94, true);
    EXPECT_FALSE(theWPAPI.FindNext());
    EXPECT_TRUE(theWPAPI.FindPrevious() == FALSE);
}

TEST_F(Api, AnAcceptedStatusStillReadsTheReply)
{
    Fresh();
    // The last argument keeps the host's reply although the status is negative; without a reply
    // the size would read as 0.
    host.Inject(16475, 1, -97, true);
    EXPECT_EQ(theWPAPI.GetFontSize(), 240);
}

TEST_F(Api, OnlyOneExceptionIsAliveAtATime)
{
    // The next three commands fail in turn: CollapseSelection with -93, SelectToolbar with -99 and
    // Paste with -95. The last status identifies the third exception below.
    host.Inject(0, 1, -93);
    host.Inject(0, 2, -99);
    host.Inject(0, 3, -95);
    try {
        theWPAPI.CollapseSelection();
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* first) {
        EXPECT_TRUE(WPAPIException::IsAlive());
        // A second failure while the first is alive: its result, no exception.
        EXPECT_NO_THROW(EXPECT_FALSE(theWPAPI.SelectToolbar("x")));
        char text[64];
        // Fetching the message ends the "alive" state but does not free the object, so the first
        // exception still needs its Delete further down.
        first->GetErrorMessage(text, sizeof text);
        EXPECT_FALSE(WPAPIException::IsAlive());
        // Once reported, the next failure throws again.
        try {
            theWPAPI.Paste();
            ADD_FAILURE() << "no second exception";
        } catch (WPAPIException* third) {
            EXPECT_EQ(third->m_status, -95);
            third->Delete();
        }
        first->Delete();
    }
    // The command whose failure was not thrown was still sent; a live exception suppresses further
    // exceptions, not calls.
    EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"5", "33539 Q\"x\"", "19"}));
}

TEST_F(Api, TheReplyIsHandedBackWhenTheSendThrows)
{
    Fresh();
    // The host both supplies a reply and reports a failure, so the exception leaves the query
    // while a reply is still held.
    host.Inject(16474, 1, -93, true);
    try {
        theWPAPI.GetFontFace();
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* e) {
        e->Delete();
    }
    EXPECT_EQ(host.OutstandingReplies(), 0u);
}

TEST_F(Api, ErrorMessagesFitTheCallersBuffer)
{
    // A local object goes with its scope, so there is no Delete here as there is for the
    // exceptions caught elsewhere.
    WPAPIException e(-93);
    char text[9];
    EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
    // The nine bytes take the eight letters of "Function" and the terminator. A message cut short
    // still counts as success.
    EXPECT_STREQ(text, "Function");
    EXPECT_STREQ(e.GetClassName(), "WPAPIException");
}

// ---- String conversions

TEST_F(Api, AnsiTextBecomesAWordPerfectStringWithItsTerminator)
{
    const CString empty = AnsiToWPString("");
    // GetLength counts bytes, and the terminator is part of the string: one 16-bit zero for empty
    // text. The std::string is built with an explicit length because it would otherwise stop at
    // the first zero byte.
    EXPECT_EQ(std::string(empty.c_str(), size_t(empty.GetLength())), std::string(2, '\0'));
    const CString ab = AnsiToWPString("ab");
    // Two letters and the terminator at two bytes each, low byte first, make six bytes.
    EXPECT_EQ(std::string(ab.c_str(), size_t(ab.GetLength())), std::string("a\0b\0\0\0", 6));
    // Null is treated like empty text and still gives a terminated string, so the result can be
    // passed on as a parameter.
    EXPECT_EQ(AnsiToWPString(nullptr).GetLength(), 2);
    EXPECT_EQ(WPStringToAnsi(WPChars(ab)), "ab");
    EXPECT_EQ(WPStringToAnsi(nullptr), "");
}

TEST_F(Api, ShowToolbarSendsOnlyTheFlagToWordPerfect7)
{
    // From version 8 on the toolbar is named.
    const std::pair<int, const char*> cases[] = {{7, "33512 I1"}, {8, "33512 I1 Q\"Lorvane 5\" I1"}};
    for (const auto& [version, sent] : cases) {
        SCOPED_TRACE(version);
        // SetUp has already connected to a host, so it is disconnected before another version is
        // started. The handler must then connect again, and Mark follows so that only
        // ShowToolbar's call is compared.
        host.Disconnect();
        host.Start(version);
        ASSERT_EQ(host.Connect(LinkedHandler()), 1u);
        Mark();
        theWPAPI.ShowToolbar(TRUE, "Lorvane 5");
        EXPECT_EQ(CallsSinceMark(), std::vector<std::string>{sent});
    }
}

}  // namespace

namespace {

TEST_F(Api, WordPerfectsWindowOwnsTheAddinsDialogs)
{
    // The first window of the thread whose class begins with "WordPerfect".
    EXPECT_EQ(FindWordPerfectWindow(), host.window);
    CWnd* main = theApp.GetMainWnd();
    // The pointer is used on the next line, so the test has to stop here if there is no main
    // window.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetSafeHwnd(), host.window);
    EXPECT_EQ(CAddinApp::GetHost().databaseMovedPromptId, 22024u);
    CString prompt;
    prompt.LoadString(CAddinApp::GetHost().databaseMovedPromptId);
    // The fourteen characters end with the opening quotation mark, so the check covers the fixed
    // start of the prompt and shows that the number above loads the right string.
    EXPECT_EQ(prompt.Left(14), "The database \"");
}

}  // namespace
