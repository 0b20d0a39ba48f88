/*
 * Brings up the simulated host, the manager and then the add-in for each test, and compares what a
 * command left in the document with what the manager itself produces. ExpectCitations decodes the
 * document through Written and builds each reference value through Expected, so both sides end as
 * CCitation objects. ExpectLastSearch runs a recall while searching is made to fail, then clears
 * that fault through ResetManager.
 */
#include "fixture.h"

#include "matchingrecord.h"
#include "wordapi.h"
#include "wordfields.h"

#include <cstring>

namespace inserttest {

void InsertTest::SetUp()
{
    StartHost();
    StartManager();
    StartAddin();
}

std::vector<WrittenCitation> InsertTest::Written()
{
    std::vector<WrittenCitation> out;
    for (const std::string& data : wordtest::CitationFieldData(doc(), simword::kMain)) {
        WrittenCitation written;
        CMemFile file(1024);
        UnescapeArchiveBytes(file, data.c_str());
        written.archive.resize(size_t(file.GetLength()));
        // Unescaping leaves the position at the end of the data; without the rewind the read would
        // return nothing.
        file.SeekToBegin();
        file.Read(written.archive.data(), UINT(written.archive.size()));
        FieldTextToObject(data.c_str(), written.citation);
        out.push_back(written);
    }
    return out;
}

CCitation InsertTest::Expected(const CRecordKey& key, const char* text)
{
    CSearchDispatch search;
    EXPECT_TRUE(search.Initialize());
    CRecordKey record = key;
    const CStyledText visible = search.FormatCitation(short(m_citationFormat), record, text);
    const CStyledText plain = search.FormatCitation(0, record, text);
    // Drops the first and last character, the braces of format 0: "{Shannon, 1948 #3}" has 18
    // characters, and Mid(1, 16) leaves "Shannon, 1948 #3".
    return CCitation(visible, key, plain.Mid(1, plain.GetLength() - 2));
}

void InsertTest::ExpectCitations(const std::vector<std::pair<CRecordKey, std::string>>& records)
{
    const std::vector<WrittenCitation> written = Written();
    // A fatal check, since the loop indexes both vectors with the same i.
    ASSERT_EQ(written.size(), records.size()) << Text();
    for (size_t i = 0; i < records.size(); ++i) {
        const WrittenCitation& w = written[i];
        ASSERT_GE(w.archive.size(), 8u);
        DWORD magic;
        WORD version;
        memcpy(&magic, w.archive.data(), 4);
        memcpy(&version, w.archive.data() + 4, 2);
        EXPECT_EQ(magic, 0x19910511u);
        EXPECT_EQ(version, 2);
        const CCitation expected = Expected(records[i].first, records[i].second.c_str());
        const CCitation& got = w.citation;
        EXPECT_EQ(got.m_record.m_recordId, expected.m_record.m_recordId) << "citation " << i;
        EXPECT_STREQ(got.m_record.m_databasePath.c_str(), expected.m_record.m_databasePath.c_str());
        EXPECT_STREQ(got.m_formattedText.GetText().c_str(), expected.m_formattedText.GetText().c_str());
        EXPECT_STREQ(got.m_temporaryText.GetText().c_str(), expected.m_temporaryText.GetText().c_str());
        // Equal strings can still differ in styling, which the text comparisons above can't show.
        EXPECT_FALSE(got.IsDifferent(expected)) << "citation " << i << " differs in its runs";
    }
}

void InsertTest::ResetManager()
{
    m_manager->m_control.InvokeHelper(1002, DISPATCH_METHOD, VT_EMPTY, nullptr,
                                      reinterpret_cast<const BYTE*>(VTS_NONE));
}

void InsertTest::ExpectLastSearch(const char* text, int records)
{
    // With searching broken, a correct list can only come from the stored records.
    m_manager->SetFault("Search.Search", "efail");
    const std::string before = Saved();
    // The handler captures by reference and runs inside Run below, while text and records are
    // still alive.
    driver.Expect(lq5test::Dialog(std::string("Insert Citation: Select Matching Record"))
                      .Then([&](lq5test::DialogHandle d) {
                          EXPECT_EQ(d.GetText(1017), text);
                          EXPECT_EQ(d.GetText(1020), std::to_string(records) + " items in list");
                          d.Cancel();
                      }));
    Run("LQ5RecallLastSearch");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Saved(), before);
    ResetManager();
}

std::string InsertTest::LargeDatabase() const
{
    // Joined without a separator, so SamplesFolder() has to end in a backslash.
    return SamplesFolder() + "databases\\large\\Generated.lqd";
}

}  // namespace inserttest
