#include "citation.h"

namespace {
// Each add-in links its own copy of this library and sets the version it speaks at load.
WORD s_archiveVersion = 2;
}

void CCitation::SetArchiveVersion(WORD version)
{
    s_archiveVersion = version;
}

WORD CCitation::GetArchiveVersion()
{
    return s_archiveVersion;
}

BOOL CCitation::IsDifferent(const CCitation& other) const
{
    return m_formattedText.IsDifferent(other.m_formattedText) || m_record.IsDifferent(other.m_record) ||
           m_temporaryText.IsDifferent(other.m_temporaryText);
}

void CCitation::Serialize(CArchive& ar)
{
    const WORD ownVersion = s_archiveVersion;
    if (ar.IsStoring()) {
        // Version 1 flags the path that follows at the end; version 2 keeps the word reserved.
        ar << DWORD(CITATION_MAGIC) << ownVersion << WORD(ownVersion == 1 ? 1 : 0);
        m_formattedText.Serialize(ar);
        if (ownVersion == 1) {
            ar << m_record.m_recordId;
            m_temporaryText.Serialize(ar);
            ar << m_record.m_databasePath;
        } else {
            m_record.Serialize(ar);
            m_temporaryText.Serialize(ar);
        }
        return;
    }

    DWORD magic = 0;
    ar >> magic;
    if (magic != CITATION_MAGIC)
        ar.ThrowArchiveException(CArchiveException::badClass);
    WORD version = 0;
    ar >> version;
    if (version > ownVersion)
        ar.ThrowArchiveException(CArchiveException::badSchema);
    WORD third = 0;
    ar >> third;
    m_formattedText.Serialize(ar);
    if (ownVersion == 1) {
        ar >> m_record.m_recordId;
        m_temporaryText.Serialize(ar);
        if (third != 0)
            ar >> m_record.m_databasePath;
    } else {
        // Every version up to 2 is read with the version 2 layout.
        m_record.Serialize(ar);
        m_temporaryText.Serialize(ar);
    }
}
