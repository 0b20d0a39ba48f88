// Bibliographic dates read from free text.
#include <gtest/gtest.h>

#include "parsed_date.h"

#include <ostream>
#include <string>

namespace {

// One side of a parsed date, gathered from the separate members of CParsedDate so that a single
// comparison covers it.
struct Ymd {
    // Zero stands for a part the text does not give. The suffix counts letters from a = 1, so
    // "1990b" has suffix 2.
    int year = 0, month = 0, day = 0, suffix = 0, era = 0;
    bool operator==(const Ymd&) const = default;
};
// The test framework prints values with this operator when a comparison fails; without it the
// message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Ymd& d)
{
    return os << d.year << "-" << d.month << "-" << d.day << " suffix " << d.suffix << " era " << d.era;
}

struct DateCase {
    const char* text;
    Ymd start;
    Ymd end;  // year -1: equal to the start
    // 1 for a range, which includes a lone season, since "Spring 1990" runs from month 3 to month
    // 6. A range that runs backwards, such as "1995-1990", gives 0 and an empty end.
    int range = 0;
};
std::ostream& operator<<(std::ostream& os, const DateCase& c) { return os << '"' << c.text << '"'; }

constexpr int AD = CParsedDate::eraAD;
constexpr int BC = CParsedDate::eraBC;
// Marks an end equal to the start. It has to differ from an empty Ymd, because some cases really
// expect an end of all zeros.
constexpr Ymd same{-1};

class DateParser : public testing::TestWithParam<DateCase> {};

TEST_P(DateParser, ReadsTheDates)
{
    const DateCase& c = GetParam();
    // The constructor does the parsing, so the members can be read straight away.
    const CParsedDate d(c.text);
    const Ymd start{d.m_startYear, d.m_startMonth, d.m_startDay, d.m_startSuffix, d.m_startEra};
    const Ymd end{d.m_endYear, d.m_endMonth, d.m_endDay, d.m_endSuffix, d.m_endEra};
    EXPECT_EQ(start, c.start);
    // For "May 1990" the marker makes the test expect 1990-5 on both sides; for "1990-92" the end
    // is compared with its own value, 1992.
    EXPECT_EQ(end, c.end.year == -1 ? c.start : c.end);
    EXPECT_EQ(d.m_range, c.range);
}

// In a numeric date the month comes first unless the number is too large: "12/3/1990" is 3
// December, "25/12/1990" is 25 December. Two-digit years fall in the 1900s unless an era follows,
// so "90 BC" stays 90. An end month without a day gets its last day, as in "May-June 1990", which
// ends on 30 June. An end that lacks a year and would fall before the start moves on a year: "Nov
// 1990 - Feb" ends in February 1991.
INSTANTIATE_TEST_SUITE_P(Cases, DateParser, testing::Values(
    // The special words, whole text only, in any case.
    DateCase{"In Press", {32767}, {32767}},
    DateCase{"iN pRESS", {32767}, {32767}},
    DateCase{"Forthcoming", {32766}, {32766}},
    DateCase{"SUBMITTED", {32765}, {32765}},
    DateCase{"unpublished", {32764}, {32764}},
    DateCase{"In Press 1990", {1990}, same},
    DateCase{"", {}, {}},
    // Written forms of single dates.
    DateCase{"1990", {1990}, same},
    DateCase{"May 1990", {1990, 5}, same},
    DateCase{"5 May 1990", {1990, 5, 5}, same},
    DateCase{"May 5, 1990", {1990, 5, 5}, same},
    DateCase{"5th May, 1990", {1990, 5, 5}, same},
    DateCase{"Sept. 21st 1990", {1990, 9, 21}, same},
    DateCase{"dec 1990", {1990, 12}, same},
    DateCase{"12/3/1990", {1990, 12, 3}, same},
    DateCase{"12.3.1990", {1990, 12, 3}, same},
    DateCase{"25/12/1990", {1990, 12, 25}, same},
    DateCase{"XII 1990", {1990, 12}, same},
    DateCase{"12 iv 1990", {1990, 4, 12}, same},
    DateCase{"900512", {1990, 5, 12}, same},
    DateCase{"1990-05-12", {1990, 5, 12}, same},
    DateCase{"1990 May", {1990, 5}, same},
    // Two-digit years, unknown digits, suffix letters, circa.
    DateCase{"90", {1990}, same},
    DateCase{"May 90", {1990, 5}, same},
    DateCase{"199?", {1990}, same},
    DateCase{"19??", {1900}, same},
    DateCase{"1990?", {1990}, same},
    DateCase{"c1850", {1850}, same},
    DateCase{"c1850?", {1850}, same},
    DateCase{"circa1850", {1850}, same},
    DateCase{"ca. 1850", {1850}, same},
    DateCase{"1990a", {1990, 0, 0, 1}, same},
    DateCase{"1990b", {1990, 0, 0, 2}, same},
    DateCase{"1990c", {1990, 0, 0, 3}, same},
    // Eras.
    DateCase{"500 BC", {500, 0, 0, 0, BC}, same},
    DateCase{"500 B.C.", {500, 0, 0, 0, BC}, same},
    DateCase{"500BC", {500, 0, 0, 3, BC}, same},
    DateCase{"BC 500", {500, 0, 0, 0, BC}, same},
    DateCase{"100 AD", {100, 0, 0, 0, AD}, same},
    DateCase{"100 A.D.", {100, 0, 0, 0, AD}, same},
    DateCase{"A.D. 100", {100}, same},  // the era word must stand next to the year
    DateCase{"1990AD", {1990, 0, 0, 4, AD}, same},
    DateCase{"90 BC", {90, 0, 0, 0, BC}, same},
    DateCase{"1 AD", {0, 1}, same},
    DateCase{"400 BCE", {400, 0, 0, 0, BC}, same},
    DateCase{"2019 CE", {2019, 0, 0, 0, AD}, same},
    DateCase{"90 BCE", {90, 0, 0, 0, BC}, same},
    // Seasons.
    DateCase{"Spring 1990", {1990, 3}, {1990, 6}, 1},
    DateCase{"Summer 1990", {1990, 6}, {1990, 9}, 1},
    DateCase{"Fall 1990", {1990, 9}, {1990, 12}, 1},
    DateCase{"Autumn 1990", {1990, 9}, {1990, 12}, 1},
    DateCase{"Winter 1990", {1990, 12}, {1991, 3}, 1},
    DateCase{"Win. 1990", {1990, 12}, {1991, 3}, 1},
    DateCase{"Spring 1991", {1991, 3}, {1991, 6}, 1},
    DateCase{"Spring 500 BC", {500, 3, 0, 0, BC}, {500, 6, 0, 0, BC}, 1},  // the end stays BC
    DateCase{"Spring-Summer 1990", {1990, 3}, {1990, 9}, 1},
    DateCase{"Fall 1990 - Winter", {1990, 9}, {1991, 3}, 1},
    // Ranges and texts that are not ranges.
    DateCase{"1990-1995", {1990}, {1995}, 1},
    DateCase{"1990 - 1995", {1990}, {1995}, 1},
    DateCase{"1990 / 1995", {1990}, {1995}, 1},
    DateCase{"1990/1995", {1990}, {1995}, 1},
    DateCase{"1990. - 1995", {1990}, {1995}, 1},
    DateCase{"1990 -1995", {1990}, {1995}, 1},
    DateCase{"1990-92", {1990}, {1992}, 1},
    DateCase{"1990- 1995", {1990}, same},
    DateCase{"1990--1995", {1990}, same},
    DateCase{"1990, 1995", {1990}, same},
    DateCase{"1990 1995", {1990}, same},
    DateCase{"1990-", {1990}, {32767}, 1},
    DateCase{"May 1990-", {1990, 5}, {32767}, 1},
    DateCase{"5/6/1990 - 7/8/1991", {1990, 5, 6}, {1991, 7, 8}, 1},
    // Numbers resolve in token order (month first); an end before the start moves a year on.
    DateCase{"12/3/1990 - 14/3/1990", {1990, 12, 3}, {1991, 3, 14}, 1},
    DateCase{"Nov 1990 - Feb", {1990, 11}, {1991, 2, 28}, 1},
    DateCase{"May-June 1990", {1990, 5}, {1990, 6, 30}, 1},
    DateCase{"May 15-20, 1990", {1990, 5, 15}, {1990, 5, 20}, 1},
    DateCase{"1995-1990", {1995}, {0}, 0},
    DateCase{"June - May 1990", {1990, 6}, {1991, 5, 31}, 1},
    DateCase{"100 BC - 50 BC", {100, 0, 0, 0, BC}, same},
    // A range keeps the era written once at its end; BC years count down.
    DateCase{"301-281 BC", {301, 0, 0, 0, BC}, {281, 0, 0, 0, BC}, 1},
    DateCase{"90-85 BCE", {90, 0, 0, 0, BC}, {85, 0, 0, 0, BC}, 1},
    DateCase{"281-301 BC", {281, 0, 0, 0, BC}, {0, 0, 0, 0, BC}, 0},
    DateCase{"1990-1995 AD", {1990, 0, 0, 0, AD}, {1995, 0, 0, 0, AD}, 1},
    // The year a side lacks comes from the other with its era.
    DateCase{"March 5-8 90 BC", {90, 3, 5, 0, BC}, {90, 3, 8, 0, BC}, 1},
    DateCase{"May-June 90 BC", {90, 5, 0, 0, BC}, {90, 6, 30, 0, BC}, 1},
    // En and em dashes split ranges as a hyphen does.
    DateCase{"March 25\x96" "26, 1996", {1996, 3, 25}, {1996, 3, 26}, 1},
    DateCase{"1990 \x97 1995", {1990}, {1995}, 1},
    DateCase{"1990\x96\x96" "1995", {1990}, same},
    // Brackets and the copyright sign around a year are not part of it.
    DateCase{"[2019] \xA9" "2019", {2019}, same},
    DateCase{"\xA9" "2019", {2019}, same},
    DateCase{"[1990]-[1995]", {1990}, {1995}, 1},
    DateCase{"May [1990]", {1990, 5}, same},
    DateCase{"May[1990]", {1990, 5}, same},
    DateCase{"5 May\xA9" "1990", {1990, 5, 5}, same},
    // No date at all.
    DateCase{"-1990", {}, {}},
    DateCase{"n.d.", {}, {}},
    DateCase{"no date", {}, {}},
    DateCase{"1234567", {}, {}}));

// Covers the upper limits of year and suffix. A value that is too large is cut to the limit, not
// wrapped or rejected.
TEST(DateParserBounds, EveryValueStaysInItsField)
{
    // Values that would not fit the date key's fields are clamped into them.
    struct Case {
        const char* text;
        int year, suffix;
    } cases[] = {
        {"99999", CParsedDate::yearLargest, 0},
        {"999999 BC", CParsedDate::yearLargest, 0},
        {"c99999", CParsedDate::yearLargest, 0},
        {"999??", CParsedDate::yearLargest, 0},
        {"32767", CParsedDate::yearLargest, 0},
        {"1990z", 1990, CParsedDate::suffixLargest},
        {"1990\xE9", 1990, CParsedDate::suffixLargest},
    };
    for (const Case& c : cases) {
        const CParsedDate d(c.text);
        EXPECT_EQ(d.m_startYear, c.year) << c.text;
        EXPECT_EQ(d.m_startSuffix, c.suffix) << c.text;
    }
}

TEST(DateParserBounds, BadInputGivesADateWithoutCrashing)
{
    const char* odd[] = {"-", "?", "??", "??????", "/ / /", "- - - - - -", "1-2-3-4-5-6-7-8-9-10-11-12",
                         "\x81\xFF\xA0\xE9", "a b c d e f g", "C", "BC", "1 2 3 4 5", "Spring", "Winter -"};
    // What these texts mean is left open. The loop only requires that parsing returns and that the
    // checked parts stay within their upper limits.
    for (const char* text : odd) {
        const CParsedDate d(text);
        EXPECT_LE(d.m_startMonth, 12) << text;
        EXPECT_LE(d.m_endMonth, 12) << text;
        EXPECT_LE(d.m_startDay, 31) << text;
        EXPECT_LE(d.m_endDay, 31) << text;
        EXPECT_LE(d.m_startSuffix, 15) << text;
        EXPECT_LE(d.m_startEra, 2) << text;
    }
    // Texts made of the parser's own alphabet, at random but repeatably.
    const char alphabet[] = "0123456789?" "?--//..  ,'`_ABCDJMNOSTUWXIVabcdeinprs\xE9\xFF";
    // The fixed seed gives the same 20000 texts on every run, so a failure can be repeated. The
    // alphabet above is split between its two question marks, which keeps them from forming a
    // trigraph with the hyphen that follows.
    unsigned seed = 1;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Unsigned arithmetic wraps by definition, so overflow is harmless here. The first step
        // turns 1 into 1103527590.
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a few
        // steps. Lengths run from 0 to 23; the first is 16838 % 24 = 14.
        const int n = int((seed >> 16) % 24);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The -1 leaves out the terminating NUL, which would otherwise cut the text short at
            // c_str().
            text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        const CParsedDate d(text.c_str());
        // ASSERT stops at the first bad text and prints it, where EXPECT could repeat the failure
        // thousands of times.
        ASSERT_LE(d.m_startMonth, 12) << text;
        ASSERT_LE(d.m_endMonth, 12) << text;
        ASSERT_LE(d.m_startDay, 31) << text;
        ASSERT_LE(d.m_endDay, 31) << text;
        ASSERT_LE(d.m_startSuffix, 15) << text;
        ASSERT_LE(d.m_endSuffix, 15) << text;
        ASSERT_LE(d.m_startEra, 2) << text;
        ASSERT_LE(d.m_endEra, 2) << text;
        ASSERT_LE(d.m_startYear, CParsedDate::yearLargest) << text;
        // The end year has its own, higher limit, because an open range such as "1990-" ends at
        // 32767, the year used for In Press.
        ASSERT_LE(d.m_endYear, CParsedDate::yearInPress) << text;
        ASSERT_TRUE(d.m_range == 0 || d.m_range == 1) << text;
    }

    // A long text: only its first 255 characters are read.
    std::string longText = "1990";
    // The blanks push the hyphen to position 5004, far beyond what is read. With a single blank
    // the same text would be a range ending in 1995.
    longText += std::string(5000, ' ');
    longText += "- 1995";
    const CParsedDate d(longText.c_str());
    EXPECT_EQ(d.m_startYear, 1990);
    EXPECT_EQ(d.m_range, 0);

    // Parse reads only the length it is given.
    CParsedDate cut;
    // Four characters cover only "1990". Reading further would find the hyphen and make this a
    // range.
    cut.Parse("1990-1995", 4);
    EXPECT_EQ(cut.m_startYear, 1990);
    EXPECT_EQ(cut.m_range, 0);
    // The object still holds 1990 from the call before. A length of 0 must bring the year back to
    // 0, so Parse cannot simply return early and keep old values.
    cut.Parse("1990", 0);
    EXPECT_EQ(cut.m_startYear, 0);
}

}  // namespace
