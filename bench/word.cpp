// The whole-document commands in the simulated Word: this program is the Word process; the
// built Lq5wd32.wll is loaded as Word loads it and each command is started by its export, as
// Word calls it.
#include "bench.h"

#include "simword.h"

#include <set>

namespace bench {

namespace {

// The start of a field's code (the story's characters are any indexable sequence).
template <class Chars>
std::string Code(const Chars& chars, const simword::FieldSpan& f)
{
    // The code runs from behind the field's begin mark to its separator, or to its end when it has
    // no result. 16 characters are enough for the longest start compared below, " ADDIN LORVANE ",
    // which has 15, and they keep the scan short for a field that carries a whole record.
    std::string code;
    const long end = f.sep >= 0 ? f.sep : f.end;
    for (long i = f.begin + 1; i < end && code.size() < 16; ++i)
        code += chars[size_t(i)].ch;
    return code;
}

// The citations of a story: QUOTE fields, with the ADDIN field inside their code when their
// record is kept.
std::vector<Citation> Citations(const simword::Document& doc, int story)
{
    const auto& chars = doc.stories[story].chars;
    const std::vector<simword::FieldSpan> fields = doc.Fields(story);
    std::vector<Citation> out;
    for (size_t i = 0; i < fields.size(); ++i) {
        const simword::FieldSpan& f = fields[i];
        // A field without a separator has no result and so shows nothing; it is not counted as a
        // citation.
        if (Code(chars, f).rfind(" QUOTE ", 0) != 0 || f.sep < 0)
            continue;
        Citation c;
        // Fields that begin before this one's separator lie inside its code. The loop stops at the
        // first that begins later, so it relies on the fields coming in the order of their
        // beginnings.
        for (size_t j = i + 1; j < fields.size() && fields[j].begin < f.sep; ++j)
            c.data = c.data || Code(chars, fields[j]).rfind(" ADDIN LORVANE ", 0) == 0;
        // Takes only the text characters of the result, so field marks and other special
        // characters do not enter the comparison.
        for (long k = f.sep + 1; k < f.end; ++k)
            if (chars[size_t(k)].kind == simword::kText)
                c.shown += chars[size_t(k)].ch;
        out.push_back(c);
    }
    return out;
}

// Keeps references to the add-in, the manager and the results, so all three must outlive it.
class WordRun {
public:
    WordRun(simword::AddinLibrary& addin, Manager& manager, std::vector<Result>& results) :
        m_addin(addin), m_manager(manager), m_results(results)
    {
    }

    void Size(const std::vector<Work>& works, int n)
    {
        // Taken before the draft is made, so the memory reported per citation includes the draft
        // and the document as well as what the command adds.
        m_memoryBefore = MemoryNow();
        const Draft draft = MakeDraft(works, n, "[", "]", true);
        std::vector<std::string> unformatted, texts, shownMain, titles;
        // A set, because a work cited many times has its title looked for only once.
        std::set<const Work*> cited;
        // Main text first, then footnotes: the same order in which All() collects the citations,
        // without which the sequences could not be compared.
        for (const auto* list : {&draft.main, &draft.notes})
            for (const Work* w : *list) {
                unformatted.push_back(w->unformatted);
                cited.insert(w);
            }
        for (const Work* w : cited)
            titles.push_back(w->title);

        host().Reset();
        doc().SetText(simword::kMain, draft.mainText);
        doc().SetText(simword::kFootnotes, draft.notesText);

        // The four commands from here to Revert form a chain, each working on the document the
        // previous one left. A failure in one can therefore bring problems in those after it.
        Run("Scan Document", n, "LQ5ScanDocument", 1, [&](Result& r) {
            ExpectSequence(r, "citation", ShownTexts(All()), unformatted);
            const std::string text = doc().Render(simword::kMain) + doc().Render(simword::kFootnotes);
            if (text.find('[') != std::string::npos)
                r.problems.push_back("delimited text left");
        });
        // The reference list is not looked up by name: the text of every bookmark in the main
        // story is joined, and the titles are searched for in that.
        Run("Generate Bibliography", n, "LQ5GenerateBibliography", 0, [&](Result& r) {
            std::string list;
            for (const auto& [name, mark] : doc().bookmarks)
                if (mark.story == simword::kMain)
                    list += doc().VisibleText(simword::kMain, mark.start, mark.end);
            ExpectBibliography(r, All(), unformatted, list, titles);
        });
        Run("Unformat Citations", n, "LQ5UnformatCitations", 1,
            [&](Result& r) { ExpectSequence(r, "citation", ShownTexts(All()), unformatted); });
        // No citation field may be left, and each temporary text must stand between the delimiters
        // again, such as [Turing, 1950 #2], in document order. Main text and footnotes are
        // searched separately, so a text put back in the wrong story is noticed.
        Run("Revert to Original Text", n, "LQ5RevertToOriginalText", 1, [&](Result& r) {
            ExpectSequence(r, "citation", ShownTexts(All()), {});
            std::vector<std::string> main, notes;
            for (const Work* w : draft.main)
                main.push_back("[" + w->temporary + "]");
            for (const Work* w : draft.notes)
                notes.push_back("[" + w->temporary + "]");
            ExpectInOrder(r, "main text", doc().Render(simword::kMain), main);
            ExpectInOrder(r, "footnote", doc().Render(simword::kFootnotes), notes);
        });

        // Recover: citations that kept only what they show, the identifying text in brackets.
        host().Reset();
        doc().SetText(simword::kMain, LostData(draft.mainText));
        doc().SetText(simword::kFootnotes, LostData(draft.notesText));
        // Only citations that have a record again are compared. One that was not rebuilt is
        // missing from the list and shows up as a wrong count or a shifted text.
        Run("Recover Citations", n, "LQ5RecoverCitations", 0, [&](Result& r) {
            const std::vector<Citation> all = All();
            std::vector<std::string> shown;
            for (const Citation& c : all)
                if (c.data)
                    shown.push_back(c.shown);
            ExpectSequence(r, "rebuilt citation", shown, unformatted);
        });
    }

private:
    static simword::Host& host() { return simword::Host::Get(); }
    static simword::Document& doc() { return host().doc; }

    std::vector<Citation> All() const
    {
        std::vector<Citation> all = Citations(doc(), simword::kMain);
        for (const Citation& c : Citations(doc(), simword::kFootnotes))
            all.push_back(c);
        return all;
    }
    // Each [text] of a draft as a QUOTE field without its record, showing "(text)".
    static std::string LostData(const std::string& text)
    {
        // "See [Turing 1950]." becomes "See {QUOTE "(Turing 1950)"|(Turing 1950)}.", with the code
        // before the bar and the shown result after it. A bracket that is never closed is copied
        // as it stands.
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t close = text[i] == '[' ? text.find(']', i) : std::string::npos;
            if (close == std::string::npos) {
                out += text[i];
                continue;
            }
            const std::string shown = "(" + text.substr(i + 1, close - i - 1) + ")";
            out += "{QUOTE \"" + shown + "\"|" + shown + "}";
            // Leaves the index on the closing bracket, and the loop's own increment steps over it.
            i = close;
        }
        return out;
    }

    template <class Check>
    void Run(const char* command, int n, const char* exportName, int endMessages, Check&& check)
    {
        Result r{"Word", command, n};
        r.memoryBefore = m_memoryBefore;
        // A missing export is recorded as a problem of this command, and the result is still kept,
        // so the commands after it run all the same.
        if (!GetProcAddress(m_addin.Module(), exportName)) {
            r.problems.push_back(std::string("no export ") + exportName);
        } else {
            // The writer starts each command at the top of the main text, nothing selected.
            doc().current = simword::kMain;
            doc().footnotePane = doc().endnotePane = false;
            doc().Select(0, 0);
            host().log.clear();
            // Calls no longer held in the log are counted in `logDropped`, which clearing the log
            // does not reset, so its value is noted first. If it goes from 500 to 700 while the
            // log holds 1000 entries, the command made 1200 calls.
            const size_t dropped = host().logDropped;
            const uint64_t work = doc().CharactersTouched();
            Measure(r, m_manager, endMessages, host().violations, [&] { m_addin.Run(exportName); });
            r.hostCalls = host().logDropped - dropped + host().log.size();
            // A difference of two readings of a running count, taken before check(r) goes through
            // the document itself.
            r.hostWork = doc().CharactersTouched() - work;
            // Summed over all the stories, so footnotes count along with the main text.
            for (const simword::Story& story : doc().stories)
                r.documentBytes += story.chars.BytesHeld();
            check(r);
            if (g_show)
                printf("---- Word, %s, %d citations\n%s---- footnotes\n%s\n", command, n,
                       doc().Render(simword::kMain).c_str(), doc().Render(simword::kFootnotes).c_str());
        }
        Done(m_results, r);
    }

    simword::AddinLibrary& m_addin;
    Manager& m_manager;
    std::vector<Result>& m_results;
    size_t m_memoryBefore = 0;
};

}  // namespace

void RunWord(const std::vector<Work>& works, const std::vector<int>& sizes, Manager& manager,
             std::vector<Result>& results)
{
    simword::Host& host = simword::Host::Get();
    host.Start();
    host.Reset();
    // Must be the brackets MakeDraft is given in Size, since the scan finds the citations by them
    // and the revert puts them back.
    SetDelimiters("[", "]");
    const std::string path = simword::DefaultAddinPath(LQ5WD32_DEFAULT, "Lq5wd32.wll");
    simword::AddinLibrary addin;
    // Open is tried only once the library has loaded, and any answer but 1 counts as a failure.
    // The result recorded then has size 0, which keeps it out of the figures per citation.
    if (!addin.Load(path) || addin.Open(0) != 1) {
        Failed(results, "Word", "load", 0, "cannot load the Word add-in " + path);
        return;
    }
    WordRun run(addin, manager, results);
    for (int n : sizes)
        run.Size(works, n);
    // Comes after the last size, because each command runs through the loaded library.
    addin.Unload();
}

}  // namespace bench
