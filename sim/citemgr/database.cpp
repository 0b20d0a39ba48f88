/*
 * Reads databases from text files and decides which of their records a search finds. LoadDatabase
 * parses a file line by line and gives each record a folded search text at the moment the record
 * ends. ParseTerm turns a typed citation into record numbers or folded words, and Matches holds
 * these against one record. The comparison is a plain byte search, so both sides must have passed
 * through Folded for it to ignore case. No state is kept between calls.
 */
#include "database.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cctype>

namespace citemgr {

const Record* Database::Find(long id) const
{
    // When a number occurs twice, the first record in file order wins. The pointer leads into
    // `records` and holds only while that vector is unchanged.
    for (const Record& r : records)
        if (r.id == id)
            return &r;
    return nullptr;
}

std::string Folded(const std::string& text)
{
    std::string folded = text;
    if (!folded.empty())
        CharUpperBuffA(folded.data(), DWORD(folded.size()));
    return folded;
}

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep; without this exit, substr would throw
    // on npos.
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

namespace {

std::string SearchText(const Record& record)
{
    // Line ends part the fields, so a phrase such as "2099 GENERATED" does not match across the
    // seam between year and title.
    std::string text;
    for (const Author& a : record.authors)
        text += a.Inverted() + "\n";
    return Folded(text + record.year + "\n" + record.title + "\n" + record.keywords);
}

Author ParseAuthor(const std::string& text)
{
    Author a;
    // The first comma divides the name: "Generator, Q." gives surname "Generator" and given "Q.".
    // A name without a comma is kept whole as a corporate author.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        a.surname = text;
        a.corporate = true;
    } else {
        a.surname = Trimmed(text.substr(0, comma));
        a.given = Trimmed(text.substr(comma + 1));
    }
    return a;
}

// "Generate: n" makes n records of a synthetic kind, so that a search can find more than the
// manager's limit of 500 hits.
void Generate(Database& db, long count)
{
    for (long i = 1; i <= count; ++i) {
        Record r;
        r.id = long(db.records.size()) + 1;
        r.type = "Report";
        r.authors.push_back(ParseAuthor("Generator, Q."));
        r.year = "2099";
        r.title = "Generated record number " + std::to_string(i);
        r.publisher = "Lorvane Sample Press";
        r.keywords = "generated";
        // Generated records do not pass through LoadDatabase's `finish`, so their search text is
        // made at this point, before the record is moved away.
        r.searchText = SearchText(r);
        db.records.push_back(std::move(r));
    }
}

}  // namespace

bool LoadDatabase(const std::string& path, Database& db, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "The database \"" + path + "\" could not be opened.";
        return false;
    }
    // Cleared only once the file is open: a file that cannot be opened leaves `db` untouched,
    // while a malformed line leaves it partly filled.
    db = Database();
    db.path = path;
    const size_t slash = path.find_last_of("\\/");
    db.title = path.substr(slash == std::string::npos ? 0 : slash + 1);

    Record current;
    bool open = false;
    // Runs at each blank line and at the end of the file. `open` makes a second blank line in a
    // row add nothing, and the fresh Record replaces the one moved from.
    auto finish = [&] {
        if (open) {
            current.searchText = SearchText(current);
            db.records.push_back(std::move(current));
        }
        current = Record();
        open = false;
    };
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The file is read in binary mode, so this also takes off the carriage return that getline
        // leaves.
        line = Trimmed(line);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line[0] == ';')
            continue;
        // Only the first colon divides, so "Title: Part: one" keeps "Part: one" as its value.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = path + "(" + std::to_string(lineNumber) + "): expected \"Field: value\"";
            return false;
        }
        const std::string field = Folded(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (!open && field == "DATABASE") {
            db.title = value;
            continue;
        }
        if (!open && field == "GENERATE") {
            Generate(db, atol(value.c_str()));
            continue;
        }
        if (!open && field != "ID") {
            error = path + "(" + std::to_string(lineNumber) + "): a record starts with \"ID:\"";
            return false;
        }
        open = true;
        // Author and editor lines add up; for the other fields the last line wins. A second "ID"
        // inside a record renumbers it and does not start another.
        if (field == "ID") current.id = atol(value.c_str());
        else if (field == "TYPE") current.type = value;
        else if (field == "AUTHOR") current.authors.push_back(ParseAuthor(value));
        else if (field == "EDITOR") current.editors.push_back(ParseAuthor(value));
        else if (field == "YEAR") current.year = value;
        else if (field == "DATE") current.date = value;
        else if (field == "TITLE") current.title = value;
        else if (field == "JOURNAL") current.journal = value;
        else if (field == "BOOK TITLE") current.bookTitle = value;
        else if (field == "VOLUME") current.volume = value;
        else if (field == "ISSUE") current.issue = value;
        else if (field == "PAGES") current.pages = value;
        else if (field == "PUBLISHER") current.publisher = value;
        else if (field == "PLACE") current.place = value;
        else if (field == "KEYWORDS") current.keywords = value;
        else if (field == "NOTES") current.notes = value;
        else if (field == "URL") current.url = value;
        else {
            error = path + "(" + std::to_string(lineNumber) + "): unknown field \"" + field + "\"";
            return false;
        }
    }
    finish();
    return true;
}

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '&' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLetter(const std::string& text, size_t p, char upper)
{
    return p < text.size() && (text[p] == upper || text[p] == upper + ('a' - 'A'));
}

// Digits alone, as a record number.
bool RecordNumber(const std::string& digits, long& id)
{
    // Nine digits at most keep the value, up to 999999999, within a 32-bit long.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = strtol(digits.c_str(), nullptr, 10);
    return true;
}

// A quoted text opening at p (after blanks): appended to `into` up to its closing quote or the
// end of the text, p after it. False, p unchanged, when no quote opens there.
bool ReadQuoted(const std::string& text, size_t& p, std::string& into)
{
    // The search for the quote moves a copy, since a caller relies on p staying put when none is
    // found.
    size_t q = p;
    while (q < text.size() && text[q] == ' ')
        ++q;
    if (q >= text.size())
        return false;
    char close;
    switch (text[q]) {
    case '"': close = '"'; break;
    case '\'': close = '\''; break;
    case '\x91': close = '\x92'; break;
    case '\x93': close = '\x94'; break;
    default: return false;
    }
    const size_t end = text.find(close, q + 1);
    into += text.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
    p = end == std::string::npos ? text.size() : end + 1;
    return true;
}

}  // namespace

SearchTerm ParseTerm(const std::string& text)
{
    std::vector<std::string> words;
    int marked = -1;  // the word a " /id" follows
    std::string word;
    auto endWord = [&] {
        // Empty words are dropped: an empty word would be found in every record, and the loop over
        // `words` reads w[0].
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    const size_t n = text.size();
    size_t p = 0;
    // A leading "%" is the /h flag, a leading "#" before anything but a record number the /d flag.
    if (n > 0 && (text[0] == '%' || (text[0] == '#' && !(n > 1 && isdigit(BYTE(text[1]))))))
        p = 1;
    while (p < n) {
        const char c = text[p];
        if (IsSeparator(c)) {
            endWord();
            ++p;
        } else if ((c == '"' || c == '\x93') && word.empty()) {
            // A quote inside a word is an ordinary character. The closing quote does not end the
            // word; the next separator does.
            ReadQuoted(text, p, word);
        } else if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            // A doubled slash stands for one slash in the word: "a//b" is read as "a/b".
            word += '/';
            p += 2;
        } else if (c == '/') {
            ++p;
            if (IsLetter(text, p, 'D') || IsLetter(text, p, 'H')) {
                ++p;
            } else if (IsLetter(text, p, 'I') && IsLetter(text, p + 1, 'D')) {
                // Marks the last finished word. In "12 /id" the blank has ended "12" as word 0, so
                // `marked` is 0; with no finished word it stays -1 and marks nothing.
                marked = int(words.size()) - 1;
                p += 2;
            } else if ((IsLetter(text, p, 'P') || IsLetter(text, p, 'F')) && IsLetter(text, p + 1, 'T')) {
                size_t q = p + 2;
                std::string value;  // how the citation is shaped, not what it is
                if (ReadQuoted(text, q, value))
                    p = q;
            }
        } else if (IsLetter(text, p, 'A') && p > 0 && text[p - 1] == ' ' && p + 3 < n &&
                   IsLetter(text, p + 1, 'N') && IsLetter(text, p + 2, 'D') && text[p + 3] == ' ') {
            // The blanks on both sides are required, so "Anderson" and "Rand" stay words while
            // "Smith and Jones" gives two.
            endWord();
            p += 4;
        } else if (IsLetter(text, p, 'E') && p > 0 && text[p - 1] == ' ' && p + 5 < n &&
                   IsLetter(text, p + 1, 'T') && text[p + 2] == ' ' && IsLetter(text, p + 3, 'A') &&
                   IsLetter(text, p + 4, 'L') && text[p + 5] == '.') {
            endWord();
            p += 6;
        } else {
            word += c;
            ++p;
        }
    }
    endWord();

    SearchTerm term;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        long id = 0;
        if (int(i) == marked) {
            term.byId = true;
            // A marked word that is no number puts in -1, which keeps the term a search by number
            // and does not let it fall back to words.
            term.ids.push_back(RecordNumber(w[0] == '#' ? w.substr(1) : w, id) ? id : -1);
        } else if (w[0] == '#' && RecordNumber(w.substr(1), id)) {
            term.byId = true;
            term.ids.push_back(id);
        } else {
            term.words.push_back(Folded(w));
        }
    }
    return term;
}

bool Matches(const Record& record, const SearchTerm& term)
{
    // The record number is the record's key; the words beside it describe it for the reader.
    if (term.byId) {
        // Each number named must be the record's own: "#12 #12" finds record 12, "#12 #13" finds
        // nothing.
        for (long id : term.ids)
            if (record.id != id)
                return false;
        return true;
    }
    // Without this test a term with no words would pass the loop below and match every record.
    if (term.words.empty())
        return false;
    const std::string& haystack = record.searchText.empty() ? SearchText(record) : record.searchText;
    for (const std::string& word : term.words)
        if (haystack.find(word) == std::string::npos)
            return false;
    return true;
}

}  // namespace citemgr
