// One record of one reference database, and lists of them.
#pragma once

#include "afx.h"

class CRecordKey : public CObject {
public:
    CRecordKey() = default;
    CRecordKey(LONG recordId, const char* databasePath) : m_recordId(recordId), m_databasePath(databasePath) {}
    CRecordKey(const CRecordKey& other) = default;
    CRecordKey& operator=(const CRecordKey& other) = default;
    ~CRecordKey() override = default;

    CString GetDatabase() const { return m_databasePath; }
    // Record ids differ, or the paths differ byte for byte.
    BOOL IsDifferent(const CRecordKey& other) const;

    // recordId as 32 bits, then the path as a string.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CRecordKey"; }

    LONG m_recordId = -1;  // -1: no record
    CString m_databasePath;
};

class CRecordKeyArray : public CArray<CRecordKey> {
public:
    // The count, then each key.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CRecordKeyArray"; }
};
