// The document settings' archive and their registry values.
#include "wpsettings.h"

#include "helpers.h"
#include "settings.h"
#include "wpdocument.h"

#include <vector>

namespace {
// Without an application object, as when AfxGetApp returns null, the default comes back, so a
// caller needs no check of its own.
CString ProfileString(const char* entry, const char* defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(LQ5_SECTION_QUILLSET, entry, defaultValue) : CString(defaultValue);
}

int ProfileInt(const char* entry, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(LQ5_SECTION_QUILLSET, entry, defaultValue)) : defaultValue;
}

void WriteString(const char* entry, const char* value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(LQ5_SECTION_QUILLSET, entry, value);
}

void WriteInt(const char* entry, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(LQ5_SECTION_QUILLSET, entry, value);
}
}  // namespace

// A u32 byte count goes first, then the bytes. An empty file writes the count alone, which is just
// what ReadBlob takes as "nothing follows".
void WriteBlob(CArchive& ar, CMemFile& file)
{
    const DWORD length = file.GetLength();
    ar << length;
    if (length)
        ar.Write(file.GetBuffer(), length);
}

void ReadBlob(CArchive& ar, CMemFile& file)
{
    DWORD length = 0;
    ar >> length;
    // An empty block leaves the target file as it was, contents and position included; it is not
    // cleared here.
    if (length == 0)
        return;
    // The count comes from the archive, so it is put to the archive before memory of that size is
    // taken.
    ar.EnsureAvailable(length);
    std::vector<BYTE> bytes(length);
    ar.ReadExact(bytes.data(), length);
    file.Write(bytes.data(), length);
    file.SeekToBegin();
}

void CWPDocumentSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The last WORD is what the reading side takes as hasDatabase. It is written as 1 every
        // time, so the database path and the set-up must always follow.
        ar << DWORD(WP_SETTINGS_MAGIC) << WORD(WP_SETTINGS_VERSION) << WORD(1);
        ar << m_strOldDatabaseName << m_strLeftDelimiter << m_strRightDelimiter << m_strRefListBookmark;
        // Read back by ReadBlob as a byte count of 0, so it takes four bytes and no data. Leaving
        // it out would shift every field behind it.
        ar << DWORD(0);  // the reserved block, empty
        ar << m_strDatabasePath;
        WriteBlob(ar, m_setup);
        return;
    }
    DWORD magic = 0;
    ar >> magic;
    if (magic != WP_SETTINGS_MAGIC)
        AfxThrowArchiveException(CArchiveException::badClass);
    WORD version = 0, hasDatabase = 0;
    ar >> version;
    // Versions up to WP_SETTINGS_VERSION are read by the same code; only a higher number is
    // refused.
    if (version > WP_SETTINGS_VERSION)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> hasDatabase;
    ar >> m_strOldDatabaseName >> m_strLeftDelimiter >> m_strRightDelimiter >> m_strRefListBookmark;
    CMemFile reserved;
    ReadBlob(ar, reserved);
    // With a flag of 0 the archive ends before these two fields, and both members keep the values
    // they had.
    if (hasDatabase >= 1) {
        ar >> m_strDatabasePath;
        ReadBlob(ar, m_setup);
    }
    // The scan type is not part of the archive, so settings read from a document get 0,
    // identifying texts, whatever the registry holds.
    m_nScanType = 0;
}

void CWPDocumentSettings::Load()
{
    BOOL stored = FALSE;
    try {
        stored = theWPDocument.ReadDocumentSettings(*this);
    } catch (CArchiveException* e) {
        // A settings code that does not read is as none: the document keeps working on the
        // registry's settings, and the next save writes a sound code over it.
        e->Delete();
        // The read may have stopped halfway, with some members already filled. These three are
        // cleared because the registry branch below has no value for the first two and fills the
        // set-up only when one is stored.
        m_strOldDatabaseName.Empty();
        m_strRefListBookmark.Empty();
        m_setup.SetLength(0);
        m_setup.SeekToBegin();
    }
    // Also reached after a failed read: the exception skips the assignment, so stored is still
    // FALSE.
    if (!stored) {
        m_strDatabasePath = ProfileString("Default Database", "");
        m_strLeftDelimiter = ProfileString("Left Delimiter", "{");
        m_strRightDelimiter = ProfileString("Right Delimiter", "}");
        m_nScanType = ProfileInt("Scan Type", 0);
        const CString setup = ProfileString("Bibliography Setup", "");
        if (!setup.IsEmpty())
            DecodeHex(m_setup, setup);
    }
    m_bGenerateAfterScan = ProfileInt("Generate After Scan", 0);
    m_nRevertFormat = ProfileInt("Revert Format", 0);
}

void CWPDocumentSettings::Save()
{
    // The document comes first: if writing it throws, the registry defaults stay unchanged.
    theWPDocument.WriteDocumentSettings(*this);
    WriteString("Default Database", m_strDatabasePath);
    WriteInt("Revert Format", m_nRevertFormat);
}

void CWPDocumentSettings::SaveScanSettings()
{
    WriteString("Left Delimiter", m_strLeftDelimiter);
    WriteString("Right Delimiter", m_strRightDelimiter);
    WriteInt("Scan Type", m_nScanType);
    WriteInt("Generate After Scan", m_bGenerateAfterScan);
}
