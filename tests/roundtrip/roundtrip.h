// What the round trips of both hosts share: the set-up dialogs of Revert to Original Text and
// Scan Document (the same controls in each add-in's templates), the record IDs a writer types,
// and a citation as the trip must give it back.
#pragma once

#include "citation.h"
#include "dialogdriver.h"
#include "scanrevertdlg.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace roundtrip {

inline lq5test::Script RevertSetUp(int format, const char* left, const char* right)
{
    return [=](lq5test::DialogHandle d) {
        d.SelectCombo(IDC_REVERT_FORMAT, format);
        d.SetText(IDC_LEFT_DELIMITER, left);
        d.SetText(IDC_RIGHT_DELIMITER, right);
        d.Ok();
    };
}

inline lq5test::Script ScanSetUp(bool recordIds, const char* left, const char* right)
{
    return [=](lq5test::DialogHandle d) {
        d.Check(recordIds ? IDC_SCAN_RECORD_IDS : IDC_SCAN_IDENTIFYING_TEXT);
        d.SetText(IDC_LEFT_DELIMITER, left);
        d.SetText(IDC_RIGHT_DELIMITER, right);
        d.Ok();
    };
}

// Record IDs between the delimiters L and R, with and without blanks after the commas: two works
// of one author and year (7, 8), a number that is in every year of the 1900s (19), a corporate
// author with "and" in its name (39), an apostrophe (40) and a letter of code page 1252 (42).
inline std::string RecordIds(const std::string& l, const std::string& r)
{
    return "Knuth " + l + "7, 8,19" + r + " and " + l + "39" + r + " then " + l + "40, 42" + r + ".";
}
inline const std::vector<long> kRecordIdsCited = {7, 8, 19, 39, 40, 42};

// A citation as the reader and the manager know it: its record and its two texts.
struct Cited {
    long id;
    std::string database, visible, temporary;
    bool operator==(const Cited&) const = default;
};

inline void PrintTo(const Cited& c, std::ostream* os)
{
    *os << "#" << c.id << " in " << c.database << " \"" << c.visible << "\" \"" << c.temporary << "\"";
}

inline std::vector<Cited> Cites(const std::vector<CCitation>& citations)
{
    std::vector<Cited> out;
    for (const CCitation& c : citations)
        out.push_back({c.m_record.m_recordId, c.m_record.m_databasePath.str(), c.m_formattedText.GetText().c_str(),
                       c.m_temporaryText.GetText().c_str()});
    return out;
}

inline std::vector<long> Ids(const std::vector<Cited>& cited)
{
    std::vector<long> ids;
    for (const Cited& c : cited)
        ids.push_back(c.id);
    return ids;
}

// The record IDs scanned with the default citation format 0: each record of the database by
// its number, shown and kept in the manager's own texts, and `rest` after them.
inline void ExpectRecordIdsCited(const std::vector<Cited>& cited, const std::string& database,
                                 const std::string& shown, const std::string& rest)
{
    EXPECT_EQ(Ids(cited), kRecordIdsCited);
    for (const Cited& c : cited) {
        EXPECT_EQ(c.database, database);
        const size_t hash = c.temporary.find('#');
        EXPECT_EQ(hash == std::string::npos ? c.temporary : c.temporary.substr(hash), "#" + std::to_string(c.id));
    }
    EXPECT_EQ(shown,
              "Knuth {Knuth, 1974 #7}{Knuth, 1974 #8}{Parnas, 1972 #19} and "
              "{Institute of Electrical and Electronics Engineers, 1985 #39} then "
              "{O'Neil, 2016 #40}{G\xf6" "del, 1931 #42}." + rest);
}

// Revert to Original Text wrote each citation back between the delimiters: format 0 as the
// manager's temporary text, format 1 as its record part.
inline void ExpectReverted(const std::string& shown, const std::vector<Cited>& before, int format,
                           const std::string& l, const std::string& r)
{
    for (const Cited& c : before) {
        const std::string text = format == 0 ? c.temporary : "#" + std::to_string(c.id);
        EXPECT_NE(shown.find(l + text + r), std::string::npos) << shown;
    }
}

}  // namespace roundtrip
