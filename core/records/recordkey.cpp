/*
 * Compares record keys and archives them singly or as a counted list. Loading a list sizes the
 * array first, so that each key can then read itself in place, in the order in which it was
 * stored.
 */
#include "recordkey.h"

BOOL CRecordKey::IsDifferent(const CRecordKey& other) const
{
    return m_recordId != other.m_recordId || m_databasePath != other.m_databasePath;
}

void CRecordKey::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_recordId << m_databasePath;
    } else {
        ar >> m_recordId >> m_databasePath;
    }
}

namespace {
// A key takes at least its id and a one-byte path length.
constexpr UINT kMinKeyBytes = 5;
}

void CRecordKeyArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(GetSize()));
        for (CRecordKey& key : *this)
            key.Serialize(ar);
        return;
    }
    const DWORD count = ar.ReadCount(kMinKeyBytes);
    SetSize(int(count));
    for (CRecordKey& key : *this)
        key.Serialize(ar);
}
