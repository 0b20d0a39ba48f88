/*
 * Starts the simulated WordPerfect afresh before a test and turns what the host recorded during it
 * into test failures afterwards. Free helpers copy out the shared-code log and convert text and
 * paths.
 */
#include "wp_fixture.h"

void WPTest::SetUp()
{
    host.Start(10);
    host.Reset();
    m_mark = 0;
}

void WPTest::TearDown()
{
    for (const std::string& v : host.violations)
        ADD_FAILURE() << "host: " << v;
    for (const std::string& r : host.refusals)
        ADD_FAILURE() << "WordPerfect refused " << r;
    EXPECT_EQ(host.OutstandingReplies(), 0u) << "reply blocks not handed back";
}

std::vector<std::string> WPTest::CallsSinceMark() const
{
    std::vector<std::string> out;
    for (size_t i = m_mark; i < host.log.size(); ++i)
        out.push_back(host.log[i].Describe());
    return out;
}

std::vector<std::string> SharedLog(const simwp::SharedState* state, int from)
{
    std::vector<std::string> out;
    for (int i = from; state && i < state->logCount; ++i)
        out.push_back(state->log[i]);
    return out;
}

std::string FromWP(const uint16_t* text) { return simwp::FromWP(text); }

std::string WinePath(std::string path)
{
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    // Wine shows the Unix root as drive Z:, so "/tmp/a.dll" becomes "Z:\tmp\a.dll".
    return "Z:" + path;
}
