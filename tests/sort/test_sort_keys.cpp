// The match list's four column keys and the lead-byte text they are made from.
#include <gtest/gtest.h>

#include "language_sort.h"
#include "sort_keys.h"

#include <string>
#include <vector>

namespace {

using Builder = int (*)(char*, const CSortColumnText&, int);

// Passes single-byte text through a column builder and checks the returned length, which counts
// the terminator: a key of 20 digits returns 21.
std::string KeyOf(Builder build, const std::string& text, int size = matchListKeySize)
{
    std::vector<char> buffer(size_t(size) + 8, '\x7E');
    const CSortColumnText column(text.c_str(), int(text.size()));
    const int length = build(buffer.data() + 4, column, size);
    const std::string key(buffer.data() + 4);
    EXPECT_EQ(length, int(key.size()) + 1) << text;
    return key;
}

// The General key (flags 2) of lead-byte text.
std::string TextKey(const char* leadByteText)
{
    char key[matchListKeySize];
    // The result is copied into the returned string before the local buffer goes away. The input
    // must already be in lead-byte form, while KeyOf takes raw bytes, so expected texts write 0xED
    // as "\x81\xED".
    return MatchListSortLanguage().MakeSortKey(key, sizeof key, leadByteText, CLanguageSort::noCase);
}

struct OrderCase {
    Builder build;
    std::vector<std::string> ascending;
};

class ColumnOrder : public testing::TestWithParam<OrderCase> {};

// std::string compares chars as unsigned bytes, the same order strcmp gives for these keys.
TEST_P(ColumnOrder, KeysSortRecordsInOrder)
{
    const OrderCase& c = GetParam();
    for (size_t i = 0; i + 1 < c.ascending.size(); ++i)
        EXPECT_LT(KeyOf(c.build, c.ascending[i]), KeyOf(c.build, c.ascending[i + 1]))
            << '"' << c.ascending[i] << "\" before \"" << c.ascending[i + 1] << '"';
}

// Padding to 20 digits puts "12" before "100", and IDs with letters follow because 'A' is above
// '9'. In the dates, a missing month or day counts as zero, so "May 1990" comes before "5 May
// 1990". A year with a letter comes after that year's months.
INSTANTIATE_TEST_SUITE_P(Columns, ColumnOrder, testing::Values(
    OrderCase{MakeRefIdSortKey, {"", "7", "12", "100", "99999999999999999999", "A12", "B"}},
    OrderCase{MakeAuthorSortKey, {"Smith, J.", "Smith, John", "Smith, John; Adams, A.", "Smithson, A."}},
    OrderCase{MakeAuthorSortKey, {"de la Cruz, M.", "Delacroix, E.", "van der Berg, A.", "Vanderbilt, C."}},
    OrderCase{MakeAuthorSortKey, {"=The Royal Society", "The Beatles"}},
    OrderCase{MakeAuthorSortKey, {"M\xFCller, K.", "Mullins, P.", "\xD8stergaard, B."}},
    OrderCase{MakeTitleSortKey, {"An Apple a Day", "The Art of War", "Being and Time", "A Brief History"}},
    OrderCase{MakeDateSortKey, {"500 BC", "100 BC", "10 BC", "100 AD", "1990", "1990-1995", "May 1990",
                                "5 May 1990", "6 May 1990", "Jun 1990", "1990a", "1991", "Spring 1991",
                                "Unpublished", "Submitted", "Forthcoming", "In Press", "no date"}}));

// Text made only of digits is padded with zeros on the left to 20 places; longer numbers keep all
// their digits. Anything else, even a trailing blank as in "12 ", is sorted as text.
TEST(SortKeys, RefIds)
{
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, ""), "00000000000000000000");
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, "7"), "00000000000000000007");
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, "123456789012345678901234"), "123456789012345678901234");
    // The padded number is cut from the right, so at this size the significant digits are lost and
    // only eight leading zeros remain.
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, "123", 9), "00000000");
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, "A12"), TextKey("A12"));
    EXPECT_EQ(KeyOf(MakeRefIdSortKey, "12 "), TextKey("12 "));
}

// The key is made from the words joined by single blanks, with punctuation gone and at most one
// article dropped from the front. Beginnings of "the" count as articles too, which is why "T. S.
// Eliot" sorts as "S Eliot". A no-break space (0xA0) belongs to its word and does not separate
// words.
TEST(SortKeys, TitlesLoseOneLeadingEnglishArticle)
{
    const std::pair<const char*, const char*> cases[] = {
        {"The Art of War", "Art of War"},
        {"the art of war", "Art of War"},
        {"A", ""},
        {"Th Elements", "Elements"},
        {"An Introduction", "Introduction"},
        {"T. S. Eliot", "S Eliot"},
        {"A The Art", "The Art"},
        {"Theory of Games", "Theory of Games"},
        {"Andromeda", "Andromeda"},
        {"\"The\" Art!  of -- War...", "Art of War"},
        {"Le Monde", "Le Monde"},
        {"Die Zeit", "Die Zeit"},
        {"El Pa\xEDs", "El Pa\x81\xEDs"},
        {"Les Mis\xE9rables", "Les Mis\x81\xE9rables"},
        {"Un Chien", "Un Chien"},
        {"\xC9tudes \xA0sur", "\x81\xC9tudes \x81\xA0sur"},
    };
    for (const auto& [title, sortsAs] : cases)
        EXPECT_EQ(KeyOf(MakeTitleSortKey, title), TextKey(sortsAs)) << title;
}

// Names are split at semicolons, line breaks and double slashes and joined with 0x01, which is
// lower than a blank; a single slash inside a name does not split it. The article is dropped only
// after "=". A name that consists of nothing but an article still leaves its separator, as in
// "=The; Smith", whereas leading semicolons leave none.
TEST(SortKeys, AuthorsByNameWithTheirWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"=The Royal Society", "Royal Society"},
        {"The Beatles", "The Beatles"},
        {"=Royal Society, The", "Royal Society The"},
        {"Smith, J.; Jones, K.", "Smith J\x01Jones K"},
        {"Smith, J.\r\nJones, K.", "Smith J\x01Jones K"},
        {"Smith, J.//Jones, K.", "Smith J\x01Jones K"},
        {"Smith, J. / Jones, K.", "Smith J Jones K"},
        {";; Smith ;;", "Smith"},
        {"van der Berg, A.; de la Cruz, M.", "van der Berg A\x01" "de la Cruz M"},
        {"O'Brien, P.", "O Brien P"},
        {"=A", ""},
        {"=The; Smith", "\x01Smith"},
        {"", ""},
    };
    for (const auto& [authors, sortsAs] : cases)
        EXPECT_EQ(KeyOf(MakeAuthorSortKey, authors), TextKey(sortsAs)) << authors;
}

// Each date takes eight hex digits: four for the year, two for the month and two for the day. AD
// years add 0x8000, so 1990 (0x7C6) becomes 87C6. BC years count down from 7FFF, so 500 BC gives
// 7E0B and earlier years sort first. A range appends its end date: winter 1990 runs from 0C00 of
// 87C6 to 0300 of 87C7, and an open range ends in FFFF0000.
TEST(SortKeys, DatesAsPackedHexDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1990", "87C60000"},
        {"May 1990", "87C60500"},
        {"5 May 1990", "87C60505"},
        {"1990a", "87C61000"},
        {"1990-1995", "87C6000087CB0000"},
        {"Winter 1990", "87C60C0087C70300"},
        {"1990-", "87C60000FFFF0000"},
        {"500 BC", "7E0B0000"},
        {"100 AD", "80640000"},
        {"1990=1991", "87C60000"},
        {"In Press", "FFFF0000"},
        {"Unpublished", "FFFC0000"},
        {"99999", "FFFB0000"},
        {"1990z", "87C6F000"},
    };
    for (const auto& [date, key] : cases)
        EXPECT_EQ(KeyOf(MakeDateSortKey, date), key) << date;
    // Nine bytes hold the first date and the terminator, so the end of the range is lost.
    EXPECT_EQ(KeyOf(MakeDateSortKey, "1990-1995", 9), "87C60000");
    EXPECT_EQ(KeyOf(MakeDateSortKey, "1990", 5), "87C6");
    // Without a date the whole column sorts as a title.
    EXPECT_EQ(KeyOf(MakeDateSortKey, "1 AD"), KeyOf(MakeTitleSortKey, "1 AD"));
    // Text after "=" is ignored when a date was found, as in "1990=1991", but here the whole
    // column is used and the x stays in the key.
    EXPECT_EQ(KeyOf(MakeDateSortKey, "n.d. =x"), TextKey("n d x"));
    EXPECT_EQ(KeyOf(MakeDateSortKey, "The Date"), TextKey("Date"));
}

// The match list picks a builder by column number, so the table's order must agree with the column
// constants. The expected keys made by TextKey also depend on the language being General.
TEST(SortKeys, BuilderTableByColumn)
{
    EXPECT_EQ(sortKeyBuilders[sortColumnRefId], &MakeRefIdSortKey);
    EXPECT_EQ(sortKeyBuilders[sortColumnAuthor], &MakeAuthorSortKey);
    EXPECT_EQ(sortKeyBuilders[sortColumnTitle], &MakeTitleSortKey);
    EXPECT_EQ(sortKeyBuilders[sortColumnDate], &MakeDateSortKey);
    EXPECT_EQ(MatchListSortLanguage().GetLanguage(), CLanguageSort::languageGeneral);
}

// A Symbol face decides the byte for kinds 0 and 1, whatever its letter case. Otherwise kind 0
// goes by the Windows character set, such as 204 for Russian. Kind 1 maps 0 to 0x82 and 1 to 31
// onto 0xB0 to 0xCE, that is 0xB0 + charset - 1. Values without a mapping give 0xFF, and a null
// face is accepted.
TEST(LeadByteText, RunLeadBytes)
{
    struct Case {
        BYTE kind, charset;
        const char* face;
        BYTE lead;
    } cases[] = {
        {0, 0, "", 0x81}, {0, 1, "Arial", 0x81}, {0, 2, "Wingdings", 0x83}, {0, 0, "symbol", 0x83},
        {1, 0, "SYMBOL", 0x83}, {0, 128, "", 0x90}, {0, 129, "", 0x91}, {0, 134, "", 0x92},
        {0, 136, "", 0x93}, {0, 161, "", 0x94}, {0, 162, "", 0x95}, {0, 177, "", 0x96},
        {0, 178, "", 0x97}, {0, 186, "", 0x98}, {0, 204, "", 0x99}, {0, 222, "", 0x9A},
        {0, 238, "", 0x9B}, {0, 77, "", 0xFF}, {0, 255, "", 0xFF}, {1, 0, "", 0x82},
        {1, 1, "", 0xB0}, {1, 31, "", 0xCE}, {1, 32, "", 0xFF}, {2, 0, "", 0xFF}, {0, 0, nullptr, 0x81},
    };
    // The casts make a failure print numbers, since BYTE would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(GetRunLeadByte(c.kind, c.charset, c.face), c.lead) << int(c.kind) << "/" << int(c.charset);
}

TEST(LeadByteText, RunsNameTheCharacterSets)
{
    const char text[] = "ab\xE9" "cd" "e\xF0" "fgh";
    // The runs cover 3 + 2 + 2 + 1 = 8 of the ten characters, so g and h are left out. ASCII
    // characters get a lead byte only in the Symbol run.
    const CSortRun runs[] = {{3, 0x81}, {2, 0x83}, {2, 0x99}, {1, 0xFF}};
    char out[64];
    StyledTextToLeadByteText(out, sizeof out, CSortColumnText(text, 10, runs, 4));
    // The Symbol run prefixes every character; characters no run covers are left out.
    EXPECT_STREQ(out, "ab\x81\xE9\x83" "c\x83" "de\x99\xF0" "f");

    // Stops with fewer than three bytes left; a pair is never split.
    StyledTextToLeadByteText(out, 6, CSortColumnText(text, 10, runs, 4));
    // With six bytes, a, b and the pair for 0xE9 use four. The two that remain could not hold
    // another pair and the terminator, so copying ends there.
    EXPECT_STREQ(out, "ab\x81\xE9");
    StyledTextToLeadByteText(out, 1, CSortColumnText(text, 10, runs, 4));
    EXPECT_STREQ(out, "");
    // Run lengths that do not fit the text.
    const CSortRun bad[] = {{-5, 0x81}, {100, 0x83}};
    // The negative run covers nothing and the run of 100 is limited to the two characters there
    // are.
    StyledTextToLeadByteText(out, sizeof out, CSortColumnText("xy", 2, bad, 2));
    EXPECT_STREQ(out, "\x83x\x83y");
    StyledTextToLeadByteText(out, sizeof out, CSortColumnText("xy", 2, nullptr, 0));
    EXPECT_STREQ(out, "");
    // Text given without runs is treated as Windows-1252 throughout, unlike the null run list
    // above, which covers no characters.
    StyledTextToLeadByteText(out, sizeof out, CSortColumnText("x\xE9"));
    EXPECT_STREQ(out, "x\x81\xE9");
    // A Symbol face gives Symbol keys.
    const CSortRun symbol[] = {{2, GetRunLeadByte(0, 0, "Symbol")}};
    std::vector<char> key(matchListKeySize);
    // Symbol characters keep their lead bytes and small letters in the key, even though the
    // builder ignores case for ordinary text.
    MakeTitleSortKey(key.data(), CSortColumnText("ab", 2, symbol, 1), matchListKeySize);
    EXPECT_STREQ(key.data(), "\x83" "a\x83" "b");
}

// Both scanners return byte offsets into lead-byte text, with end one past the last byte. In the
// fifth word case three pairs and a t make seven bytes. When nothing is found, start and end meet
// at the end of the text.
TEST(LeadByteText, Scanners)
{
    struct WordCase {
        const char* text;
        int start, end;
    } words[] = {
        {"  abc def", 2, 5}, {"", 0, 0}, {"...", 3, 3}, {"a1b2-c", 0, 4}, {"\x81\xA0\x81\xE9t\x81\xE9 x", 0, 7},
        {"\x81\xD7x", 2, 3}, {"\x99\xC0\x99\xC1 z", 0, 4}, {"\x83" "a\x83" "-", 0, 2}, {"\x82\xF0\x82\x8E", 2, 4},
    };
    for (const WordCase& c : words) {
        // -1 is not a valid offset, so an output that was never written fails the checks.
        int start = -1, end = -1;
        NextWord(c.text, start, end);
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    // Leading blanks, slashes and semicolons are skipped, and the end lies at the next separator.
    // The first case therefore ends at 15 and includes the blank before the semicolon. The
    // separators in the last case are Symbol characters, marked by 0x83, and don't split the name
    // until the plain semicolon at 6.
    struct NameCase {
        const char* text;
        int start, end;
    } names[] = {
        {" / ; Smith, J. ; Jones", 5, 15}, {"Smith//Jones", 0, 5}, {"Smith/Jones", 0, 11},
        {"Smith\r\nJones", 0, 5}, {"", 0, 0}, {"\x83;\x83/\x83/;", 0, 6},
    };
    for (const NameCase& c : names) {
        int start = -1, end = -1;
        NextNameSegment(c.text, start, end);
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    const std::pair<const char*, BOOL> articles[] = {
        {"a", TRUE}, {"A", TRUE}, {"an", TRUE}, {"AN", TRUE}, {"the", TRUE}, {"The", TRUE}, {"t", TRUE},
        {"th", TRUE}, {"then", FALSE}, {"ant", FALSE}, {"le", FALSE}, {"die", FALSE}, {"el", FALSE}, {"", FALSE},
    };
    // The length is passed separately, so a word can be tested in place inside a longer text.
    for (const auto& [word, isArticle] : articles)
        EXPECT_EQ(IsLeadingArticle(word, int(strlen(word))), isArticle) << word;
    // A lead byte at the very end moves on by one, not two, so the terminator is never stepped
    // over.
    EXPECT_STREQ(NextChar("\x81"), "");
    EXPECT_STREQ(NextChar(""), "");
}

// Gives each builder texts it was not made for and checks that it writes only inside its buffer
// and returns the key length with the terminator.
TEST(SortKeys, BadColumnsGiveKeysInsideTheBuffer)
{
    std::string longText;
    for (int i = 0; i < 4000; ++i)
        longText += "Ab\xE9\xFF, ;/"[i % 8];
    // The text "a\0b" is built with an explicit length, so the column is longer than strlen would
    // report.
    const std::string texts[] = {"", " ", "!!!???...;;;///", longText, std::string(300, '9'),
                                 std::string(3000, 'x') + "=1990", "\x80\x81\x82\xFF\xA0\xE9\xDF",
                                 std::string("a\0b", 3), "=The", "//;;\r\n", "1990-1995-2000"};
    for (Builder build : sortKeyBuilders) {
        for (const std::string& text : texts) {
            // Sizes 9, 17 and 21 just hold one date, a date range and a 20-digit ID with the
            // terminator; 8, 16 and 20 are one byte too small for them.
            for (int size : {1, 2, 3, 4, 5, 8, 9, 16, 17, 20, 21, 64, 128}) {
                std::vector<char> buffer(size_t(size) + 32, '\x7E');
                const CSortColumnText column(text.data(), int(text.size()));
                const int length = build(buffer.data() + 16, column, size);
                for (int g = 0; g < 16; ++g) {
                    ASSERT_EQ(buffer[size_t(g)], '\x7E') << size;
                    ASSERT_EQ(buffer[size_t(16 + size + g)], '\x7E') << size << " " << text.substr(0, 20);
                }
                // Even an empty key has its terminator, so the smallest length is 1, which is also
                // all that a one-byte buffer can hold.
                ASSERT_GE(length, 1);
                ASSERT_LE(length, size);
                ASSERT_EQ(length, int(strlen(buffer.data() + 16)) + 1);
            }
        }
    }
}

}  // namespace
