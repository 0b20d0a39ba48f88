#include "word_fixture.h"

#include "wordapi.h"

void WordTest::SetUp()
{
    host.Start();
    host.Reset();
    IsWordAfter7 = TRUE;
    m_mark = 0;
}

void WordTest::TearDown()
{
    for (const std::string& v : host.violations)
        ADD_FAILURE() << "host: " << v;
    EXPECT_FALSE(WDWordAPIException::IsAlive()) << "an exception object was not deleted";
}

std::vector<std::string> WordTest::CallsSinceMark() const
{
    std::vector<std::string> out;
    for (size_t i = m_mark; i < host.log.size(); ++i)
        out.push_back(host.log[i].Describe());
    return out;
}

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
