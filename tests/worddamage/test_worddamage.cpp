// The damage sweep: a document the add-in made itself (Scan Document, Generate Bibliography and
// Unformat Citations over a writer's draft: citations in the text and in a footnote, a
// reference list under its bookmark, the document's variables) is damaged kind by kind, as
// writers' documents get damaged, and every whole-document command runs over each damaged copy
// with the answers a writer gives. The document is read back here with a reader of this
// program's own: every citation the damage did not touch, and the writer's text, must come
// through as the command makes them from the undamaged document (or, after a message, as they
// were); a citation this reader can read is never passed over without a word; one message at
// most; Word's settings as they were. The commands run in the built library, started by their
// export names.
#include "wordfixture.h"

#include "storedsetup.h"

#include <afxarch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using lq5test::DialogHandle;
using simword::Char;
using simword::Document;

namespace {

// ---- the reader

// A story as tokens: a character outside fields; a citation (a QUOTE field with the add-in's
// ADDIN field in its code) as one token; any other field as an opening token with its code, the
// tokens of its result, and a closing token.
using Tokens = std::vector<std::string>;

const char kQuoteWord[] = "QUOTE ";
const char kAddinCode[] = " ADDIN LORVANE ";

// Where a citation stands in its story, for the damages.
struct Site {
    int story;
    long begin, sep, end;         // the QUOTE field's marks (sep -1: no result)
    long addinBegin, addinEnd;    // the ADDIN field's marks
    long dataBegin, dataEnd;      // its data, without the blank after it
};

// The citation in a field's data: record id, database and temporary text; FALSE for data
// that is not one whole citation.
bool DecodeCitation(const std::string& data, std::string* key)
{
    if (data.size() < 2 || BYTE(data[0]) != 0xFF)
        return false;
    std::string bytes;
    for (size_t i = 1; i < data.size(); ++i) {
        if (data[i] != '\\') {
            bytes += data[i];
            continue;
        }
        if (data.size() - i < 3 || !isxdigit(BYTE(data[i + 1])) || !isxdigit(BYTE(data[i + 2])))
            return false;
        bytes += char(std::stoi(data.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    try {
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CCitation citation;
        citation.Serialize(ar);
        ar.Close();
        if (file.GetPosition() != file.GetLength())
            return false;
        std::ostringstream out;
        out << citation.m_record.m_recordId << '|' << citation.m_record.m_databasePath.c_str() << '|'
            << citation.m_temporaryText.GetText().c_str();
        *key = out.str();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

class StoryReader {
public:
    StoryReader(const Document& doc, int story) : m_chars(doc.stories[story].chars), m_story(story)
    {
        Push("<story " + std::to_string(story) + ">", -1);
        Read(0, long(m_chars.size()));
    }
    Tokens m_out;
    std::vector<long> m_at;  // where each token begins in the story
    std::vector<Site> m_sites;

private:
    const simword::CharBuffer& m_chars;
    int m_story;

    void Push(const std::string& token, long at)
    {
        m_out.push_back(token);
        m_at.push_back(at);
    }

    simword::CharKind Kind(long i) const { return m_chars[size_t(i)].kind; }

    // The end mark of the field begun at `begin` and its own separator.
    long Close(long begin, long* sep) const
    {
        *sep = -1;
        int depth = 0;
        for (long i = begin; i < long(m_chars.size()); ++i) {
            if (Kind(i) == simword::kFieldBegin)
                ++depth;
            if (Kind(i) == simword::kFieldSep && depth == 1)
                *sep = i;
            if (Kind(i) == simword::kFieldEnd && --depth == 0)
                return i;
        }
        return long(m_chars.size()) - 1;
    }

    // The characters of [from, to) outside the fields within it; the fields' begin marks go to
    // `inner`.
    std::string Plain(long from, long to, std::vector<long>* inner = nullptr) const
    {
        std::string text;
        for (long i = from; i < to; ++i) {
            if (Kind(i) == simword::kFieldBegin) {
                long sep;
                if (inner)
                    inner->push_back(i);
                i = Close(i, &sep);
            } else if (Kind(i) == simword::kText) {
                text += m_chars[size_t(i)].ch;
            }
        }
        return text;
    }

    void Read(long from, long to)
    {
        for (long i = from; i < to; ++i) {
            if (Kind(i) != simword::kFieldBegin) {
                Push(Kind(i) == simword::kText ? std::string(1, m_chars[size_t(i)].ch) : "<stray mark>", i);
                continue;
            }
            long sep;
            const long end = Close(i, &sep);
            const long codeEnd = sep >= 0 ? sep : end;
            std::vector<long> inner;
            const std::string code = Plain(i + 1, codeEnd, &inner);
            const std::string shown = sep >= 0 ? Plain(sep + 1, end) : "";
            if (code.find(kQuoteWord) == 1 && Citation(i, sep, end, inner, shown)) {
                i = end;
                continue;
            }
            Push("<field " + code + ">", i);
            if (sep >= 0)
                Read(sep + 1, end);
            Push("</field>", end);
            i = end;
        }
    }

    // A QUOTE field with the add-in's field among those in its code: one token.
    bool Citation(long begin, long sep, long end, const std::vector<long>& inner, const std::string& shown)
    {
        for (long addin : inner) {
            long innerSep;
            const long addinEnd = Close(addin, &innerSep);
            std::string code = Plain(addin + 1, addinEnd);
            if (code.compare(0, strlen(kAddinCode), kAddinCode) != 0)
                continue;
            long dataEnd = addinEnd;
            if (!code.empty() && code.back() == ' ') {
                code.pop_back();
                --dataEnd;
            }
            const std::string data = code.substr(strlen(kAddinCode));
            std::string key;
            Push(DecodeCitation(data, &key) ? "<citation " + key + " shows " + shown + ">"
                                            : "<damaged " + data + " shows " + shown + ">",
                 begin);
            m_sites.push_back(
                {m_story, begin, sep, end, addin, addinEnd, addin + 1 + long(strlen(kAddinCode)), dataEnd});
            return true;
        }
        return false;
    }
};

bool IsReadable(const std::string& token) { return token.compare(0, 10, "<citation ") == 0; }

Tokens ReadDocument(const Document& doc)
{
    Tokens out;
    for (int story : {simword::kMain, simword::kFootnotes, simword::kEndnotes}) {
        const Tokens t = StoryReader(doc, story).m_out;
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Which tokens of ReadDocument are the reference list: those the list bookmark covers.
std::vector<bool> ListPart(const Document& doc, const std::string& bookmark)
{
    std::vector<bool> out;
    simword::Bookmark list;
    const bool has = doc.GetBookmark(bookmark, list);
    for (int story : {simword::kMain, simword::kFootnotes, simword::kEndnotes}) {
        const StoryReader reader(doc, story);
        for (long at : reader.m_at)
            out.push_back(has && story == list.story && at >= list.start && at < list.end);
    }
    return out;
}

std::vector<Site> Sites(const Document& doc, int story) { return StoryReader(doc, story).m_sites; }

std::string Shown(const Tokens& tokens)
{
    std::string out;
    for (const std::string& t : tokens)
        out += t == "\r" ? "\\n" : t;
    return out;
}

// Pairs the tokens two readings share, in order: for each token of `a`, its place in `b` or -1.
std::vector<long> Align(const Tokens& a, const Tokens& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<unsigned short> table((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned short& { return table[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<long> pairs(n, -1);
    for (size_t i = 0, j = 0; i < n && j < m;) {
        // A token of `b` that may be new is taken as new: what stands in the place of a changed
        // token of `a` is then all of its replacement.
        if (a[i] == b[j])
            pairs[i++] = long(j++);
        else if (at(i + 1, j) > at(i, j + 1))
            ++i;
        else
            ++j;
    }
    return pairs;
}

// ---- what a command may leave

// One place of the expected document: any of some token runs, or any run at all.
struct Place {
    std::vector<Tokens> choices;
    bool any = false;
};

bool Matches(const std::vector<Place>& places, const Tokens& after)
{
    std::set<size_t> at{0};
    for (const Place& place : places) {
        std::set<size_t> next;
        for (size_t p : at) {
            if (place.any) {
                for (size_t q = p; q <= after.size(); ++q)
                    next.insert(q);
                continue;
            }
            for (const Tokens& run : place.choices)
                if (p + run.size() <= after.size() && std::equal(run.begin(), run.end(), after.begin() + long(p)))
                    next.insert(p + run.size());
        }
        at.swap(next);
        if (at.empty())
            return false;
    }
    return at.count(after.size()) > 0;
}

const char kChangedTogether[] = "<changed with its neighbours>";

// What the command made of each token of the undamaged document: the run of tokens that stands
// for it in the command's result, read from the tokens both share.
std::vector<Tokens> Images(const Tokens& base, const Tokens& after)
{
    const std::vector<long> pairs = Align(base, after);
    std::vector<Tokens> images(base.size());
    long next = 0;  // the first token of `after` not yet given to an image
    for (size_t i = 0; i < base.size(); ++i) {
        if (pairs[i] >= 0) {
            images[i] = {base[i]};
            next = pairs[i] + 1;
            continue;
        }
        // A token that changed alone takes what stands between its neighbours' images; a run
        // of them changed together (the list) stands for no single token.
        size_t k = i + 1;
        while (k < base.size() && pairs[k] < 0)
            ++k;
        const long until = k < base.size() ? pairs[k] : long(after.size());
        if (k == i + 1)
            images[i].assign(after.begin() + next, after.begin() + until);
        else
            for (size_t j = i; j < k; ++j)
                images[j] = {kChangedTogether};
        next = until;
        i = k - 1;
    }
    return images;
}

// ---- the damages

const char kListBookmark[] = "LQRefListBookmark";

std::vector<Char> Copy(const Document& doc, int story, long from, long to)
{
    std::vector<Char> out;
    for (long i = from; i < to; ++i)
        out.push_back(doc.stories[story].chars[size_t(i)]);
    return out;
}

std::vector<Char> Text(const std::string& text)
{
    std::vector<Char> out;
    for (char ch : text) {
        Char c;
        c.ch = ch;
        out.push_back(c);
    }
    return out;
}

// A field of its own around some characters: begin mark, code, separator, the characters, end.
std::vector<Char> Wrapped(const std::string& code, const std::vector<Char>& result)
{
    std::vector<Char> out;
    Char mark;
    mark.kind = simword::kFieldBegin;
    mark.ch = simword::kBeginChar;
    out.push_back(mark);
    const std::vector<Char> text = Text(" " + code + " ");
    out.insert(out.end(), text.begin(), text.end());
    mark.kind = simword::kFieldSep;
    mark.ch = 0x14;
    out.push_back(mark);
    out.insert(out.end(), result.begin(), result.end());
    mark.kind = simword::kFieldEnd;
    mark.ch = simword::kEndChar;
    out.push_back(mark);
    return out;
}

// The range of the main text's first paragraph that holds `text`, its paragraph mark left out.
void Paragraph(const Document& doc, const std::string& text, long* from, long* to)
{
    std::string raw;
    for (const Char& c : doc.stories[simword::kMain].chars)
        raw += c.ch;
    const size_t at = raw.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t start = raw.rfind('\r', at);
    *from = start == std::string::npos ? 0 : long(start) + 1;
    *to = long(raw.find('\r', at));
}

struct Damage {
    const char* name;
    std::function<void(Document&)> apply;
    // The damage puts a citation inside another field's result, which Word neither shows nor
    // finds while it shows field codes: no command reaches it, and it must come through as it was.
    bool outOfSight = false;
};

// The citation most damages hit: the second of the main text, between two untouched ones.
Site Target(const Document& doc) { return Sites(doc, simword::kMain).at(1); }

std::string BookmarkName(const Document& doc) { return doc.variables.at(kListBookmark); }

// The list bookmark moved over the main text's paragraph that holds `text`.
void ListBookmarkOverParagraph(Document& d, const char* text)
{
    long from, to;
    Paragraph(d, text, &from, &to);
    d.bookmarks[BookmarkName(d)] = {simword::kMain, from, to};
}

const std::vector<Damage>& Damages()
{
    static const std::vector<Damage> damages = {
        {"the QUOTE word cut from the code",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.begin + 1, s.begin + 7, {});
         }},
        {"the ADDIN code cut after its word",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.dataBegin - 4, s.addinEnd, {});
         }},
        {"the shown text cut",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.sep + 1 + (s.end - s.sep) / 2, s.end, {});
         }},
        {"the result gone",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.sep, s.end, {});
         }},
        {"a QUOTE without its ADDIN",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.addinBegin, s.addinEnd + 1, {});
         }},
        {"the ADDIN outside its QUOTE",
         [](Document& d) {
             const Site s = Target(d);
             const std::vector<Char> addin = Copy(d, s.story, s.addinBegin, s.addinEnd + 1);
             d.Replace(s.story, s.end + 1, s.end + 1, addin);
             d.Replace(s.story, s.addinBegin, s.addinEnd + 1, {});
         }},
        {"an ADDIN of another add-in first in the QUOTE",
         [](Document& d) {
             const Site s = Target(d);
             std::vector<Char> other = Wrapped("ADDIN OTHERTOOL 12", {});
             other.erase(other.end() - 2);  // no result
             d.Replace(s.story, s.addinBegin, s.addinBegin, other);
         }},
        {"the ADDIN of the citation before it in the QUOTE too",
         [](Document& d) {
             const Site first = Sites(d, simword::kMain).at(0);
             const Site s = Target(d);
             d.Replace(s.story, s.addinBegin, s.addinBegin, Copy(d, s.story, first.addinBegin, first.addinEnd + 1));
         }},
        {"the citation in another field's result",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.begin, s.end + 1, Wrapped("HYPERLINK \"x\"", Copy(d, s.story, s.begin, s.end + 1)));
         },
         true},
        {"the footnote's citation in a field of its own",
         [](Document& d) {
             const Site s = Sites(d, simword::kFootnotes).at(0);
             d.Replace(s.story, s.begin, s.end + 1, Wrapped("SET note", Copy(d, s.story, s.begin, s.end + 1)));
         },
         true},
        {"an archive byte changed",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.dataBegin + 3, s.dataBegin + 4, Text("\x7F"));
         }},
        {"an escape broken",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.dataBegin + 1, s.dataBegin + 3, Text("\\Z"));
         }},
        {"the archive cut in half",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, (s.dataBegin + s.dataEnd) / 2, s.dataEnd, {});
         }},
        {"the archive cut to its marker",
         [](Document& d) {
             const Site s = Target(d);
             d.Replace(s.story, s.dataBegin + 1, s.dataEnd, {});
         }},
        {"the list bookmark over the writer's paragraph",
         [](Document& d) { ListBookmarkOverParagraph(d, "wrote on relations"); }},
        {"the list bookmark over the list and the writer's paragraph before it",
         [](Document& d) {
             long from, to;
             Paragraph(d, "wrote on relations", &from, &to);
             d.bookmarks[BookmarkName(d)].start = from;
         }},
        {"the list bookmark over the writer's text alone",
         [](Document& d) {
             std::string raw;
             for (const Char& c : d.stories[simword::kMain].chars)
                 raw += c.ch;
             const long at = long(raw.find("wrote on relations."));
             d.bookmarks[BookmarkName(d)] = {simword::kMain, at, at + 19};
         }},
        {"the list bookmark over citations", [](Document& d) { ListBookmarkOverParagraph(d, "asked whether"); }},
        {"the list bookmark renamed",
         [](Document& d) {
             const std::string name = BookmarkName(d);
             d.bookmarks["Renamed"] = d.bookmarks.at(name);
             d.bookmarks.erase(name);
         }},
        {"the list bookmark deleted", [](Document& d) { d.bookmarks.erase(BookmarkName(d)); }},
        {"the list bookmark's variable naming nothing", [](Document& d) { d.variables[kListBookmark] = "Gone"; }},
        {"the list's record changed", [](Document& d) { d.variables.at("LQRefListCheck") = "1 00000000"; }},
        {"the list's record gone", [](Document& d) { d.variables.erase("LQRefListCheck"); }},
        {"the set-up variable not hexadecimal", [](Document& d) { d.variables["LQ4SetupInfo"] = "not a set-up"; }},
        {"the set-up variable cut",
         [](Document& d) {
             std::string& setup = d.variables.at("LQ4SetupInfo");
             setup.resize(setup.size() / 2);
         }},
        {"the delimiter variables emptied",
         [](Document& d) {
             d.variables["LQDelimStart"] = "";
             d.variables["LQDelimEnd"] = "";
         }},
        {"the default database variable naming a missing file",
         [](Document& d) { d.variables["LQ4DatabaseDefault"] = "C:\\nowhere\\Missing.lqd"; }},
    };
    return damages;
}

// ---- the commands, with a writer's answers

constexpr int kScanDlg = 21014, kUnformatDlg = 21005, kRevertDlg = 21012, kConfirmRevertDlg = 21011;
constexpr int kRecoverDlg = 21008, kRecoverNoMatchDlg = 21009, kScanNoMatchDlg = 21013;
constexpr int kScanIdentifyingText = 1012, kCitationFormat = 1038, kSkip = 20001, kRevertAll = 20002;
constexpr int kRecoverAll = 3;
// Far more Word calls than any command makes over these documents.
constexpr size_t kMostCalls = 15000;

struct CommandRun {
    const char* name;
    const char* command;
    bool ok;                  // FALSE: the writer cancels the command's first dialog
    int perCitation = 0;      // the writer's answer to each citation's question
    bool fromTheEnd = false;  // the insertion point at the end of the main text
};

const CommandRun kRuns[] = {
    {"Scan Document", "LQ5ScanDocument", true},
    {"Scan Document, cancelled", "LQ5ScanDocument", false},
    {"Generate Bibliography", "LQ5GenerateBibliography", true},
    {"Generate Bibliography, cancelled", "LQ5GenerateBibliography", false},
    {"Unformat Citations", "LQ5UnformatCitations", true},
    {"Unformat Citations, cancelled", "LQ5UnformatCitations", false},
    {"Revert All", "LQ5RevertToOriginalText", true, kRevertAll},
    {"Revert, each skipped", "LQ5RevertToOriginalText", true, kSkip},
    {"Revert, cancelled", "LQ5RevertToOriginalText", false},
    {"Recover All", "LQ5RecoverCitations", true, kRecoverAll},
    {"Recover, stopped", "LQ5RecoverCitations", false},
    {"Find Next Unlinked", "LQ5FindNextUnlinkedCitation", true},
    {"Find Previous Unlinked", "LQ5FindPreviousUnlinkedCitation", true, 0, true},
};

class Damaged : public wordtest::WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        lq5test::SetRegString("Quillset", "Default Database", Database("Computing.lqd").c_str());
        StoreBibliographySetup(m_manager->Style("Author-Date.lqs"));
        AnswerAsTheWriter();
        driver.SetIdleLimit(3000);
    }

    // Every dialog of a run answered as the writer of m_run does.
    void AnswerAsTheWriter()
    {
        // What OK cannot close (a failure shown inside the dialog) the writer cancels.
        auto first = [this](DialogHandle d) {
            if (m_run->ok)
                d.Ok();
            if (d.IsOpen() && IsWindowVisible(d.hwnd()))
                d.Cancel();
        };
        for (const char* progress : {"Generating Bibliography...", "Recovering Citations..."})
            driver.OnDialog(progress, [](DialogHandle d) { d.KeepOpen(); });
        driver.OnDialog("Configure Bibliography", first);
        driver.OnDialog(kScanDlg, [first](DialogHandle d) {
            d.Check(kScanIdentifyingText);
            first(d);
        });
        driver.OnDialog(kUnformatDlg, [this, first](DialogHandle d) {
            d.SelectCombo(kCitationFormat, m_unformatTo);
            first(d);
        });
        driver.OnDialog(kRevertDlg, first);
        driver.OnDialog(kConfirmRevertDlg, [this](DialogHandle d) {
            ++m_asked;
            d.Click(m_run->perCitation);
        });
        driver.OnDialog(kRecoverDlg, [this](DialogHandle d) {
            ++m_asked;
            m_run->ok ? d.Click(kRecoverAll) : d.Cancel();
            // A search that fails keeps the dialog open: the writer then stops.
            if (d.IsOpen() && IsWindowVisible(d.hwnd()))
                d.Cancel();
        });
        // A text that finds no record, or several, is put to the writer: a word about it.
        auto ignore = [this](DialogHandle d) {
            m_worded = true;
            d.Click(IDIGNORE);
        };
        driver.OnDialog(kRecoverNoMatchDlg, ignore);
        driver.OnDialog(kScanNoMatchDlg, ignore);
        for (const char* select : {"Scan Document: Select Matching Record", "Recover Citation: Select Matching Record"})
            driver.OnDialog(select, ignore);
        // A message is read and closed; one that offers to go on (to browse for a database) is
        // declined.
        driver.OnBox(lq5test::AnyBox().Then([](DialogHandle d) { d.Click(d.Has(IDCANCEL) ? IDCANCEL : IDOK); }));
    }

    void Start(const CommandRun& run)
    {
        m_run = &run;
        m_asked = 0;
        m_worded = false;
        driver.ClearShown();
    }

    // The writer's draft, made into citations, a list and variables by the add-in: Scan
    // Document, Generate Bibliography, Unformat Citations (to the record-id form). Made once for
    // the program.
    const Document& Base()
    {
        static Document base;
        static bool made = false;
        if (made)
            return base;
        host.Reset();
        doc().SetText(simword::kMain,
                      "Turing [Turing 1950] asked whether machines think; Shannon [Shannon 1948] "
                      "measured information.\nCodd [Codd] wrote on relations. Still to cite: [Nobody 2099].\n");
        doc().SetText(simword::kFootnotes, "See [Dijkstra 1968] on goto.");
        m_unformatTo = 1;
        for (const CommandRun& run : {kRuns[0], kRuns[2], kRuns[4]}) {
            doc().current = simword::kMain;
            doc().Select(0, 0);
            Start(run);
            Run(run.command);
            EXPECT_LE(driver.MessageBoxes().size(), 1u) << run.name;
        }
        m_unformatTo = 0;
        EXPECT_EQ(Sites(doc(), simword::kMain).size(), 3u) << Shown(ReadDocument(doc()));
        EXPECT_EQ(Sites(doc(), simword::kFootnotes).size(), 1u) << Shown(ReadDocument(doc()));
        EXPECT_EQ(doc().variables.count(kListBookmark), 1u);
        base = doc();
        made = !HasFailure();
        return base;
    }

    struct Outcome {
        bool worded = false;
        Tokens before, after;
        std::vector<std::string> messages;
        std::vector<std::string> problems;
    };

    // One run over a document.
    Outcome RunOver(const Document& document, const CommandRun& run)
    {
        host.Reset();
        host.doc = document;
        doc().current = simword::kMain;
        const long at = run.fromTheEnd ? doc().Cur().Length() : 0;
        doc().Select(at, at);
        Start(run);
        Outcome out;
        out.before = ReadDocument(doc());
        const wordtest::WordSettings settings = wordtest::SettingsOf(host);
        // A command that does not end is stopped by Word failing every call from then on.
        bool runaway = false;
        host.onCall = [&](const simword::LoggedCall&) {
            if (host.log.size() > kMostCalls) {
                runaway = true;
                host.Inject(simword::Host::kAnyCall, 1, simword::errBadArgument);
            }
        };
        Run(run.command);
        host.onCall = nullptr;
        out.after = ReadDocument(doc());
        out.worded = m_worded;
        for (const lq5test::BoxRecord& box : driver.MessageBoxes())
            out.messages.push_back(box.text);
        auto problem = [&](const std::string& p) { out.problems.push_back(p); };
        if (runaway) {
            problem("does not end: more than " + std::to_string(kMostCalls) + " Word calls");
            if (getenv("LQ5_DAMAGE"))
                for (size_t i = 0; i < 400; ++i)
                    printf("%s\n", host.log[i].Describe().c_str());
        }
        if (out.messages.size() > 1)
            problem(std::to_string(out.messages.size()) + " messages");
        for (const lq5test::BoxRecord& box : driver.Shown())
            if (!box.expected)
                problem("an unexpected box \"" + box.caption + "\"");
        if (const std::string changed = wordtest::Differences(settings, wordtest::SettingsOf(host)); !changed.empty())
            problem("Word's settings changed: " + changed);
        for (const std::string& left : wordtest::LeftBehind(host))
            problem(left);
        return out;
    }

    // Whether the run gave the writer a word: a message other than the walk's "finished".
    static bool Worded(const Outcome& o)
    {
        if (o.worded)
            return true;
        for (const std::string& m : o.messages)
            if (m.find("has finished searching") == std::string::npos)
                return true;
        return false;
    }

    const CommandRun* m_run = &kRuns[0];
    int m_unformatTo = 0;  // the citation format chosen in Unformat Citations
    int m_asked = 0;       // the per-citation questions of the run
    bool m_worded = false; // whether a text was put to the writer
};

TEST_F(Damaged, EveryCommandKeepsWhatTheDamageDidNotTouch)
{
    const Document& base = Base();
    ASSERT_FALSE(HasFailure());
    const Tokens baseTokens = ReadDocument(base);
    int readableInBase = 0;
    for (const std::string& t : baseTokens)
        readableInBase += IsReadable(t);

    const std::vector<bool> list = ListPart(base, base.variables.at(kListBookmark));

    int documents = 0, runs = 0, failed = 0;
    for (const CommandRun& run : kRuns) {
        const bool replacesList = strcmp(run.command, "LQ5GenerateBibliography") == 0;
        // The command over the undamaged document: what it makes of each token.
        const Outcome clean = RunOver(base, run);
        for (const std::string& p : clean.problems)
            ADD_FAILURE() << run.name << " over the undamaged document: " << p;
        if (run.perCitation) {
            EXPECT_EQ(m_asked, run.perCitation == kSkip ? readableInBase : 1) << run.name;
        }
        const std::vector<Tokens> images = Images(baseTokens, clean.after);
        bool changesCitations = false;
        for (size_t i = 0; i < baseTokens.size(); ++i)
            changesCitations = changesCitations || (IsReadable(baseTokens[i]) && images[i] != Tokens{baseTokens[i]});
        ++runs;

        for (const Damage& damage : Damages()) {
            // LQ5_DAMAGE=text runs only the runs whose command or damage name holds the text.
            if (const char* only = getenv("LQ5_DAMAGE"))
                if ((std::string(run.name) + " over " + damage.name).find(only) == std::string::npos)
                    continue;
            Document damaged = base;
            damage.apply(damaged);
            ++documents;
            const Outcome o = RunOver(damaged, run);
            ++runs;
            std::vector<std::string> problems = o.problems;
            const bool worded = Worded(o);

            // Each token the damage left as it was must become what the command makes of it
            // (or, after a message, may stay as it was); what the damage touched may become
            // anything, but no untouched token may go with it.
            const std::vector<long> pairs = Align(o.before, baseTokens);
            std::vector<Place> places;
            for (size_t i = 0; i < o.before.size(); ++i) {
                if (pairs[i] < 0 || (replacesList && list[size_t(pairs[i])])) {
                    if (places.empty() || !places.back().any)
                        places.push_back({{}, true});
                    continue;
                }
                if (damage.outOfSight && i > 0 && o.before[i - 1].compare(0, 7, "<field ") == 0) {
                    places.push_back({{{o.before[i]}}});
                    continue;
                }
                const Tokens& image = images[size_t(pairs[i])];
                if (image.size() == 1 && image[0] == kChangedTogether) {
                    if (places.empty() || !places.back().any)
                        places.push_back({{}, true});
                    continue;
                }
                Place place{{image}};
                if (worded && image != Tokens{o.before[i]})
                    place.choices.push_back({o.before[i]});
                places.push_back(place);
            }
            if (!Matches(places, o.after))
                problems.push_back("an untouched citation or the writer's text is lost or wrong:\n    before: " +
                                   Shown(o.before) + "\n    after:  " + Shown(o.after));

            // A citation this reader reads, damaged or not, is processed or worded.
            if (changesCitations && !worded)
                for (size_t i = 0; i < o.before.size(); ++i)
                    if (IsReadable(o.before[i]) && pairs[i] < 0 && !damage.outOfSight &&
                        std::find(o.after.begin(), o.after.end(), o.before[i]) != o.after.end())
                        problems.push_back("a readable citation passed over without a word: " + o.before[i]);
            if (run.perCitation == kSkip && !worded) {
                int readable = damage.outOfSight ? -1 : 0;
                for (const std::string& t : o.before)
                    readable += IsReadable(t);
                if (m_asked != readable)
                    problems.push_back("asked about " + std::to_string(m_asked) + " of " + std::to_string(readable) +
                                       " readable citations");
            }
            if (!problems.empty()) {
                ++failed;
                std::string all;
                for (const std::string& p : problems)
                    all += "\n  " + p;
                ADD_FAILURE() << run.name << " over " << damage.name << ":" << all;
            }
        }
    }
    printf("damage sweep: %zu damages, %d damaged documents, %d runs, %d failed\n", Damages().size(), documents, runs,
           failed);
}

}  // namespace
