#include "word_fixture.h"

// Programs that load the add-in library (rather than link its objects) define
// LQ5_WORD_HOST_ONLY: they have no add-in state of their own to reset or check.
#ifndef LQ5_WORD_HOST_ONLY
#include "addinapp.h"
#include "wordapi.h"
#endif

void WordTest::SetUp()
{
    host.Start();
    host.Reset();
#ifndef LQ5_WORD_HOST_ONLY
    IsWordAfter7 = TRUE;
    // The profile the add-in's load sets up.
    theApp.SetRegistryKey("Ombrelle");
    theApp.SetProfileName("Lorvane 5");
#endif
    m_mark = 0;
}

void WordTest::TearDown()
{
    for (const std::string& v : host.violations)
        ADD_FAILURE() << "host: " << v;
#ifndef LQ5_WORD_HOST_ONLY
    EXPECT_FALSE(WDWordAPIException::IsAlive()) << "an exception object was not deleted";
#endif
}

std::vector<std::string> WordTest::CallsSinceMark() const
{
    std::vector<std::string> out;
    for (size_t i = m_mark; i < host.log.size(); ++i)
        out.push_back(host.log[i].Describe());
    return out;
}

#ifndef LQ5_WORD_HOST_ONLY
short CaughtWordError(void (*body)(void*), void* context)
{
    try {
        body(context);
    } catch (WDWordAPIException* e) {
        const short error = e->m_nError;
        e->Delete();
        return error;
    }
    return 0;
}
#endif
