// The simulated WordPerfect in the test process, fresh for every test, and checked after it:
// no call outside the catalogue, every reply handed back, no refusal the test did not take
// from host.refusals.
#pragma once

#include <gtest/gtest.h>

#include "simwp.h"

#include <string>
#include <vector>

class WPTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    simwp::Host& host = simwp::Host::Get();
    simwp::Document& doc() { return host.doc; }
    // The product commands since the last Mark(), as LoggedCall::Describe gives them.
    void Mark() { m_mark = host.log.size(); }
    std::vector<std::string> CallsSinceMark() const;

private:
    size_t m_mark = 0;
};

// The shared-code library's log since `from`.
std::vector<std::string> SharedLog(const simwp::SharedState* state, int from = 0);
std::string FromWP(const uint16_t* text);
std::string WinePath(std::string path);
