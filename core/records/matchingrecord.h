// The hits of a search: record keys with the four grid columns, and the last search made.
#pragma once

#include "recordkey.h"
#include "styledtext.h"

// Column order of a matching record.
enum { MATCH_REFID = 0, MATCH_AUTHOR = 1, MATCH_TITLE = 2, MATCH_DATE = 3, MATCH_COLUMNS = 4 };

class CMatchingRecord : public CObject {
public:
    CMatchingRecord() = default;
    CMatchingRecord(const CMatchingRecord& other) = default;
    CMatchingRecord& operator=(const CMatchingRecord& other) = default;
    ~CMatchingRecord() override = default;

    // The key, then the four columns as styled texts.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CMatchingRecord"; }

    CRecordKey m_key;
    CStyledText m_columns[MATCH_COLUMNS];  // "Ref ID", "Author", "Title", "Date"
};

class CMatchingRecordArray : public CArray<CMatchingRecord> {
public:
    // The count, then each record.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CMatchingRecordArray"; }
};

class CMatchingRecordList : public CMatchingRecordArray {
public:
    CMatchingRecordList() = default;
    CMatchingRecordList(const CMatchingRecordList& other) = default;
    CMatchingRecordList& operator=(const CMatchingRecordList& other);

    // The flag as a u16, then the array.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CMatchingRecordList"; }

    BOOL m_tooManyMatches = FALSE;  // the citation manager found more than 500
};

// The last search, for Recall Last Search.
class CLastSearch {
public:
    void SetLastSearch(const char* database, const char* text, const CMatchingRecordList& results);

    CString m_database;  // empty: all open databases
    CString m_text;
    CMatchingRecordList m_results;
};

// The module's one last search, alive from load to unload.
extern CLastSearch theLastSearch;
