// The smallest damaged documents, each run through the library as the writer runs the command.
#include "damage_fixture.h"

#include "scanrevertdlg.h"

#include <functional>

using namespace lq5test;

namespace {

const char kUnformat[] = "Lorvane5.UnformatCitations", kRevert[] = "Lorvane5.ReverttoOriginalText",
           kGenerate[] = "Lorvane5.GenerateBibliography", kScan[] = "Lorvane5.ScanDocument",
           kNextUnlinked[] = "Lorvane5.NextUnlinked";
constexpr UINT kListHoldsCitations = 22092;

class Damaged : public DamageTest {
protected:
    // Runs the command with the set-up answered, `script` adding the answers of this case;
    // answers the message boxes shown.
    std::vector<BoxRecord> RunAnswered(const char* command, const std::function<void(DialogDriver&)>& script)
    {
        DialogDriver driver;
        script(driver);
        AnswerSetUp(driver);
        driver.OnBox(Box(kFinishedDocument).Press(IDOK));
        Run(command);
        EXPECT_TRUE(driver.AllSeen());
        return driver.MessageBoxes();
    }
    // The text of the reference list at its bookmark.
    std::string List() const
    {
        const auto it = host.doc.bookmarks.find("[RefList - Document1]");
        return it == host.doc.bookmarks.end() ? std::string() : host.doc.Text(it->second.first, it->second.second);
    }
};

// A misplaced closing code, or a citation without visible text after a style of the writer's:
// each command changes the citations alone, never the one before or the text between.
TEST_F(Damaged, ACitationsSelectionNeverReachesBackOverAnotherCitationOrTheWritersText)
{
    struct Case {
        const char* name;
        const char* document;
        const char* command;
        std::function<void(DialogDriver&)> answers;
        const char* expected;
    };
    const char* const misplaced = "A [[Citation]>{Codd, 1970 #4}<]{#4} B {Dijkstra, 1968 #5}<]{#5} C";
    const auto editedOk = [](DialogDriver& d) { d.OnBox(Box(kCitationEdited).Press(IDOK)); };
    const Case cases[] = {
        {"unformat, opening code gone", misplaced, kUnformat, editedOk,
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B [[Citation]>{Dijkstra, 1968 #5}<]{#5} C"},
        {"generate, opening code gone", misplaced, kGenerate, editedOk,
         "A [[Citation]>(Codd 1970)<]{#4} B [[Citation]>(Dijkstra 1968)<]{#5} C"},
        {"revert, skip then revert", misplaced, kRevert,
         [](DialogDriver& d) {
             d.Expect(Dialog(kConfirmRevertDlg).Press(IDSKIP));
             d.Expect(Dialog(kConfirmRevertDlg).Press(IDOK));
         },
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B {Dijkstra, 1968 #5} C"},
        {"unformat, no visible text after the writer's style",
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B [[Emphasis]>x<]{#5=}", kUnformat, editedOk,
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B [[Emphasis]>x<][[Citation]>{Dijkstra, 1968 #5}<]{#5}"},
        {"revert, a closing code and text that are not its own",
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B other<]{#5}", kRevert,
         [&](DialogDriver& d) {
             d.OnDialog(kConfirmRevertDlg, [](DialogHandle h) { h.Click(IDREVERT_ALL); });
             editedOk(d);
         },
         "A {Codd, 1970 #4} B other<]{Dijkstra, 1968 #5}"},
        {"revert, its own text inside the writer's style",
         "A [[Citation]>{Codd, 1970 #4}<]{#4} B [[Emphasis]>{Dijkstra, 1968 #5}<]{#5} C", kRevert,
         [&](DialogDriver& d) {
             d.OnDialog(kConfirmRevertDlg, [](DialogHandle h) { h.Click(IDREVERT_ALL); });
             editedOk(d);
         },
         "A {Codd, 1970 #4} B [[Emphasis]>{Dijkstra, 1968 #5}<]{Dijkstra, 1968 #5} C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseAuthorDate();
        Open(c.document);
        RunAnswered(c.command, c.answers);
        const std::string shown = Shown();
        // The list that Generate Bibliography adds after the text holds both works.
        EXPECT_EQ(shown.substr(0, std::string(c.expected).size()), c.expected) << shown;
        if (c.command == std::string(kGenerate)) {
            EXPECT_NE(List().find("Codd"), std::string::npos) << List();
            EXPECT_NE(List().find("Dijkstra"), std::string::npos) << List();
        }
    }
}

// The list's bookmark moved: over the writer's text the list goes to the end and the text stays;
// over a citation nothing is changed and the writer is told.
TEST_F(Damaged, AMovedListBookmarkNeverHasTheWritersTextOrACitationReplaced)
{
    const std::string body = "A [[Citation]>{Codd, 1970 #4}<]{#4} B text of the writer [[Citation]>{Dijkstra, 1968 #5}<]{#5} C";
    const std::string withList = body + "\n\n[[RefList]>old list<]";
    const size_t writer = std::string("A ").size() + 1 + std::string("{Codd, 1970 #4}").size() + 2;  // " B text..."
    const size_t writerEnd = writer + std::string(" B text of the writer ").size();
    const std::string name = "[RefList - Document1]";

    UseAuthorDate();
    Open(withList);
    doc().bookmarks[name] = {writer, writerEnd};
    ASSERT_EQ(doc().Text(writer, writerEnd), " B text of the writer ");
    RunAnswered(kGenerate, [](DialogDriver&) {});
    const std::string shown = Shown();
    EXPECT_EQ(shown.rfind("A [[Citation]>(Codd 1970)<]{#4} B text of the writer [[Citation]>(Dijkstra 1968)<]{#5} C", 0), 0u)
        << shown;
    EXPECT_NE(shown.find("old list"), std::string::npos) << shown;
    EXPECT_NE(List().find("Codd"), std::string::npos) << shown;

    // A bookmark over a citation: 22092, and the document as it was, its settings too.
    Open(withList);
    doc().bookmarks[name] = {writer - 4, writerEnd};
    const simwp::Document before = doc();
    const std::vector<BoxRecord> boxes = RunAnswered(kGenerate, [&](DialogDriver& d) {
        d.Expect(Box(kListHoldsCitations, {name}).Press(IDOK));
    });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(), "A [[Citation]>{Codd, 1970 #4}<]{#4} B text of the writer [[Citation]>{Dijkstra, 1968 #5}<]{#5} C\n\n[[RefList]>old list<]");
    EXPECT_EQ(doc().bookmarks, before.bookmarks);
    EXPECT_TRUE(doc().styleContents["[RefList]"].empty());
}

// A data code of another kind, or one of ours cut short, in front of good citations: each walk
// goes on past it, and one cut short is named once.
TEST_F(Damaged, ACodeOfAnotherKindOrCutShortHidesNoCitationAfterIt)
{
    struct Damage {
        const char* name;
        std::function<void(simwp::Document&)> apply;  // on the document's first data code
        bool named;                                   // reported as a citation that did not read
    };
    auto first = [](simwp::Document& d) -> simwp::Element& {
        for (simwp::Element& e : d.items)
            if (e.kind == simwp::Element::DataCode)
                return e;
        return d.items[0];
    };
    const Damage damages[] = {
        {"kind of settings", [&](simwp::Document& d) { first(d).Payload()[1] = 0x80, first(d).Payload()[0] = 0x01; }, false},
        {"payload of 1 byte", [&](simwp::Document& d) { first(d).Payload().resize(1); }, true},
        {"payload of 0 bytes", [&](simwp::Document& d) { first(d).Payload().clear(); }, true},
        {"archive cut", [&](simwp::Document& d) { first(d).Payload().resize(12); }, true},
    };
    struct Command {
        const char* name;
        std::function<void(DialogDriver&)> answers;
        const char* expected;  // after the damaged first citation
    };
    const Command commands[] = {
        {kGenerate, [](DialogDriver&) {}, " B [[Citation]>(Dijkstra 1968)<]{#5} C [[Citation]>(Shannon 1948)<]{#3}."},
        {kUnformat, [](DialogDriver&) {}, " B [[Citation]>{Dijkstra, 1968 #5}<]{#5} C [[Citation]>{Shannon, 1948 #3}<]{#3}."},
        {kRevert, [](DialogDriver& d) { d.OnDialog(kConfirmRevertDlg, [](DialogHandle h) { h.Click(IDREVERT_ALL); }); },
         " B {Dijkstra, 1968 #5} C {Shannon, 1948 #3}."},
    };
    for (const Damage& damage : damages) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(damage.name) + ", " + command.name);
            UseAuthorDate();
            Open("A [[Citation]>(Codd)<]{#4} B [[Citation]>(D)<]{#5=(D)} C [[Citation]>(S)<]{#3=(S)}.");
            damage.apply(doc());
            const std::vector<BoxRecord> boxes = RunAnswered(command.name, [&](DialogDriver& d) {
                command.answers(d);
                d.OnBox(AnyBox().Press(IDOK));
            });
            const std::string shown = Shown();
            const std::string head = "A [[Citation]>(Codd)<]{?}";
            EXPECT_EQ(shown.substr(0, head.size() + std::string(command.expected).size()), head + command.expected);
            // One message at most: the end message, naming the citation that did not read.
            ASSERT_LE(boxes.size(), 1u);
            const bool named = !boxes.empty() && boxes[0].text.find("could not read") != std::string::npos;
            EXPECT_EQ(named, damage.named) << (boxes.empty() ? "" : boxes[0].text);
            // Counted once, though Generate Bibliography passes over it twice.
            if (named) {
                EXPECT_NE(boxes[0].text.find("could not read 1 of"), std::string::npos) << boxes[0].text;
            }
        }
    }

    // A document whose one citation does not read still has a citation: Generate Bibliography
    // names it rather than saying there is none.
    UseAuthorDate();
    Open("A [[Citation]>(Codd)<]{#4} B");
    first(doc()).Payload().resize(12);
    const std::vector<BoxRecord> boxes = RunAnswered(kGenerate, [](DialogDriver& d) { d.OnBox(AnyBox().Press(IDOK)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("could not read 1 of"), std::string::npos) << boxes[0].text;
}

// A damaged settings code is as none: every command works, and Generate Bibliography writes a
// sound one.
TEST_F(Damaged, ADamagedSettingsCodeLocksNoCommandOut)
{
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"one byte short", [](std::vector<uint8_t>& p) { p.pop_back(); }},
        {"magic changed", [](std::vector<uint8_t>& p) { p[2] ^= 0xFF; }},
    };
    struct Command {
        const char* name;
        std::function<void(DialogDriver&)> answers;
        UINT endMessage;  // 0 for none
    };
    const Command commands[] = {
        {kNextUnlinked, [](DialogDriver&) {}, 0},
        {kScan, [](DialogDriver&) {}, kFinishedDocument},
        {kUnformat, [](DialogDriver&) {}, kFinishedDocument},
        {kRevert, [](DialogDriver& d) { d.OnDialog(kConfirmRevertDlg, [](DialogHandle h) { h.Click(IDSKIP); }); },
         kFinishedDocument},
        {kGenerate, [](DialogDriver&) {}, 0},
    };
    // The name stored for the list's bookmark: its own, or one a damaged code names, which here
    // is a bookmark of the writer's.
    for (const char* stored : {"[RefList - Document1]", "Mine"}) {
        for (const Damage& damage : damages) {
            for (const Command& command : commands) {
                SCOPED_TRACE(std::string(damage.name) + ", " + command.name + ", " + stored);
                UseAuthorDate();
                SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
                Open("A [[Citation]>{Codd, 1970 #4}<]{#4} B");
                doc().bookmarks["Mine"] = {0, 1};
                StoreSettings({"", "{", "}", stored, ""});
                damage.apply(doc().styleContents["[RefList]"][0].Payload());
                const std::vector<BoxRecord> boxes = RunAnswered(command.name, [&](DialogDriver& d) {
                    command.answers(d);
                    if (command.endMessage)
                        d.Expect(Box(command.endMessage).Press(IDOK));
                });
                EXPECT_EQ(boxes.size(), command.endMessage ? 1u : 0u) << (boxes.empty() ? "" : boxes[0].text);
                EXPECT_EQ(doc().bookmarks["Mine"], (std::pair<size_t, size_t>(0, 1))) << "the writer's bookmark";
                if (command.name == std::string(kGenerate)) {
                    StoredWPSettings settings;
                    EXPECT_TRUE(ReadStoredSettings(settings));
                    EXPECT_EQ(settings.bookmark, "[RefList - Document1]");
                    EXPECT_NE(List().find("Codd"), std::string::npos);
                }
            }
        }
    }
}

// A "[Lorvane Temp]" bookmark saved by a command that never ended narrows no walk.
TEST_F(Damaged, ALeftoverTemporaryBookmarkIsNoSelection)
{
    struct Command {
        const char* name;
        std::function<void(DialogDriver&)> answers;
        const char* expected;
    };
    const Command commands[] = {
        {kRevert, [](DialogDriver& d) { d.OnDialog(kConfirmRevertDlg, [](DialogHandle h) { h.Click(IDREVERT_ALL); }); },
         "A {Codd, 1970 #4} B {Dijkstra, 1968 #5} C"},
        {kUnformat, [](DialogDriver&) {}, "A [[Citation]>{Codd, 1970 #4}<]{#4} B [[Citation]>{Dijkstra, 1968 #5}<]{#5} C"},
        {kScan, [](DialogDriver&) {}, "A [[Citation]>(C)<]{#4} B [[Citation]>(D)<]{#5} C"},  // nothing to scan
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
        Open("A [[Citation]>(C)<]{#4=(C)} B [[Citation]>(D)<]{#5=(D)} C");
        StoreSettings({"", "{", "}", "", ""});
        doc().bookmarks["[Lorvane Temp]"] = {0, 2};
        RunAnswered(command.name, [&](DialogDriver& d) {
            command.answers(d);
            d.Expect(Box(kFinishedDocument).Press(IDOK));
        });
        EXPECT_EQ(Shown(), command.expected);
    }

    // With the writer's selection over the citations, the walk keeps to it: the leftover gives
    // way to the bookmark that marks it.
    for (int i = 0; i < 2; ++i) {
        const Command& command = commands[i];
        SCOPED_TRACE(std::string(command.name) + " on a selection");
        Open("A [[Citation]>(C)<]{#4=(C)} B [[Citation]>(D)<]{#5=(D)} C");
        StoreSettings({"", "{", "}", "", ""});
        doc().bookmarks["[Lorvane Temp]"] = {0, 2};
        doc().anchor = 0;
        doc().pos = doc().items.size();
        RunAnswered(command.name, [&](DialogDriver& d) {
            command.answers(d);
            d.Expect(Box(kFinishedSelection).Press(IDOK));
        });
        EXPECT_EQ(Shown(), command.expected);
        EXPECT_EQ(doc().bookmarks.count("[Lorvane Temp]"), 0u);
    }
}

// The gap buffer: moving its gap, inserting an element of its own, never empties what it passes.
TEST(DamagedModel, AnEditChangesNothingItDidNotTouch)
{
    auto styled = [](const char* name) {
        simwp::Element e;
        e.kind = simwp::Element::StyleOn;
        e.SetStyle(name);
        return e;
    };
    simwp::Element code;
    code.kind = simwp::Element::DataCode;
    code.Payload() = {1, 2, 3};
    // Built from a vector, as style contents are: no gap at all.
    simwp::Elements items(std::vector<simwp::Element>{styled("[A]"), code, styled("[B]")});
    simwp::Element x;
    x.ch = 'x';
    items.Insert(0, &x, 1);
    // An element of its own, which moving the gap passes.
    items.insert(items.begin() + 3, items[1]);
    items.Erase(1, 2);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].ch, 'x');
    EXPECT_EQ(items[1].Payload(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(items[2].Style(), "[A]");
    EXPECT_EQ(items[3].Style(), "[B]");

    // Text written again just before a bookmark stays outside it.
    simwp::Document d;
    d.Load("AB");
    d.bookmarks["m"] = {1, 2};
    d.pos = 0;
    d.anchor = 1;
    d.DeleteSelection();
    d.TypeText("A");
    EXPECT_EQ(d.Text(d.bookmarks["m"].first, d.bookmarks["m"].second), "B");
}

}  // namespace
