// CRecentFileList: a most-recently-used list of file paths kept in an application profile
// section, newest first. Paths are compared without regard to case.
#pragma once

#include "afxstr.h"

class CRecentFileList {
public:
    // firstId: the first menu command of the list (0: no menu); entryFormat: printf format of
    // the value names, given the entry number from 1.
    CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size,
                    int maxDisplayLength = 30);
    virtual ~CRecentFileList();
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;

    // Empties the entry and moves every later one up.
    virtual void Remove(int index);
    // Puts the path, made a full path (an empty path stays empty), at the front; an equal
    // entry moves up, else the oldest drops out.
    virtual void Add(const char* path);
    // Reads the entries from the profile (absent values give empty entries).
    virtual void ReadList();
    // Deletes the section, then writes the non-empty entries under their own numbers.
    virtual void WriteList();

    int GetSize() const { return m_nSize; }
    const CString& operator[](int index) const { return m_arrNames[index]; }
    CString& operator[](int index) { return m_arrNames[index]; }
    const CString& GetSection() const { return m_strSectionName; }
    const CString& GetEntryFormat() const { return m_strEntryFormat; }
    // The value name of entry `index` (counted from 0).
    CString EntryName(int index) const;

    UINT m_nStart;
    int m_nMaxDisplayLength;

protected:
    int m_nSize;
    CString* m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
};

// Whether two paths name the same file (compared without regard to case).
BOOL AfxComparePath(const char* path1, const char* path2);
// The full path of a file name (GetFullPathName); an empty name stays empty.
CString AfxFullPath(const char* path);
