/*
 * Archives the hits of a search layer by layer and keeps the last search made. A list handles its
 * flag, the array its count, and each record its key and columns. Loading must follow the order of
 * storing.
 */
#include "matchingrecord.h"

void CMatchingRecord::Serialize(CArchive& ar)
{
    m_key.Serialize(ar);
    for (CStyledText& column : m_columns)
        column.Serialize(ar);
}

namespace {
// A key (5) and four columns of at least an empty string and a three-byte run list (4 each).
constexpr UINT kMinRecordBytes = 5 + MATCH_COLUMNS * 4;
}

void CMatchingRecordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetSize()));
    } else {
        // A record takes at least 5 + 4 x 4 = 21 bytes. The array gets its size before the loop,
        // which then loads into existing records.
        const DWORD count = ar.ReadCount(kMinRecordBytes);
        SetSize(int(count));
    }
    for (CMatchingRecord& record : *this)
        record.Serialize(ar);
}

CMatchingRecordList& CMatchingRecordList::operator=(const CMatchingRecordList& other)
{
    if (this != &other) {
        CMatchingRecordArray::operator=(other);
        m_tooManyMatches = other.m_tooManyMatches;
    }
    return *this;
}

void CMatchingRecordList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << WORD(m_tooManyMatches);
    } else {
        WORD flag = 0;
        ar >> flag;
        m_tooManyMatches = flag;
    }
    CMatchingRecordArray::Serialize(ar);
}

void CLastSearch::SetLastSearch(const char* database, const char* text, const CMatchingRecordList& results)
{
    m_database = database;
    m_text = text;
    m_results = results;
}
