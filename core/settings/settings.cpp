#include "settings.h"

#include "initorder.h"

#include <cstdio>
#include <vector>

// Constructed at load in this order, destroyed at unload in reverse.
CProfileInt theDefaultCitationFormat LQ5_INIT_ORDER(LQ5_INIT_SETTINGS)(LQ5_SECTION_QUILLSET,
                                                                        "Default Citation Format", 0);
CRecentStringList theRecentSearches LQ5_INIT_ORDER(LQ5_INIT_SETTINGS)(LQ5_SECTION_RECENT_SEARCHES, "%.2d", 10);
CRecentFileList theRecentDatabases LQ5_INIT_ORDER(LQ5_INIT_SETTINGS)(0, LQ5_SECTION_RECENT_DATABASES,
                                                                     "file%d", 30, 30);

namespace {
// The recent databases as read at load: what the citation manager had then.
std::vector<CString> g_databasesAtLoad;

std::vector<CString> NonEmptyEntries(const CRecentFileList& list)
{
    std::vector<CString> out;
    for (int i = 0; i < list.GetSize(); ++i)
        if (!list[i].IsEmpty())
            out.push_back(list[i]);
    return out;
}

bool ContainsPath(const std::vector<CString>& list, const CString& path)
{
    for (const CString& entry : list)
        if (AfxComparePath(entry, path))
            return true;
    return false;
}
}  // namespace

CProfileInt::CProfileInt(const char* section, const char* entry, int defaultValue)
    : m_section(section), m_entry(entry), m_default(defaultValue)
{
}

int CProfileInt::Get()
{
    if (m_value == -1) {
        CWinApp* app = AfxGetApp();
        m_value = app ? int(app->GetProfileInt(m_section, m_entry, m_default)) : m_default;
    }
    return m_value;
}

void CProfileInt::Set(int value)
{
    const int cached = m_value;
    m_value = value;
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // The cache may be stale (another program wrote the value): compare with the registry, and
    // with the cache where nothing is stored, so that Set(-1) before any Get writes nothing.
    if (int(app->GetProfileInt(m_section, m_entry, cached)) != value)
        app->WriteProfileInt(m_section, m_entry, value);
}

CProfileString::CProfileString(const char* section, const char* entry, const char* defaultValue)
    : m_section(section), m_entry(entry), m_default(defaultValue)
{
}

const CString& CProfileString::Get()
{
    if (m_value.IsEmpty()) {
        CWinApp* app = AfxGetApp();
        m_value = app ? app->GetProfileString(m_section, m_entry, m_default) : CString(m_default);
    }
    return m_value;
}

CRecentStringList::CRecentStringList(const char* section, const char* entryFormat, int count)
    : m_count(count > 0 ? count : 0), m_entries(new CString[count > 0 ? count : 1]),
      m_section(section), m_entryFormat(entryFormat)
{
}

CRecentStringList::~CRecentStringList() { delete[] m_entries; }

CString CRecentStringList::EntryName(int index) const
{
    std::vector<char> buffer(size_t(m_entryFormat.GetLength()) + 5 + 1);
    snprintf(buffer.data(), buffer.size(), m_entryFormat.c_str(), index + 1);
    return CString(buffer.data());
}

void CRecentStringList::Remove(int index)
{
    if (index < 0 || index >= m_count)
        return;
    for (int i = index; i < m_count - 1; ++i)
        m_entries[i] = m_entries[i + 1];
    m_entries[m_count - 1].Empty();
}

void CRecentStringList::Add(const char* text)
{
    // An empty entry at the front would end the list that FillCombo shows: not added.
    if (m_count == 0 || !text || !*text)
        return;
    int i = m_count - 1;
    if (m_count > 1) {
        for (int j = 0; j <= m_count - 2; ++j)
            if (m_entries[j] == text) {
                i = j;
                break;
            }
    }
    for (; i > 0; --i)
        m_entries[i] = m_entries[i - 1];
    m_entries[0] = text;
}

void CRecentStringList::ReadList()
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < m_count; ++i)
        m_entries[i] = app ? app->GetProfileString(m_section, EntryName(i), "") : CString();
}

void CRecentStringList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    app->WriteProfileString(m_section, nullptr, nullptr);
    for (int i = 0; i < m_count; ++i)
        if (!m_entries[i].IsEmpty())
            app->WriteProfileString(m_section, EntryName(i), m_entries[i]);
}

void CRecentStringList::FillCombo(HWND combo) const
{
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    const int length = GetWindowTextLengthA(combo);
    CString typed;
    GetWindowTextA(combo, typed.GetBuffer(length + 1), length + 1);
    typed.ReleaseBuffer();
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < m_count && !m_entries[i].IsEmpty(); ++i)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_entries[i].c_str()));
    SetWindowTextA(combo, typed);
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, nullptr, TRUE);
}

void AddRecentDatabase(const char* path)
{
    if (path && *path)
        theRecentDatabases.Add(path);
}

void ReadRecentDatabases()
{
    theRecentDatabases.ReadList();
    g_databasesAtLoad = NonEmptyEntries(theRecentDatabases);
}

void WriteRecentDatabases()
{
    CRecentFileList& list = theRecentDatabases;
    const std::vector<CString> now = NonEmptyEntries(list);

    // Add moves an entry to the front, so the add-in's list is its uses, newest first,
    // followed by what it read at load, in that order. Find where the untouched tail begins.
    size_t touched = now.size();
    size_t limit = g_databasesAtLoad.size();
    while (touched > 0) {
        size_t at = limit;
        while (at > 0 && !AfxComparePath(g_databasesAtLoad[at - 1], now[touched - 1]))
            --at;
        if (at == 0)
            break;
        limit = at - 1;
        --touched;
    }

    // Start from what the manager holds now, drop what the add-in removed, and put the
    // add-in's uses in front, oldest first so that the newest ends at the front.
    CRecentFileList current(0, list.GetSection(), list.GetEntryFormat(), list.GetSize(), list.m_nMaxDisplayLength);
    current.ReadList();
    std::vector<CString> merged;
    for (const CString& entry : NonEmptyEntries(current))
        if (ContainsPath(now, entry) || !ContainsPath(g_databasesAtLoad, entry))
            merged.push_back(entry);
    for (int i = 0; i < list.GetSize(); ++i)
        list[i] = i < int(merged.size()) ? merged[size_t(i)] : CString();
    for (size_t i = touched; i > 0; --i)
        list.Add(now[i - 1]);
    list.WriteList();
    g_databasesAtLoad = NonEmptyEntries(list);
}
