// A test fixture over the add-ins' registry location, started as the library starts.
#pragma once

#include "addinapp.h"
#include "afxprof.h"

#include <gtest/gtest.h>

#include <string>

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
    BYTE data[1024] = {};
    DWORD type = 0, size = sizeof data - 1;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "<absent>";
    if (type == REG_DWORD)
        return std::to_string(*reinterpret_cast<const DWORD*>(data));
    return reinterpret_cast<const char*>(data);
}

inline void DeleteRegSection(const char* section)
{
    const std::string path = std::string(kProfileKey) + "\\" + section;
    AfxDeleteRegKeyTree(HKEY_CURRENT_USER, path.c_str());
}

// Empties the add-ins' and the manager's sections, then starts the application object as the
// library's load does; stops it at the end.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegSection("Quillset");
        DeleteRegSection("Application Settings");
        Arrange();
        ASSERT_TRUE(theApp.InitInstance());
    }
    void TearDown() override
    {
        theApp.ExitInstance();
        DeleteRegSection("Quillset");
        DeleteRegSection("Application Settings");
    }
    // Registry contents that must be there before the start.
    virtual void Arrange() {}
};

}  // namespace lq5test
