// The works the drafts cite and the drafts themselves.
#include "bench.h"

#include "database.h"

#include <algorithm>
#include <numeric>

namespace bench {

namespace {

// A text passes only if each character is printable ASCII and none of the listed punctuation. The
// draft puts the text between delimiters, and the recovery draft in word.cpp puts it inside
// quotes, braces and a bar, so such a character would end it early. The range test must come
// first: strchr would also match a zero byte, at the terminator of its list.
bool Plain(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && !strchr("[]{}();,#/\"\\|<>=", c);
    });
}

// Words of a title that help to tell a record apart: letters only, four or more.
std::vector<std::string> TitleWords(const std::string& title)
{
    std::vector<std::string> words;
    std::string word;
    // The loop goes one step past the end and reads a space there, so a word that ends the title
    // is stored like the others. "On Computable Numbers" gives "Computable" and "Numbers".
    for (size_t i = 0; i <= title.size(); ++i) {
        const char c = i < title.size() ? title[i] : ' ';
        if (isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        if (word.size() >= 4)
            words.push_back(word);
        word.clear();
    }
    return words;
}

}  // namespace

std::vector<Work> CitableWorks(const std::string& folder, std::string& error)
{
    std::vector<citemgr::Database> databases;
    for (const char* name : {"Computing.lqd", "Sciences.lqd"}) {
        citemgr::Database db;
        if (!citemgr::LoadDatabase(folder + name, db, error))
            return {};
        databases.push_back(std::move(db));
    }
    // Counts over both databases, because a text unique in one may still match a record in the
    // other.
    auto matches = [&](const std::string& text) {
        const citemgr::SearchTerm term = citemgr::ParseTerm(text);
        int count = 0;
        for (const citemgr::Database& db : databases)
            for (const citemgr::Record& r : db.records)
                count += citemgr::Matches(r, term);
        return count;
    };
    std::vector<Work> works;
    for (size_t d = 0; d < databases.size(); ++d) {
        const char* file = d == 0 ? "Computing.lqd" : "Sciences.lqd";
        for (const citemgr::Record& r : databases[d].records) {
            // The manager's own "Author Date RefID" form: the first author, else the title's
            // first word.
            const std::string name = r.authors.empty() ? r.title.substr(0, r.title.find(' ')) : r.authors[0].surname;
            std::string text = name + " " + r.year;
            // Only the name and year need this test, since the words added below consist of
            // letters.
            if (!Plain(text))
                continue;
            // Title words are added one at a time and only while the text is still ambiguous,
            // which keeps it as short as this order of words allows.
            for (const std::string& word : TitleWords(r.title)) {
                if (matches(text) == 1)
                    break;
                text += " " + word;
            }
            // The loop tests before it adds, so the text with the last word on it has not been
            // tested yet. A title without usable words also ends up here.
            if (matches(text) != 1)
                continue;
            Work w;
            w.database = file;
            w.id = r.id;
            w.text = text;
            w.temporary = name + ", " + r.year + " #" + std::to_string(r.id);
            w.unformatted = "{" + w.temporary + "}";
            w.title = r.title;
            works.push_back(w);
        }
    }
    if (works.empty())
        error = "no sample record can be cited by a text of its own";
    return works;
}

Draft MakeDraft(const std::vector<Work>& works, int n, const char* left, const char* right, bool footnotes)
{
    static const char* const kSentences[] = {
        "The question has a long history in the literature.",
        "Later work refined the argument and removed its restrictions.",
        "We follow the notation used there throughout this chapter.",
        "Several authors have since reported the same result independently.",
        "The method is simple, but its analysis is not.",
        "This remains the standard reference on the subject.",
    };
    constexpr int kSentenceCount = int(sizeof kSentences / sizeof kSentences[0]);
    // A step through the works that visits each of them before any comes again.
    size_t step = 7;
    // A step that shares no factor with the number of works reaches each of them before repeating:
    // 10 works keep 7 and give 0, 7, 4, 1, 8 and so on, while 14 works move on to 9. The list must
    // not be empty, since gcd(step, 0) is the step itself and never gets to 1 here.
    while (std::gcd(step, works.size()) != 1)
        ++step;
    Draft draft;
    int sentence = 0;
    for (int i = 0; i < n; ++i) {
        // The draft keeps pointers into `works`, so that vector must outlive it and not be changed
        // meanwhile.
        const Work& w = works[(size_t(i) * step) % works.size()];
        const std::string cited = std::string(left) + w.text + right;
        // Takes i = 5, 13, 21 and so on: 100 citations give 12 in the footnotes and 88 in the main
        // text.
        if (footnotes && i % 8 == 5) {
            draft.notes.push_back(&w);
            draft.notesText += std::string(kSentences[sentence++ % kSentenceCount]) + " See " + cited + ".\n";
            continue;
        }
        draft.main.push_back(&w);
        draft.mainText += std::string(kSentences[sentence++ % kSentenceCount]) + " It is shown in " + cited + ".";
        // Four citations to a paragraph.
        draft.mainText += draft.main.size() % 4 == 0 ? "\n" : " ";
    }
    draft.mainText += "\n";
    return draft;
}

}  // namespace bench
