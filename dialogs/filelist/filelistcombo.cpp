/*
 * Keeps a vector of paths with sort keys beside the combo box and rebuilds the control from it, so
 * a list index leads straight to a path. Paths enter through AddPath, directly or from the folder
 * search, and appear in the control after Refill. DDX_FilePath converts between the selected index
 * and a path.
 */
#include "filelistcombo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "paths.h"

namespace {

// Exceptions end here as a 0 result, so none unwinds through the search routine that makes the
// call.
int AddFoundFile(const char* path, void* data)
{
    try {
        static_cast<CFileListComboBox*>(data)->AddPath(path);
        return 1;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFileListComboBox, CComboBox)
END_MESSAGE_MAP()

CFileListComboBox::~CFileListComboBox() = default;

void CFileListComboBox::ResetContent()
{
    m_entries.clear();
    if (m_hWnd)
        CComboBox::ResetContent();
}

void CFileListComboBox::Fill(const char* folders, const char* extension)
{
    FindFilesByExtension(folders, extension, &AddFoundFile, this);
}

CString CFileListComboBox::TitleOf(const char* path) const
{
    return GetNameWithoutExtension(path, m_strExtension);
}

void CFileListComboBox::AddPath(const char* path)
{
    AfxCatchBadAlloc([&] {
        // The folder in the key puts files with equal titles into folder order.
        const CString key = NormalizeTitle(TitleOf(path)) + " (" + GetFolderNoSlash(path) + ")";
        m_entries.push_back({key, path});
    });
}

void CFileListComboBox::Refill()
{
    // Plain byte-string order of the keys.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        // The common length is compared as unsigned bytes; on a tie the shorter key comes first,
        // so "ab" precedes "abc".
        const size_t n = std::min(a.sortKey.str().size(), b.sortKey.str().size());
        const int c = memcmp(a.sortKey.c_str(), b.sortKey.c_str(), n);
        return c != 0 ? c < 0 : a.sortKey.str().size() < b.sortKey.str().size();
    });
    if (!m_hWnd)
        return;
    CComboBox::ResetContent();
    CString previous;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const CString title = TitleOf(m_entries[i].path);
        if (i > 0 && title == previous)
            AddString(title + " (" + GetFolderNoSlash(m_entries[i].path) + ")");
        else
            AddString(title);
        // The bare title is remembered, not the text shown, so a third equal title also gets its
        // folder.
        previous = title;
    }
}

int CFileListComboBox::FindPath(const char* path) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path.CompareNoCase(path) == 0)
            return int(i);
    return -1;
}

CString CFileListComboBox::GetPath(int index) const
{
    if (index < 0 || size_t(index) >= m_entries.size())
        return CString();
    return m_entries[size_t(index)].path;
}

void CFileListComboBox::DDX_FilePath(CDataExchange* dx, CString& path)
{
    dx->PrepareCtrl(GetDlgCtrlID());
    if (dx->m_bSaveAndValidate) {
        path = GetPath(GetCurSel());
        return;
    }
    int index = FindPath(path);
    if (index < 0) {
        AddPath(path);
        Refill();
        // Refill has sorted the new entry into place, so its index must be looked up again.
        index = FindPath(path);
    }
    SetCurSel(index);
}
