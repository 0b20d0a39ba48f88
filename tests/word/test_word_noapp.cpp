// A Word whose image does not export wdGetApplicationObject: the add-in works without the
// Application object and leaves the option alone.
#include "word_fixture.h"

#include "wordapi.h"
#include "wordfreeze.h"

namespace {

class NoApplication : public WordTest {};

TEST_F(NoApplication, OptionIsLeftAloneAndCommandsWork)
{
    EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "wdGetApplicationObject"), nullptr);
    EXPECT_EQ(CWordApplication.m_lpDispatch, nullptr);
    host.option25 = true;
    { SuspendWordOption option; }
    EXPECT_TRUE(host.option25);
    theWordAPI.InsertText("works");
    EXPECT_EQ(doc().Render(simword::kMain), "works");
}

}  // namespace
