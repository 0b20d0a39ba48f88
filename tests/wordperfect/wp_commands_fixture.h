// The add-in's commands run through the library in the simulated WordPerfect against the
// simulated citation manager in this process, with the add-ins' registry settings put back
// after each test.
#pragma once

#include "wp_library.h"

#include "../dispatch/support.h"

#include "citemgr.h"

#include "dialogdriver.h"
#include "regfixture.h"

#include <memory>
#include <string>
#include <vector>

class WPCommandTest : public LibraryWPTest {
protected:
    static constexpr UINT kProgressDialog = 21007;
    static constexpr UINT kBusyDialog = 21015;

    void SetUp() override
    {
        lq5test::DeleteRegSection("Quillset");
        lq5test::DeleteRegSection("Quillset\\Recent Searches");
        LibraryWPTest::SetUp();
        manager = std::make_unique<ManagerSession>(Server::InProcess);
    }
    void TearDown() override
    {
        // An exception inside the manager was answered as an automation error: a test that
        // did not take it fails.
        for (const std::string& v : citemgr::TakeViolations())
            ADD_FAILURE() << "manager: " << v;
        manager.reset();
        LibraryWPTest::TearDown();
    }

    std::string Database(const char* name) const { return manager->Database(name); }

    lq5test::RegistrySnapshot m_saved{std::string(lq5test::kProfileKey) + "\\Quillset"};
    lq5test::RegistrySnapshot m_savedDatabases{std::string(lq5test::kProfileKey) +
                                               "\\Application Settings\\Recent Databases"};
    std::unique_ptr<ManagerSession> manager;
};
