// The whole-document commands in the simulated WordPerfect: this program is the WordPerfect
// process; the built Lq5wp32.dll is loaded and connected as a handler library, and each
// command is sent by the id WordPerfect gave it.
#include "bench.h"

#include "simword.h"
#include "simwp.h"

#include <set>

namespace bench {

namespace {

// How a citation stands in a WordPerfect document: its shown text in the paired style
// "[Citation]", followed by its data code.
constexpr const char* kCitationStyle = "[Citation]";
constexpr const char* kRefListStyle = "[RefList]";
constexpr uint16_t kDataTag = 0xEAF6;

// A citation is read as one group: the style start, the run of characters, an optional style end,
// then the data code. For items StyleOn, "(", "1", ")", StyleOff, DataCode at 0 to 5, j stops at
// 4, moves to 5 past the style end, and the outer loop continues at 6.
std::vector<Citation> Citations(const simwp::Document& doc)
{
    std::vector<Citation> out;
    const auto& items = doc.items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != simwp::Element::StyleOn || items[i].Style() != kCitationStyle)
            continue;
        Citation c;
        size_t j = i + 1;
        for (; j < items.size() && items[j].kind == simwp::Element::Char; ++j)
            c.shown += items[j].ch;
        if (j < items.size() && items[j].kind == simwp::Element::StyleOff)
            ++j;
        // The bounds test comes first because a document may end right after the citation, which
        // then counts as having no data code. A data code with another tag gives false as well.
        c.data = j < items.size() && items[j].kind == simwp::Element::DataCode && items[j].Tag() == kDataTag;
        out.push_back(c);
        i = j;
    }
    return out;
}

// The characters inside the reference list's style.
std::string ReferenceList(const simwp::Document& doc)
{
    std::string text;
    // The flag turns off at whichever style end comes next, since the style ended is not compared
    // with kRefListStyle. Text from several lists is joined without a separator.
    bool inside = false;
    for (const simwp::Element& e : doc.items) {
        if (e.kind == simwp::Element::StyleOn && e.Style() == kRefListStyle)
            inside = true;
        else if (e.kind == simwp::Element::StyleOff)
            inside = false;
        else if (inside && e.kind == simwp::Element::Char)
            text += e.ch;
    }
    return text;
}

// Plays one session per document size: a fresh draft, a connection, four commands and a
// disconnection. The commands share one document, so each works on what the one before it left,
// and their order is part of the test.
class WordPerfectRun {
public:
    WordPerfectRun(const simwp::Handler& handler, Manager& manager, std::vector<Result>& results) :
        m_handler(handler), m_manager(manager), m_results(results)
    {
    }

    void Size(const std::vector<Work>& works, int n)
    {
        // Taken before the draft is built and copied into each command's result, so all four
        // commands of a size are measured against the same starting point.
        m_memoryBefore = MemoryNow();
        const Draft draft = MakeDraft(works, n, "{", "}", false);
        std::vector<std::string> unformatted, delimited, titles;
        // A set, because a work cited several times must give one title only. It is ordered by
        // address, so the titles do not follow the order of citation.
        std::set<const Work*> cited;
        for (const Work* w : draft.main) {
            unformatted.push_back(w->unformatted);
            // The braces must match those given to MakeDraft and SetDelimiters, as this is the
            // text expected back after the revert.
            delimited.push_back("{" + w->temporary + "}");
            cited.insert(w);
        }
        for (const Work* w : cited)
            titles.push_back(w->title);

        host().Start(10);
        host().Reset();
        if (host().Connect(m_handler) != 1) {
            Failed(m_results, "WordPerfect", "connect", n, "the add-in refused the connection");
            return;
        }
        for (char ch : draft.mainText) {
            simwp::Element e;
            e.ch = ch;
            host().doc.items.push_back(e);
        }

        Run("Scan Document", n, "Lorvane5.ScanDocument", 1, [&](Result& r) {
            ExpectSequence(r, "citation", ShownTexts(Citations(host().doc)), unformatted);
        });
        Run("Generate Bibliography", n, "Lorvane5.GenerateBibliography", 0, [&](Result& r) {
            ExpectBibliography(r, Citations(host().doc), unformatted, ReferenceList(host().doc), titles);
        });
        Run("Unformat Citations", n, "Lorvane5.UnformatCitations", 1,
            [&](Result& r) { ExpectSequence(r, "citation", ShownTexts(Citations(host().doc)), unformatted); });
        Run("Revert to Original Text", n, "Lorvane5.ReverttoOriginalText", 1, [&](Result& r) {
            // The empty list states that no citation style may be left; the delimited texts are
            // then looked for in the plain text.
            ExpectSequence(r, "citation", ShownTexts(Citations(host().doc)), {});
            ExpectInOrder(r, "text", host().doc.Text(0, host().doc.items.size()), delimited);
        });
        host().Disconnect();
    }

private:
    static simwp::Host& host() { return simwp::Host::Get(); }

    template <class Check>
    void Run(const char* command, int n, const char* name, int endMessages, Check&& check)
    {
        Result r{"WordPerfect", command, n};
        r.memoryBefore = m_memoryBefore;
        const uint16_t id = host().CommandId(name);
        if (!id) {
            r.problems.push_back(std::string(name) + " is not registered");
        } else {
            // The writer starts each command at the top of the document, nothing selected.
            host().doc.pos = 0;
            host().doc.anchor = -1;
            host().log.clear();
            // Clearing the log does not reset the dropped count, so the calls are the difference
            // plus what the log holds: 300 dropped before, 500 after and 1000 held give 1200.
            const size_t dropped = host().logDropped;
            const size_t work = host().doc.work;
            Measure(r, m_manager, endMessages, host().violations, [&] { host().Notify(id); });
            r.hostCalls = host().logDropped - dropped + host().log.size();
            r.hostWork = host().doc.work - work;
            r.documentBytes = host().doc.BytesHeld();
            if (host().OutstandingReplies())
                r.problems.push_back(std::to_string(host().OutstandingReplies()) + " replies not handed back");
            check(r);
            if (g_show)
                printf("---- WordPerfect, %s, %d citations\n%s\n", command, n, host().doc.Render().c_str());
        }
        // Reached on both paths, so an unregistered command still yields a result carrying its
        // problem.
        Done(m_results, r);
    }

    const simwp::Handler& m_handler;
    Manager& m_manager;
    std::vector<Result>& m_results;
    size_t m_memoryBefore = 0;
};

}  // namespace

void RunWordPerfect(const std::vector<Work>& works, const std::vector<int>& sizes, Manager& manager,
                    std::vector<Result>& results)
{
    SetDelimiters("{", "}");
    const std::string path = simword::DefaultAddinPath(LQ5WP32_DEFAULT, "Lq5wp32.dll");
    HMODULE addin = LoadLibraryA(path.c_str());
    // A failed load gives a default handler, so one Complete() test covers both a missing library
    // and missing entry points.
    const simwp::Handler handler = addin ? simwp::Handler::FromModule(addin) : simwp::Handler();
    if (!handler.Complete()) {
        Failed(results, "WordPerfect", "load", 0, "cannot load the WordPerfect add-in " + path);
        return;
    }
    WordPerfectRun run(handler, manager, results);
    for (int n : sizes)
        run.Size(works, n);
    // The handler was taken from this module, so it is released only after the last size has run.
    FreeLibrary(addin);
}

}  // namespace bench
