/*
 * Keeps recent paths in a fixed array, newest at index 0, and moves them to and from a profile
 * section through CWinApp. Unused places are empty strings, so the array length never changes.
 */
#include "afxrecent.h"

#include "afxapp.h"

#include <cstdio>
#include <vector>

BOOL AfxComparePath(const char* path1, const char* path2)
{
    return lstrcmpiA(path1 ? path1 : "", path2 ? path2 : "") == 0;
}

CString AfxFullPath(const char* path)
{
    if (!path || !*path)
        return CString();
    char buffer[MAX_PATH];
    char* filePart = nullptr;
    // A result of MAX_PATH or more means that the buffer was too small; the path is then kept as
    // given.
    const DWORD length = GetFullPathNameA(path, MAX_PATH, buffer, &filePart);
    if (length == 0 || length >= MAX_PATH)
        return CString(path);
    return CString(buffer);
}

CRecentFileList::CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(firstId), m_nMaxDisplayLength(maxDisplayLength), m_nSize(size > 0 ? size : 0),
      m_arrNames(new CString[size > 0 ? size : 1]), m_strSectionName(section),
      m_strEntryFormat(entryFormat)
{
}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

CString CRecentFileList::EntryName(int index) const
{
    // 16 spare bytes hold the longest int (11 characters) and the NUL.
    std::vector<char> buffer(size_t(m_strEntryFormat.GetLength()) + 16);
    snprintf(buffer.data(), buffer.size(), m_strEntryFormat.c_str(), index + 1);
    return CString(buffer.data());
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_nSize)
        return;
    for (int i = index; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::Add(const char* path)
{
    if (m_nSize == 0)
        return;
    const CString full = AfxFullPath(path);
    int i = 0;
    // Stops at the equal entry or at the last one, which is then overwritten. With a, b, c, d,
    // adding c gives c, a, b, d; adding e gives e, a, b, c.
    while (i < m_nSize - 1 && !AfxComparePath(m_arrNames[i], full))
        ++i;
    for (; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = full;
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < m_nSize; ++i)
        m_arrNames[i] = app ? app->GetProfileString(m_strSectionName, EntryName(i), "") : CString();
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A null entry name deletes the whole section, so values of removed entries do not linger.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i)
        if (!m_arrNames[i].IsEmpty())
            app->WriteProfileString(m_strSectionName, EntryName(i), m_arrNames[i]);
}
