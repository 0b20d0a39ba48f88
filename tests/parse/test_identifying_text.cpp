// Identifying text taken apart into terms and modifiers.
#include <gtest/gtest.h>

#include "delimited_text.h"
#include "identifying_text.h"

#include <string>
#include <vector>

namespace {

// A text and what it should parse into. The defaults describe a text without modifiers, so a case
// lists only the members up to the last one that differs.
struct SpecCase {
    const char* text;
    std::vector<std::string> terms;
    // Repeated modifiers append: /pt "a" followed by /pt "b" gives "ab". Without a quoted text
    // after it, /pt sets nothing and "pt" becomes an ordinary term.
    const char* pt = "";
    const char* ft = "";
    // Set by /d anywhere or by # as the very first character; h works the same way with /h and %.
    // Only one leading sign counts, so "#%Smith" sets d and keeps "%Smith" as the term.
    int d = 0;
    int h = 0;
    // Index of the term marked by /id, or -1 for none. The mark falls on the last finished term:
    // "1990 /id" gives 0, but in "Smith 123/id" the 123 is still being read, so Smith is marked.
    // In "123/id" no term is finished, and the value stays -1.
    int recordId = -1;
};

std::vector<std::string> Terms(const CCitationSpec& spec)
{
    std::vector<std::string> out;
    for (const CString& t : spec.m_terms)
        out.push_back(t.str());
    return out;
}

class IdentifyingText : public testing::TestWithParam<SpecCase> {};

TEST_P(IdentifyingText, GivesTermsAndModifiers)
{
    const SpecCase& c = GetParam();
    // A new spec for each case, because the parser adds to what it is given. The expected defaults
    // are thus also the state of a fresh spec.
    CCitationSpec spec;
    ParseIdentifyingText(c.text, spec);
    EXPECT_EQ(Terms(spec), c.terms);
    EXPECT_EQ(spec.m_ptText, c.pt);
    EXPECT_EQ(spec.m_ftText, c.ft);
    EXPECT_EQ(spec.m_dFlag, c.d);
    EXPECT_EQ(spec.m_hFlag, c.h);
    EXPECT_EQ(spec.m_recordIdTerm, c.recordId);
}

// Blanks, commas and ampersands separate terms, and runs of them give no empty terms. "and" is
// dropped only with a blank before it and another word after it, and "et al." only with its full
// stop. Double quotes hold a term together, while single quotes do so only after /pt and /ft. A
// doubled slash stands for one literal slash.
INSTANTIATE_TEST_SUITE_P(Cases, IdentifyingText, testing::Values(
    SpecCase{"", {}},
    SpecCase{"Smith, Jones & Brown 1990", {"Smith", "Jones", "Brown", "1990"}},
    SpecCase{"Smith  ,, && Jones", {"Smith", "Jones"}},
    SpecCase{"Smith AND Jones", {"Smith", "Jones"}},
    SpecCase{"Smith aNd Jones", {"Smith", "Jones"}},
    SpecCase{"Smith AND", {"Smith", "AND"}},
    SpecCase{"Smith,AND Jones", {"Smith", "AND", "Jones"}},
    SpecCase{"AND Jones", {"AND", "Jones"}},
    SpecCase{"Smith ANDERSON", {"Smith", "ANDERSON"}},
    SpecCase{"Smith et al. 1990", {"Smith", "1990"}},
    SpecCase{"Smith Et Al.1990", {"Smith", "1990"}},
    SpecCase{"Smith et al 1990", {"Smith", "et", "al", "1990"}},
    SpecCase{"Smith et al.", {"Smith"}},
    SpecCase{"Smith et al", {"Smith", "et", "al"}},
    SpecCase{"\"de la Cruz\" 1990", {"de la Cruz", "1990"}},
    SpecCase{"\x93" "de la Cruz, a/b\x94 1990", {"de la Cruz, a/b", "1990"}},
    SpecCase{"\"de la\"Cruz 1990", {"de laCruz", "1990"}},
    SpecCase{"\x84" "de la Cruz\x93 1990", {"de la Cruz", "1990"}},
    SpecCase{"\x84Marker\x93 Jolis", {"Marker", "Jolis"}},
    SpecCase{"O\"Brien", {"O\"Brien"}},
    SpecCase{"'van der Berg'", {"'van", "der", "Berg'"}},
    SpecCase{"\x91van der\x92", {"\x91van", "der\x92"}},
    SpecCase{"Smith \"de la Cruz", {"Smith", "de la Cruz"}},
    SpecCase{"a//b", {"a/b"}},
    SpecCase{"Smith/", {"Smith"}},
    SpecCase{"Smith/hJones", {"SmithJones"}, "", "", 0, 1},
    SpecCase{"#Smith", {"Smith"}, "", "", 1, 0},
    SpecCase{"%Smith", {"Smith"}, "", "", 0, 1},
    SpecCase{"#%Smith", {"%Smith"}, "", "", 1, 0},
    SpecCase{"Smith #5", {"Smith", "#5"}},
    SpecCase{"Smith /pt \"see also\" /ft 'p. 5' /d /h", {"Smith"}, "see also", "p. 5", 1, 1},
    SpecCase{"Smith /PT \x93see\x94 /Ft \x91p. 5\x92", {"Smith"}, "see", "p. 5"},
    SpecCase{"Smith /pt \x84siehe auch\x93 /ft \x82S. 5\x91", {"Smith"}, "siehe auch", "S. 5"},
    SpecCase{"Smith /pt \"see", {"Smith"}, "see"},
    SpecCase{"/pt \"a\" /pt \"b\" /ft 'c' /ft \"d\"", {}, "ab", "cd"},
    SpecCase{"Smith /pt see", {"Smith", "pt", "see"}},
    SpecCase{"Smith /pt", {"Smith", "pt"}},
    SpecCase{"Smith /dx", {"Smith", "x"}, "", "", 1, 0},
    SpecCase{"Smith /q", {"Smith", "q"}},
    SpecCase{"Smith /i", {"Smith", "i"}},
    SpecCase{"1990 /id", {"1990"}, "", "", 0, 0, 0},
    SpecCase{"Smith 1990 /ID Jones", {"Smith", "1990", "Jones"}, "", "", 0, 0, 1},
    SpecCase{"123/id", {"123"}},
    SpecCase{"Smith 123/id", {"Smith", "123"}, "", "", 0, 0, 0}));

TEST(IdentifyingTextParser, OnlyAddsToTheSpec)
{
    CCitationSpec spec;
    spec.m_terms.Add("kept");
    spec.m_ptText = "x";
    spec.m_dFlag = 1;
    // The new term goes after "kept", "y" is appended to "x", and the flag stays set although this
    // text has no /d.
    ParseIdentifyingText("Smith /pt \"y\"", spec);
    EXPECT_EQ(Terms(spec), (std::vector<std::string>{"kept", "Smith"}));
    EXPECT_EQ(spec.m_ptText, "xy");
    EXPECT_EQ(spec.m_dFlag, 1);
    // A null text is accepted and leaves the two terms as they were.
    ParseIdentifyingText(nullptr, spec);
    EXPECT_EQ(spec.m_terms.GetSize(), 2);
}

TEST(IdentifyingTextParser, QuotedTextReportsWhatItRead)
{
    struct Case {
        const char* text;
        int start;
        BOOL read;
        const char* value;
        // Position after the call. Leading blanks and the closing quote are consumed: in the first
        // case the quotes stand at 2 and 5, so reading ends at 6. A missing closing quote reads to
        // the end of the text. When no quote is found, the position does not move, not even past
        // the blanks.
        int end;
    } cases[] = {
        {"  \"ab\" c", 0, TRUE, "ab", 6},
        {"'ab'", 0, TRUE, "ab", 4},
        {"\x91" "a\"b\x92", 0, TRUE, "a\"b", 5},
        {"\x93" "ab", 0, TRUE, "ab", 3},
        {"   ", 0, FALSE, "", 0},
        {"  ab", 0, FALSE, "", 0},
        {"x \"", 1, TRUE, "", 3},
    };
    for (const Case& c : cases) {
        // The "<" shows that the text is appended to the target and that a failed read leaves the
        // target alone.
        CString target("<");
        int p = c.start;
        EXPECT_EQ(ReadQuotedText(c.text, int(strlen(c.text)), p, target), c.read) << c.text;
        EXPECT_EQ(target, CString("<") + c.value) << c.text;
        EXPECT_EQ(p, c.end) << c.text;
    }
}

TEST(IdentifyingTextParser, BadInputNeverReadsPastTheText)
{
    // All punctuation, high bytes and a long text: a parse, no crash.
    const char* odd[] = {"/////", "\"", "\x93", "/p", "/i", "/pt", " a", "e", " et al", " AND",
                         "\x81\xFF\x80\xA0\xE9", ",,,&&&   ", "#", "%"};
    for (const char* text : odd) {
        CCitationSpec spec;
        ParseIdentifyingText(text, spec);
        // Some of these texts may give no terms, but a term that is added must not be empty.
        for (const CString& t : spec.m_terms)
            EXPECT_FALSE(t.IsEmpty()) << text;
    }
    std::string longText;
    // Each repeat gives one term and one "q", hence 1000 terms and 1000 characters below.
    for (int i = 0; i < 1000; ++i)
        longText += "word/pt\"q\" ";
    CCitationSpec spec;
    ParseIdentifyingText(longText.c_str(), spec);
    EXPECT_EQ(spec.m_terms.GetSize(), 1000);
    EXPECT_EQ(spec.m_ptText.GetLength(), 1000);

    // A modifier at the very end of a text that is not NUL-terminated there.
    const char buffer[] = {'/', 'p', 't', '"', 'x'};
    CCitationSpec cut;
    int p = 1;
    // The length of 3 ends the text just after "/pt", although a quote follows in the buffer.
    // Reading on would put "x" into the spec; instead the position stays at 1, just behind the
    // slash.
    ReadModifier(buffer, 3, p, cut);
    EXPECT_EQ(p, 1);
    EXPECT_TRUE(cut.m_ptText.IsEmpty());
}

// What Scan Document takes from a selection between its delimiters.
TEST(DelimitedText, TheTextBetweenTheDelimiters)
{
    struct Case {
        const char* selected;
        // Number of characters to cut from each end. A selection shorter than both together, such
        // as "{" with 1 and 1, counts as empty.
        int left, right;
        DelimitedText kind;
        const char* inner;
    } cases[] = {
        {"{Smith 1990}", 1, 1, delimitedFound, "Smith 1990"},
        {"<<a;b>>", 2, 2, delimitedFound, "a;b"},
        {"{}", 1, 1, delimitedEmpty, ""},
        {"{", 1, 1, delimitedEmpty, ""},
        {"{a\rb}", 1, 1, delimitedBroken, ""},
        {"{a\tb}", 1, 1, delimitedBroken, ""},
        {"{a\nb}", 1, 1, delimitedBroken, ""},
    };
    for (const Case& c : cases) {
        // The old content must go in every case, including those where a tab or line break makes
        // the selection unusable.
        CString inner("junk");
        EXPECT_EQ(TakeDelimitedText(c.selected, c.left, c.right, inner), c.kind) << c.selected;
        EXPECT_EQ(inner, c.inner) << c.selected;
    }
}

}  // namespace
