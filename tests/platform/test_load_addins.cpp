// Each add-in loads into a process and unloads again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "winepath.h"

namespace {
using lq5test::WinePath;

struct AddinCase {
    const char* path;
};

class LoadAddin : public testing::TestWithParam<AddinCase> {};

TEST_P(LoadAddin, LoadsAndFrees)
{
    HMODULE module = LoadLibraryA(WinePath(GetParam().path).c_str());
    // The assertion has to stop the test here: with a null module, LoadStringA would search the
    // test program's own resources instead.
    ASSERT_NE(module, nullptr) << "LoadLibrary failed, error " << GetLastError();
    char version[64] = {};
    // LoadStringA answers the number of characters copied, so 0 means that the module has no such
    // string.
    EXPECT_GT(LoadStringA(module, 61446, version, sizeof version), 0) << "platform strings missing";
    EXPECT_STREQ(version, "an unnamed file");
    char title[64] = {};
    EXPECT_GT(LoadStringA(module, 57344, title, sizeof title), 0) << "add-in strings missing";
    EXPECT_STREQ(title, "Lorvane: Quillset");
    EXPECT_TRUE(FreeLibrary(module));
}

// Both modules run through the same body, so each must carry the same two strings under the same
// numbers.
INSTANTIATE_TEST_SUITE_P(Addins, LoadAddin,
                         testing::Values(AddinCase{LQ5WD32_PATH}, AddinCase{LQ5WP32_PATH}));
}  // namespace
