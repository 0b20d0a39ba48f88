// The settings of one WordPerfect document, kept in the document (a data code inside the
// "[RefList]" style) and in the registry, where they are the defaults of new documents.
#pragma once

#include <afx.h>
#include <afxarch.h>
#include <afxfile.h>

#define WP_SETTINGS_MAGIC 0x19930707u
#define WP_SETTINGS_VERSION 1

class CWPDocumentSettings : public CObject {
public:
    CWPDocumentSettings() = default;
    ~CWPDocumentSettings() override = default;

    void Serialize(CArchive& ar) override;

    // From the document, else from the registry; "Generate After Scan" and "Revert Format"
    // always from the registry.
    void Load();
    // Into the document; "Default Database" and "Revert Format" into the registry.
    void Save();
    // The scan options into the registry only.
    void SaveScanSettings();

    CString m_strOldDatabaseName;  // read from older documents and written back unchanged
    CString m_strDatabasePath;     // empty: every database open in the citation manager
    CString m_strLeftDelimiter;
    CString m_strRightDelimiter;
    int m_nScanType = -1;  // 0 identifying texts separated by ";", else record IDs by ","
    BOOL m_bGenerateAfterScan = FALSE;
    CString m_strRefListBookmark;
    CMemFile m_setup{1024};  // the archived bibliography set-up; empty when none was stored
    int m_nRevertFormat = 0;  // 0 "Author Date RefID", 1 "RefID"
};

// A block: a u32 byte count and the bytes. Writing takes the whole file from its start;
// reading appends at the file's position and rewinds it.
void WriteBlob(CArchive& ar, CMemFile& file);
void ReadBlob(CArchive& ar, CMemFile& file);
