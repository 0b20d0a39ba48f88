// A test fixture over the add-ins' registry location, started as the library starts.
#pragma once

#include "addinapp.h"
#include "afxprof.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lq5test {

inline const char* const kProfileKey = "Software\\Ombrelle\\Lorvane 5";

// Raw registry access under the profile key, for arranging and checking.
inline void SetRegString(const char* section, const char* name, const char* value)
{
    HKEY key;
    const std::string path = std::string(kProfileKey) + "\\" + section;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
    RegCloseKey(key);
}

inline void SetRegDword(const char* section, const char* name, DWORD value)
{
    HKEY key;
    const std::string path = std::string(kProfileKey) + "\\" + section;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The value as text ("<absent>" when missing; a DWORD as its decimal number).
inline std::string GetReg(const char* section, const char* name)
{
    HKEY key;
    const std::string path = std::string(kProfileKey) + "\\" + section;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<absent>";
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size + 1);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "<absent>";
    if (type == REG_DWORD && size == sizeof(DWORD))
        return std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
    return std::string(reinterpret_cast<const char*>(data.data()));
}

inline void DeleteRegSection(const char* section)
{
    const std::string path = std::string(kProfileKey) + "\\" + section;
    AfxDeleteRegKeyTree(HKEY_CURRENT_USER, path.c_str());
}

// A registry key with its values and sub-keys, kept in memory and put back later, so that a
// test leaves the prefix's settings (the installed citation manager's among them) as it found
// them.
class RegistrySnapshot {
public:
    explicit RegistrySnapshot(const std::string& path) : m_path(path) { m_present = Read(path, m_root); }
    ~RegistrySnapshot()
    {
        AfxDeleteRegKeyTree(HKEY_CURRENT_USER, m_path.c_str());
        if (m_present)
            Write(m_path, m_root);
    }
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

private:
    struct Node {
        std::map<std::string, std::pair<DWORD, std::vector<BYTE>>> values;
        std::map<std::string, Node> keys;
    };
    static bool Read(const std::string& path, Node& node)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        char name[16384];
        for (DWORD i = 0;; ++i) {
            DWORD nameLength = sizeof name, type = 0, size = 0;
            if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                break;
            std::vector<BYTE> data(size);
            nameLength = sizeof name;
            RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
            node.values[name] = {type, data};
        }
        for (DWORD i = 0;; ++i) {
            DWORD nameLength = sizeof name;
            if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            Read(path + "\\" + name, node.keys[name]);
        }
        RegCloseKey(key);
        return true;
    }
    static void Write(const std::string& path, const Node& node)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        for (const auto& [name, value] : node.values)
            RegSetValueExA(key, name.c_str(), 0, value.first, value.second.data(), DWORD(value.second.size()));
        RegCloseKey(key);
        for (const auto& [name, child] : node.keys)
            Write(path + "\\" + name, child);
    }

    std::string m_path;
    bool m_present = false;
    Node m_root;
};

// Saves the profile key, empties the add-ins' and the manager's sections, then starts the
// application object as the library's load does; stops it and restores the key at the end.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = std::make_unique<RegistrySnapshot>(kProfileKey);
        DeleteRegSection("Quillset");
        DeleteRegSection("Application Settings");
        Arrange();
        ASSERT_TRUE(theApp.InitInstance());
    }
    void TearDown() override
    {
        theApp.ExitInstance();
        m_saved.reset();
    }
    // Registry contents that must be there before the start.
    virtual void Arrange() {}

private:
    std::unique_ptr<RegistrySnapshot> m_saved;
};

}  // namespace lq5test
