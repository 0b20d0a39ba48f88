// Reference databases of the simulated manager: the .lqd text format (README.md) and search.
#pragma once

#include <string>
#include <vector>

namespace citemgr {

struct Author {
    std::string surname;   // a corporate author's whole name
    std::string given;     // initials or given names; empty for a corporate author
    bool corporate = false;
    std::string Inverted() const { return corporate || given.empty() ? surname : surname + ", " + given; }
};

struct Record {
    long id = 0;
    std::string type;  // "Journal Article", "Book", "Book Section", "Report", "Conference Paper", "Thesis"
    std::vector<Author> authors;
    std::vector<Author> editors;
    std::string year, date, title, journal, bookTitle, volume, issue, pages, publisher, place,
        keywords, notes, url;
    std::string searchText;  // authors, year, title and keywords, folded; made when loaded
};

struct Database {
    std::string path;   // full path of the .lqd file
    std::string title;  // its "Database:" line, else the file name
    std::vector<Record> records;

    const Record* Find(long id) const;
};

// Reads a database file; false and `error` when it cannot be read or holds a malformed line.
bool LoadDatabase(const std::string& path, Database& db, std::string& error);

// Upper-cases cp1252 text (accented letters included) for case-blind comparison.
std::string Folded(const std::string& text);
// The text without the blanks and line ends at its two ends.
std::string Trimmed(const std::string& s);

// One search term, read as identifying text: words end at blanks, "&" and ","; a double-quoted
// phrase at the start of a word keeps its blanks; "and" between words and "et al." are dropped;
// the modifiers /pt and /ft (with their quoted texts), /d and /h shape the citation and are not
// searched for. A record number, named as "#n" or by a word followed by " /id", finds that
// record alone; otherwise every word must occur in the authors, year, title or keywords,
// without regard to case.
struct SearchTerm {
    bool byId = false;
    std::vector<long> ids;           // the record numbers named; -1 for a marked word that is none
    std::vector<std::string> words;  // folded
};
SearchTerm ParseTerm(const std::string& term);
bool Matches(const Record& record, const SearchTerm& term);

}  // namespace citemgr
