// A WordTest over an empty Quillset section of the add-in's profile, which is left as found.
#pragma once

#include "regfixture.h"
#include "word_fixture.h"

#include <memory>

class WordRegistryTest : public WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        m_registry = std::make_unique<lq5test::RegistrySnapshot>(lq5test::kProfileKey);
        lq5test::DeleteRegSection("Quillset");
    }
    void TearDown() override
    {
        m_registry.reset();
        WordTest::TearDown();
    }

private:
    std::unique_ptr<lq5test::RegistrySnapshot> m_registry;
};
