// Each add-in library loaded and unloaded as its word processor does: the start-up and
// shut-down steps of its application object, seen from outside.
#include "regfixture.h"
#include "winepath.h"

#include <gtest/gtest.h>

#include <string>
#include <cstdlib>
#include <vector>

using namespace lq5test;

namespace {

std::vector<std::string> StoredDatabases()
{
    std::vector<std::string> out;
    for (int i = 1; i <= 30; ++i) {
        const std::string value =
            GetReg("Application Settings\\Recent Databases", ("file" + std::to_string(i)).c_str());
        if (value != "<absent>")
            out.push_back(value);
    }
    return out;
}

struct Addin {
    const char* name;
    const char* path;
};

class AddinLoad : public testing::TestWithParam<Addin> {
protected:
    void SetUp() override
    {
        DeleteRegSection("Quillset");
        DeleteRegSection("Application Settings");
    }
    RegistrySnapshot m_saved{kProfileKey};
    HMODULE Load() { return LoadLibraryA(WinePath(GetParam().path).c_str()); }
};

TEST_P(AddinLoad, StartsAndStopsItsServices)
{
    WNDCLASSA wc;
    HMODULE module = Load();
    ASSERT_NE(module, nullptr) << "load failed, error " << GetLastError();
    EXPECT_TRUE(GetClassInfoA(module, "CUG30", &wc));
    EXPECT_TRUE(GetClassInfoA(module, "paige", &wc));
    EXPECT_NE(GetModuleHandleA("riched32.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(GetClassInfoA(module, "paige", &wc)) << "the text engine was not stopped";
}

TEST_P(AddinLoad, RecentListsPersistAcrossLoadAndUnload)
{
    SetRegString("Quillset\\Recent Searches", "01", "Smith 1990");
    SetRegString("Quillset\\Recent Searches", "03", "Jones");
    SetRegString("Application Settings\\Recent Databases", "file1", "C:\\Data\\One.lqd");
    SetRegString("Application Settings\\Recent Databases", "file2", "C:\\Data\\Two.lqd");
    SetRegDword("Quillset", "Default Citation Format", 1);
    HMODULE module = Load();
    ASSERT_NE(module, nullptr);
    // The citation manager, running beside the word processor, opens a database meanwhile.
    SetRegString("Application Settings\\Recent Databases", "file1", "C:\\Data\\New.lqd");
    SetRegString("Application Settings\\Recent Databases", "file2", "C:\\Data\\One.lqd");
    SetRegString("Application Settings\\Recent Databases", "file3", "C:\\Data\\Two.lqd");
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(StoredDatabases(),
              (std::vector<std::string>{"C:\\Data\\New.lqd", "C:\\Data\\One.lqd", "C:\\Data\\Two.lqd"}));
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "01"), "Smith 1990");
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "02"), "<absent>");
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "03"), "Jones");
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "1");
}

TEST_P(AddinLoad, BadRegistryValuesDoNotFailTheLoad)
{
    SetRegDword("Application Settings\\Recent Databases", "file1", 5);  // not a string
    const std::string longPath = "C:\\" + std::string(3000, 'x') + ".lqd";
    SetRegString("Application Settings\\Recent Databases", "file2", longPath.c_str());
    SetRegDword("Quillset\\Recent Searches", "01", 7);
    SetRegString("Quillset", "Default Citation Format", "one");  // not a number
    HMODULE module = Load();
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(FreeLibrary(module));
    // The unreadable entry is dropped, the long one kept whole.
    EXPECT_EQ(StoredDatabases(), (std::vector<std::string>{longPath}));
}

TEST_P(AddinLoad, AGridClassAlreadyRegisteredDoesNotFailTheLoad)
{
    // Registered by this program (or left by an earlier load in this process).
    WNDCLASSA wc = {};
    const bool ours = !GetClassInfoA(nullptr, "CUG30", &wc);
    if (ours) {
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CUG30";
        ASSERT_TRUE(RegisterClassA(&wc));
    }
    HMODULE module = Load();
    EXPECT_NE(module, nullptr);
    if (module)
        FreeLibrary(module);
    if (ours)
        UnregisterClassA("CUG30", GetModuleHandleA(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Addins, AddinLoad,
                         testing::Values(Addin{"Word", LQ5WD32_PATH}, Addin{"WordPerfect", LQ5WP32_PATH}),
                         [](const testing::TestParamInfo<Addin>& info) { return std::string(info.param.name); });

// In a process where "RICHED32.DLL" cannot be loaded, the load of either add-in fails. CTest
// runs this test a second time with the library disabled (LQ5_NO_RICHEDIT set).
TEST(NoRichEdit, TheLoadFails)
{
    if (!getenv("LQ5_NO_RICHEDIT"))
        GTEST_SKIP() << "runs in the test entry that disables RICHED32.DLL";
    ASSERT_EQ(LoadLibraryA("RICHED32.DLL"), nullptr);
    for (const char* path : {LQ5WD32_PATH, LQ5WP32_PATH})
        EXPECT_EQ(LoadLibraryA(WinePath(path).c_str()), nullptr) << path;
}

}  // namespace
