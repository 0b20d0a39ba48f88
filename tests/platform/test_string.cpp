/*
 * Pins down the edge cases of the CString class from afx.h: clamped extraction, searching, case
 * and trimming, direct buffer writes, and strings loaded from resources by number.
 */
#include <gtest/gtest.h>

#include "afx.h"

TEST(CString, ExtractionClampsToTheString)
{
    const CString s("Lorvane");
    // A negative start counts as 0 without shortening the count, so {-2, 3} still gives three
    // characters; a negative count, or a start at or past the end, gives an empty string.
    struct Case { int first, count; const char* want; } cases[] = {
        {0, 3, "Lor"}, {4, 100, "ane"}, {-2, 3, "Lor"}, {7, 1, ""}, {9, 2, ""}, {2, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(s.Mid(c.first, c.count), c.want) << c.first << "," << c.count;
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Left(99), "Lorvane");
    EXPECT_STREQ(s.Right(3), "ane");
    EXPECT_STREQ(s.Right(99), "Lorvane");
}

TEST(CString, FindAndReverseFind)
{
    const CString s("a;b;c");
    EXPECT_EQ(s.Find(';'), 1);
    // The start index limits where the search begins, but the answer still counts from the front
    // of the string.
    EXPECT_EQ(s.Find(';', 2), 3);
    EXPECT_EQ(s.Find(';', 99), -1);
    EXPECT_EQ(s.Find("b;c"), 2);
    EXPECT_EQ(s.ReverseFind(';'), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);
}

TEST(CString, CaseTrimAndFormat)
{
    CString s("  Mixed Case\t\r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "Mixed Case");
    s.MakeUpper();
    EXPECT_STREQ(s, "MIXED CASE");
    EXPECT_EQ(s.CompareNoCase("mixed case"), 0);
    s.MakeLower();
    EXPECT_STREQ(s, "mixed case");
    s.Format("%s-%04d", "n", 42);
    EXPECT_STREQ(s, "n-0042");
}

TEST(CString, BufferAccess)
{
    CString s;
    char* p = s.GetBuffer(10);
    strcpy(p, "abc");
    // Writing through the pointer does not update the length; without an argument, ReleaseBuffer
    // measures up to the NUL.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    p = s.GetBuffer(0);
    p[1] = 'X';
    // The buffer holds "aXc" at this point; the explicit length of 2 cuts off the "c".
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "aX");
}

TEST(CString, LoadsFrameworkStrings)
{
    CString s;
    EXPECT_TRUE(s.LoadString(61875));
    EXPECT_STREQ(s, "An attempt was made to access %1 past its end.");
    // A failed load also empties the string, so the text of the earlier load does not linger.
    EXPECT_FALSE(s.LoadString(12345));
    EXPECT_TRUE(s.IsEmpty());
    CString formatted;
    AfxFormatString2(formatted, 61714, "2", "72");
    EXPECT_STREQ(formatted, "Please enter an integer between 2 and 72.");
}
