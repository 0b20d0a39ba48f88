// The bibliography set-up records: defaults, archive bytes, minor versions and bad schemas.
#include <gtest/gtest.h>

#include "archive_util.h"
#include "bibsetup.h"

namespace {

// The archive form of an unformatted text: a length byte, the characters, a zero byte, and the
// text length again as a 16-bit word. "(" becomes 01 28 00 01 00. An empty text ends in 01 00 00
// instead. The single length byte limits this helper to short texts; a size over 255 would be cut
// to its low byte.
Bytes PlainBytes(const std::string& text)
{
    Bytes out = Cat({{BYTE(text.size())}, Str(text)});
    if (text.empty())
        return Cat({out, {0x01, 0x00, 0x00}});
    return Cat({out, {0x00}, U16(WORD(text.size()))});
}

// Each value takes four bytes, low byte first, so 1440 (0x5A0) becomes A0 05 00 00.
Bytes Ints(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out = Cat({out, U32(DWORD(v))});
    return out;
}

// 38 bytes in all, 6 ahead of the 32 face bytes. It closes the reference list record, which lets
// the tests below find or cut it by counting back from the end.
const Bytes kPlainNumberingRun = Cat({{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Face("")});

// The list order is a parameter because the default depends on where the record lives: 0 when it
// stands alone, 2 inside a whole set-up. The four leading bytes are the version, major word first,
// here 0 and minor 1.
Bytes DefaultReferenceList(int listOrder)
{
    return Cat({{0x00, 0x00, 0x01, 0x00}, PlainBytes("Reference List"), Ints({listOrder, 1, 1, 1}), PlainBytes(""),
                PlainBytes(". "), Ints({1, 0, 0, 0, 1}), kPlainNumberingRun});
}

// After the version and six integers come the 6 bytes of the field set, one more integer, and the
// zero length byte of an empty string.
const Bytes kDefaultFields = Cat({{0x00, 0x00, 0x00, 0x00}, Ints({0, 1, 0, 0, 0, 0}), Repeat(6, 0), Ints({0}), {0x00}});
// Minor version 1: the five trailing ones belong to it, while minor version 0 ends after the four
// values of 1440.
const Bytes kDefaultPage = Cat({{0x00, 0x00, 0x01, 0x00}, Ints({1440, 1440, 1440, 1440, 1, 1, 1, 1, 1})});
const Bytes kDefaultCitationFormat = Cat({{0x00, 0x00, 0x00, 0x00}, Ints({0, 0}), PlainBytes("("), PlainBytes(")"),
                                          PlainBytes(";"), Ints({1}), PlainBytes("-")});

TEST(BibliographySetup, DefaultBytes)
{
    CBibliographySetup setup;
    const Bytes bytes = StoreBytes(setup);
    const Bytes prefix = Cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}, Str("Times New Roman"),
                              {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0E}, Str("Reference List"),
                              {0x00, 0x0E, 0x00}});
    // Guards the iterator arithmetic below, which would run past the end of a shorter result.
    // Comparing the prefix on its own makes a difference near the start easier to find than in the
    // full comparison.
    ASSERT_GE(bytes.size(), prefix.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + prefix.size()), prefix);
    EXPECT_EQ(bytes, Cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}, Str("Times New Roman"),
                          Ints({10}), DefaultReferenceList(2), kDefaultFields, kDefaultPage, kDefaultCitationFormat}));
}

TEST(BibliographySetup, DefaultsOfEachRecord)
{
    CReferenceListSettings list;
    EXPECT_EQ(StoreBytes(list), DefaultReferenceList(0));
    CFieldSettings fields;
    EXPECT_EQ(StoreBytes(fields), kDefaultFields);
    CPageSettings page;
    EXPECT_EQ(StoreBytes(page), kDefaultPage);
    CCitationFormatSettings format;
    EXPECT_EQ(StoreBytes(format), kDefaultCitationFormat);
}

TEST(BibliographySetup, RoundTripOfEditedValues)
{
    CBibliographySetup setup;
    setup.m_outputStylePath = "C:\\Styles\\APA.lqs";
    setup.m_fontFace = "Arial";
    setup.m_fontSize = 12;
    setup.m_referenceList.m_title.m_text = "Works Cited";
    // The run length of 11 matches "Works Cited"; the run and the text are set separately and have
    // to agree.
    setup.m_referenceList.m_title.m_runs[0].Set(STYLE_BOLD, 14, "Arial", 11, 0, 0);
    setup.m_referenceList.m_startNumber = 32767;
    setup.m_referenceList.m_hangingIndent = -720;
    setup.m_referenceList.m_numberingRun.Set(STYLE_ITALIC, 9, "Courier New", 1, 238, 0);
    setup.m_fields.m_shortFormFields.Add(45);
    setup.m_fields.m_shortFormFields.Add(12);
    setup.m_fields.m_extraString = "extra";
    setup.m_page.m_fiveInts[4] = 7;
    setup.m_citationFormat.m_secondInteger = -3;
    setup.m_citationFormat.m_separator.SetText("; ");
    const Bytes bytes = StoreBytes(setup);

    CBibliographySetup back;
    // Starts at a value other than 0, so that the check below proves the load wrote it.
    DWORD left = 1;
    ASSERT_EQ(LoadBytes(bytes, back, &left), 0);
    EXPECT_EQ(left, 0u);
    // Equal bytes cover every stored value at once, but a value that both storing and loading left
    // out would go unnoticed. The checks on single members that follow close that gap for a few of
    // them.
    EXPECT_EQ(StoreBytes(back), bytes);
    EXPECT_EQ(back.m_referenceList.m_numberingRun.charset, 238);
    EXPECT_TRUE(back.m_fields.m_shortFormFields == setup.m_fields.m_shortFormFields);
    EXPECT_EQ(back.m_page.m_fiveInts[4], 7);
}

TEST(BibliographySetup, MinorVersionZero)
{
    CReferenceListSettings list;
    list.m_numberingRun.Set(STYLE_BOLD, 8, "Kept", 1, 0, 0);
    Bytes old = DefaultReferenceList(4);
    // Byte 2 is the low byte of the minor version. Minor version 0 has no numbering run, so its 38
    // bytes are cut off as well.
    old[2] = 0x00;
    old.resize(old.size() - kPlainNumberingRun.size());
    DWORD left = 1;
    ASSERT_EQ(LoadBytes(old, list, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(list.m_listOrder, 4);
    // A member that the older version does not carry keeps the value it had before the load; it is
    // not reset to its default.
    EXPECT_STREQ(list.m_numberingRun.face, "Kept");

    CPageSettings page;
    page.m_fiveInts[0] = 9;
    ASSERT_EQ(LoadBytes(Cat({{0x00, 0x00, 0x00, 0x00}, Ints({1, 2, 3, 4})}), page, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(page.m_fourInts[3], 4);
    EXPECT_EQ(page.m_fiveInts[0], 9);
}

TEST(BibliographySetup, NumberingRunCharsetOneBecomesZero)
{
    Bytes bytes = DefaultReferenceList(0);
    // The run starts 38 bytes before the end, so this is its third byte; the charset begins at bit
    // 4.
    bytes[bytes.size() - 32 - 4] = 0x10;  // the packed style word's low byte: charset 1
    CReferenceListSettings list;
    ASSERT_EQ(LoadBytes(bytes, list), 0);
    EXPECT_EQ(list.m_numberingRun.charset, 0);
}

TEST(BibliographySetup, MajorVersionsAndShortArchives)
{
    CBibliographySetup setup;
    const Bytes good = StoreBytes(setup);
    // Offsets of each record's major version in the default archive.
    const size_t setupAt = 0, settingsAt = 4;
    // Two versions of 4 bytes, the length byte of the empty path, 16 bytes for "Times New Roman"
    // with its length, and 4 for the font size put the reference list at offset 29. The later
    // offsets add the size of each record before them, so a change to a default moves them along.
    const size_t listAt = 4 + 4 + 1 + 16 + 4;
    const size_t fieldsAt = listAt + DefaultReferenceList(2).size();
    const size_t pageAt = fieldsAt + kDefaultFields.size();
    const size_t formatAt = pageAt + kDefaultPage.size();
    for (size_t at : {setupAt, settingsAt, listAt, fieldsAt, pageAt, formatAt}) {
        Bytes bad = good;
        bad[at] = 0x01;
        CBibliographySetup back;
        EXPECT_EQ(LoadBytes(bad, back), CArchiveException::badSchema) << at;
    }
    // A newer minor version is read as it is.
    Bytes minor = good;
    minor[fieldsAt + 2] = 0x07;
    CBibliographySetup back;
    EXPECT_EQ(LoadBytes(minor, back), 0);

    // Every proper prefix has to end in the end-of-file error, including the empty one and those
    // cut inside a number or a string.
    for (size_t n = 0; n < good.size(); ++n) {
        CBibliographySetup cut;
        EXPECT_EQ(LoadBytes(Bytes(good.begin(), good.begin() + n), cut), CArchiveException::endOfFile) << n;
    }
}

TEST(BibliographySetup, PrefixWithBadRunsLoadsPlain)
{
    CCitationFormatSettings format;
    // The run claims 7 characters where the text has only 2. The load keeps the text and replaces
    // the runs with a single one of length 2, rather than raising an error.
    const Bytes bytes = Cat({{0x00, 0x00, 0x00, 0x00}, Ints({0, 0}), {0x02, '[', '['}, {0x00, 0x07, 0x00},
                             PlainBytes(")"), PlainBytes(";"), Ints({1}), PlainBytes("-")});
    ASSERT_EQ(LoadBytes(bytes, format), 0);
    EXPECT_EQ(format.m_prefix.m_text, "[[");
    ASSERT_EQ(format.m_prefix.m_runs.GetSize(), 1);
    EXPECT_EQ(format.m_prefix.m_runs[0].length, 2);
}

TEST(FieldSet, BitsAndBytes)
{
    CFieldSet set;
    EXPECT_TRUE(set.IsEmpty());
    for (int field : {1, 12, 45})
        set.Add(field);
    EXPECT_TRUE(set.Contains(12));
    EXPECT_FALSE(set.Contains(13));
    // The set holds 48 bits, for 0 to 47; asking about a number beyond them answers false.
    EXPECT_FALSE(set.Contains(48));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        set.Store(ar);
    }
    // Field n is bit n % 8 of byte n / 8: 1 gives 0x02 in byte 0, 12 gives 0x10 in byte 1, and 45
    // gives 0x20 in byte 5.
    EXPECT_EQ(Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength()), (Bytes{0x02, 0x10, 0x00, 0x00, 0x00, 0x20}));
    CFieldSet copy;
    copy = set;
    copy.Remove(12);
    EXPECT_FALSE(copy.Contains(12));
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
}

}  // namespace
