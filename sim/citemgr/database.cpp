#include "database.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace citemgr {

const Record* Database::Find(long id) const
{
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
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

namespace {

std::string SearchText(const Record& record)
{
    std::string text;
    for (const Author& a : record.authors)
        text += a.Inverted() + "\n";
    return Folded(text + record.year + "\n" + record.title + "\n" + record.keywords);
}

Author ParseAuthor(const std::string& text)
{
    Author a;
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
    db = Database();
    db.path = path;
    const size_t slash = path.find_last_of("\\/");
    db.title = path.substr(slash == std::string::npos ? 0 : slash + 1);

    Record current;
    bool open = false;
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
        line = Trimmed(line);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line[0] == ';')
            continue;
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

SearchTerm ParseTerm(const std::string& text)
{
    SearchTerm term;
    const std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '#') {
        char* end = nullptr;
        term.id = strtol(t.c_str() + 1, &end, 10);
        term.byId = end != t.c_str() + 1 && Trimmed(end).empty();
        if (!term.byId)
            term.words.push_back(Folded(t));
        return term;
    }
    std::istringstream words(Folded(t));
    std::string word;
    while (words >> word) {
        // Quotes and a trailing comma group or separate words; they are not searched for.
        while (!word.empty() && (word.back() == ',' || word.back() == '"'))
            word.pop_back();
        while (!word.empty() && word.front() == '"')
            word.erase(0, 1);
        if (!word.empty())
            term.words.push_back(word);
    }
    return term;
}

bool Matches(const Record& record, const SearchTerm& term)
{
    if (term.byId)
        return record.id == term.id;
    if (term.words.empty())
        return false;
    const std::string& haystack = record.searchText.empty() ? SearchText(record) : record.searchText;
    for (const std::string& word : term.words)
        if (haystack.find(word) == std::string::npos)
            return false;
    return true;
}

}  // namespace citemgr
