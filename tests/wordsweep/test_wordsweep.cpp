// The fault sweep: each Word command runs once to count the calls it makes to Word and to the
// citation manager, then once for every one of those calls failing (a Word error; a COM error,
// and a server that has gone, for the manager). Every run must end, show one message at most,
// leave Word's settings as it found them, and lose nothing: each citation of the document is
// there afterwards in its old form or in its finished new form, and so is the text around it.
// The commands run in the built library, loaded once for each command's sweep and started by
// their export names; the program arranges everything from outside, as a user's session would.
#include "wordfixture.h"

#include "storedsetup.h"

#include <afxarch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

using lq5test::DialogHandle;

namespace {

// EXPECTED FAILURES: faults the sweep finds that are being mended on their own, by command and
// by what goes wrong ("loss": the document check; "messages": more than one message). A run
// whose every problem is listed for its command is counted, not failed; an entry that no run
// shows any more fails the sweep, so that the set is emptied as the mends land.
// The set is empty: every fault the sweep found is mended.
const std::set<std::pair<std::string, std::string>> kExpectedFailures = {};

constexpr short kWordError = simword::errBadArgument;
// The library's controls that the user answers with: Revert All and Recover All of the
// per-citation questions, and Scan Document's identifying-text choice.
constexpr int kRevertAll = 20002, kRecoverAll = 3, kScanIdentifyingText = 1012;

// ---- citations as the document stores them

const char kAddinFieldWord[] = "ADDIN LORVANE";

// A citation's archive as its field holds it: 0xFF, then each byte, control characters and the
// backslash as \XX.
std::string FieldData(const CCitation& citation)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        const_cast<CCitation&>(citation).Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    std::string out(1, char(0xFF));
    for (BYTE b : bytes) {
        if (b < 0x20 || b == '\\') {
            static const char digits[] = "0123456789ABCDEF";
            out += '\\';
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += char(b);
        }
    }
    return out;
}

// FALSE for data that is not a whole citation.
bool Decodes(const std::string& data)
{
    if (data.empty() || BYTE(data[0]) != 0xFF)
        return false;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1; };
    std::vector<BYTE> bytes;
    for (size_t i = 1; i < data.size(); ++i) {
        if (data[i] != '\\') {
            bytes.push_back(BYTE(data[i]));
            continue;
        }
        if (i + 2 >= data.size() || digit(data[i + 1]) < 0 || digit(data[i + 2]) < 0)
            return false;
        bytes.push_back(BYTE(digit(data[i + 1]) << 4 | digit(data[i + 2])));
        i += 2;
    }
    try {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CCitation citation;
        citation.Serialize(ar);
        ar.Close();
        return file.GetPosition() == file.GetLength();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

// The citation's field pair in place of [from, to) of a story: a QUOTE field that quotes the
// shown text, holding the add-in's field (its end mark hidden) with the data; Word computes
// the result.
void WriteCitation(simword::Document& doc, int story, long from, long to, const CCitation& citation)
{
    std::vector<simword::Char> chars;
    auto mark = [&](simword::CharKind kind, bool hidden = false) {
        simword::Char c;
        c.kind = kind;
        c.ch = kind == simword::kFieldBegin ? simword::kBeginChar : simword::kEndChar;
        c.fmt = doc.insertFormat;
        c.fmt.hidden = hidden;
        chars.push_back(c);
    };
    auto text = [&](const std::string& t) {
        for (char ch : t) {
            simword::Char c;
            c.ch = ch;
            c.fmt = doc.insertFormat;
            chars.push_back(c);
        }
    };
    std::string shown;
    for (char ch : std::string(citation.m_formattedText.GetText().c_str())) {
        if (ch == '\\' || ch == '"' || ch == '\x93' || ch == '\x94')
            shown += '\\';
        shown += ch;
    }
    mark(simword::kFieldBegin);
    text(" QUOTE \"" + shown + "\" ");
    mark(simword::kFieldBegin);
    text(std::string(" ") + kAddinFieldWord + " " + FieldData(citation) + " ");
    mark(simword::kFieldEnd, true);
    mark(simword::kFieldEnd);
    doc.Replace(story, from, to, chars);
    const int current = doc.current;
    doc.current = story;
    doc.Select(from, from + long(chars.size()));
    doc.UpdateFields();
    doc.current = current;
}

// ---- an independent reading of the document

using Tokens = std::vector<std::string>;
constexpr char kCitationMark = '\x01';
constexpr char kBrokenMark = '\x03';
constexpr char kFieldMark = '\x04';

bool IsCitation(const std::string& token) { return !token.empty() && token[0] == kCitationMark; }

// The end mark of the field that begins at `begin`, and its separator at its own level.
long FieldEnd(const simword::CharBuffer& chars, long begin, long* sep)
{
    int depth = 0;
    *sep = -1;
    for (long i = begin; i < long(chars.size()); ++i) {
        if (chars[size_t(i)].kind == simword::kFieldBegin)
            ++depth;
        else if (chars[size_t(i)].kind == simword::kFieldSep && depth == 1)
            *sep = i;
        else if (chars[size_t(i)].kind == simword::kFieldEnd && --depth == 0)
            return i;
    }
    return long(chars.size()) - 1;
}

std::string TextOf(const simword::CharBuffer& chars, long from, long to)
{
    std::string text;
    for (long i = from; i < to; ++i)
        if (chars[size_t(i)].kind == simword::kText)
            text += chars[size_t(i)].ch;
    return text;
}

// A story as tokens: every character outside fields, every field whole. A citation (a QUOTE
// field with the add-in's field in its code) is what it shows and its archive, which must
// decode; any other field is its code and its result.
Tokens Read(const simword::Document& doc, int story)
{
    Tokens out{"\x05story " + std::to_string(story)};
    const auto& chars = doc.stories[story].chars;
    const std::string addin = std::string(" ") + kAddinFieldWord + " ";
    for (long i = 0; i < long(chars.size()); ++i) {
        if (chars[size_t(i)].kind != simword::kFieldBegin) {
            out.push_back(std::string(1, chars[size_t(i)].ch));
            continue;
        }
        long sep;
        const long end = FieldEnd(chars, i, &sep);
        const long codeEnd = sep >= 0 ? sep : end;
        const std::string shown = sep >= 0 ? TextOf(chars, sep + 1, end) : std::string();
        std::string data;
        bool nested = false;
        for (long j = i + 1; j < codeEnd; ++j)
            if (chars[size_t(j)].kind == simword::kFieldBegin) {
                long innerSep;
                const long innerEnd = FieldEnd(chars, j, &innerSep);
                const std::string code = TextOf(chars, j + 1, innerEnd);
                if (code.compare(0, addin.size(), addin) == 0) {
                    nested = true;
                    data = code.substr(addin.size());
                }
                j = innerEnd;
            }
        if (nested) {
            if (!data.empty() && data.back() == ' ')
                data.pop_back();
            out.push_back((Decodes(data) ? kCitationMark : kBrokenMark) + shown + "\x02" + data);
        } else {
            out.push_back(kFieldMark + TextOf(chars, i + 1, codeEnd) + "|" + shown);
        }
        i = end;
    }
    return out;
}

Tokens ReadAll(const simword::Document& doc)
{
    Tokens out;
    for (int story = 0; story < simword::kStoryCount; ++story) {
        const Tokens t = Read(doc, story);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

std::string Show(const Tokens& tokens)
{
    std::string out;
    for (const std::string& t : tokens) {
        if (t[0] == kCitationMark || t[0] == kBrokenMark)
            out += std::string(t[0] == kBrokenMark ? "<<broken " : "<<") + t.substr(1, t.find('\x02') - 1) + ">>";
        else if (t[0] == kFieldMark)
            out += "<<field " + t.substr(1) + ">>";
        else if (t[0] == '\x05')
            out += "\n[" + t.substr(1) + "] ";
        else
            out += t == "\r" ? "\\n" : t;
    }
    return out;
}

// What a command changes: the runs of tokens the two readings share, and between them each
// change, old tokens for new ones.
struct Segment {
    Tokens same, from, to;
    bool change = false;
};

std::vector<Segment> Changes(const Tokens& a, const Tokens& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<unsigned short>> lcs(n + 1, std::vector<unsigned short>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::vector<Segment> out;
    auto segment = [&](bool change) -> Segment& {
        if (out.empty() || out.back().change != change)
            out.push_back(Segment{{}, {}, {}, change});
        return out.back();
    };
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            segment(false).same.push_back(a[i]);
            ++i, ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            segment(true).to.push_back(b[j++]);
        } else {
            segment(true).from.push_back(a[i++]);
        }
    }
    return out;
}

bool At(const Tokens& text, size_t p, const Tokens& part)
{
    return p + part.size() <= text.size() && std::equal(part.begin(), part.end(), text.begin() + long(p));
}

// Whether `after` is the document before the command with each change either not made or made
// whole. Citations inserted at one place may stop after any of them (those written stay).
bool OldOrNew(const std::vector<Segment>& changes, const Tokens& after)
{
    std::set<size_t> at{0};
    for (const Segment& s : changes) {
        std::set<size_t> next;
        for (size_t p : at) {
            if (!s.change) {
                if (At(after, p, s.same))
                    next.insert(p + s.same.size());
                continue;
            }
            if (At(after, p, s.from))
                next.insert(p + s.from.size());
            if (At(after, p, s.to))
                next.insert(p + s.to.size());
            if (s.from.empty() && std::all_of(s.to.begin(), s.to.end(), IsCitation))
                for (size_t k = 1; k < s.to.size() && p + k <= after.size() && after[p + k - 1] == s.to[k - 1]; ++k)
                    next.insert(p + k);
        }
        at.swap(next);
    }
    return at.count(after.size()) > 0;
}

// ---- the sweep

// A dialog that its button did not end (EndDialog hides it at once).
bool StillUp(DialogHandle d) { return d.IsOpen() && IsWindowVisible(d.hwnd()); }

// Thrown: Word's own code throws (out of memory) inside wdCommandDispatch at call k; Automation:
// the same inside Invoke of Word's Application object at its k-th call.
enum class Fault { None, Word, Manager, Disconnected, Thrown, Automation };
constexpr char kFaultLetters[] = "WMDTA";

class Sweep : public wordtest::WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        AnswerAsAUserWould();
    }

    // Set-up dialogs are confirmed, the walk's questions answered for all, record lists taken as
    // offered, unmatched texts passed over; progress windows are left alone; a message is read
    // and closed.
    void AnswerAsAUserWould()
    {
        // What an OK cannot close (a failure shown inside the dialog) the user cancels.
        auto ok = [](DialogHandle d) {
            d.Ok();
            if (StillUp(d))
                d.Cancel();
        };
        for (const char* progress : {"Generating Bibliography...", "Recovering Citations...", "Insert Marked Records"})
            driver.OnDialog(progress, [](DialogHandle d) { d.KeepOpen(); });
        driver.OnDialog("Configure Bibliography", ok);
        for (const char* select : {"Insert Citation: Select Matching Record", "Scan Document: Select Matching Record",
                                   "Recover Citation: Select Matching Record"})
            driver.OnDialog(select, [](DialogHandle d) {
                if (!d.IsEnabled(IDOK))
                    wordtest::PressKey(wordtest::FindGrid(d.hwnd()), VK_DOWN);
                d.Click(d.IsEnabled(IDOK) ? IDOK : IDCANCEL);
            });
        driver.OnDialog(21005, ok);  // Unformat Citations
        driver.OnDialog(21012, ok);  // Revert to Original Text
        driver.OnDialog(21011, [](DialogHandle d) { d.Click(kRevertAll); });
        driver.OnDialog(21014, [ok](DialogHandle d) {  // Scan Document
            d.Check(kScanIdentifyingText);
            ok(d);
        });
        driver.OnDialog(21013, [](DialogHandle d) { d.Click(IDIGNORE); });  // no matching records
        // A search that fails keeps the dialog open; the user then stops.
        driver.OnDialog(21008, [](DialogHandle d) {
            d.Click(kRecoverAll);
            if (StillUp(d))
                d.Cancel();
        });
        driver.OnDialog(21009, [](DialogHandle d) { d.Click(IDIGNORE); });
        driver.OnBox(lq5test::AnyBox().Then([](DialogHandle d) {
            if (d.Has(0xFFFF))
                d.Click(d.Has(IDOK) ? IDOK : d.Has(IDYES) ? IDYES : IDCANCEL);
            else
                d.Cancel();
        }));
        driver.SetIdleLimit(3000);
    }

    // Writes a citation of a Computing record in place of the first `marker` of a story.
    void Cite(int story, const std::string& marker, long id, const char* shown, const char* temporary)
    {
        std::string raw;
        for (const simword::Char& c : doc().stories[story].chars)
            raw += c.ch;
        const size_t at = raw.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        WriteCitation(doc(), story, long(at), long(at + marker.size()),
                      CCitation(CStyledText(shown), CRecordKey(id, Database("Computing.lqd").c_str()),
                                CStyledText(temporary)));
        doc().current = simword::kMain;
        doc().Select(0, 0);
    }

    // Three formatted citations, two in the text and one in a footnote, and two texts still to
    // be cited.
    void Formatted()
    {
        doc().SetText(simword::kMain, "Turing @1 asked; Shannon @2 measured. Codd [Codd] waits.\n");
        doc().SetText(simword::kFootnotes, "See @3 on goto; [Knuth 1968] too.");
        Cite(simword::kMain, "@1", 2, "(Turing 1950)", "Turing, 1950 #2");
        Cite(simword::kMain, "@2", 3, "(Shannon 1948)", "Shannon, 1948 #3");
        Cite(simword::kFootnotes, "@3", 5, "(Dijkstra 1968)", "Dijkstra, 1968 #5");
    }

    void Place(const std::string& after)
    {
        wordtest::SelectShown(doc(), simword::kMain, after);
        doc().Select(doc().Cur().SelEnd(), doc().Cur().SelEnd());
    }

    void ResetManager()
    {
        m_manager->m_control.InvokeHelper(1002, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                          reinterpret_cast<const BYTE*>(VTS_NONE));
        if (!m_marked.empty())
            m_manager->SetMarked(m_marked.c_str());
    }

    // A fresh Word over the arranged document and a fresh manager.
    void Prepare()
    {
        host.Reset();
        host.doc = m_document;
        // The user's own Find settings, none at its default: each must come back as it was.
        host.findText = "user's search";
        for (int field : {217, 206, 207, 755, 753, 381, 1058, 1087})
            host.findFields[field] = 1;
        if (m_eachRun)
            m_eachRun();
        ResetManager();
        driver.ClearShown();
    }

    struct Counts {
        size_t word = 0;
        long manager = 0;
        long automation = 0;  // calls of the Application object's Invoke
    };

    // One run of the command with a fault at call k; what went wrong, nothing when all held.
    std::vector<std::string> RunOnce(const char* command, Fault fault, long k, const Tokens& before,
                        const std::vector<Segment>& changes, Counts* counts, bool* lost)
    {
        Prepare();
        const wordtest::WordSettings settings = wordtest::SettingsOf(host);
        const size_t limit = counts ? 1000000 : 20 * m_counts.word + 2000;
        bool runaway = false;
        long calls = 0, invokes = 0;
        bool optionOffAtFailure = false;
        host.onCall = [&](const simword::LoggedCall&) {
            if (host.log.size() > limit) {
                runaway = true;
                host.Inject(simword::Host::kAnyCall, 1, kWordError);
            }
            if (fault == Fault::Thrown && ++calls == k)
                throw std::bad_alloc();
        };
        host.onEntry = [&](const char* entry) {
            if (strcmp(entry, "Invoke") != 0 || ++invokes != k || fault != Fault::Automation)
                return;
            optionOffAtFailure = !host.option25;
            throw std::bad_alloc();
        };
        if (fault == Fault::Word)
            host.Inject(simword::Host::kAnyCall, int(k), kWordError);
        else if (fault == Fault::Manager || fault == Fault::Disconnected)
            m_manager->FailCall(k, fault == Fault::Manager ? "efail" : "disconnected");
        Run(command);
        host.onCall = nullptr;
        host.onEntry = nullptr;
        // LQ5_SWEEP_TRACE=W26 (or M3, D3) prints the Word calls of that run.
        if (const char* trace = getenv("LQ5_SWEEP_TRACE"))
            if (fault != Fault::None && std::string(trace) == kFaultLetters[int(fault) - 1] + std::to_string(k))
                for (size_t i = 0; i < host.log.size(); ++i)
                    printf("%4zu %s\n", i + 1, host.log[i].Describe().c_str());
        if (counts) {
            counts->word = host.log.size();
            counts->manager = m_manager->CallCount();
            counts->automation = invokes;
        }

        std::vector<std::string> problems;
        auto problem = [&](const std::string& what) { problems.push_back(what); };
        if (runaway)
            problem("does not end: more than " + std::to_string(limit) + " Word calls");
        const std::vector<lq5test::BoxRecord> boxes = driver.MessageBoxes();
        if (boxes.size() > 1) {
            std::string texts;
            for (const lq5test::BoxRecord& box : boxes)
                texts += " \"" + box.text + "\"";
            problem(std::to_string(boxes.size()) + " messages:" + texts);
        }
        for (const lq5test::BoxRecord& box : driver.Shown())
            if (!box.expected)
                problem("unexpected box \"" + box.caption + "\"");
        const bool inWord = fault == Fault::Word || fault == Fault::Thrown;
        const simword::LoggedCall* failed = inWord && size_t(k) <= host.log.size() ? &host.log[size_t(k) - 1] : nullptr;
        wordtest::WordSettings now = wordtest::SettingsOf(host);
        // An option switched off cannot be put back through an object that fails.
        if (optionOffAtFailure)
            now.option25 = settings.option25;
        const std::string changed = wordtest::Differences(settings, now, failed);
        if (!changed.empty())
            problem("Word's settings changed: " + changed);
        // Word records its own failure once; nothing else may be amiss.
        const bool thrown = fault == Fault::Thrown || fault == Fault::Automation;
        int recorded = 0;
        std::vector<std::string> others;
        for (const std::string& v : host.violations)
            if (thrown && v.find("Word's own code failed inside") == 0)
                ++recorded;
            else
                others.push_back(v);
        host.violations = others;
        if (thrown && recorded != 1)
            problem("Word's own failure recorded " + std::to_string(recorded) + " times");
        for (const std::string& left : wordtest::LeftBehind(host))
            problem(left);
        // Word's refusal to go to a note is its answer that there is none: the command then
        // rightly leaves those notes alone.
        const bool answer = failed && (failed->id == 0x0198 || failed->id == 0x019A);
        if (!counts && !answer) {
            const Tokens after = ReadAll(doc());
            if (!OldOrNew(changes, after)) {
                *lost = true;
                problem("the document is neither as it was nor as the command makes it:\n    before:" + Show(before) +
                        "\n    after: " + Show(after));
            }
        }
        return problems;
    }

    // The document a command's runs start from, and what a run without a fault makes of it.
    struct Arranged {
        Tokens before;
        std::vector<Segment> changes;
        Counts counts;
    };

    // Arranges the document (the body runs once) and runs the command on it without a fault;
    // FALSE when that failed.
    bool Arrange(const char* name, const char* command, const std::function<void()>& arrange, Arranged& out)
    {
        arrange();
        if (HasFatalFailure())
            return false;
        host.log.clear();
        m_document = doc();
        out.before = ReadAll(m_document);

        // A first run settles what a first use does once (the manager's databases, defaults);
        // the second counts.
        for (int warm = 0; warm < 2; ++warm)
            for (const std::string& p : RunOnce(command, Fault::None, 0, out.before, {}, &out.counts, nullptr))
                ADD_FAILURE() << name << " without a fault: " << p;
        if (HasFailure())
            return false;
        m_counts = out.counts;
        out.changes = Changes(out.before, ReadAll(doc()));
        EXPECT_GT(out.counts.word, 0u);
        return out.counts.word > 0;
    }

    // Arranges the document, then sweeps every call position.
    void SweepCommand(const char* name, const char* command, const std::function<void()>& arrange)
    {
        Arranged arranged;
        if (!Arrange(name, command, arrange, arranged))
            return;
        const Tokens& before = arranged.before;
        const std::vector<Segment>& changes = arranged.changes;
        const Counts& counts = arranged.counts;

        int runs = 2, failures = 0, expected = 0;
        std::set<std::string> seen;
        auto sweep = [&](Fault fault, long positions) {
            for (long k = 1; k <= positions; ++k) {
                bool lost = false;
                const std::vector<std::string> p = RunOnce(command, fault, k, before, changes, nullptr, &lost);
                ++runs;
                if (p.empty())
                    continue;
                bool listed = true;
                for (const std::string& one : p) {
                    const std::string kind = lost && one.find("the document is") == 0 ? "loss"
                                             : one.find(" messages:") != std::string::npos ? "messages"
                                                                                           : "";
                    if (kExpectedFailures.count({name, kind}))
                        seen.insert(kind);
                    else
                        listed = false;
                }
                if (listed && getenv("LQ5_SWEEP_LIST"))
                    printf("expected: %s %c%ld\n", name, kFaultLetters[int(fault) - 1], k);
                if (listed) {
                    ++expected;
                    continue;
                }
                const char* kinds[] = {"", "Word call", "manager call", "manager call (disconnected)"};
                if (getenv("LQ5_SWEEP_LIST"))
                    printf("fails: %s %c%ld: %s\n", name, kFaultLetters[int(fault) - 1], k, p[0].substr(0, 120).c_str());
                if (++failures <= 8) {
                    std::string all;
                    for (const std::string& one : p)
                        all += "\n  " + one;
                    ADD_FAILURE() << name << ", " << kinds[int(fault)] << " " << k << " failing:" << all;
                }
            }
        };
        sweep(Fault::Word, long(counts.word));
        sweep(Fault::Manager, counts.manager);
        sweep(Fault::Disconnected, counts.manager);
        printf("sweep: %s: %zu Word positions, %ld manager positions, %d runs", name, counts.word, counts.manager,
               runs);
        if (expected)
            printf(" (%d runs with an expected failure)", expected);
        printf("\n");
        fflush(stdout);
        EXPECT_EQ(failures, 0) << name;
        for (const auto& [command, kind] : kExpectedFailures)
            if (command == name) {
                EXPECT_TRUE(seen.count(kind)) << name << " shows no " << kind << " any more: take it out of the expected failures";
            }
    }

    simword::Document m_document;
    std::string m_marked;
    std::function<void()> m_eachRun;  // what the registry holds at the start of each run
    unsigned m_run = 0;
    Counts m_counts;
};

TEST_F(Sweep, InsertCitation)
{
    SweepCommand("Insert Citation", "LQ5InsertCitation", [&] {
        Formatted();
        wordtest::SelectShown(doc(), simword::kMain, "Codd");
    });
}

TEST_F(Sweep, RecallLastSearch)
{
    // The newest recent search as a session before left it; the last search of this session
    // was in another database (the same file spelled another way) each time, so that every
    // run searches anew.
    lq5test::SetRegString("Quillset\\Recent Searches", "01", "Thompson");
    RestartAddin();
    m_eachRun = [this] {
        lq5test::SetRegString("Quillset", "Default Database", Spelling(Database("Computing.lqd"), ++m_run).c_str());
    };
    SweepCommand("Recall Last Search", "LQ5RecallLastSearch", [&] {
        Formatted();
        Place("asked;");
    });
}

TEST_F(Sweep, InsertMarkedReferences)
{
    m_marked = "Computing.lqd#4;Computing.lqd#9";
    SweepCommand("Insert Marked References", "LQ5InsertMarkedReferences", [&] {
        Formatted();
        Place("measured.");
    });
}

TEST_F(Sweep, ScanDocument)
{
    SweepCommand("Scan Document", "LQ5ScanDocument", [&] { Formatted(); });
}

TEST_F(Sweep, GenerateBibliography)
{
    SweepCommand("Generate Bibliography", "LQ5GenerateBibliography", [&] {
        Formatted();
        StoreBibliographySetup(m_manager->Style("Author-Date.lqs"));
        // A list from an earlier run, then a citation added since.
        Run("LQ5GenerateBibliography");
        driver.ClearShown();
        doc().current = simword::kFootnotes;
        doc().Select(doc().Cur().Length(), doc().Cur().Length());
        doc().InsertText(" @4");
        Cite(simword::kFootnotes, "@4", 4, "{Codd, 1970 #4}", "Codd, 1970 #4");
    });
}

TEST_F(Sweep, UnformatCitations)
{
    SweepCommand("Unformat Citations", "LQ5UnformatCitations", [&] { Formatted(); });
}

TEST_F(Sweep, RevertToOriginalText)
{
    SweepCommand("Revert to Original Text", "LQ5RevertToOriginalText", [&] { Formatted(); });
}

TEST_F(Sweep, RecoverCitations)
{
    SweepCommand("Recover Citations", "LQ5RecoverCitations", [&] {
        doc().SetText(simword::kMain, "Turing @1 asked; Knuth {QUOTE \"(Knuth 1968)\"|(Knuth 1968)} counted.\n");
        doc().SetText(simword::kFootnotes, "See {QUOTE \"(Codd 1970)\"|(Codd 1970)} and @3.");
        Cite(simword::kMain, "@1", 2, "(Turing 1950)", "Turing, 1950 #2");
        Cite(simword::kFootnotes, "@3", 5, "(Dijkstra 1968)", "Dijkstra, 1968 #5");
    });
}

TEST_F(Sweep, FindPreviousUnlinked)
{
    SweepCommand("Find Previous Unlinked", "LQ5FindPreviousUnlinkedCitation", [&] {
        Formatted();
        doc().Select(doc().Cur().Length() - 1, doc().Cur().Length() - 1);
    });
}

TEST_F(Sweep, FindNextUnlinked)
{
    SweepCommand("Find Next Unlinked", "LQ5FindNextUnlinkedCitation", [&] { Formatted(); });
}

// Word's own code failing inside an entry that the add-in calls (an exception of Word's runtime,
// out of memory say) is answered as Word answers an error: the command ends with one message,
// Word is left as it was and nothing is lost; Word records the failure once.
TEST_F(Sweep, AFailureInsideWordEndsTheCommandWithOneMessage)
{
    const struct {
        const char* name;
        const char* command;
        Fault fault;
        const char* message;
    } cases[] = {
        {"Unformat Citations", "LQ5UnformatCitations", Fault::Thrown, "Word API Error: ID = 1001."},
        {"Unformat Citations", "LQ5UnformatCitations", Fault::Automation, "failed inside its Application object"},
        {"Generate Bibliography", "LQ5GenerateBibliography", Fault::Thrown, "Word API Error: ID = 1001."},
        {"Generate Bibliography", "LQ5GenerateBibliography", Fault::Automation, "failed inside its Application object"},
        {"Insert Citation", "LQ5InsertCitation", Fault::Thrown, "Word API Error: ID = 1001."},
    };
    StoreBibliographySetup(m_manager->Style("Author-Date.lqs"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fault == Fault::Thrown ? ", in wdCommandDispatch" : ", in Invoke"));
        Arranged arranged;
        if (!Arrange(c.name, c.command, [&] {
                host.Reset();
                Formatted();
                wordtest::SelectShown(doc(), simword::kMain, "Codd");
            }, arranged))
            return;
        // Halfway through the command's Word calls; at the first call of the Application object.
        const long k = c.fault == Fault::Thrown ? long(arranged.counts.word / 2) : 1;
        ASSERT_GT(c.fault == Fault::Thrown ? long(arranged.counts.word) : arranged.counts.automation, 0);
        bool lost = false;
        for (const std::string& p : RunOnce(c.command, c.fault, k, arranged.before, arranged.changes, nullptr, &lost))
            ADD_FAILURE() << p;
        const std::vector<lq5test::BoxRecord> boxes = driver.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
    }
}

// The same failure inside wdGetApplicationObject, or in the Application object's QueryInterface,
// while Word loads the library: the library loads without the object, says nothing of it, and
// its commands leave Word's option alone.
TEST_F(Sweep, AFailureInsideWordAtLoadLeavesTheLibraryWithoutTheApplicationObject)
{
    for (const char* entry : {"wdGetApplicationObject", "QueryInterface"}) {
        SCOPED_TRACE(entry);
        addin.Stop();
        host.onEntry = [entry](const char* name) {
            if (strcmp(name, entry) == 0)
                throw std::bad_alloc();
        };
        addin.Start();
        host.onEntry = nullptr;
        ASSERT_EQ(host.violations.size(), 1u);
        EXPECT_NE(host.violations[0].find(entry), std::string::npos) << host.violations[0];
        host.violations.clear();

        Prepare();
        Formatted();
        const Tokens before = ReadAll(doc());
        int invokes = 0;
        host.onEntry = [&](const char* name) { invokes += strcmp(name, "Invoke") == 0; };
        host.option25 = true;
        Run("LQ5UnformatCitations");
        host.onEntry = nullptr;
        EXPECT_EQ(invokes, 0);
        EXPECT_TRUE(host.option25);
        // The walk's own end message, and nothing about the failure at load.
        const std::vector<lq5test::BoxRecord> boxes = driver.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Lorvane has finished searching the document.");
        EXPECT_NE(ReadAll(doc()), before) << "the citations are unformatted";
    }
}

}  // namespace
