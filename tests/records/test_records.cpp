// Record keys, citations in both archive versions, matching records and the last search.
#include <gtest/gtest.h>

#include "archive_util.h"
#include "citation.h"
#include "matchingrecord.h"

namespace {

// The citation archive version of one add-in, for the length of a test.
class CitationVersion {
public:
    // m_saved has to take the old version before the body sets the new one, because the version is
    // shared state that every later store and load goes by.
    explicit CitationVersion(WORD version) : m_saved(CCitation::GetArchiveVersion())
    {
        CCitation::SetArchiveVersion(version);
    }
    // Runs on every way out of a scope, including the early return of a failed ASSERT_, so one
    // test's version does not reach the next.
    ~CitationVersion() { CCitation::SetArchiveVersion(m_saved); }

private:
    WORD m_saved;
};

CStyledText Plain(const char* text)
{
    CStyledText st;
    st.SetText(text);
    return st;
}

// Plain styled text "text": its string and single-run list.
Bytes PlainBytes(const std::string& text)
{
    // One length byte is enough only below 0xFF, the value that introduces a longer length. "Smith
    // 1999" gives 0x0A, its ten letters, 0x00, then 0x0A 0x00.
    Bytes out = Cat({{BYTE(text.size())}, Str(text)});
    // An empty text has no run at all, so it takes the list form, 0x01, with a run count of zero.
    if (text.empty())
        return Cat({out, {0x01, 0x00, 0x00}});
    return Cat({out, {0x00}, U16(WORD(text.size()))});
}

TEST(RecordKey, DefaultAndLongPath)
{
    CRecordKey key;
    // A default key has record number -1, hence four 0xFF bytes, and an empty path, stored as the
    // single length byte 0x00.
    EXPECT_EQ(StoreBytes(key), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));

    const std::string path(300, 'p');
    CRecordKey longKey(7, path.c_str());
    // 300 is 0x012C and does not fit the length byte, so 0xFF announces a 16-bit length, low byte
    // first: 0x2C, 0x01.
    EXPECT_EQ(StoreBytes(longKey), Cat({U32(7), {0xFF, 0x2C, 0x01}, Str(path)}));

    CRecordKey back;
    ASSERT_EQ(LoadBytes(StoreBytes(longKey), back), 0);
    EXPECT_FALSE(back.IsDifferent(longKey));
    EXPECT_EQ(back.GetDatabase().str(), path);
}

TEST(RecordKey, UnicodeStringFormReadsAsAnsi)
{
    // The bytes FF FE FF mark a UTF-16 string, and the 0x04 after them counts 16-bit units, not
    // bytes. The unit 0x00E9 has to come back as the single byte 0xE9.
    const Bytes bytes = Cat({U32(12), {0xFF, 0xFE, 0xFF, 0x04}, {'C', 0, ':', 0, 0xE9, 0, 'x', 0}});
    CRecordKey key;
    ASSERT_EQ(LoadBytes(bytes, key), 0);
    EXPECT_EQ(key.m_recordId, 12);
    EXPECT_EQ(key.m_databasePath.str(), "C:\xE9x");
}

TEST(RecordKey, IsDifferent)
{
    const CRecordKey key(5, "C:\\refs.lqd");
    EXPECT_FALSE(key.IsDifferent(CRecordKey(5, "C:\\refs.lqd")));
    EXPECT_TRUE(key.IsDifferent(CRecordKey(6, "C:\\refs.lqd")));
    // Paths are compared with case, so two spellings of one Windows file count as different
    // databases.
    EXPECT_TRUE(key.IsDifferent(CRecordKey(5, "C:\\REFS.lqd")));
    CRecordKey copy;
    copy = key;
    // Self-assignment must leave the number and the path as they were.
    copy = copy;
    EXPECT_FALSE(copy.IsDifferent(key));
}

TEST(RecordKeyArray, CountForms)
{
    CRecordKeyArray empty;
    EXPECT_EQ(StoreBytes(empty), (Bytes{0x00, 0x00}));

    CRecordKeyArray many;
    // 65535 is the first count that needs the long form: the word 0xFFFF is the escape for a
    // 32-bit count, so 65534 is the largest that fits the word itself.
    many.SetSize(65535);
    many[65534] = CRecordKey(9, "z");
    const Bytes bytes = StoreBytes(many);
    // Six bytes of count, 65534 default keys of five bytes each, and a last key of four bytes for
    // the number, one for the length and one for "z".
    ASSERT_EQ(bytes.size(), 6 + 65534 * 5 + 6u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), Cat({{0xFF, 0xFF}, U32(65535), {0xFF, 0xFF, 0xFF, 0xFF, 0x00}}));

    CRecordKeyArray back;
    // Loading replaces what the array held. Had it appended, the size would be 65536 and element 0
    // would be this key.
    back.Add(CRecordKey(1, "stale"));
    ASSERT_EQ(LoadBytes(bytes, back), 0);
    ASSERT_EQ(back.GetSize(), 65535);
    EXPECT_EQ(back[0].m_recordId, -1);
    EXPECT_FALSE(back[65534].IsDifferent(CRecordKey(9, "z")));
}

TEST(RecordKeyArray, CountsBeyondTheBufferFailBeforeAllocating)
{
    // In the third case the count is 2, but the bytes end after one whole key, number 1 with an
    // empty path.
    const Bytes cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 4294967295 keys in nothing
        {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 65534 keys, one short key
        {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
    };
    for (const Bytes& bytes : cases) {
        CRecordKeyArray keys;
        EXPECT_EQ(LoadBytes(bytes, keys), CArchiveException::endOfFile);
        // The size reached must follow the bytes really present, not the count claimed; otherwise
        // a few bytes could demand gigabytes.
        EXPECT_LE(keys.GetSize(), 2);
    }
}

// The formatted text "(Smith, 1999)", record 42 of "C:\db.lqd", temporary text "Smith 1999".
CCitation SampleCitation()
{
    return CCitation(Plain("(Smith, 1999)"), CRecordKey(42, "C:\\db.lqd"), Plain("Smith 1999"));
}

TEST(Citation, VersionOneBytes)
{
    CitationVersion v(1);
    CCitation citation = SampleCitation();
    const Bytes bytes = StoreBytes(citation);
    // The head is four fixed bytes, the version word and a third word, here 1 to say that a path
    // follows. In this version the path stands last, apart from its record number.
    EXPECT_EQ(bytes, Cat({{0x11, 0x05, 0x91, 0x19, 0x01, 0x00, 0x01, 0x00}, PlainBytes("(Smith, 1999)"), U32(42),
                          PlainBytes("Smith 1999"), {0x09}, Str("C:\\db.lqd")}));
    CCitation back;
    ASSERT_EQ(LoadBytes(bytes, back), 0);
    EXPECT_FALSE(back.IsDifferent(citation));
}

TEST(Citation, VersionTwoBytes)
{
    CitationVersion v(2);
    CCitation citation = SampleCitation();
    const Bytes bytes = StoreBytes(citation);
    // Here the key is stored in one piece, number and then path, ahead of the temporary text. The
    // third word is 0 although a path is present, so it is no path flag in this layout.
    EXPECT_EQ(bytes, Cat({{0x11, 0x05, 0x91, 0x19, 0x02, 0x00, 0x00, 0x00}, PlainBytes("(Smith, 1999)"), U32(42),
                          {0x09}, Str("C:\\db.lqd"), PlainBytes("Smith 1999")}));
    CCitation back;
    ASSERT_EQ(LoadBytes(bytes, back), 0);
    EXPECT_FALSE(back.IsDifferent(citation));
}

TEST(Citation, VersionOneDatabaseFlag)
{
    CitationVersion v(1);
    const Bytes body = Cat({PlainBytes("(A)"), U32(3), PlainBytes("A")});
    CCitation noPath;
    // Set beforehand to show that a load without a path leaves the member alone instead of
    // clearing it, while the record number is still overwritten.
    noPath.m_record.m_databasePath = "kept";
    ASSERT_EQ(LoadBytes(Cat({{0x11, 0x05, 0x91, 0x19, 0x01, 0x00, 0x00, 0x00}, body}), noPath), 0);
    EXPECT_EQ(noPath.m_record.m_databasePath, "kept");
    EXPECT_EQ(noPath.m_record.m_recordId, 3);

    CCitation withPath;
    // Any nonzero third word announces the path, here 5, and a version word of 0 is accepted by
    // the version 1 reader.
    ASSERT_EQ(LoadBytes(Cat({{0x11, 0x05, 0x91, 0x19, 0x00, 0x00, 0x05, 0x00}, body, {0x02, 'd', 'b'}}), withPath), 0);
    EXPECT_EQ(withPath.m_record.m_databasePath, "db");
}

TEST(Citation, VersionsMagicAndThirdWord)
{
    // The body matters only where the cause is 0; the other cases must fail on the head. The pair
    // with wrong leading bytes also has too high a version, so badClass there shows that those
    // bytes are checked first.
    const Bytes v2body = Cat({PlainBytes("x"), U32(1), {0x01, 'p'}, PlainBytes("y")});
    struct Case {
        WORD reader;
        Bytes head;
        int cause;
    } cases[] = {
        {1, {0x11, 0x05, 0x91, 0x19, 0x03, 0x00, 0x01, 0x00}, CArchiveException::badSchema},
        {2, {0x11, 0x05, 0x91, 0x19, 0x03, 0x00, 0x00, 0x00}, CArchiveException::badSchema},
        {1, {0x11, 0x05, 0x91, 0x19, 0x02, 0x00, 0x00, 0x00}, CArchiveException::badSchema},
        {1, {0x12, 0x05, 0x91, 0x19, 0xFF, 0xFF, 0x00, 0x00}, CArchiveException::badClass},
        {2, {0x11, 0x05, 0x91, 0x18, 0x09, 0x00, 0x00, 0x00}, CArchiveException::badClass},
        {2, {0x11, 0x05, 0x91, 0x19, 0x02, 0x00, 0x34, 0x12}, 0},
        {2, {0x11, 0x05, 0x91, 0x19, 0x01, 0x00, 0x01, 0x00}, 0},  // version 2 layout whatever the number
        {2, {0x11, 0x05, 0x91, 0x19, 0x00, 0x00, 0xFF, 0xFF}, 0},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the old version is back before the next case sets its own.
        CitationVersion v(c.reader);
        CCitation citation;
        EXPECT_EQ(LoadBytes(Cat({c.head, v2body}), citation), c.cause) << c.reader << " " << int(c.head[4]);
        if (c.cause == 0) {
            EXPECT_EQ(citation.m_record.m_databasePath, "p");
            EXPECT_EQ(citation.m_temporaryText.m_text, "y");
        }
    }
}

TEST(Citation, TruncatedAtEveryByte)
{
    for (WORD version : {1, 2}) {
        CitationVersion v(version);
        CCitation citation = SampleCitation();
        const Bytes bytes = StoreBytes(citation);
        // From the empty file to one byte short of the whole. No prefix may pass for a complete
        // citation, whichever field the cut falls in.
        for (size_t n = 0; n < bytes.size(); ++n) {
            CCitation back;
            EXPECT_EQ(LoadBytes(Bytes(bytes.begin(), bytes.begin() + n), back), CArchiveException::endOfFile) << n;
        }
    }
}

TEST(Citation, IsDifferent)
{
    const CCitation base = SampleCitation();
    CCitation text = base;
    text.m_formattedText.SetText("(Smith, 2000)");
    CCitation run = base;
    // The index is valid because SetText gives a non-empty text one run. The edit must not reach
    // base, so a copied citation needs runs of its own.
    run.m_temporaryText.m_runs[0].style = STYLE_ITALIC;
    CCitation key = base;
    key.m_record.m_recordId = 43;
    CCitation path = base;
    path.m_record.m_databasePath = "C:\\DB.lqd";
    EXPECT_FALSE(base.IsDifferent(CCitation(base)));
    // Each variant differs from base in one field only, so a comparison that skips any of these
    // four fails here.
    for (const CCitation* other : {&text, &run, &key, &path})
        EXPECT_TRUE(base.IsDifferent(*other));
}

CMatchingRecord Record(LONG id, const char* author)
{
    CMatchingRecord record;
    record.m_key = CRecordKey(id, "C:\\refs.lqd");
    record.m_columns[MATCH_REFID].SetText(std::to_string(id).c_str());
    record.m_columns[MATCH_AUTHOR].SetText(author);
    record.m_columns[MATCH_TITLE].m_text = "On Things";
    // The text above was assigned directly and brings no run, so one is added by hand; its length
    // 9 matches the nine characters of "On Things".
    record.m_columns[MATCH_TITLE].m_runs.Add(CStyleRun{}.Set(STYLE_ITALIC, 0, "Arial", 9, 0, 0));
    record.m_columns[MATCH_DATE].SetText("1999");
    return record;
}

TEST(MatchingRecordList, FlagAndCount)
{
    CMatchingRecordList empty;
    EXPECT_EQ(StoreBytes(empty), (Bytes{0x00, 0x00, 0x00, 0x00}));

    // The second case is the word 0x0100. Its low byte is zero, so a reader that narrowed the flag
    // to a byte would lose it.
    struct Case {
        Bytes bytes;
        BOOL flag;
    } cases[] = {
        {{0x01, 0x00, 0x00, 0x00}, TRUE},
        {{0x00, 0x01, 0x00, 0x00}, TRUE},
        {{0x00, 0x00, 0x00, 0x00}, FALSE},
    };
    for (const Case& c : cases) {
        CMatchingRecordList list;
        ASSERT_EQ(LoadBytes(c.bytes, list), 0);
        EXPECT_EQ(!!list.m_tooManyMatches, !!c.flag);
        EXPECT_EQ(list.GetSize(), 0);
    }
}

TEST(MatchingRecordList, RoundTripAndBytes)
{
    CMatchingRecordList list;
    list.Add(Record(1, "Smith"));
    list.Add(Record(2, "Jones"));
    const Bytes bytes = StoreBytes(list);
    // The italic title needs the list form: 0x01, one run, length 9, style word 2, point size 0
    // and the face. The plain columns around it keep the short form.
    const Bytes first = Cat({U32(1), {0x0B}, Str("C:\\refs.lqd"), PlainBytes("1"), PlainBytes("Smith"),
                             {0x09}, Str("On Things"), {0x01, 0x01, 0x00, 0x09, 0x00, 0x02, 0x00, 0x00, 0x00},
                             Face("Arial"), PlainBytes("1999")});
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4 + first.size()), Cat({{0x00, 0x00, 0x02, 0x00}, first}));

    CMatchingRecordList back;
    ASSERT_EQ(LoadBytes(bytes, back), 0);
    ASSERT_EQ(back.GetSize(), 2);
    // Only the first record is compared with written-out bytes; storing the loaded list again
    // covers the second one as well.
    EXPECT_EQ(StoreBytes(back), bytes);
    EXPECT_EQ(back[1].m_columns[MATCH_AUTHOR].m_text, "Jones");
}

TEST(MatchingRecordList, BadAuthorRunsAreRepaired)
{
    // The author's only run claims nine characters for the five of "Smith". The load still
    // succeeds, and the columns behind it are read from their right places.
    const Bytes bytes = Cat({{0x00, 0x00, 0x01, 0x00}, U32(4), {0x00}, PlainBytes("4"), {0x05}, Str("Smith"),
                             {0x00, 0x09, 0x00}, PlainBytes(""), PlainBytes("")});
    CMatchingRecordList list;
    ASSERT_EQ(LoadBytes(bytes, list), 0);
    ASSERT_EQ(list.GetSize(), 1);
    const CStyledText& author = list[0].m_columns[MATCH_AUTHOR];
    EXPECT_EQ(author.m_text, "Smith");
    ASSERT_EQ(author.m_runs.GetSize(), 1);
    EXPECT_EQ(author.m_runs[0].length, 5);
}

TEST(MatchingRecordList, AssignmentIsDeepAndShrinks)
{
    CMatchingRecordList ten;
    for (int i = 0; i < 10; ++i)
        ten.Add(Record(i, "Many"));
    CMatchingRecordList three;
    three.m_tooManyMatches = TRUE;
    for (int i = 0; i < 3; ++i)
        three.Add(Record(100 + i, "Few"));
    // The target is the longer list, so its seven surplus records have to go, and the flag must
    // travel with the records.
    ten = three;
    ten = ten;
    ASSERT_EQ(ten.GetSize(), 3);
    EXPECT_TRUE(ten.m_tooManyMatches);
    // Changes the source after the copy; shared run storage would show the bold style in ten as
    // well.
    three[0].m_columns[MATCH_AUTHOR].m_runs[0].style = STYLE_BOLD;
    EXPECT_EQ(ten[0].m_columns[MATCH_AUTHOR].m_runs[0].style, 0);
    EXPECT_EQ(ten[2].m_key.m_recordId, 102);
}

TEST(LastSearch, StartsEmptyAndKeepsCopies)
{
    EXPECT_TRUE(theLastSearch.m_database.IsEmpty());
    EXPECT_TRUE(theLastSearch.m_text.IsEmpty());
    EXPECT_EQ(theLastSearch.m_results.GetSize(), 0);
    EXPECT_FALSE(theLastSearch.m_results.m_tooManyMatches);

    CMatchingRecordList results;
    results.Add(Record(8, "Smith"));
    theLastSearch.SetLastSearch("C:\\refs.lqd", "Smith 1999", results);
    // Changes the caller's list after the call; the stored search must still hold record 8.
    results[0].m_key.m_recordId = 9;
    EXPECT_EQ(theLastSearch.m_database, "C:\\refs.lqd");
    EXPECT_EQ(theLastSearch.m_text, "Smith 1999");
    ASSERT_EQ(theLastSearch.m_results.GetSize(), 1);
    EXPECT_EQ(theLastSearch.m_results[0].m_key.m_recordId, 8);
    // Puts the shared object back to empty, the state that the checks at the top of this test rely
    // on when it runs again in the same process.
    theLastSearch.SetLastSearch("", "", CMatchingRecordList());
}

TEST(StringsAndCounts, LengthsFarBeyondTheBuffer)
{
    // The last two cases break off inside the runs: two are announced but only the first one's
    // length is there, and a plain run has one byte of its two-byte length.
    const Bytes cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},  // 4 GB string
        {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 'a'},
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},  // UTF-16, 2^31 units
        {0xFF, 0xFD, 0xFF, 'a'},
        {0x03, 'a', 'b', 'c', 0x01, 0xFF, 0xFF},  // 65535 runs
        {0x03, 'a', 'b', 'c', 0x01, 0x02, 0x00, 0x03, 0x00},
        {0x03, 'a', 'b', 'c', 0x00, 0x03},
    };
    for (const Bytes& bytes : cases) {
        CStyledText st;
        EXPECT_EQ(LoadBytes(bytes, st), CArchiveException::endOfFile);
        // Whatever was read before the failure may stay, but no more than the three letters and
        // two runs that the cases hold or announce in earnest.
        EXPECT_LE(st.m_text.GetLength(), 3);
        EXPECT_LE(st.m_runs.GetSize(), 2);
    }
}

}  // namespace
