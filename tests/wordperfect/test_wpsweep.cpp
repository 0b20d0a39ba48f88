// The fault sweep: each command runs once cleanly to count its product commands and manager
// calls, then once for every position with that call failing (an error reply of WordPerfect, a
// COM error of the manager, and once each a manager gone away and an exception thrown inside
// WordPerfect and inside the manager, which must reach the add-in as an error answer). Once
// each, too, an exception inside work whose answer the add-in does not read: WordPerfect taking
// a reply block back, its style editor's button ending a style edit, the manager's last Release
// of an object; the command must then end as the clean run did. Every run must end with at most
// one message, WordPerfect's settings as the user had them, WordPerfect back in the body and
// enabled, and every citation whole: its style text and data code intact and readable, old or
// new.
#include "wp_commands_fixture.h"

#include "citemgr.h"
#include "storedsetup.h"
#include "scanrevertdlg.h"

#include <afxarch.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <tuple>
#include <map>

using namespace lq5test;

namespace {

constexpr UINT kScanDlg = 21003, kConfirmRevertDlg = 21011, kUnformatDlg = 21016, kRevertDlg = 21017;
const char kSelectMatchingRecord[] = "Insert Citation: Select Matching Record";
const char kSheet[] = "Bibliography Setup";

constexpr uint16_t kCitationTag = 0xEAF6;
constexpr WORD kCitationKind = 0x8000;

// A citation as the document holds it.
struct Held {
    long id;
    std::string temporary;
    bool operator<(const Held& o) const { return std::tie(id, temporary) < std::tie(o.id, o.temporary); }
};

// Reads every citation of the body straight from the document: a "[Citation]" style holding
// only characters, then its data code, or a data code alone for a citation without visible text.
// Anything else of ours is a half-written or damaged citation, described in `error`.
std::vector<Held> ReadCitations(const simwp::Document& d, std::string& error)
{
    std::vector<Held> out;
    auto decode = [&](const simwp::Element& code, const std::string& shown, size_t at) {
        CCitation c;
        try {
            CMemFile file(const_cast<BYTE*>(code.Payload().data()), UINT(code.Payload().size()));
            CArchive ar(&file, CArchive::load);
            WORD kind = 0;
            ar >> kind;
            if (kind != kCitationKind) {
                error = "a data code of another kind at " + std::to_string(at);
                return;
            }
            c.Serialize(ar);
        } catch (CException* e) {
            e->Delete();
            error = "an unreadable data code at " + std::to_string(at);
            return;
        }
        if (shown != c.m_formattedText.GetText().c_str())
            error = "shown \"" + shown + "\" but stored \"" + c.m_formattedText.GetText().c_str() + "\" at " +
                    std::to_string(at);
        out.push_back({c.m_record.m_recordId, c.m_temporaryText.GetText().c_str()});
    };
    const auto& items = d.items;
    for (size_t i = 0; i < items.size() && error.empty(); ++i) {
        const simwp::Element& e = items[i];
        if (e.kind == simwp::Element::StyleOn && e.Style() == "[Citation]") {
            std::string shown;
            size_t j = i + 1;
            while (j < items.size() && items[j].kind == simwp::Element::Char)
                shown += items[j++].ch;
            if (j + 1 >= items.size() || items[j].kind != simwp::Element::StyleOff ||
                items[j + 1].kind != simwp::Element::DataCode) {
                error = "a citation style without its data code at " + std::to_string(i);
                break;
            }
            decode(items[j + 1], shown, j + 1);
            i = j + 1;
        } else if (e.kind == simwp::Element::DataCode && e.Tag() == kCitationTag) {
            decode(e, "", i);
        }
    }
    return out;
}

class Sweep : public WPCommandTest {
protected:
    struct Command {
        const char* title;
        const char* name;         // the registered command name
        const char* tail;         // the text after the draft's three citations
        // Where the command starts: the selection's other end and the insertion point, the same
        // for none; counted from the draft's start, or when negative back from its end (-1).
        long from = 0, to = 0;
        std::function<void()> state = [] {};  // each run: what the registry and manager hold
        bool reverts = false;     // citations may become their delimited temporary text
    };

    void Cite(long id, const char* temporary)
    {
        LibraryWPTest::Cite(CCitation(CStyledText(("{" + std::string(temporary) + "}").c_str()),
                                      CRecordKey(id, Database("Computing.lqd").c_str()), CStyledText(temporary)));
    }
    // Text, three citations (two of them side by side) and more text.
    void Draft(const char* tail)
    {
        doc().Load("");
        Type("Machines ");
        Cite(2, "Turing, 1950 #2");
        Type(" think ");
        Cite(3, "Shannon, 1948 #3");
        Cite(12, "Lamport, 1978 #12");
        Type(tail);
    }

    // The dialogs of a clean run answered as a user would; every box the run shows is counted.
    void Script(DialogDriver& driver)
    {
        driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
        driver.OnDialog(kProgressDialog, [](DialogHandle d) { d.KeepOpen(); });
        driver.OnDialog(kScanDlg, [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(kUnformatDlg, [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(kRevertDlg, [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(kConfirmRevertDlg, [](DialogHandle d) { d.Click(IDREVERT_ALL); });
        driver.OnDialog(std::string(kSelectMatchingRecord), [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(std::string(kSheet), [](DialogHandle d) { d.Ok(); });
        // Anything else is closed the way that stops the command.
        driver.OnBox(AnyBox().Then([](DialogHandle d) { d.Click(d.Has(IDCANCEL) ? IDCANCEL : IDOK); }));
    }

    struct Outcome {
        size_t productCommands = 0;
        int managerCalls = 0;
        int styleEditors = 0;        // style editors opened (each closed by its button)
        std::string managerObject;   // the kind of the first manager object called, if any
        std::vector<std::string> boxes;
        std::string document;
    };

    // How a run must end besides: with at most one message (a failed call); with an exception
    // inside WordPerfect or the manager recorded once and, as its error answer reached the
    // add-in, exactly one message; or with it recorded once and everything as in the clean run.
    enum class Ending { AtMostOneMessage, OneMessage, AsClean };

    // One run from the document as opened; `fault` arms the failure. Checks every rule of the
    // sweep and answers what the run called and showed.
    Outcome RunOnce(const Command& c, const simwp::Document& opened, const std::function<void()>& fault,
                    const std::string& what, Ending ending = Ending::AtMostOneMessage,
                    const Outcome* clean = nullptr)
    {
        SCOPED_TRACE(std::string(c.title) + ", " + what);
        host.Reset();
        host.doc = opened;
        citemgr::ResetState();
        ++m_run;
        c.state();
        std::string before;
        const std::vector<Held> held = ReadCitations(opened, before);
        const long manager0 = manager->CallCount();
        fault();
        Outcome out;
        {
            DialogDriver driver;
            Script(driver);
            Run(c.name);
            out.productCommands = host.log.size();
            const std::vector<BoxRecord> boxes = driver.MessageBoxes();
            EXPECT_LE(boxes.size(), 1u) << boxes[0].text << " / " << boxes[1].text;
            if (ending == Ending::OneMessage) {
                EXPECT_EQ(boxes.size(), 1u) << "the error answer is reported";
            }
            for (const BoxRecord& box : boxes)
                out.boxes.push_back(box.text);
        }
        out.managerCalls = int(manager->CallCount() - manager0);
        const std::string calls = manager->CallLog();
        out.managerObject = calls.substr(0, calls.find('.'));
        for (const simwp::LoggedCall& call : host.log)
            out.styleEditors += call.token == 225;
        std::string failed;
        for (const simwp::LoggedCall& call : host.log)
            if (call.result == -1 && failed.empty())
                failed = "failed: " + call.Describe();
        SCOPED_TRACE(failed);
        citemgr::ResetState();

        std::vector<std::string> violations = host.violations;
        host.violations.clear();
        for (const std::string& v : citemgr::TakeViolations())
            violations.push_back("manager: " + v);
        if (ending != Ending::AtMostOneMessage) {
            if (violations.size() == 1 && violations[0].find("exception") != std::string::npos)
                violations.clear();
            else
                ADD_FAILURE() << "the exception is not recorded once";
        }
        for (const std::string& v : violations)
            ADD_FAILURE() << "host: " << v;
        EXPECT_EQ(host.OutstandingReplies(), 0u);
        const simwp::Document& d = host.doc;
        for (const auto& [setter, value] : m_userSettings)
            EXPECT_EQ(d.settings.count(setter) ? d.settings.at(setter) : 0, value) << "setting " << setter;
        EXPECT_TRUE(d.screenUpdate);
        EXPECT_EQ(d.codeWalk, 0);
        EXPECT_FALSE(d.inStyleContents);
        EXPECT_TRUE(d.editingStyle.empty()) << d.editingStyle;
        EXPECT_TRUE(IsWindowEnabled(host.window));

        out.document = d.Render();
        if (ending == Ending::AsClean) {
            EXPECT_EQ(out.boxes, clean->boxes);
            EXPECT_EQ(out.document, clean->document);
        }

        std::string error;
        const std::vector<Held> after = ReadCitations(d, error);
        EXPECT_TRUE(error.empty()) << error << "\n" << d.Render();
        std::multiset<Held> remaining(after.begin(), after.end());
        const std::string plain = d.Text(0, d.items.size());
        std::map<std::string, size_t> reverted;
        for (const Held& h : held) {
            const auto it = remaining.find(h);
            if (it != remaining.end()) {
                remaining.erase(it);
                continue;
            }
            // Reverted: its temporary text between the delimiters, once per citation.
            const std::string text = "{" + h.temporary + "}";
            size_t count = 0;
            for (size_t at = plain.find(text); at != std::string::npos; at = plain.find(text, at + 1))
                ++count;
            EXPECT_TRUE(c.reverts && count > reverted[text]++) << "lost " << h.temporary << "\n" << d.Render();
        }
        return out;
    }

    void SweepCommand(const Command& c)
    {
        host.Reset();
        doc().settings = m_userSettings;
        Draft(c.tail);
        const long size = long(doc().items.size());
        doc().pos = size_t(c.to < 0 ? size + 1 + c.to : c.to);
        doc().anchor = c.from == c.to ? -1 : (c.from < 0 ? size + 1 + c.from : c.from);
        c.state();
        const simwp::Document opened = host.doc;
        const Outcome clean = RunOnce(c, opened, [] {}, "clean");
        ASSERT_GT(clean.productCommands, 0u);
        int runs = 1;
        for (size_t k = 1; k <= clean.productCommands; ++k, ++runs)
            RunOnce(c, opened, [&] { host.Inject(0, int(k), -1); }, "product command " + std::to_string(k));
        for (int k = 1; k <= clean.managerCalls; ++k, ++runs)
            RunOnce(c, opened, [&] { manager->FailCall(k, "efail"); },
                    "manager call " + std::to_string(k));
        if (clean.managerCalls > 0) {
            const int k = (clean.managerCalls + 1) / 2;
            RunOnce(c, opened, [&] { manager->FailCall(k, "disconnected"); },
                    "manager gone at call " + std::to_string(k));
            RunOnce(c, opened, [&] { manager->FailCall(k, "throw"); },
                    "an exception inside the manager at call " + std::to_string(k), Ending::OneMessage);
            runs += 2;
        }
        const int k = int(clean.productCommands + 1) / 2;
        RunOnce(c, opened, [&] { host.InjectException(0, k); },
                "an exception inside WordPerfect at product command " + std::to_string(k), Ending::OneMessage);
        RunOnce(c, opened, [&] { host.InjectException(simwp::Host::Inside::ReplyRelease, k); },
                "an exception inside WordPerfect taking reply " + std::to_string(k) + " back", Ending::AsClean,
                &clean);
        runs += 2;
        if (clean.styleEditors > 0) {
            const int n = (clean.styleEditors + 1) / 2;
            RunOnce(c, opened, [&] { host.InjectException(simwp::Host::Inside::StyleEditor, n); },
                    "an exception inside WordPerfect as style editor " + std::to_string(n) + " closes",
                    Ending::AsClean, &clean);
            ++runs;
        }
        if (!clean.managerObject.empty()) {
            const std::string member = clean.managerObject + ".Release";
            RunOnce(c, opened, [&] { manager->SetFault(member.c_str(), "throw"); },
                    "an exception inside the manager's last " + member, Ending::AsClean, &clean);
            ++runs;
        }
        printf("sweep: %s: %zu product-command positions, %d manager positions, %d runs\n", c.title,
               clean.productCommands, clean.managerCalls, runs);
        fflush(stdout);
    }

    unsigned m_run = 0;
};

TEST_F(Sweep, InsertCitation)
{
    SweepCommand({"Insert Citation", "Lorvane5.InsertCitation", " and Turing 1950;Shannon", -20, -1});
}

TEST_F(Sweep, RecallLastSearch)
{
    {
        // The newest recent search: a term given in the Insert Citation dialog.
        DialogDriver driver;
        driver.Expect(Dialog(21001u).Then([](DialogHandle d) {
            d.SetText(1017, "Knuth 1974");
            d.Ok();
        }));
        driver.Expect(Dialog(std::string(kSelectMatchingRecord)).Press(IDCANCEL));
        Run("Lorvane5.InsertCitation");
        EXPECT_TRUE(driver.AllSeen());
    }
    SweepCommand({"Recall Last Search", "Lorvane5.RecallLastSearch", " end.", 0, 0, [this] {
                      SetRegString("Quillset", "Default Database", Spelling(Database("Computing.lqd"), m_run).c_str());
                  }});
}

TEST_F(Sweep, InsertMarkedRecords)
{
    SweepCommand({"Insert Marked Records", "Lorvane5.InsertMarked", " end.", 0, 0,
                  [this] { manager->SetMarked("Computing.lqd#7;Computing.lqd#13"); }});
}

TEST_F(Sweep, ScanDocument)
{
    SweepCommand({"Scan Document", "Lorvane5.ScanDocument", " see {Turing 1950} and {Shannon}.", 0, 0, [this] {
                      SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
                  }});
}

TEST_F(Sweep, GenerateBibliography)
{
    SweepCommand({"Generate Bibliography", "Lorvane5.GenerateBibliography", " end.", 0, 0,
                  [this] { StoreBibliographySetup(manager->Style("Author-Date.lqs")); }});
}

TEST_F(Sweep, UnformatCitations) { SweepCommand({"Unformat Citations", "Lorvane5.UnformatCitations", " end."}); }

TEST_F(Sweep, RevertToOriginalText)
{
    SweepCommand({"Revert to Original Text", "Lorvane5.ReverttoOriginalText", " end.", 0, 0, [] {}, true});
}

TEST_F(Sweep, FindUnlinked)
{
    // From the end backward, and from the start forward.
    SweepCommand({"Find Previous Unlinked", "Lorvane5.PrevUnlinked", " and {Knuth} end.", -1, -1});
    SweepCommand({"Find Next Unlinked", "Lorvane5.NextUnlinked", " and {Knuth} end."});
}

}  // namespace
