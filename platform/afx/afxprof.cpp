// The application profile: HKCU\Software\<registry key>\<profile name>\<section>\<entry>.
// Integers are REG_DWORD values, strings REG_SZ, binary data REG_BINARY.
#include "afxprof.h"

#include "afxapp.h"

#include <algorithm>
#include <memory>

namespace {
// Opens HKCU\Software\key\profile (created when asked); null when the profile is not set.
HKEY OpenAppKey(const CString& key, const CString& profile, bool create)
{
    // An empty part would make the path name a key outside the application's own, so nothing is
    // opened and callers fall back to their defaults or report failure.
    if (key.IsEmpty() || profile.IsEmpty())
        return nullptr;
    const CString path = "Software\\" + key + "\\" + profile;
    HKEY result = nullptr;
    // RegCreateKeyExA opens the key if it exists and otherwise creates it with any missing
    // parents, so a first write needs no setup.
    const LONG status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                                 KEY_READ | KEY_WRITE, nullptr, &result, nullptr)
                               : RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_WRITE, &result);
    return status == ERROR_SUCCESS ? result : nullptr;
}

// Closes the key on every return path and accepts null. Do not copy one, or the key is closed
// twice.
struct KeyCloser {
    HKEY key;
    ~KeyCloser() { if (key) RegCloseKey(key); }
};
}  // namespace

// Deletes depth first, because RegDeleteKeyA refuses a key that still has subkeys.
BOOL AfxDeleteRegKeyTree(HKEY parent, const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return FALSE;
    // Key names have at most 255 characters, plus the NUL.
    char name[256];
    for (;;) {
        // Reset on every pass, since the call replaces it with the length of the name found; a
        // stale 6 would be too small for a longer name.
        DWORD length = sizeof name;
        // Index 0 each time, because deleting a subkey moves the next one into its place.
        if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // A subkey that cannot be deleted would come back at index 0 forever. Stopping leaves it
        // there, so the final delete fails and returns FALSE.
        if (!AfxDeleteRegKeyTree(key, name))
            break;
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, subKey) == ERROR_SUCCESS;
}

// The caller must close the returned key. Without create, a missing section gives null.
HKEY CWinApp::GetSectionKey(const char* section, bool create) const
{
    HKEY app = OpenAppKey(m_strRegistryKey, m_strProfileName, create);
    if (!app)
        return nullptr;
    HKEY result = nullptr;
    const LONG status = create ? RegCreateKeyExA(app, section, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                                 nullptr, &result, nullptr)
                               : RegOpenKeyExA(app, section, 0, KEY_READ | KEY_WRITE, &result);
    // The section's handle stays valid after its parent is closed.
    RegCloseKey(app);
    return status == ERROR_SUCCESS ? result : nullptr;
}

// A missing value or one of another type gives the default. A stored -1 comes back as 0xFFFFFFFF,
// which converts to int as -1.
UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    KeyCloser key{GetSectionKey(section, false)};
    if (!key.key)
        return UINT(defaultValue);
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return UINT(defaultValue);
    return value;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const
{
    KeyCloser key{GetSectionKey(section, true)};
    if (!key.key)
        return FALSE;
    const DWORD v = DWORD(value);
    return RegSetValueExA(key.key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
           ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    KeyCloser key{GetSectionKey(section, false)};
    DWORD type = 0, size = 0;
    // The first query only fetches type and size. REG_EXPAND_SZ text is returned with its %NAME%
    // parts unexpanded.
    if (!key.key || RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString(defaultValue);
    CString value;
    // One spare byte for the terminator: "abc" stored without a NUL has size 3, so buffer[3] must
    // exist.
    char* buffer = value.GetBuffer(int(size) + 1);
    DWORD got = size;
    // Can still fail if the value grew or vanished since the size query; the default is then
    // returned.
    if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &got) !=
        ERROR_SUCCESS) {
        value.ReleaseBuffer(0);
        return CString(defaultValue);
    }
    // The stored bytes need not end in a NUL: keep only what was read.
    buffer[std::min<DWORD>(got, size)] = '\0';
    value.ReleaseBuffer();
    return value;
}

// A null entry deletes the whole section with its subkeys; a null value deletes just that entry.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const
{
    if (!entry) {
        // Opened without create, so that deleting a section never makes the application key.
        HKEY app = OpenAppKey(m_strRegistryKey, m_strProfileName, false);
        if (!app)
            return FALSE;
        const BOOL deleted = AfxDeleteRegKeyTree(app, section);
        RegCloseKey(app);
        return deleted;
    }
    KeyCloser key{GetSectionKey(section, true)};
    if (!key.key)
        return FALSE;
    if (!value)
        return RegDeleteValueA(key.key, entry) == ERROR_SUCCESS;
    // The size of a REG_SZ value includes its NUL, so an empty string stores one byte.
    return RegSetValueExA(key.key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          DWORD(strlen(value) + 1)) == ERROR_SUCCESS;
}

// On success the caller owns *data and must free it with delete[]; on FALSE it is null and *bytes
// is 0.
BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes) const
{
    *data = nullptr;
    *bytes = 0;
    KeyCloser key{GetSectionKey(section, false)};
    DWORD type = 0, size = 0;
    if (!key.key || RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return FALSE;
    // An empty value still gets a one-byte block, so it returns TRUE with *bytes 0. The unique_ptr
    // frees the block if the second query fails.
    std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
    DWORD got = size;
    if (RegQueryValueExA(key.key, entry, nullptr, &type, buffer.get(), &got) != ERROR_SUCCESS || got > size)
        return FALSE;
    *data = buffer.release();
    *bytes = got;
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) const
{
    KeyCloser key{GetSectionKey(section, true)};
    if (!key.key)
        return FALSE;
    return RegSetValueExA(key.key, entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
}
