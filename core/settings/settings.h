// The user's settings in the registry, under HKEY_CURRENT_USER\Software\Ombrelle\Lorvane 5
// (the application object sets the registry key and profile name at load): setting
// descriptors read once and then cached, the recent searches and the recent databases.
#pragma once

#include "afx.h"
#include "afxrecent.h"

// Sections under the profile. Those under "Application Settings" belong to the citation
// manager; the add-ins read them and share its recent-databases list.
#define LQ5_SECTION_QUILLSET "Quillset"
#define LQ5_SECTION_RECENT_SEARCHES "Quillset\\Recent Searches"
#define LQ5_SECTION_WORDPERFECT "Quillset\\WordPerfect"
#define LQ5_SECTION_RECENT_DATABASES "Application Settings\\Recent Databases"
#define LQ5_SECTION_APPLICATION_OPTIONS "Application Settings\\Application Options\\"
#define LQ5_SECTION_DIRECTORIES "Application Settings\\Directories"

// An integer setting (DWORD value): read at the first Get, then cached; -1 marks the cache
// as not read.
class CProfileInt {
public:
    CProfileInt(const char* section, const char* entry, int defaultValue);
    int Get();
    // Caches the value and writes it, unless the registry already holds it.
    void Set(int value);

private:
    const char* m_section;
    const char* m_entry;
    int m_default;
    int m_value = -1;
};

// A string setting: read at the first Get, then cached; an empty cache is read again.
class CProfileString {
public:
    CProfileString(const char* section, const char* entry, const char* defaultValue);
    const CString& Get();

private:
    const char* m_section;
    const char* m_entry;
    const char* m_default;
    CString m_value;
};

// A list of texts in a profile section, newest first, compared exactly (never as paths).
class CRecentStringList {
public:
    CRecentStringList(const char* section, const char* entryFormat, int count);
    virtual void Remove(int index);
    // Puts the text at the front; an equal entry moves up, else the oldest drops. An empty
    // text is not added. Memory only.
    virtual void Add(const char* text);
    virtual void ReadList();
    // Deletes the section, then writes the non-empty entries under their own numbers.
    virtual void WriteList();
    virtual ~CRecentStringList();
    CRecentStringList(const CRecentStringList&) = delete;
    CRecentStringList& operator=(const CRecentStringList&) = delete;

    // Refills a combo box's list with the entries up to the first empty one, keeping the text
    // typed in its edit field.
    void FillCombo(HWND combo) const;

    int GetSize() const { return m_count; }
    const CString& operator[](int index) const { return m_entries[index]; }
    CString& operator[](int index) { return m_entries[index]; }
    CString EntryName(int index) const;

private:
    int m_count;
    CString* m_entries;
    CString m_section;
    CString m_entryFormat;
};

// "Quillset" "Default Citation Format": 0 "Author Date RefID", 1 "RefID".
extern CProfileInt theDefaultCitationFormat;
// "Quillset\Recent Searches", "01" to "10".
extern CRecentStringList theRecentSearches;
// The citation manager's "Application Settings\Recent Databases", "file1" to "file30".
extern CRecentFileList theRecentDatabases;

// Puts a database used now at the front of the recent databases. The empty path ("all open
// databases") is no database: it is never added, so it can push none of the manager's out.
void AddRecentDatabase(const char* path);

// Reads the recent databases at load and keeps a copy of what was read.
void ReadRecentDatabases();
// Writes the recent databases at unload, merged with what the citation manager wrote
// meanwhile: its new entries stay, the add-in's own uses come first.
void WriteRecentDatabases();
