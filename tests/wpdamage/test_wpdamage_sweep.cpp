// The damage sweep: a document that the add-in made itself (nine citations, the writer's text
// between them, a generated list and its settings code), damaged one way at a time, and every
// whole-document command run on each with the answers a writer gives: stop at the first
// question, OK to every one, or skip the first. A reader of the tests' own then checks that
// each citation the damage did not touch is still there with its record (or reverted), that the
// writer's text is intact, that at most one message was shown, that no readable citation was
// passed over without a word, and that WordPerfect is as the writer had it.
#include "damage_fixture.h"

#include "citemgr.h"
#include "scanrevertdlg.h"

#include <afxarch.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>

using namespace lq5test;

namespace {

// Name of the bookmark around the generated list. MakeBase expects exactly one of it, and the
// bookmark damages move, rename or erase it under this key.
const char kList[] = "[RefList - Document1]";

// The writer's text: before each citation, and after the last; the seventh and eighth
// citations stand side by side.
const char* const kSegments[] = {"Alpha ", " bravo ", " charlie ", " delta ", " echo ",
                                 " foxtrot ", " golf ", "", " hotel ", " india."};
// kSegments holds one entry more than this: entry i stands before citation i, and entry kCitations
// closes the document.
constexpr int kCitations = 9;

// What is compared before and after a run: the record id and temporary text identify a citation,
// and the stored text tells whether it was unformatted.
struct Read {
    long id;
    std::string temporary;
    std::string stored;  // the visible text the data code stores
};

// Every data code of ours in the body that reads as a citation; `shown` gets the visible text
// of each whole citation ("[Citation]" codes around characters right before its data code).
std::vector<Read> ReadBody(const simwp::Document& d, std::string& error)
{
    // Reads in document order. `error` keeps only the first mismatch found, and the caller must
    // pass it in empty for the check to work.
    std::vector<Read> out;
    const auto& items = d.items;
    for (size_t i = 0; i < items.size(); ++i) {
        CCitation c;
        // A code that cannot be read is left out without an error, so a citation with a ruined
        // archive does not count as readable.
        if (!ReadCitationCode(items[i], c))
            continue;
        out.push_back({c.m_record.m_recordId, c.m_temporaryText.GetText().c_str(), c.m_formattedText.GetText().c_str()});
        // A whole citation shows what it stores.
        if (i >= 2 && items[i - 1].kind == simwp::Element::StyleOff) {
            // Walks back from the closing code over plain characters, putting each in front of
            // `shown`. For an opening code, "(", "a", ")", a closing code and the data code, j
            // goes from the closing code to the "(" and `shown` becomes "(a)".
            size_t j = i - 1;
            std::string shown;
            while (j > 0 && items[j - 1].kind == simwp::Element::Char)
                shown.insert(shown.begin(), items[--j].ch);
            // Compared only when the characters run right up to a "[Citation]" opening code. A
            // citation that lacks that code, or has another code in its text, is not whole and is
            // not judged here.
            if (j > 0 && items[j - 1].kind == simwp::Element::StyleOn && items[j - 1].Style() == "[Citation]" &&
                shown != out.back().stored && error.empty())
                error = "shown \"" + shown + "\" but stored \"" + out.back().stored + "\" at " + std::to_string(i);
        }
    }
    return out;
}

// Where the k-th citation of the body lies: its opening code (or its first character), closing
// code and data code.
struct Where {
    // Indexes into the document's items, so an Insert or Erase in front of them makes them stale.
    size_t open, close, data;
};

// MakeBase builds the undamaged document once. RunOnce then puts a damaged copy in the host, runs
// one command with the answers that Script sets up, and compares the result with the text and
// records MakeBase used.
class DamageSweep : public DamageTest {
protected:
    enum Answer { Stop, Ok, SkipFirst };

    // Counts each data code in the body, readable or not. The settings code lives in the contents
    // of the "[RefList]" style, so it is not among them.
    static std::vector<size_t> DataCodes(const simwp::Document& d)
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < d.items.size(); ++i)
            if (d.items[i].kind == simwp::Element::DataCode)
                out.push_back(i);
        return out;
    }
    // Needs citation k still whole: the closing code is taken to be the item right before the data
    // code, and the opening code the nearest StyleOn before that. Damages therefore call it before
    // they change that citation. k counts data codes, so a code removed or added earlier in the
    // body shifts it.
    static Where Find(const simwp::Document& d, int k)
    {
        const size_t data = DataCodes(d)[size_t(k)];
        size_t open = data - 1;
        while (open > 0 && d.items[open].kind != simwp::Element::StyleOn)
            --open;
        return {open, data - 1, data};
    }
    // Copies the items from `from` up to but not including `to`, so the result stays valid while
    // the same document is erased from or inserted into.
    static std::vector<simwp::Element> Slice(const simwp::Document& d, size_t from, size_t to)
    {
        std::vector<simwp::Element> out;
        for (size_t i = from; i < to; ++i)
            out.push_back(d.items[i]);
        return out;
    }

    // The document the add-in makes: the draft's citations as Insert Citation writes them, then
    // Generate Bibliography.
    simwp::Document MakeBase()
    {
        std::string draft;
        // For i = 0 this appends "Alpha ", then the first citation's temporary text in braces
        // between its style codes, then the data code marker {#1}. Record ids thus run from 1
        // while indexes run from 0, which is why RunOnce looks for k + 1.
        for (int i = 0; i < kCitations; ++i)
            draft += std::string(kSegments[i]) + "[[Citation]>{" + Temporary(i + 1) + "}<]{#" + std::to_string(i + 1) + "}";
        draft += kSegments[kCitations];
        UseAuthorDate();
        Open(draft);
        {
            DialogDriver driver;
            AnswerSetUp(driver);
            Run("Lorvane5.GenerateBibliography");
            EXPECT_TRUE(driver.MessageBoxes().empty());
        }
        // The damages rely on both the bookmark and the style contents, so their absence is
        // reported here and not first as a puzzling failure in the sweep.
        EXPECT_EQ(doc().bookmarks.count(kList), 1u);
        EXPECT_FALSE(doc().styleContents["[RefList]"].empty());
        doc().pos = 0;
        doc().anchor = -1;
        host.log.clear();
        return doc();
    }

    struct Command {
        const char* title;
        const char* name;
        std::vector<Answer> answers;  // besides OK
        // Chooses the checks in RunOnce: whether a missing citation may count as reverted, and
        // what a run answered with OK must have done to the readable ones.
        enum Walk { None, Unformats, Reverts, Generates } walk;
    };

    // The answers of one run: the set-up dialogs OK; each question of the walk stopped, taken,
    // or the first of them skipped and the others taken.
    void Script(DialogDriver& driver, Answer answer, int& questions)
    {
        AnswerSetUp(driver);
        // Counts and answers one question. With SkipFirst and three questions, n is 0, 1 and 2,
        // giving skip, go, go. The handlers keep a reference to `questions`, so the caller's
        // counter must outlive the driver.
        auto take = [&, answer](DialogHandle d, int go, int skip, int stop) {
            const int n = questions++;
            d.Click(answer == Stop ? stop : answer == SkipFirst && n == 0 ? skip : go);
        };
        driver.OnDialog(kConfirmRevertDlg, [take](DialogHandle d) { take(d, IDREVERT_ALL, IDSKIP, IDCANCEL); });
        // The record choices are accepted whatever the answer and are not counted as questions, so
        // they alone do not cause further runs.
        driver.OnDialog(std::string("Insert Citation: Select Matching Record"), [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(std::string("Scan Document: Select Matching Record"), [](DialogHandle d) { d.Ok(); });
        driver.OnDialog(21004u, [](DialogHandle d) { d.Cancel(); });
        // A database path that a damaged archive changed: the writer browses to the database.
        const std::string database = Database("Computing.lqd");
        driver.OnDialog(std::string("Open Database"), [answer, database](DialogHandle d) {
            if (answer == Stop)
                d.Cancel();
            else
                d.ChooseFile(database);
        });
        // A box with a Cancel button counts as a question, and skipping it is the same as stopping
        // it, for it has no third choice. Other boxes just get OK.
        driver.OnBox(AnyBox().Then([take](DialogHandle d) {
            if (d.Has(IDCANCEL))
                take(d, IDOK, IDCANCEL, IDCANCEL);
            else
                d.Ok();
        }));
    }

    // One run of one command on one damaged document; answers the questions it asked.
    int RunOnce(const Command& c, Answer answer, const simwp::Document& damaged, const std::set<int>& touched,
                 const std::string& what)
    {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(int(answer)) + ", " + what);
        ++m_runs;
        host.Reset();
        host.doc = damaged;
        citemgr::ResetState();
        UseAuthorDate();
        SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
        std::string ignored;
        // Taken before the command, since Generate must later have sent exactly this many. The
        // mismatch text is dropped because the damage itself may make shown and stored text
        // differ.
        const std::vector<Read> readable = ReadBody(damaged, ignored);
        // The call log carries on from run to run, so its present length marks where this run's
        // calls begin.
        const std::string log0 = manager->CallLog();
        int questions = 0;
        std::vector<BoxRecord> boxes;
        {
            DialogDriver driver;
            Script(driver, answer, questions);
            Run(c.name);
            boxes = driver.MessageBoxes();
        }
        const std::string calls = manager->CallLog().substr(log0.size());
        std::vector<std::string> messages;
        // Boxes with only an OK button are messages; the others are questions and do not count
        // towards the limit of one. The mask strips the icon and default button bits from the
        // type.
        for (const BoxRecord& b : boxes)
            if ((b.type & MB_TYPEMASK) == MB_OK)
                messages.push_back(b.text);
        bool broken = false;
        // Reports without ending the run, so that one run can show several faults, while `broken`
        // makes it count once in m_broken.
        auto fail = [&](const std::string& why) {
            broken = true;
            ADD_FAILURE() << why << "\n" << Shown();
        };
        if (messages.size() > 1)
            fail("two messages: " + messages[0] + " / " + messages[1]);

        for (const std::string& v : host.violations)
            fail("host: " + v);
        const simwp::Document& d = host.doc;
        // A setting missing from the map is read as 0, so a command that never touched a setting
        // whose value was 0 passes.
        for (const auto& [setter, value] : m_userSettings)
            if ((d.settings.count(setter) ? d.settings.at(setter) : 0) != value)
                fail("setting " + std::to_string(setter) + " not put back");
        if (!d.screenUpdate || d.codeWalk != 0 || d.inStyleContents || !d.editingStyle.empty() ||
            !IsWindowEnabled(host.window) || host.OutstandingReplies() != 0)
            fail("WordPerfect not left as it was");

        // Unlike the reading before the run, a mismatch counts here: after the command each whole
        // citation must show what it stores, even a touched one.
        std::string error;
        const std::vector<Read> after = ReadBody(d, error);
        if (!error.empty())
            fail(error);
        const std::string plain = d.Text(0, d.items.size());
        // Every citation the damage did not touch: there with its record, or reverted.
        std::multiset<std::pair<long, std::string>> remaining;
        // A multiset, because a duplicated citation gives two equal entries, and each match below
        // must use up just one of them.
        for (const Read& r : after)
            remaining.insert({r.id, r.temporary});
        size_t from = 0;
        for (int k = 0; k < kCitations; ++k) {
            const std::string temporary = Temporary(k + 1);
            const auto it = remaining.find({k + 1, temporary});
            if (it != remaining.end()) {
                remaining.erase(it);
            } else if (!touched.count(k)) {
                // A missing citation is excused only in the Revert command, and only if its
                // temporary text stands in the document in braces. Under the other commands the
                // same text without its record is a loss.
                const size_t at = plain.find("{" + temporary + "}");
                if (c.walk != Command::Reverts || at == std::string::npos)
                    fail("lost citation " + std::to_string(k + 1));
            }
        }
        // The writer's text, in order.
        for (const char* segment : kSegments) {
            // Each search starts behind the previous match, which is what enforces the order:
            // "Alpha " found at 0 makes the next search start at 6. The empty segment matches
            // where the search stands and moves nothing.
            const size_t at = plain.find(segment, from);
            if (at == std::string::npos) {
                fail(std::string("lost the writer's \"") + segment + "\"");
                break;
            }
            from = at + strlen(segment);
        }
        // Taken through to the end, a walk leaves no readable citation as it was without a word:
        // its end message alone says nothing of one.
        bool word = false;
        // The two end messages do not count as a word about a citation. Any other message does,
        // and then the checks below are not made.
        for (const std::string& m : messages)
            word = word || (m != Text(kFinishedDocument) && m != Text(kFinishedSelection));
        if (answer == Ok && !word) {
            size_t added = 0;
            // Each "AddCitation" in this run's part of the log is one citation sent to the
            // manager.
            for (size_t at = calls.find("AddCitation"); at != std::string::npos; at = calls.find("AddCitation", at + 1))
                ++added;
            // Compared with the document as it was before the run, so a duplicated citation that
            // reads well must be sent twice.
            if (c.walk == Command::Generates && added != readable.size())
                fail("sent " + std::to_string(added) + " of " + std::to_string(readable.size()) + " readable citations");
            // After a full Revert no data code may still read as a citation. After Unformat they
            // may, but the stored text must begin with "{"; rfind from position 0 tests just that.
            for (const Read& r : after) {
                if (c.walk == Command::Reverts)
                    fail("citation " + std::to_string(r.id) + " not reverted");
                else if (c.walk == Command::Unformats && r.stored.rfind("{", 0) != 0)
                    fail("citation " + std::to_string(r.id) + " not unformatted: " + r.stored);
            }
        }
        if (broken)
            ++m_broken;
        // The caller uses the count to decide whether the other answers are worth a run.
        return questions;
    }

    // Gives an empty string if the resource is missing, as the buffer starts empty.
    static std::string Text(UINT id)
    {
        char text[512] = "";
        LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
        return text;
    }

    unsigned m_runs = 0, m_broken = 0;
};

TEST_F(DamageSweep, NoDamageLosesAnUntouchedCitationOrTheWritersText)
{
    const auto started = std::chrono::steady_clock::now();
    const simwp::Document base = MakeBase();
    // Stops the test here because Find indexes the list of data codes without a bounds check.
    ASSERT_EQ(DataCodes(base).size(), size_t(kCitations));
    const size_t settingsCodes = base.styleContents.at("[RefList]").size();
    ASSERT_EQ(settingsCodes, 1u);
    // Copied out of the base, so that it can be inserted into the body of a damaged document.
    const simwp::Element settingsCode = base.styleContents.at("[RefList]")[0];
    // The return type is spelled out because a plain lambda would return a copy of the bytes, and
    // the damage would be done to that copy.
    auto payloadOf = [](simwp::Document& d, int k) -> std::vector<uint8_t>& { return d.items[Find(d, k).data].Payload(); };

    using Apply = std::function<std::set<int>(simwp::Document&, int)>;
    // The set that `apply` returns holds 0-based indexes, and RunOnce excuses only those from
    // being present afterwards. Where `perCitation` is false the kind is applied once and ignores
    // its index.
    struct Kind {
        const char* name;
        bool perCitation;
        Apply apply;  // answers the citations it touched
    };
    const Kind kinds[] = {
        {"opening code removed", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             d.Erase(w.open, w.open + 1);
             return std::set<int>{k};
         }},
        {"closing code removed", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             d.Erase(w.close, w.close + 1);
             return std::set<int>{k};
         }},
        {"data code removed", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             d.Erase(w.data, w.data + 1);
             return std::set<int>{k};
         }},
        {"data code duplicated", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             d.Insert(w.data + 1, {d.items[w.data]});
             return std::set<int>{k};
         }},
        {"citation duplicated", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             // The slice runs from the opening code through the data code, so the copy stands
             // directly behind the original with no text between them.
             d.Insert(w.data + 1, Slice(d, w.open, w.data + 1));
             return std::set<int>{k};
         }},
        {"data code moved past the next citation", true, [](simwp::Document& d, int k) {
             const int next = (k + 1) % kCitations;
             const Where w = Find(d, k);
             const simwp::Element code = d.items[w.data];
             d.Erase(w.data, w.data + 1);
             // The removal shifts the later codes down by one. For k = 0, next is 1 but is now
             // found at index 0; for k = 7, next is 8 and is found at 7. If next wraps round to 0,
             // it has not shifted.
             const size_t to = DataCodes(d)[size_t(next > k ? k : next)] + 1;
             d.Insert(to, {code});
             return std::set<int>{k, next};
         }},
        {"nested in the previous citation", true, [](simwp::Document& d, int k) {
             const int previous = (k + kCitations - 1) % kCitations;
             const Where w = Find(d, k);
             // Copied before the erase, as the same items go back in at another place.
             const std::vector<simwp::Element> cut = Slice(d, w.open, w.data + 1);
             d.Erase(w.open, w.data + 1);
             // After the cut, a previous citation that wrapped round to the end has moved down:
             // for k = 0, previous is 8 and is now at 7. For k = 7 it is 6 and has not moved. The
             // insertion point lies behind the opening code and one more item, so inside the
             // citation.
             d.Insert(Find(d, previous > k ? previous - 1 : previous).open + 2, cut);
             return std::set<int>{k, previous};
         }},
        {"pasted half into the writer's style", true, [](simwp::Document& d, int k) {
             const Where w = Find(d, k);
             simwp::Element on, off;
             on.kind = simwp::Element::StyleOn;
             on.SetStyle("[Emphasis]");
             off.kind = simwp::Element::StyleOff;
             // The later position goes first, so that w.open is still right for the second insert.
             // The emphasis then starts before the citation and ends behind its opening code and
             // two more items, so the two styles overlap without nesting.
             d.Insert(w.open + 3, {off});
             d.Insert(w.open, {on});
             d.AddStylesOf({on});
             return std::set<int>{k};
         }},
        {"archive magic changed", true, [&](simwp::Document& d, int k) {
             // XOR with a value other than zero changes the byte whatever it held, so this can
             // never turn out to be no damage.
             payloadOf(d, k)[3] ^= 0x5A;
             return std::set<int>{k};
         }},
        {"archive byte changed in the middle", true, [&](simwp::Document& d, int k) {
             std::vector<uint8_t>& p = payloadOf(d, k);
             p[p.size() / 2] ^= 0x5A;
             return std::set<int>{k};
         }},
        {"archive last byte changed", true, [&](simwp::Document& d, int k) {
             payloadOf(d, k).back() ^= 0x5A;
             return std::set<int>{k};
         }},
        {"archive cut in half", true, [&](simwp::Document& d, int k) {
             std::vector<uint8_t>& p = payloadOf(d, k);
             p.resize(p.size() / 2);
             return std::set<int>{k};
         }},
        {"archive cut to one byte", true, [&](simwp::Document& d, int k) {
             payloadOf(d, k).resize(1);
             return std::set<int>{k};
         }},
        {"archive emptied", true, [&](simwp::Document& d, int k) {
             payloadOf(d, k).clear();
             return std::set<int>{k};
         }},
        {"archive duplicated", true, [&](simwp::Document& d, int k) {
             std::vector<uint8_t>& p = payloadOf(d, k);
             // A separate copy is needed, because a vector must not be given a range of itself to
             // insert.
             const std::vector<uint8_t> copy = p;
             p.insert(p.end(), copy.begin(), copy.end());
             return std::set<int>{k};
         }},
        {"kind changed", true, [&](simwp::Document& d, int k) {
             payloadOf(d, k)[0] = 0x01;
             return std::set<int>{k};
         }},
        {"settings code in the body before it", true, [&](simwp::Document& d, int k) {
             // Touches no citation, so all nine must survive, including the one right behind the
             // stray code.
             d.Insert(Find(d, k).open, {settingsCode});
             return std::set<int>{};
         }},
        {"list bookmark moved over the writer's text", false, [](simwp::Document& d, int) {
             const size_t from = Find(d, 2).data + 1;
             // Spans the seven characters of " delta ", which stand between the third and fourth
             // citations. A command that replaces the list by its bookmark alone would delete
             // them.
             d.bookmarks[kList] = {from, from + strlen(kSegments[3])};
             return std::set<int>{};
         }},
        {"list bookmark moved over citations", false, [](simwp::Document& d, int) {
             // Starts in the last two characters of " charlie ", takes in the third and fourth
             // citations and ends just inside " echo ", so both citations and text are at stake.
             d.bookmarks[kList] = {Find(d, 2).open - 2, Find(d, 3).data + 2};
             return std::set<int>{};
         }},
        {"list bookmark renamed", false, [](simwp::Document& d, int) {
             // Copied first, as the erase destroys the entry that holds it.
             const auto range = d.bookmarks[kList];
             d.bookmarks.erase(kList);
             d.bookmarks["Other"] = range;
             return std::set<int>{};
         }},
        {"list bookmark deleted", false, [](simwp::Document& d, int) {
             d.bookmarks.erase(kList);
             return std::set<int>{};
         }},
        {"temporary bookmark left behind", false, [](simwp::Document& d, int) {
             d.bookmarks["[Lorvane Temp]"] = {1, 4};
             return std::set<int>{};
         }},
        {"settings code one byte short", false, [](simwp::Document& d, int) {
             d.styleContents["[RefList]"][0].Payload().pop_back();
             return std::set<int>{};
         }},
        {"settings magic changed", false, [](simwp::Document& d, int) {
             d.styleContents["[RefList]"][0].Payload()[2] ^= 0x5A;
             return std::set<int>{};
         }},
        {"settings code emptied", false, [](simwp::Document& d, int) {
             d.styleContents["[RefList]"][0].Payload().clear();
             return std::set<int>{};
         }},
        {"settings code duplicated", false, [](simwp::Document& d, int) {
             auto& contents = d.styleContents["[RefList]"];
             contents.push_back(contents[0]);
             return std::set<int>{};
         }},
    };
    const Command commands[] = {
        {"Unformat Citations", "Lorvane5.UnformatCitations", {Stop, SkipFirst}, Command::Unformats},
        {"Revert to Original Text", "Lorvane5.ReverttoOriginalText", {Stop, SkipFirst}, Command::Reverts},
        {"Generate Bibliography", "Lorvane5.GenerateBibliography", {Stop, SkipFirst}, Command::Generates},
        {"Scan Document", "Lorvane5.ScanDocument", {}, Command::None},
        {"Find Next Unlinked", "Lorvane5.NextUnlinked", {}, Command::None},
    };
    // The first citation, and the second of the two side by side.
    const int at[] = {0, 7};
    unsigned documents = 0;
    for (const Kind& kind : kinds) {
        for (int k : at) {
            if (!kind.perCitation && k != at[0])
                continue;
            simwp::Document damaged = base;
            const std::set<int> touched = kind.apply(damaged, k);
            // The damage may have moved the insertion point, so each command starts at the top
            // with the same anchor as in the base.
            damaged.pos = 0;
            damaged.anchor = -1;
            const std::string what = std::string(kind.name) + (kind.perCitation ? " at " + std::to_string(k + 1) : "");
            // Seventeen kinds at two places and nine applied once make 43 documents. With five
            // commands that is at least 215 runs, and at most 258 more if each walk asks a
            // question on each document.
            ++documents;
            // The other answers differ from OK only where a question is asked.
            for (const Command& c : commands)
                if (RunOnce(c, Ok, damaged, touched, what) > 0)
                    for (Answer answer : c.answers)
                        if (answer != Ok)
                            RunOnce(c, answer, damaged, touched, what);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Printed on success too, so a sweep that has shrunk shows in the numbers.
    printf("damage sweep: %u documents, %u runs, %u broken, %.1f s\n", documents, m_runs, m_broken, seconds);
    fflush(stdout);
    EXPECT_EQ(m_broken, 0u);
}

}  // namespace
