/*
 * Pins down the array and map classes that afx.h supplies: how an array's capacity steps up, how
 * elements shift on insert and remove, and how a string map is looked up and walked.
 */
#include <gtest/gtest.h>

#include "afx.h"

TEST(CArray, GrowsByTheFrameworkRule)
{
    // Grow-by 0: capacity steps by size / 8, at least 4 and at most 1024.
    CArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        a.Add(i);
        if (capacities.empty() || capacities.back() != a.GetCapacity())
            capacities.push_back(a.GetCapacity());
    }
    // Up to 40 the minimum step of 4 applies; after that size / 8 takes over: 40 + 5 = 45, 50 + 6
    // = 56, 97 + 12 = 109.
    const std::vector<int> want = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63, 70, 78, 87, 97, 109};
    EXPECT_EQ(capacities, want);

    CArray<int> big;
    big.SetSize(20000);
    // 20000 / 8 would be 2500, so the cap of 1024 decides the step.
    big.Add(1);
    EXPECT_EQ(big.GetCapacity(), 20000 + 1024);
    // 30000 is more than one step beyond 21024, so the capacity becomes exactly the size asked
    // for.
    big.SetSize(30000);
    EXPECT_EQ(big.GetCapacity(), 30000);
}

TEST(CArray, InsertRemoveAndCopy)
{
    CStringArray a;
    a.Add("b");
    a.InsertAt(0, "a");
    a.InsertAt(2, "c");
    // Index 4 lies past the three elements, so the array grows to five and index 3 is filled with
    // an empty string.
    a.SetAtGrow(4, "e");
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_STREQ(a[3], "");
    a.RemoveAt(3);
    CStringArray b;
    b = a;
    ASSERT_EQ(b.GetSize(), 4);
    EXPECT_STREQ(b[0], "a");
    EXPECT_STREQ(b[3], "e");
}

TEST(CMapStringToString, LookupAndIteration)
{
    CMapStringToString map;
    map.SetAt("Times New Roman", "0");
    map.SetAt("Symbol", "2");
    map["Arial"] = "0";
    CString value;
    EXPECT_TRUE(map.Lookup("Symbol", value));
    EXPECT_STREQ(value, "2");
    EXPECT_FALSE(map.Lookup("symbol", value));
    int seen = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString k, v;
        map.GetNextAssoc(pos, k, v);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}
