// Inner pieces of the walks, linked: the whitespace-blind comparison of Generate Bibliography and
// the original text that Revert to Original Text writes back.
#include <gtest/gtest.h>

#include "citation.h"
#include "wpbib.h"
#include "wpcitationop.h"

namespace {

// Whitespace is passed over only once a character has been compared, so a gap inside the text
// never counts while a leading one does. The result is reduced to -1, 0 or 1.
TEST(CompareIgnoringWhitespaceTest, WhitespaceAfterACharacterIsSkippedOnBothSides)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // In the fourth case a space (0x20) meets "(" (0x28), which gives -1. A string that goes on
    // after the other has ended is the greater, as "(Smith)" is against "(Smith".
    const Case cases[] = {
        {"(Smith 1990)", "(Smith 1990)", 0},
        {"(Smith 1990)", "(Smith\t\r\n 1990)", 0},
        {"(Smith  1990)", "(Smith1990)", 0},
        {" (Smith)", "(Smith)", -1},  // leading whitespace counts
        {"(Smith)", "(Smyth)", -1},
        {"(Smith)", "(Smith", 1},
        {"", "", 0},
        {"\xE9", "e", 1},  // bytes compare unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareIgnoringWhitespace(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

struct OriginalTextCase {
    const char* temporary;
    const char* expected;
};

class OriginalText : public testing::TestWithParam<OriginalTextCase> {};

TEST_P(OriginalText, RecordIdFormatKeepsTheIdAndTheModifiers)
{
    const CCitation c(CStyledText("(x)"), CRecordKey(1, "C:\\a.lqd"), CStyledText(GetParam().temporary));
    // Format 1 puts the record id first and the modifiers after it, dropping the other words;
    // format 0 gives the temporary text back untouched.
    EXPECT_EQ(MakeRevertText(c, 1), GetParam().expected);
    EXPECT_EQ(MakeRevertText(c, 0), GetParam().temporary);
}

// Without a "#" id the text stays whole. A modifier's value is quoted again only if it needs it: 5
// loses its quotes, "p. 5" keeps them for its space.
INSTANTIATE_TEST_SUITE_P(Cases, OriginalText,
                         testing::Values(OriginalTextCase{"Smith, 1999 #123", "#123"},
                                         OriginalTextCase{"Smith, 1999", "Smith, 1999"},
                                         OriginalTextCase{"Smith /pt \"5\" #12", "#12 /pt 5"},
                                         OriginalTextCase{"Smith /pt \"p. 5\" #12", "#12 /pt \"p. 5\""},
                                         OriginalTextCase{"Smith /ft 'a \"b\" c' #12", "#12 /ft 'a \"b\" c'"},
                                         OriginalTextCase{"Smith /d /h #12", "#12 /d /h"}));

}  // namespace
