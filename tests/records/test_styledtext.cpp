// Styled text: run operations, the archive form byte for byte, and repair on load.
#include <gtest/gtest.h>

#include "archive_util.h"
#include "styledtext.h"

namespace {

CStyleRun MakeRun(int length, WORD style = 0, const char* face = "", BYTE charset = 0, BYTE kind = 0, WORD points = 0)
{
    // The braces zero the whole run first, so no byte of it is left undefined when runs are stored
    // or compared.
    CStyleRun run{};
    return run.Set(style, points, face, length, charset, kind);
}

// "length:style:face:kind:charset" per run, for compact comparisons.
std::string Describe(const CStyleRunArray& runs)
{
    std::string out;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& r = runs[i];
        if (i)
            out += ' ';
        // A bold run of three with no face reads "3:1::0:0". The point size is not part of the
        // string, so a test that cares about it has to check it separately.
        out += std::to_string(r.length) + ':' + std::to_string(r.style) + ':' + r.face + ':' +
               std::to_string(r.kind) + ':' + std::to_string(r.charset);
    }
    return out;
}

TEST(StyledText, CompactLengths)
{
    // Up to 0x7FFE a length is one word. From 0x7FFF on there are two: the high half with bit 15
    // set, then the low half. 70000 is 0x11170, giving the words 0x8001 and 0x1170.
    struct Case {
        int length;
        Bytes bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {3, {0x03, 0x00}},
        {0x7FFE, {0xFE, 0x7F}},
        {0x7FFF, {0x00, 0x80, 0xFF, 0x7F}},
        {70000, {0x01, 0x80, 0x70, 0x11}},
        {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        CMemFile file;
        {
            // The inner block ends the archive's life, which flushes its buffer into the file;
            // without that the bytes read below could be missing.
            CArchive ar(&file, CArchive::store);
            WriteCompactLength(ar, c.length);
        }
        EXPECT_EQ(Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength()), c.bytes) << c.length;
        // Writing left the position at the end, so the load has to start from a rewound file.
        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        EXPECT_EQ(ReadCompactLength(in), c.length);
    }
}

TEST(StyledText, PackedStyleWords)
{
    // Style bits sit in the low nibble and in bits 8 and 9, the kind in bit 10. The charset is
    // split, low nibble in bits 4 to 7 and high nibble in bits 12 to 15: bold and underline with
    // charset 238, 0xEE, give 0xE0E5.
    struct Case {
        WORD style;
        BYTE kind, charset;
        WORD word;
    } cases[] = {
        {STYLE_BOLD | STYLE_UNDERLINE, 0, 238, 0xE0E5},
        {STYLE_ITALIC, 1, 0, 0x0402},
        {STYLE_SUPERSCRIPT | STYLE_SUBSCRIPT, 0, 0xFF, 0xF3F0},
        {0, 0, 2, 0x0020},
    };
    for (const Case& c : cases) {
        CStyleRun run = MakeRun(1, c.style, "", c.charset, c.kind);
        EXPECT_EQ(PackStyleWord(run), c.word);
        CStyleRun back{};
        UnpackStyleWord(c.word, back);
        EXPECT_EQ(back.style, c.style);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.charset, c.charset);
    }
    // Bits outside the style set are dropped on reading.
    CStyleRun run{};
    // Bit 3 belongs to neither style, kind nor charset, so it must vanish without disturbing its
    // neighbours.
    UnpackStyleWord(0x0008, run);
    EXPECT_EQ(run.style, 0);
    EXPECT_EQ(run.charset, 0);
}

TEST(StyledText, ArchiveForms)
{
    CStyledText empty;
    empty.SetText("");
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.m_runs.GetSize(), 0);
    EXPECT_EQ(StoreBytes(empty), (Bytes{0x00, 0x01, 0x00, 0x00}));

    CStyledText abc;
    abc.SetText("abc");
    // A single run with no formatting needs only the form byte 0x00 and its length; no count,
    // style or face is written.
    EXPECT_EQ(StoreBytes(abc), (Bytes{0x03, 'a', 'b', 'c', 0x00, 0x03, 0x00}));

    CStyledText bold = Styled("abc", {MakeRun(3, STYLE_BOLD, "Arial", 0, 0, 12)});
    // Formatting forces the list form: 0x01, the count 1, then length 3, style word 1, point size
    // 12 and the face.
    EXPECT_EQ(StoreBytes(bold),
              Cat({{0x03, 'a', 'b', 'c', 0x01, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x00}, Face("Arial")}));
}

TEST(StyledText, FaceBytesAfterTheNulTravelAsTheyAre)
{
    CStyledText st = Styled("x", {MakeRun(1, STYLE_BOLD, "Ab")});
    // The name "Ab" ends at index 2, so index 5 lies behind its NUL, where a copy made as a C
    // string would lose the byte.
    st.m_runs[0].face[5] = 'z';
    const Bytes bytes = StoreBytes(st);
    // The face starts at offset 11: one byte of text length, one of text, one form byte, and two
    // each for count, run length, style word and point size.
    EXPECT_EQ(bytes[11 + 5], 'z');
    CStyledText back;
    ASSERT_EQ(LoadBytes(bytes, back), 0);
    EXPECT_EQ(StoreBytes(back), bytes);
}

TEST(StyledText, RoundTripKeepsTextAndRuns)
{
    // 0x7FFF is the shortest length that takes two words, so this run exercises the long form
    // inside a run list.
    const int long1 = 0x7FFF;
    CStyledText st;
    st.m_text = CString('q', long1 + 5);
    st.m_runs.Add(MakeRun(long1, STYLE_ITALIC | STYLE_SUPERSCRIPT, "Times New Roman", 0, 0, 11));
    // An empty run between two others is valid and must survive the round trip; loading may not
    // tidy it away.
    st.m_runs.Add(MakeRun(0, STYLE_BOLD));
    st.m_runs.Add(MakeRun(5, STYLE_UNDERLINE, "Courier New", 0, 0, 255));
    const Bytes bytes = StoreBytes(st);
    CStyledText back;
    // Starts at 1 so that the zero checked below must come from the load, which has to use up
    // every byte.
    DWORD left = 1;
    ASSERT_EQ(LoadBytes(bytes, back, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_FALSE(back.IsDifferent(st)) << Describe(back.m_runs);
}

TEST(StyledText, RunListHoldsAtMost65535Runs)
{
    CStyledText st;
    st.m_text = CString('x', 65535);
    // One run for each character, so the lengths add up to the text and the load has no reason to
    // repair anything.
    st.m_runs.InsertAt(0, MakeRun(1, STYLE_BOLD), 65535);
    CStyledText back;
    ASSERT_EQ(LoadBytes(StoreBytes(st), back), 0);
    EXPECT_EQ(back.m_runs.GetSize(), 65535);
    EXPECT_FALSE(back.IsDifferent(st));

    // One more cannot be counted in the u16: refused rather than written wrong.
    st.m_text += 'x';
    st.m_runs.Add(MakeRun(1, STYLE_BOLD));
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    int cause = 0;
    try {
        st.Serialize(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        // MFC throws its exceptions by pointer, and the handler that keeps one has to free it with
        // Delete.
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::generic);
}

TEST(StyledText, RepairOnLoad)
{
    // Runs that don't add up to the text, or have a point size above 255, are replaced by one
    // plain run over the whole text, or by none if it is empty. Valid runs keep their style, and
    // only kind, charset and characters are adjusted.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
        std::string runs;
    } cases[] = {
        {"NUL cut, bold lost", Cat({{0x05, 'a', 'b', 0x00, 'd', 'e', 0x01, 0x01, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00}, Face("")}),
         "ab", "2:0::0:0"},
        {"point size 300", Cat({{0x02, 'a', 'b', 0x01, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x2C, 0x01}, Face("")}), "ab",
         "2:0::0:0"},
        {"lengths short", {0x03, 'a', 'b', 'c', 0x00, 0x02, 0x00}, "abc", "3:0::0:0"},
        {"lengths long", {0x03, 'a', 'b', 'c', 0x00, 0x09, 0x00}, "abc", "3:0::0:0"},
        {"empty text, runs wrap to zero in 32 bits",
         Cat({{0x00, 0x01, 0x03, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}, Face(""),
              {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}, Face(""), {0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, Face("")}),
         "", ""},
        {"wingdings, Mac kind", Cat({{0x02, 0xBD, 0xB9, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x04, 0x00, 0x00}, Face("wingdings")}),
         "\xBD\xB9", "2:0:wingdings:0:2"},
        {"SYMBOL, charset 238", Cat({{0x01, 'a', 0x01, 0x01, 0x00, 0x01, 0x00, 0xE0, 0xE0, 0x00, 0x00}, Face("SYMBOL")}), "a",
         "1:0:SYMBOL:0:2"},
        {"default charset becomes ANSI", Cat({{0x01, 'a', 0x01, 0x01, 0x00, 0x01, 0x00, 0x11, 0x00, 0x00, 0x00}, Face("")}),
         "a", "1:1::0:0"},
        {"Mac Roman letters to one ANSI run", Cat({{0x04, 'a', 'b', 'c', 0x8E, 0x01, 0x01, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00}, Face("Geneva")}),
         "abc\xE9", "4:0:Geneva:0:0"},
        {"Mac fi ligature stays Mac", Cat({{0x01, 0xDE, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00}, Face("Geneva")}),
         "\xDE", "1:0:Geneva:1:0"},
        {"Mac Roman split into Symbol, ANSI, Symbol",
         Cat({{0x03, 0xBD, 0x3D, 0xB9, 0x01, 0x01, 0x00, 0x03, 0x00, 0x01, 0x04, 0x0A, 0x00}, Face("Geneva")}), "\x57\x3D\x70",
         "1:1:Symbol:0:2 1:1:Geneva:0:0 1:1:Symbol:0:2"},
        {"other Mac scripts untouched", Cat({{0x01, 0x8E, 0x01, 0x01, 0x00, 0x01, 0x00, 0x10, 0x04, 0x00, 0x00}, Face("Osaka")}),
         "\x8E", "1:0:Osaka:1:1"},
    };
    for (const Case& c : cases) {
        CStyledText st;
        ASSERT_EQ(LoadBytes(c.bytes, st), 0) << c.name;
        // In the split case 0xBD and 0xB9 become the Symbol codes 0x57 and 0x70 while 0x3D stays
        // in its own face, so one run turns into three, each still bold.
        EXPECT_EQ(st.m_text.str(), c.text) << c.name;
        EXPECT_EQ(Describe(st.m_runs), c.runs) << c.name;
        // A repaired text must satisfy the same check as one built in memory, whatever the archive
        // held.
        EXPECT_TRUE(st.IsValid()) << c.name;
    }
}

TEST(StyledText, MacRomanTable)
{
    // Each table entry is a class and a code: class 0 gives an ANSI code, class 2 a Symbol code,
    // and class 1 leaves the character as Mac with its code unchanged.
    struct Case {
        BYTE mac, cls, code;
    } cases[] = {
        {0x41, 0, 0x41}, {0x7F, 0, 0x7F}, {0x80, 0, 0xC4}, {0x8E, 0, 0xE9}, {0xA5, 0, 0x95}, {0xCA, 0, 0xA0},
        {0xD2, 0, 0x93}, {0xDB, 0, 0xA4}, {0xAD, 2, 0xB9}, {0xBD, 2, 0x57}, {0xC6, 2, 0x44}, {0xD7, 2, 0xE0},
        {0xDA, 1, 0xDA}, {0xF0, 1, 0xF0}, {0xFF, 1, 0xFF}, {0xD0, 0, 0x96}, {0xE2, 0, 0x82}, {0xF8, 0, 0xAF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacRomanToAnsiTable[c.mac][0], c.cls) << int(c.mac);
        EXPECT_EQ(MacRomanToAnsiTable[c.mac][1], c.code) << int(c.mac);
    }
    int symbol = 0, mac = 0;
    // The cases above are only samples. The totals guard the other entries against a changed
    // class: 14 Symbol and 11 Mac leave 231 for ANSI.
    for (int c = 0; c < 256; ++c) {
        symbol += MacRomanToAnsiTable[c][0] == 2;
        mac += MacRomanToAnsiTable[c][0] == 1;
    }
    EXPECT_EQ(symbol, 14);
    EXPECT_EQ(mac, 11);
}

TEST(StyledText, TranslateOnlyTheGivenKindAndCharset)
{
    // The runs differ in kind and charset: 0 and 0, Mac and 0, Mac and 1. Only the middle one
    // matches the call, so only the middle byte changes.
    CStyledText st = Styled("\x8E\x8E\x8E", {MakeRun(1, 0, "", 0, 0), MakeRun(1, 0, "", 0, 1), MakeRun(1, 0, "", 1, 1)});
    st.Translate(RUNKIND_MAC, 0, MacRomanToAnsiTable);
    EXPECT_EQ(st.m_text.str(), "\x8E\xE9\x8E");
    // The translated run now equals the one before it, yet the two stay separate; Translate does
    // not merge here.
    EXPECT_EQ(Describe(st.m_runs), "1:0::0:0 1:0::0:0 1:0::1:1");
}

TEST(StyledText, Extract)
{
    // The styles 1, 2, 4 and 0 serve as labels. The runs cover nine characters, 0 to 2, 3 to 4 and
    // 5 to 8, so a range from 1 of length 3 takes two characters of the first and one of the next.
    CStyleRunArray runs;
    runs.Add(MakeRun(0, 1));
    runs.Add(MakeRun(3, 2));
    runs.Add(MakeRun(2, 4));
    runs.Add(MakeRun(4, 0));
    struct Case {
        int start, length;
        const char* runs;
    } cases[] = {
        {0, 9, "3:2::0:0 2:4::0:0 4:0::0:0"},  // the leading empty run is dropped
        {1, 3, "2:2::0:0 1:4::0:0"},
        {3, 2, "2:4::0:0"},  // a boundary belongs to the following run
        {4, 0, ""},
        {4, -1, ""},
        {8, 5, "1:0::0:0"},
        {9, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(runs.Extract(c.start, c.length)), c.runs) << c.start << "," << c.length;
}

TEST(StyledText, AppendMergesOnlyTheJunction)
{
    CStyleRunArray a;
    a.Add(MakeRun(2, STYLE_BOLD, "Arial"));
    CStyleRunArray same;
    same.Add(MakeRun(3, STYLE_BOLD, "Arial"));
    same.Add(MakeRun(1, STYLE_BOLD, "Arial"));
    CStyleRunArray cased;
    cased.Add(MakeRun(3, STYLE_BOLD, "ARIAL"));

    CStyleRunArray merged(a);
    // Bold 2 meets bold 3 and they become 5. The appended run of 1 is equal too but stays apart,
    // because only the two runs that touch at the seam are compared.
    merged.Append(same);
    EXPECT_EQ(Describe(merged), "5:1:Arial:0:0 1:1:Arial:0:0");

    CStyleRunArray kept(a);
    // Face names are compared with case, so "Arial" and "ARIAL" do not merge.
    kept.Append(cased);
    EXPECT_EQ(Describe(kept), "2:1:Arial:0:0 3:1:ARIAL:0:0");

    CStyleRunArray self(same);
    // The source is the array being changed. Runs 3 and 1 followed by 3 and 1 give 3, 4, 1, so the
    // added runs must be those from before the merge.
    self.Append(self);
    EXPECT_EQ(Describe(self), "3:1:Arial:0:0 4:1:Arial:0:0 1:1:Arial:0:0");

    kept.Append(CStyleRunArray());
    EXPECT_EQ(kept.GetSize(), 2);
}

TEST(StyledText, MidLeftRightAndPlus)
{
    const CStyledText st = Styled("abcdef", {MakeRun(2, STYLE_BOLD), MakeRun(4, STYLE_ITALIC)});
    EXPECT_EQ(st.Mid(1, 3).m_text.str(), "bcd");
    EXPECT_EQ(Describe(st.Mid(1, 3).m_runs), "1:1::0:0 2:2::0:0");
    EXPECT_EQ(Describe(st.Left(2).m_runs), "2:1::0:0");
    EXPECT_EQ(st.Right(3).m_text.str(), "def");
    EXPECT_EQ(Describe(st.Right(3).m_runs), "3:2::0:0");
    // The cut falls inside the italic run. Joining an italic 1 with an italic 3 restores the
    // single run of 4, so cutting and joining leaves no trace.
    const CStyledText joined = st.Left(3) + st.Right(3);
    EXPECT_EQ(joined.m_text.str(), "abcdef");
    EXPECT_EQ(Describe(joined.m_runs), "2:1::0:0 4:2::0:0");
}

TEST(StyledText, ReplaceAll)
{
    CStyledText st = Styled("a^tb^tc", {MakeRun(7, STYLE_BOLD)});
    st.ReplaceAll("^t", "\t");
    EXPECT_EQ(st.m_text.str(), "a\tb\tc");
    // Each inserted tab gets a plain run of its own, and the bold run is cut around it, which
    // makes five runs over five characters.
    EXPECT_EQ(Describe(st.m_runs), "1:1::0:0 1:0::0:0 1:1::0:0 1:0::0:0 1:1::0:0");

    CStyledText two = Styled("^t^t", {MakeRun(4, STYLE_BOLD)});
    two.ReplaceAll("^t", "\t");
    // Two replacements side by side share one plain run instead of leaving two of length 1.
    EXPECT_EQ(Describe(two.m_runs), "2:0::0:0");

    // The example of the data exchange: "^t" at position 1 of a bold four-character text.
    CStyledText four = Styled("a^tb", {MakeRun(4, STYLE_BOLD)});
    four.ReplaceAll("^t", "\t");
    EXPECT_EQ(Describe(four.m_runs), "1:1::0:0 1:0::0:0 1:1::0:0");

    CStyledText gone = Styled("x^ty", {MakeRun(4, 0)});
    // With nothing put in, "x" and "y" become neighbours again and their equal runs merge into one
    // of length 2.
    gone.ReplaceAll("^t", "");
    EXPECT_EQ(gone.m_text.str(), "xy");
    EXPECT_EQ(Describe(gone.m_runs), "2:0::0:0");

    // A replacement holding what it replaces ends instead of growing for ever.
    CStyledText self = Styled("a^tb", {MakeRun(4, 0)});
    // The search has to go on behind the inserted text; starting again inside it would find "^t"
    // without end.
    self.ReplaceAll("^t", "^t^t");
    EXPECT_EQ(self.m_text.str(), "a^t^tb");
}

TEST(StyledText, InsertAt)
{
    // The characters from start up to but not including end are replaced, and the new text joins
    // the run that holds start. For 1 to 3 with "X", bold loses one and gains one, and italic
    // drops from 3 to 2.
    struct Case {
        int start, end;
        const char* insert;
        const char* text;
        const char* runs;
    } cases[] = {
        {2, 2, "\\", "ab\\cde", "2:1::0:0 4:2::0:0"},  // before the second run's first character
        {1, 1, "\\", "a\\bcde", "3:1::0:0 3:2::0:0"},
        {1, 3, "X", "aXde", "2:1::0:0 2:2::0:0"},       // removal reaching into the next run
        {0, 2, "", "cde", "0:1::0:0 3:2::0:0"},         // the run at start stays, empty
        {1, 5, "", "a", "1:1::0:0"},                    // following run removed entirely
    };
    for (const Case& c : cases) {
        CStyledText st = Styled("abcde", {MakeRun(2, STYLE_BOLD), MakeRun(3, STYLE_ITALIC)});
        st.InsertAt(c.start, c.end, c.insert, int(strlen(c.insert)));
        EXPECT_EQ(st.m_text.str(), c.text) << c.start << "," << c.end;
        EXPECT_EQ(Describe(st.m_runs), c.runs) << c.start << "," << c.end;
    }
}

TEST(StyledText, RunArrayOperations)
{
    CStyleRunArray runs;
    // Setting index 2 of an empty array creates the two runs before it as well, filled with zeros.
    runs.SetAtGrow(2, MakeRun(5, STYLE_BOLD));
    EXPECT_EQ(Describe(runs), "0:0::0:0 0:0::0:0 5:1::0:0");
    runs.InsertAt(1, MakeRun(7, STYLE_ITALIC), 2);
    EXPECT_EQ(Describe(runs), "0:0::0:0 7:2::0:0 7:2::0:0 0:0::0:0 5:1::0:0");
    // The array has five runs, so inserting at 6 also creates an empty run at 5 and leaves seven.
    runs.InsertAt(6, MakeRun(1, STYLE_UNDERLINE));
    EXPECT_EQ(runs.GetSize(), 7);
    // The lengths add up to 20, so position 19 is the very last character and lies in the
    // underlined run.
    EXPECT_EQ(Describe(runs.Extract(19, 1)), "1:4::0:0");
    // The argument refers into storage that the insertion shifts or reallocates, so its value has
    // to be taken before anything moves.
    runs.InsertAt(0, runs[4]);  // an element of the array itself
    EXPECT_EQ(runs[0].length, 5);
    CStyleRunArray other;
    other.Add(MakeRun(9, 0));
    runs.InsertArrayAt(1, other);
    EXPECT_EQ(runs[1].length, 9);
    // Nine runs inserted into themselves make 18; the source has to be read as it was before the
    // gap was opened.
    runs.InsertArrayAt(0, runs);
    EXPECT_EQ(runs.GetSize(), 18);
    runs.Copy(runs);
    EXPECT_EQ(runs.GetSize(), 18);
    runs.SetSize(0);
    // Size zero gives the storage back, so the data pointer is null and not merely unused.
    EXPECT_EQ(runs.GetData(), nullptr);
}

TEST(StyledText, RunArrayGrowth)
{
    CStyleRunArray runs;
    runs.SetSize(3, 10);
    EXPECT_EQ(runs.GetCapacity(), 3);  // an empty array allocates exactly
    // Leaves a mark in the last run, to be seen again if shrinking and growing within the capacity
    // failed to clear it.
    runs[2].length = 9;
    runs.SetSize(2);
    runs.SetSize(3);
    EXPECT_EQ(runs[2].length, 0);  // runs added within the capacity are zero-filled
    runs.SetSize(4);
    // Growth beyond the capacity adds the grow-by of 10 to the old capacity, 3 to 13. The size 20
    // below then takes 13 to 23.
    EXPECT_EQ(runs.GetCapacity(), 13);
    runs.SetSize(20);
    EXPECT_EQ(runs.GetCapacity(), 23);
    runs.SetSize(0, 0);
    EXPECT_EQ(runs.GetCapacity(), 0);
    for (int i = 1; i <= 3; ++i) {
        runs.Add(MakeRun(i));
        EXPECT_EQ(runs.GetCapacity(), i);  // grow-by 0: every Add to the exact size
    }
}

TEST(StyledText, IsValidSumsInSixtyFourBits)
{
    // The lengths add up to exactly 2^32, which is zero in 32 bits and would match the empty text.
    CStyledText st = Styled("", {MakeRun(0x7FFFFFFF), MakeRun(0x7FFFFFFF), MakeRun(2)});
    EXPECT_FALSE(st.IsValid());
    // 255 is the largest point size allowed and 256 the first refused; in both texts the lengths
    // fit, so only the size decides.
    EXPECT_TRUE(Styled("ab", {MakeRun(1, 0, "", 0, 0, 255), MakeRun(1)}).IsValid());
    EXPECT_FALSE(Styled("ab", {MakeRun(1, 0, "", 0, 0, 256), MakeRun(1)}).IsValid());
    EXPECT_TRUE(Styled("", {}).IsValid());
}

TEST(StyledText, IsDifferent)
{
    const CStyledText base = Styled("ab", {MakeRun(1, STYLE_BOLD, "Arial"), MakeRun(1)});
    EXPECT_FALSE(base.IsDifferent(base));
    CStyledText face = base;
    strcpy(face.m_runs[0].face, "ARIAL");
    CStyledText size = base;
    size.m_runs[1].pointSize = 9;
    CStyledText split = base;
    // An empty run covers no character, but the comparison goes run by run, so it still makes the
    // texts differ.
    split.m_runs.Add(MakeRun(0));
    CStyledText text = base;
    text.m_text = "ac";
    for (const CStyledText* other : {&face, &size, &split, &text})
        EXPECT_TRUE(base.IsDifferent(*other));
}

TEST(StyledText, SingleRunTurnsCharsetOneIntoZero)
{
    // The style word 0x0411 holds bold, charset 1 and the Mac kind. A run loaded by itself loses
    // charset 1 even when its kind is Mac, whereas a whole text keeps it for such a run.
    const Bytes bytes = Cat({{0x01, 0x00, 0x11, 0x04, 0x09, 0x00}, Face("Osaka")});
    CStyleRun run{};
    ASSERT_EQ(LoadBytes(bytes, run), 0);
    EXPECT_EQ(run.charset, 0);
    EXPECT_EQ(run.kind, 1);
    EXPECT_EQ(run.pointSize, 9);
    EXPECT_STREQ(run.face, "Osaka");
}

int CALLBACK FirstFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM out)
{
    // Returning 1 continues the enumeration and 0 ends it at the first match. Names starting with
    // "@" are the variants for vertical writing, not families of their own.
    if (!(type & TRUETYPE_FONTTYPE) || lf->lfFaceName[0] == '@')
        return 1;
    *reinterpret_cast<std::string*>(out) = lf->lfFaceName;
    return 0;
}

TEST(StyledText, FontFamilyNameForACharset)
{
    // Any installed outline face with a Cyrillic part names its family for charset 204.
    std::string face;
    HDC dc = GetDC(nullptr);
    // The empty face name left by zeroing asks for every family that has the charset, not for one
    // by name.
    LOGFONTA query{};
    query.lfCharSet = RUSSIAN_CHARSET;
    EnumFontFamiliesExA(dc, &query, FirstFace, LPARAM(&face), 0);
    ReleaseDC(nullptr, dc);
    // What is installed depends on the machine, so finding no such font skips the test instead of
    // failing it.
    if (face.empty())
        GTEST_SKIP() << "no outline face with charset 204 here";
    CString family;
    ASSERT_TRUE(GetFontFamilyName(face.c_str(), RUSSIAN_CHARSET, family));
    EXPECT_EQ(family.str(), face);
}

}  // namespace
