// A drop-down list of files shown by title (the file name without the box's extension) that
// yields full paths. The box keeps its own entries, sorts them by normalised title and folder,
// and loads the control from them, so the control itself must not sort. Only the second and
// later of equal neighbouring titles show their folder.
//
// The owner sets the extension, then resets, adds (Fill, AddPath) and refills.
#pragma once

#include <vector>

#include "afxdlgs.h"

class CFileListComboBox : public CComboBox {
public:
    CFileListComboBox() = default;
    ~CFileListComboBox() override;

    // Empties the entries and the control.
    void ResetContent() override;
    // Adds every file of `extension` in the ';'-separated folders and their sub-folders. A
    // failure while adding ends the search quietly; what was added stays.
    void Fill(const char* folders, const char* extension);
    void AddPath(const char* path);
    // Sorts the entries and reloads the control: item i is entry i.
    void Refill();
    // Index of the first entry with this path (without regard to case), or -1.
    int FindPath(const char* path) const;
    CString GetPath(int index) const;
    // Saving: the selected entry's path (empty when none). Loading: selects the path's entry,
    // adding it first when the box has none.
    void DDX_FilePath(CDataExchange* dx, CString& path);

    CString m_strExtension;  // with its dot: ".lqs", ".lqd"

private:
    struct Entry {
        CString sortKey;
        CString path;
    };
    CString TitleOf(const char* path) const;
    std::vector<Entry> m_entries;

    DECLARE_MESSAGE_MAP()
};
