// The simulated Word calls its add-in __stdcall, as Word does, and checks the stack pointer
// around every call: a library of the other convention is a violation, not a crash.
#include <gtest/gtest.h>

#include "simword.h"
#include "winepath.h"

namespace {

class Convention : public testing::Test {
protected:
    void SetUp() override
    {
        host.Start();
        host.Reset();
        ASSERT_TRUE(library.Load(lq5test::WinePath(CDECL_ADDIN_PATH)));
    }
    simword::Host& host = simword::Host::Get();
    simword::AddinLibrary library;
};

TEST_F(Convention, ACdeclEntryIsCaughtAndTheStackPutRight)
{
    EXPECT_EQ(library.Open(5), 1) << "the argument arrived and the call came back";
    ASSERT_EQ(host.violations.size(), 1u);
    EXPECT_EQ(host.violations[0], "the add-in's wdAutoOpen removed 0 bytes of its 4 bytes of arguments "
                                  "from the stack: Word calls it __stdcall");
    // The host's own stack is whole: it goes on calling.
    EXPECT_EQ(library.Open(5), 1);
    EXPECT_EQ(host.violations.size(), 2u);
}

TEST_F(Convention, AStdcallEntryPasses)
{
    const FARPROC entry = GetProcAddress(library.Module(), "StdcallOpen");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(short(host.CallAddin(entry, "StdcallOpen", {5})), 1);
    EXPECT_EQ(short(host.CallAddin(entry, "StdcallOpen", {4})), 0);
    EXPECT_TRUE(host.violations.empty()) << host.violations[0];
}

}  // namespace
