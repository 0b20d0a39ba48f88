// A process that is not Word: every call is refused cleanly with its own message.
#include <gtest/gtest.h>

#include "wordapi.h"

namespace {

TEST(NoWord, CallsAreRefusedNotMadeThroughNull)
{
    EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "wdCommandDispatch"), nullptr);
    short error = 0;
    try {
        theWordAPI.InsertText("x");
    } catch (WDWordAPIException* e) {
        error = e->m_nError;
        EXPECT_STREQ(e->GetErrorText(),
                     "Lorvane cannot reach Word's command interface. The add-in must be loaded by Word.");
        e->Delete();
    }
    EXPECT_EQ(error, wdErrNoCommandInterface);
    EXPECT_EQ(CWordApplication.m_lpDispatch, nullptr);
}

}  // namespace
