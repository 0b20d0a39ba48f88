// The simulated Word in the test process, fresh for every test, and checked after it.
#pragma once

#include <gtest/gtest.h>

#include "simword.h"

#include <string>
#include <vector>

class WordTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    simword::Host& host = simword::Host::Get();
    simword::Document& doc() { return host.doc; }
    // The calls logged since the last Mark(), each as LoggedCall::Describe gives it.
    void Mark() { m_mark = host.log.size(); }
    std::vector<std::string> CallsSinceMark() const;
    // Runs a body that must raise a WDWordAPIException; answers its error (0 if none came).
    template <class F>
    short ErrorOf(F&& body);

private:
    size_t m_mark = 0;
};

short CaughtWordError(void (*body)(void*), void* context);

template <class F>
short WordTest::ErrorOf(F&& body)
{
    return CaughtWordError([](void* f) { (*static_cast<F*>(f))(); }, &body);
}
